#pragma once
// The performance-monitoring client: started with an application token, records custom events.
//
// The default backend, HttpMonitoring, sends each event to the monitoring endpoint as a JSON POST
// {"token": ..., "event": name, "attributes": {...}}; without an endpoint (or before start) events are only
// kept in memory. Tests read recordedEvents(). Tokens never reach the console.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {
class HttpSessionManager;
}

namespace clients {

struct MonitoringEvent {
  std::string name;
  platform::Value attributes;
};

class Monitoring {
 public:
  virtual ~Monitoring() = default;
  // The process-wide client (an HttpMonitoring until another is set).
  static std::shared_ptr<Monitoring> shared();
  static void setShared(std::shared_ptr<Monitoring> monitoring);

  virtual void startWithApplicationToken(const std::string& token) = 0;
  virtual void recordCustomEvent(const std::string& name, const platform::Value& attributes) = 0;
  virtual bool isStarted() const = 0;
  virtual std::vector<MonitoringEvent> recordedEvents() const = 0;
};

class HttpMonitoring : public Monitoring {
 public:
  // The address that receives the events (a deployment setting given by the program).
  static void setDefaultEndpoint(std::optional<std::string> url);
  static std::optional<std::string> defaultEndpoint();

  void startWithApplicationToken(const std::string& token) override;
  void recordCustomEvent(const std::string& name, const platform::Value& attributes) override;
  bool isStarted() const override { return started_; }
  std::vector<MonitoringEvent> recordedEvents() const override { return events_; }

 private:
  bool started_ = false;
  std::string token_;
  std::vector<MonitoringEvent> events_;
  std::shared_ptr<net::HttpSessionManager> session_;
};

}  // namespace clients
