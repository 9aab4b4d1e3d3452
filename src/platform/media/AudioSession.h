#pragma once
// The application's audio session: the category and options that say how its sound mixes with other
// programs, activation, the current output route, and the interruption and route-change notifications.
//
// On this machine nothing else competes for the sound device, so the category and activation are
// recorded (and readable) but change nothing in the sound server. Interruptions and route changes have
// no system source here: whatever bridges to the desktop (or a test) reports them with
// reportInterruption() and setCurrentRoute(), and the session posts the notifications the players
// observe, with the same user-info keys and values, on the main thread.

#include "platform/foundation/Error.h"
#include "platform/media/KeyValueObservable.h"

#include <memory>
#include <string>
#include <vector>

namespace media {

inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";

enum AudioSessionCategoryOptions : unsigned long {
  AVAudioSessionCategoryOptionNone = 0,
  AVAudioSessionCategoryOptionMixWithOthers = 0x1,
  AVAudioSessionCategoryOptionDuckOthers = 0x2,
};

inline constexpr const char* AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
inline constexpr const char* AVAudioSessionRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";
inline constexpr const char* AVAudioSessionRouteChangePreviousRouteKey = "AVAudioSessionRouteChangePreviousRouteKey";
inline constexpr const char* AVAudioSessionInterruptionNotification = "AVAudioSessionInterruptionNotification";
inline constexpr const char* AVAudioSessionInterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";
inline constexpr const char* AVAudioSessionInterruptionOptionKey = "AVAudioSessionInterruptionOptionKey";
// Posted when a wireless (AirPlay) output appears in or leaves the route.
inline constexpr const char* MPVolumeViewWirelessRouteActiveDidChangeNotification =
    "MPVolumeViewWirelessRouteActiveDidChangeNotification";

enum AudioSessionRouteChangeReason : long {
  AVAudioSessionRouteChangeReasonUnknown = 0,
  AVAudioSessionRouteChangeReasonNewDeviceAvailable = 1,
  AVAudioSessionRouteChangeReasonOldDeviceUnavailable = 2,
  AVAudioSessionRouteChangeReasonCategoryChange = 3,
  AVAudioSessionRouteChangeReasonOverride = 4,
};
enum AudioSessionInterruptionType : long {
  AVAudioSessionInterruptionTypeEnded = 0,
  AVAudioSessionInterruptionTypeBegan = 1,
};
enum AudioSessionInterruptionOptions : long { AVAudioSessionInterruptionOptionShouldResume = 1 };

inline constexpr const char* AVAudioSessionPortBuiltInSpeaker = "Speaker";
inline constexpr const char* AVAudioSessionPortHeadphones = "Headphones";
inline constexpr const char* AVAudioSessionPortBluetoothA2DP = "BluetoothA2DPOutput";
inline constexpr const char* AVAudioSessionPortAirPlay = "AirPlay";
inline constexpr const char* AVAudioSessionPortHDMI = "HDMI";

struct AudioSessionPortDescription {
  std::string portType;
  std::string portName;
};

struct AudioSessionRouteDescription {
  std::vector<AudioSessionPortDescription> outputs;
  bool hasOutputOfPortType(const std::string& portType) const;
};

// Observable key path: "outputVolume".
class AudioSession : public KeyValueObservable {
 public:
  static std::shared_ptr<AudioSession> sharedInstance();
  AudioSession();

  const std::string& category() const { return category_; }
  unsigned long categoryOptions() const { return options_; }
  // Unknown categories fail with an error (the callers ignore it); the rest is recorded.
  bool setCategoryError(const std::string& category, platform::Error* error = nullptr);
  bool setCategoryWithOptionsError(const std::string& category, unsigned long options, platform::Error* error = nullptr);
  bool isActive() const { return active_; }
  bool setActiveError(bool active, platform::Error* error = nullptr);
  // How many times the category or activation was set (the audio policy avoids redundant switches).
  int categoryChangeCount() const { return categoryChanges_; }

  // The built-in speaker unless reported otherwise.
  const AudioSessionRouteDescription& currentRoute() const { return route_; }
  // A new route, with the reason of the change; posts the route-change notification (and the wireless
  // one when an AirPlay output comes or goes).
  void setCurrentRoute(AudioSessionRouteDescription route, long reason);
  // An interruption began (type 1) or ended (type 0, options 1 = may resume).
  void reportInterruption(long type, long options = 0);

  // The system's output volume (0 to 1), as the sound server reports it.
  float outputVolume() const { return outputVolume_; }
  void setOutputVolume(float volume);

  // The device's volume keys: one press moves the output volume one step, within 0 to 1, as the system
  // does for a device's buttons (a press at the end changes nothing, so observers hear nothing).
  static constexpr float kVolumeStep = 1.0f / 16;
  // Makes the application's volume-key presses (ui::Application::setDeviceButtonHandler) step the shared
  // session's output volume; the program calls it at start.
  static void connectVolumeKeys();

 private:
  std::string category_ = AVAudioSessionCategorySoloAmbient;
  unsigned long options_ = 0;
  bool active_ = false;
  int categoryChanges_ = 0;
  AudioSessionRouteDescription route_;
  float outputVolume_ = 1.0f;

  platform::Value valueForKeyPath(const std::string& keyPath) const override;
};

}  // namespace media
