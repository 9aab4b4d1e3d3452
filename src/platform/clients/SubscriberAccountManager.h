#pragma once
// Provider single sign-on of the operating system: whether the viewer lets the application use the
// system's television-provider account. Linux has no such service: UnavailableSubscriberAccountManager
// answers every check with an error saying so, which the sign-in controller takes as access denied, so the
// application's own provider flow runs.

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>

namespace clients {

// Access statuses of the platform.
inline constexpr long kSubscriberAccessNotDetermined = 0;
inline constexpr long kSubscriberAccessRestricted = 1;
inline constexpr long kSubscriberAccessDenied = 2;
inline constexpr long kSubscriberAccessGranted = 3;

inline constexpr const char* kSubscriberAccountErrorDomain = "SubscriberAccountErrorDomain";
inline constexpr long kSubscriberAccountUnsupported = 0;

class SubscriberAccountManager {
 public:
  using Completion = std::function<void(long status, const std::optional<platform::Error>& error)>;
  virtual ~SubscriberAccountManager() = default;
  // With prompt, the system may ask the viewer. The completion may come on any thread.
  virtual void checkAccessStatusWithPrompt(bool prompt, Completion completion) = 0;
};

class UnavailableSubscriberAccountManager : public SubscriberAccountManager {
 public:
  // Answers on the main loop: status not determined, with the "not available" error.
  void checkAccessStatusWithPrompt(bool prompt, Completion completion) override;
};

}  // namespace clients
