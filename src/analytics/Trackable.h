#pragma once
// The analytics payload that every subsystem fills.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class Trackable {
 public:
  void addContextForKeyValue(const std::optional<std::string>& key, const std::optional<std::string>& value) {
    if (!key || !value) return;
    if (!contextData.is_object()) contextData = platform::Value::object();
    contextData[*key] = *value;
  }
  void setContextData(platform::Value data) { contextData = std::move(data); }

  platform::Value contextData;  // null until first use
  platform::Value props = platform::Value::object();
  platform::Value eVars = platform::Value::object();
  platform::Value events = platform::Value::array();
};
