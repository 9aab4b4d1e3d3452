#pragma once
// Provider single sign-on of the platform: whether the viewer lets the application use the device's
// television-provider account, the platform's provider picker, and the provider that account is signed in
// with. On this system the service behind it is an account service that the deployment names
// (HttpSubscriberAccountManager.h, docs/single-sign-on.md). With none named, UnavailableSubscriberAccountManager
// answers every check with an error saying so, which the sign-in controller takes as access denied, so the
// application's own provider flow runs.

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace clients {

// Access statuses of the platform.
inline constexpr long kSubscriberAccessNotDetermined = 0;
inline constexpr long kSubscriberAccessRestricted = 1;
inline constexpr long kSubscriberAccessDenied = 2;
inline constexpr long kSubscriberAccessGranted = 3;

inline constexpr const char* kSubscriberAccountErrorDomain = "SubscriberAccountErrorDomain";
inline constexpr long kSubscriberAccountUnsupported = 0;
inline constexpr long kSubscriberAccountServiceFailed = 1;

// How the viewer left the platform's provider picker.
enum class ProviderPickerResult {
  SignedIn,       // the account is now signed in with a provider the picker offered
  OtherProvider,  // the viewer's provider is not among them: the application's own list is wanted
  Cancelled,
  Failed,  // the picker could not be shown
};

// The provider the device's account is signed in with, and a one-time proof of it for the application's
// sign-in service. The assertion is a credential: it is never logged.
struct SubscriberProvider {
  std::string identifier, name, assertion;
};

class SubscriberAccountManager {
 public:
  using Completion = std::function<void(long status, const std::optional<platform::Error>& error)>;
  using PickerCompletion =
      std::function<void(ProviderPickerResult result, const std::shared_ptr<ui::ViewController>& picker)>;
  using ProviderCompletion =
      std::function<void(const std::optional<SubscriberProvider>& provider, const std::optional<platform::Error>& error)>;
  virtual ~SubscriberAccountManager() = default;

  // With prompt, the system may ask the viewer. The completion may come on any thread.
  virtual void checkAccessStatusWithPrompt(bool prompt, Completion completion) = 0;
  // The platform's provider picker as a screen for the caller to present, offering the providers of the
  // filter (none: all it knows). The completion comes once, on the main loop, with the picker; the caller
  // dismisses it. nullptr where the platform has no picker.
  virtual std::shared_ptr<ui::ViewController> providerPicker(const std::optional<std::vector<std::string>>& filter,
                                                             PickerCompletion completion);
  // The provider the account is signed in with, with an assertion for the application (its requestor id).
  // Answered on the main loop.
  virtual void signedInProviderForApplication(const std::string& application, ProviderCompletion completion);

  // The deployment's account service: the address set with setServiceAddress, else the environment's
  // ZELVOR_SSO_ACCOUNT_SERVICE. With none (or an address that may not carry credentials: HTTPS, or HTTP to
  // this machine only), the "not available" stand-in.
  static std::shared_ptr<SubscriberAccountManager> deploymentDefault();
  // nullopt goes back to the environment; an empty address names none.
  static void setServiceAddress(std::optional<std::string> address);
  static std::optional<std::string> serviceAddress();
};

class UnavailableSubscriberAccountManager : public SubscriberAccountManager {
 public:
  // Answers on the main loop: status not determined, with the "not available" error.
  void checkAccessStatusWithPrompt(bool prompt, Completion completion) override;
};

}  // namespace clients
