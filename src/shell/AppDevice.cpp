/*
 * Classifies a device by searching its model text for known words. The name and type strings are
 * both chosen from that one classification, and nothing is stored between calls.
 */
#include "shell/AppDevice.h"

AppDevice::AppDeviceModel AppDevice::deviceModelForModelText(const std::string& model) {
  // The first match wins, so the order matters: a model text such as "iPhone Simulator" gives
  // iPhone, not Simulator.
  if (model.find("iPad") != std::string::npos) return iPad;
  if (model.find("iPhone") != std::string::npos) return iPhone;
  if (model.find("iPod") != std::string::npos) return iPod;
  if (model.find("Simulator") != std::string::npos) return Simulator;
  return Unknown;
}

AppDevice::AppDeviceModel AppDevice::deviceModel(const ui::Device& device) {
  return deviceModelForModelText(device.model());
}

std::string AppDevice::deviceName(const ui::Device& device) {
  switch (deviceModel(device)) {
    case iPad: return "ipad";
    case iPhone: return "iphone";
    case iPod: return "ipod";
    case Simulator: return "simulator";
    default: return "unknown";
  }
}

std::string AppDevice::deviceType(const ui::Device& device) {
  switch (deviceModel(device)) {
    case iPad: return "tablet";
    case iPhone: return "phone";
    case iPod: return "media player";
    case Simulator: return "computer";
    default: return "unknown";
  }
}
