#pragma once
// The attribution tracker: a content start (by its format) and a sign-in with a television provider (by its
// sign-in context) become conversion events of the attribution client that the hub keeps.

#include "analytics/BaseTracker.h"

#include <memory>
#include <optional>
#include <string>

class KochavaEventTracker : public BaseTracker {
 public:
  static constexpr const char* kTrackerName = "KOCHAVA_TRACKER";
  static std::shared_ptr<KochavaEventTracker> create();

  void trackVideoContentStarted(const T& t) override;
  void trackAuthNSuccess(const T& t) override;

  // The event names, by the whole text of the context value (case as written).
  static std::string contentStartEventName(const std::string& videoFormatType);
  static std::string signInEventName(const std::string& authContext);

 private:
  static void send(const std::string& name);
};
