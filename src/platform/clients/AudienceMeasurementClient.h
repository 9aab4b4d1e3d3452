#pragma once
// The audience-measurement client: a publisher configuration (publisher id and secret), persistent labels,
// a start, and streaming-measurement objects that report what plays: content (with its metadata and media
// type), an advertisement, or nothing (stopped). Each change of what plays becomes one event for the
// collector named by the brand setting "AudienceMeasurementCollector" (docs/service-formats.md, "Audience
// measurement"); a call that changes nothing (a stop while stopped, the same content again) sends nothing.
// Events made before the start wait in the client's queue (CollectorQueue) and go once it has started.

#include "platform/clients/CollectorQueue.h"
#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace clients {

class AudienceMeasurementClient;

class StreamingAnalytics {
 public:
  explicit StreamingAnalytics(std::weak_ptr<AudienceMeasurementClient> client) : client_(std::move(client)) {}
  void notifyContentPlay(const platform::Value& metadata, long mediaType);
  void notifyAdPlay(const platform::Value& metadata, long mediaType);
  void notifyStop();

 private:
  enum class State { Stopped, Content, Ad };
  void report(State state, const platform::Value& metadata, long mediaType);
  std::weak_ptr<AudienceMeasurementClient> client_;
  State state_ = State::Stopped;
  platform::Value metadata_;
  long mediaType_ = 0;
};

class AudienceMeasurementClient : public std::enable_shared_from_this<AudienceMeasurementClient> {
 public:
  static constexpr const char* kCollectorSetting = "AudienceMeasurementCollector";
  static constexpr const char* kStoreFile = "AudienceMeasurementQueue.json";
  static std::shared_ptr<AudienceMeasurementClient> sharedInstance();

  void addPublisherConfiguration(const std::string& publisherId, const std::string& publisherSecret);
  void setPersistentLabel(const std::string& name, const std::string& value);
  // Sends the queued events, and every later one, to the collector as the last publisher configured. Without
  // a collector or a publisher the events wait, and the console says so (once).
  void start();
  bool isStarted() const { return started_; }
  std::shared_ptr<StreamingAnalytics> makeStreamingAnalytics() {
    return std::make_shared<StreamingAnalytics>(weak_from_this());
  }

  void addEvent(platform::Value event);
  const std::shared_ptr<CollectorQueue>& queue();

 private:
  std::optional<std::pair<std::string, std::string>> publisher_;
  std::map<std::string, std::string> labels_;
  bool started_ = false, warned_ = false;
  std::shared_ptr<CollectorQueue> queue_;
};

}  // namespace clients
