/*
 * Builds the wrappers and compares them. One made from a found receiver keeps a copy of it; one
 * made from a name and type leaves that optional empty.
 */
#include "cast/core/ChromecastDevice.h"

std::shared_ptr<ChromecastDevice> ChromecastDevice::initWithDevice(const cast::Device& device) {
  auto d = std::make_shared<ChromecastDevice>();
  d->deviceCast_ = device;
  d->deviceName_ = device.friendlyName;
  d->deviceType_ = device.modelName;
  return d;
}

std::shared_ptr<ChromecastDevice> ChromecastDevice::initWithDeviceNameDeviceType(const std::string& name,
                                                                                 const std::string& type) {
  auto d = std::make_shared<ChromecastDevice>();
  d->deviceName_ = name;
  d->deviceType_ = type;
  return d;
}

bool ChromecastDevice::isEqual(const ChromecastDevice& other) const {
  // Identity is tested first because a wrapper without a receiver has no id to match.
  if (this == &other) return true;
  return deviceCast_ && other.deviceCast_ && deviceCast_->deviceId == other.deviceCast_->deviceId;
}
