/*
 * Keeps one replaceable monitoring client for the process and implements the one that posts events
 * as JSON. Every event is stored first and sent only if the client has started and an endpoint is
 * set.
 */
#include "platform/clients/Monitoring.h"

#include "platform/foundation/Singletons.h"
#include "platform/net/HttpSessionManager.h"

#include <mutex>

namespace clients {

namespace {
std::mutex gEndpointMutex;
std::optional<std::string> gEndpoint;

struct MonitoringHolder {
  std::shared_ptr<Monitoring> monitoring = std::make_shared<HttpMonitoring>();
};
}  // namespace

std::shared_ptr<Monitoring> Monitoring::shared() { return platform::Singletons::get<MonitoringHolder>()->monitoring; }

void Monitoring::setShared(std::shared_ptr<Monitoring> monitoring) {
  platform::Singletons::get<MonitoringHolder>()->monitoring = std::move(monitoring);
}

void HttpMonitoring::setDefaultEndpoint(std::optional<std::string> url) {
  std::lock_guard lock(gEndpointMutex);
  gEndpoint = std::move(url);
}

std::optional<std::string> HttpMonitoring::defaultEndpoint() {
  std::lock_guard lock(gEndpointMutex);
  // Returns a copy made under the lock, so the caller can use it while another thread sets a new
  // endpoint.
  return gEndpoint;
}

void HttpMonitoring::startWithApplicationToken(const std::string& token) {
  started_ = true;
  token_ = token;
}

void HttpMonitoring::recordCustomEvent(const std::string& name, const platform::Value& attributes) {
  events_.push_back({name, attributes});
  auto endpoint = defaultEndpoint();
  // Events stopped here are not sent later: starting the client or setting an endpoint affects
  // only the events that follow.
  if (!started_ || !endpoint || endpoint->empty()) return;
  // The session is created at the first event actually sent, then reused.
  if (!session_) {
    session_ = net::HttpSessionManager::manager();
    session_->setRequestSerializer(net::JsonRequestSerializer::serializer());
    session_->setResponseSerializer(net::HttpResponseSerializer::serializer());
  }
  platform::Value body{{"token", token_}, {"event", name}, {"attributes", attributes}};
  // Delivery is best effort: a lost event is not worth a retry or a report.
  session_->POST(*endpoint, body, nullptr, nullptr);
}

}  // namespace clients
