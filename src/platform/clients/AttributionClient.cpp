/*
 * Queues named conversion events on one process-wide queue and gives that queue what it needs to
 * deliver them. A start reads the parameters, sets the envelope and then, if the configuration is
 * complete, hands over the credentials. Sending needs the queue that startWithParameters assigns,
 * so events go only through a client it returned.
 */
#include "platform/clients/AttributionClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"

namespace clients {

namespace {

// One queue per process, whichever client instance sends: two queues on one store file would write over
// each other's events.
struct AttributionQueueHolder {
  std::shared_ptr<CollectorQueue> queue = CollectorQueue::make("AttributionClient", AttributionClient::kStoreFile);
};

// Gives an empty string for a missing key or a value that is not text, so a numeric 1 does not
// switch on an option that is compared with "1".
std::string text(const platform::Value& parameters, const char* key) {
  const auto* v = parameters.is_object() ? platform::find(parameters, key) : nullptr;
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

}  // namespace

std::shared_ptr<AttributionClient> AttributionClient::startWithParameters(const platform::Value& parameters) {
  auto client = std::make_shared<AttributionClient>();
  client->queue_ = platform::Singletons::get<AttributionQueueHolder>()->queue;
  client->logging_ = text(parameters, kLoggingParameter) == "1";
  platform::Value envelope = platform::Value::object();
  if (text(parameters, kDeviceIdParameter) == "1") {
    auto defaults = platform::UserDefaults::standardUserDefaults();
    auto id = defaults->stringForKey(kDeviceIdDefault);
    // An id is generated only when none, or an empty one, is stored; later starts then report the
    // same id.
    if (!id || id->empty()) {
      id = platform::Uuid::random().uuidString();
      defaults->setObjectForKey(*id, kDeviceIdDefault);
    }
    envelope["device_id"] = *id;
  }
  client->queue_->setEnvelope(std::move(envelope));
  const std::string appId = text(parameters, kAppIdParameter);
  auto address = collectorAddressSetting(kCollectorSetting);
  std::string secure = address ? secureCollectorAddress(*address) : std::string();
  auto secret = brandSetting(kSecretSetting);
  // A missing address and one that secureCollectorAddress turns into an empty text both end here,
  // with the envelope already set.
  if (secure.empty() || appId.empty() || !secret) {
    platform::Log::line("AttributionClient: no collector, app id or secret is configured; events are kept");
    return client;
  }
  client->queue_->setCredentials({secure, "appId", appId, *secret});
  return client;
}

void AttributionClient::sendEventWithValue(const std::string& name, const std::string& value) {
  if (logging_) platform::Log::line("AttributionClient: event " + name);
  queue_->add({{"name", name}, {"value", value}});
}

}  // namespace clients
