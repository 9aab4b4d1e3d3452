/*
 * Turns a parsed configuration document into an RMQConfiguration, tolerating malformed parts. Only
 * a document that is not an object gives null; a section of the wrong type is passed over and
 * keeps its default.
 */
#include "platform/clients/RMQConfiguration.h"

namespace clients {

namespace {
std::optional<std::string> textMember(const platform::Value& object, const char* key) {
  const platform::Value* v = platform::find(object, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}
}  // namespace

std::shared_ptr<RMQConfiguration> RMQConfiguration::fromDocument(const platform::Value& document) {
  if (!document.is_object()) return nullptr;
  auto config = std::make_shared<RMQConfiguration>();
  if (const platform::Value* services = platform::find(document, "webServices"); services && services->is_object()) {
    std::map<std::string, RMQWebService> out;
    for (const auto& [key, entry] : services->items()) {
      // One malformed entry is dropped without losing its neighbours.
      if (!entry.is_object()) continue;
      // An entry whose "url" is missing or not text still gets its key, with no address, so
      // finding the key does not prove there is a url.
      out[key] = RMQWebService{textMember(entry, "url")};
    }
    config->webServices = std::move(out);
  }
  if (const platform::Value* features = platform::find(document, "features"); features && features->is_object()) {
    std::map<std::string, RMQFeature> out;
    for (const auto& [key, entry] : features->items()) {
      if (!entry.is_object()) continue;
      RMQFeature feature;
      if (const platform::Value* params = platform::find(entry, "params"); params && params->is_object()) {
        feature.params = *params;
      }
      // A feature without usable "params" is still listed, with its params left at their default.
      out[key] = std::move(feature);
    }
    config->features = std::move(out);
  }
  if (const platform::Value* app = platform::find(document, "applicationData"); app && app->is_object()) {
    config->applicationData.requiredVersion = textMember(*app, "requiredVersion");
    config->applicationData.latestVersion = textMember(*app, "latestVersion");
  }
  return config;
}

}  // namespace clients
