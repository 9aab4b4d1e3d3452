#pragma once
// Reads route-change notifications for the players.

#include "platform/foundation/NotificationCenter.h"

class AudioSessionNotificationUtil {
 public:
  // True exactly when the route changed because the old output went away (reason 2: headphones pulled out).
  static bool headphonesUnplugged(const platform::Notification& notification);
};
