#pragma once
// Whether the device's video goes out to a television over the external route, rather than to its own screen,
// a Bluetooth audio device or a mirrored second screen, and the television's name. Asked afresh every time:
// it reads the audio session's current route and the screen count, which the desktop's sound and display
// servers (or a script's `route` step) keep up to date.

#include <memory>
#include <optional>
#include <string>

class AirPlayDetector {
 public:
  static std::shared_ptr<AirPlayDetector> defaultDetector();

  // The port type and name of the last output looked at by isAirplayActive(); nullopt before the first
  // question and when the route has no output.
  const std::optional<std::string>& deviceOutputType() const { return deviceOutputType_; }
  const std::optional<std::string>& airplayDeviceName() const { return airplayDeviceName_; }

  // The route has an external (television) output; records its type and name.
  bool isAirplayActive();
  // An external output, not Bluetooth audio, and no second screen mirroring the device.
  bool isAirPlayTVOutput();
  bool isBluetoothOutputType() const;
  // No second screen is attached.
  bool isStreaming() const;

 private:
  std::optional<std::string> deviceOutputType_;
  std::optional<std::string> airplayDeviceName_;
};
