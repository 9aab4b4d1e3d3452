/*
 * Turns changes of what plays into events on a queue, and gives that queue its labels and
 * publisher. StreamingAnalytics remembers the last state it was told and passes a change on
 * through a weak reference to the client. Events can be added before start(), while labels and
 * publisher reach the queue only when start() runs.
 */
#include "platform/clients/AudienceMeasurementClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"

namespace clients {

std::shared_ptr<AudienceMeasurementClient> AudienceMeasurementClient::sharedInstance() {
  return platform::Singletons::get<AudienceMeasurementClient>();
}

// Made on first use, so an event added before start() already has a queue to go to.
const std::shared_ptr<CollectorQueue>& AudienceMeasurementClient::queue() {
  if (!queue_) queue_ = CollectorQueue::make("AudienceMeasurementClient", kStoreFile);
  return queue_;
}

void AudienceMeasurementClient::addPublisherConfiguration(const std::string& publisherId,
                                                          const std::string& publisherSecret) {
  publisher_ = {publisherId, publisherSecret};
}

void AudienceMeasurementClient::setPersistentLabel(const std::string& name, const std::string& value) {
  labels_[name] = value;
}

// Labels and publisher are copied as they stand now; one set afterwards takes effect only with
// another start(). Calling it again after an incomplete configuration is how the credentials get
// through.
void AudienceMeasurementClient::start() {
  started_ = true;
  platform::Value labels = platform::Value::object();
  for (const auto& [k, v] : labels_) labels[k] = v;
  queue()->setEnvelope({{"labels", std::move(labels)}});
  auto address = collectorAddressSetting(kCollectorSetting);
  std::string secure = address ? secureCollectorAddress(*address) : std::string();
  if (secure.empty() || !publisher_ || publisher_->first.empty() || publisher_->second.empty()) {
    if (!warned_) platform::Log::line("AudienceMeasurementClient: no collector or publisher is configured; events are kept");
    warned_ = true;
    return;
  }
  queue()->setCredentials({secure, "publisherId", publisher_->first, publisher_->second});
}

void AudienceMeasurementClient::addEvent(platform::Value event) { queue()->add(std::move(event)); }

void StreamingAnalytics::notifyContentPlay(const platform::Value& metadata, long mediaType) {
  report(State::Content, metadata, mediaType);
}

void StreamingAnalytics::notifyAdPlay(const platform::Value& metadata, long mediaType) {
  report(State::Ad, metadata, mediaType);
}

void StreamingAnalytics::notifyStop() { report(State::Stopped, platform::Value(), 0); }

void StreamingAnalytics::report(State state, const platform::Value& metadata, long mediaType) {
  // A repeated stop is dropped whatever was stored, while content and ads must also match in
  // metadata and media type. The same content with type 1 twice gives one event; going from type 1
  // to 2 gives a second.
  if (state == state_ && (state == State::Stopped || (metadata == metadata_ && mediaType == mediaType_))) return;
  state_ = state;
  metadata_ = metadata;
  mediaType_ = mediaType;
  // The new state is already stored here, so a change made after the client is gone yields no
  // event but still counts for the next comparison.
  auto client = client_.lock();
  if (!client) return;
  if (state == State::Stopped) return client->addEvent({{"type", "stop"}});
  client->addEvent({{"type", state == State::Ad ? "adPlay" : "contentPlay"},
                    {"metadata", metadata.is_object() ? metadata : platform::Value::object()},
                    {"mediaType", mediaType}});
}

}  // namespace clients
