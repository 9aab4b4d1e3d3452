#pragma once
// The install-attribution client: started with its parameters, it sends named conversion events (a name and
// a value text) to the collector named by the brand setting "AttributionCollector", as the attribution app
// whose id the parameters carry, with the secret of the brand setting "AttributionSecret"
// (docs/service-formats.md, "Attribution events"). Events wait in the client's queue (CollectorQueue) while
// the collector cannot be reached, across restarts too.

#include "platform/clients/CollectorQueue.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace clients {

class AttributionClient {
 public:
  // Start parameters: the app id, the generation of an anonymous device id ("1": on), the client's own
  // logging ("1": on).
  static constexpr const char* kAppIdParameter = "appId";
  static constexpr const char* kDeviceIdParameter = "generateDeviceId";
  static constexpr const char* kLoggingParameter = "logging";
  static constexpr const char* kCollectorSetting = "AttributionCollector";
  static constexpr const char* kSecretSetting = "AttributionSecret";
  // The user default in which the client keeps the user-agent text it reports.
  static constexpr const char* kUserAgentDefault = "AttributionUserAgent";
  // The user default of the anonymous device id it generates.
  static constexpr const char* kDeviceIdDefault = "AttributionDeviceId";
  static constexpr const char* kStoreFile = "AttributionQueue.json";

  static std::shared_ptr<AttributionClient> startWithParameters(const platform::Value& parameters);
  void sendEventWithValue(const std::string& name, const std::string& value);
  const std::shared_ptr<CollectorQueue>& queue() const { return queue_; }

 private:
  bool logging_ = false;
  std::shared_ptr<CollectorQueue> queue_;
};

}  // namespace clients
