#pragma once
// The kind of device from its model text, and its name and type as analytics report them.

#include "platform/ui/Screen.h"

#include <string>

class AppDevice {
 public:
  enum AppDeviceModel : long { iPad = 0, iPhone = 1, iPod = 2, Simulator = 3, Unknown = 4 };

  static AppDeviceModel deviceModel(const ui::Device& device);
  // The same, from a model text (case-sensitive substrings, tested in the order of the values).
  static AppDeviceModel deviceModelForModelText(const std::string& model);
  // "ipad", "iphone", "ipod", "simulator", "unknown".
  static std::string deviceName(const ui::Device& device);
  // "tablet", "phone", "media player", "computer", "unknown".
  static std::string deviceType(const ui::Device& device);
};
