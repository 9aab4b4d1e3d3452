#pragma once
// The remote configuration as the configuration library delivers it: web services by key with URL
// templates, features with parameter dictionaries, and the application's version data.

#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace clients {

struct RMQWebService {
  std::optional<std::string> url;
};

struct RMQFeature {
  // A dictionary of text keys; values are texts, numbers, booleans or nested dictionaries.
  std::optional<platform::Value> params;
};

struct RMQApplicationData {
  std::optional<std::string> requiredVersion;
  std::optional<std::string> latestVersion;
};

class RMQConfiguration {
 public:
  // Reads the configuration document; nullopt when it is not a JSON object. Members of the wrong kind are
  // left out rather than failing the whole document.
  static std::shared_ptr<RMQConfiguration> fromDocument(const platform::Value& document);

  std::optional<std::map<std::string, RMQWebService>> webServices;
  std::optional<std::map<std::string, RMQFeature>> features;
  RMQApplicationData applicationData;
};

}  // namespace clients
