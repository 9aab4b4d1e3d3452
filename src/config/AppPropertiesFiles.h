#pragma once
// The property lists among the application's resources that fix the build's brand and services.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class AppPropertiesFiles {
 public:
  // "ServiceProperties.plist", read once per process; null when missing.
  static const platform::Value& serviceProperties();
  // "colors.plist", read once per process; null when missing.
  static const platform::Value& colorsProperties();
  // The dictionary property list of that name in the bundle, or nullopt when missing or not a dictionary.
  static std::optional<platform::Value> propertiesWithFileName(const std::string& fileName);
};
