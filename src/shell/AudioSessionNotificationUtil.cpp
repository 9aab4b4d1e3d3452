/*
 * Reads the reason number from a route-change notification and compares it with one value; a
 * missing or non-numeric reason gives false.
 */
#include "shell/AudioSessionNotificationUtil.h"

#include "platform/media/AudioSession.h"

bool AudioSessionNotificationUtil::headphonesUnplugged(const platform::Notification& notification) {
  const auto* reason = platform::find(notification.userInfo, media::AVAudioSessionRouteChangeReasonKey);
  if (!reason) return false;
  long value = 0;
  if (reason->is_number_integer()) {
    value = reason->get<long>();
  } else if (reason->is_number()) {
    // The fraction is cut off, so 2.0 reads as 2.
    value = long(reason->get<double>());
  } else {
    return false;
  }
  return value == media::AVAudioSessionRouteChangeReasonOldDeviceUnavailable;
}
