#pragma once
// The cast states, notification names and the payload the cast notifications carry. Values (states,
// volume, flags) travel in the notification's userInfo; objects (the shown media, the device list, the error)
// travel in a ChromecastNotificationPayload passed as the notification's object, which also repeats the
// userInfo. Cast notifications have no sender, so the object slot is free for it.

#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <vector>

class ChromecastDevice;
class ChromecastMedia;

using ChromecastConnectionState = long;
inline constexpr ChromecastConnectionState ChromecastConnectionStateConnected = 0;
inline constexpr ChromecastConnectionState ChromecastConnectionStateConnecting = 1;
inline constexpr ChromecastConnectionState ChromecastConnectionStateCasting = 2;
inline constexpr ChromecastConnectionState ChromecastConnectionStateDisconnected = 3;
inline constexpr ChromecastConnectionState ChromecastConnectionStateNoDevices = 4;

using ChromecastPlayerState = long;
inline constexpr ChromecastPlayerState ChromecastPlayerStateIdle = 0;
inline constexpr ChromecastPlayerState ChromecastPlayerStateStopped = 1;
inline constexpr ChromecastPlayerState ChromecastPlayerStateUnknown = 2;
inline constexpr ChromecastPlayerState ChromecastPlayerStatePlaying = 3;
inline constexpr ChromecastPlayerState ChromecastPlayerStateBuffering = 4;
inline constexpr ChromecastPlayerState ChromecastPlayerStatePaused = 5;
inline constexpr ChromecastPlayerState ChromecastPlayerStateResumed = 6;
inline constexpr ChromecastPlayerState ChromecastPlayerStateFinished = 7;
inline constexpr ChromecastPlayerState ChromecastPlayerStateLoadingMedia = 8;

inline constexpr const char* kChromecastDidChangeStateNotification = "chromecastDidChangeStateNotification";
inline constexpr const char* kChromecastDidChangePlayerStateNotification = "chromecastDidChangePlayerStateNotification";
inline constexpr const char* kChromecastChangeDeviceListNotification = "chromecastChangeDeviceListNotification";
inline constexpr const char* kChromecastErrorDetectedNotification = "chromecastErrorDetectedNotification";
inline constexpr const char* kChromecastChangedContentMediaNotification = "chromecastChangedContentMediaNotification";
inline constexpr const char* kChromecastMenuDidChangeVisibility = "chromecastMenuDidChangeVisibility";
inline constexpr const char* kChromecastExpandedControlNotification = "chromecastExpandedControlNotification";
inline constexpr const char* kChromecastMediaStateDidChangeNotification = "chromecastMediaStateDidChangeNotification";
inline constexpr const char* kChromecastConnectedToDeviceNotification = "chromecastConnectedToDeviceNotification";
inline constexpr const char* kChromecastDisconnectedFromDeviceNotification = "chromecastDisconnectedFromDeviceNotification";
inline constexpr const char* kChromecastVolumeDidChangeNotification = "chromecastVolumeDidChangeNotification";
inline constexpr const char* kChromecastCCEnabledNotification = "chromecastCCEnabledNotification";
// "chromecastBecameAvailableNotification" is declared by the tab bar, which listens to it.

inline constexpr const char* kChromecastState = "chromecastState";
inline constexpr const char* kChromecastPlayerState = "chromecastPlayerState";
inline constexpr const char* kChromecastMediaObject = "chromecastMediaObject";
inline constexpr const char* kChromecastDeviceList = "chromecastDeviceList";
inline constexpr const char* kChromecastErrorKey = "chromecastErrorKey";

struct ChromecastNotificationPayload {
  platform::Value userInfo;
  std::shared_ptr<ChromecastMedia> media;                    // "chromecastMediaObject"
  std::vector<std::shared_ptr<ChromecastDevice>> deviceList; // "chromecastDeviceList"
  std::optional<platform::Error> error;                      // "chromecastErrorKey"
};

// The "empty" of service data: missing, null, empty text, empty array, empty dictionary or data.
inline bool chromecastIsEmpty(const platform::Value* v) {
  if (!v || v->is_null()) return true;
  // The JSON library counts a text as one value, never empty: its length decides.
  if (v->is_string()) return v->get_ref<const std::string&>().empty();
  if (v->is_binary()) return v->get_binary().empty();
  if (v->is_array() || v->is_object()) return v->empty();
  return false;
}

// Posts on the default centre; userInfo names the objects it carries ("chromecastMediaObject": true, ...).
void postChromecastNotification(const char* name, ChromecastNotificationPayload payload);
// Posts a payload as the notification's object with no userInfo (the media-state notification's form).
void postChromecastNotificationWithObject(const char* name, const std::shared_ptr<ChromecastNotificationPayload>& payload);
// The payload of a cast notification, or null for a notification posted without one.
std::shared_ptr<const ChromecastNotificationPayload> chromecastPayload(const platform::Notification& notification);
