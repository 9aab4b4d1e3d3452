#pragma once
// One receiver found by the scanner, as the cast screens show it.

#include "platform/cast/Device.h"

#include <memory>
#include <optional>
#include <string>

class ChromecastDevice {
 public:
  static std::shared_ptr<ChromecastDevice> initWithDevice(const cast::Device& device);
  static std::shared_ptr<ChromecastDevice> initWithDeviceNameDeviceType(const std::string& name, const std::string& type);

  const std::optional<cast::Device>& deviceCast() const { return deviceCast_; }
  const std::string& deviceName() const { return deviceName_; }
  const std::string& deviceType() const { return deviceType_; }
  // Two wrappers of the same receiver are one device: equal device ids. A wrapper without a receiver (made
  // from a name alone) equals only itself.
  bool isEqual(const ChromecastDevice& other) const;

 private:
  std::optional<cast::Device> deviceCast_;
  std::string deviceName_;
  std::string deviceType_;
};
