/*
 * Turns each track call into a snapshot of the current variables, adds the address valid at that
 * moment and queues it for posting as JSON. sendNext() starts a request only when none is running;
 * its completion removes the front hit and calls sendNext() again, which drains the queue.
 * Variables are not reset by a hit, so callers set them before tracking and call clearVars() when
 * they should no longer apply.
 */
#include "analytics/WebAnalyticsClient.h"

#include "platform/clients/CollectorQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/net/HttpRequestSerializer.h"
#include "platform/net/HttpSessionManager.h"

std::shared_ptr<WebAnalyticsClient> WebAnalyticsClient::sharedInstance() {
  return platform::Singletons::get<WebAnalyticsClient>();
}

void WebAnalyticsClient::setReportSuiteIdsTrackingServer(std::optional<std::string> reportSuites,
                                                         std::optional<std::string> server) {
  reportSuites_ = std::move(reportSuites);
  server_ = std::move(server);
}

// Leaves the report suites, the server and hits already queued as they are; those hold their own
// copies of the variables.
void WebAnalyticsClient::clearVars() {
  channel_.clear();
  events_.clear();
  props_.clear();
  evars_.clear();
}

std::string WebAnalyticsClient::hitURL() const {
  if (!server_ || server_->empty()) return {};
  // Hits carry the identity cookie and the provider's ids: HTTPS whatever the secure switch says, except to
  // this machine.
  std::string base = clients::secureCollectorAddress(*server_, ssl_);
  // An empty address counts as no server, so enqueue() drops the hit.
  if (base.empty()) return {};
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/hit";
}

platform::Value WebAnalyticsClient::variables() const {
  platform::Value hit = platform::Value::object();
  // Present even when unset, as an empty text, whereas an empty channel is left out.
  hit["reportSuites"] = reportSuites_.value_or("");
  if (!channel_.empty()) hit["channel"] = channel_;
  platform::Value props = platform::Value::object(), evars = platform::Value::object();
  // Numbers become text keys: props_[5] = "x" is sent as {"5": "x"}.
  for (const auto& [n, v] : props_) props[std::to_string(n)] = v;
  for (const auto& [n, v] : evars_) evars[std::to_string(n)] = v;
  hit["props"] = std::move(props);
  hit["eVars"] = std::move(evars);
  hit["events"] = events_;
  return hit;
}

void WebAnalyticsClient::trackState(const std::string& pageName) {
  platform::Value hit = variables();
  hit["type"] = "page";
  hit["pageName"] = pageName;
  enqueue(std::move(hit));
}

void WebAnalyticsClient::trackLinkWithTypeNameContextData(const std::string& linkType, const std::string& linkName,
                                                          const platform::Value& contextData) {
  platform::Value hit = variables();
  hit["type"] = "link";
  hit["linkType"] = linkType;
  hit["linkName"] = linkName;
  // Anything but an object, null included, is sent as an empty object.
  hit["contextData"] = contextData.is_object() ? contextData : platform::Value::object();
  enqueue(std::move(hit));
}

void WebAnalyticsClient::trackEvents(const std::string& events) {
  platform::Value hit = variables();
  hit["type"] = "events";
  // Replaces the events text in this hit only; events_ keeps its value for later hits.
  hit["events"] = events;
  enqueue(std::move(hit));
}

void WebAnalyticsClient::enqueue(platform::Value hit) {
  if (hitURL().empty()) {
    platform::Log::line("WebAnalyticsClient: no tracking server, hit dropped");
    return;
  }
  // Stored per hit, so a later change of server does not redirect hits already waiting.
  hit["url"] = hitURL();
  queue_.push_back(std::move(hit));
  sendNext();
}

void WebAnalyticsClient::sendNext() {
  if (inFlight_ || queue_.empty()) return;
  if (!manager_) {
    manager_ = net::HttpSessionManager::manager();
    manager_->setRequestSerializer(net::JsonRequestSerializer::serializer());
  }
  // Set before POST, so that a completion running inside that call would not have its reset
  // overwritten.
  inFlight_ = true;
  // A copy: the original stays at the front until the answer, which keeps pendingHits() counting
  // it. The address is taken out of the copy and so is not posted.
  platform::Value hit = queue_.front();
  std::string url = hit["url"].get<std::string>();
  hit.erase("url");
  // A waiting request does not keep the client alive; if the client is gone, the completion does
  // nothing.
  std::weak_ptr<WebAnalyticsClient> weak = weak_from_this();
  auto done = [weak]() {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before sendNext(), which would otherwise return at once and stall the queue.
    self->inFlight_ = false;
    if (!self->queue_.empty()) self->queue_.pop_front();
    self->sendNext();
  };
  manager_->POST(
      url, hit, [done](const auto&, const auto&) { done(); },
      [done](const auto&, const platform::Error& error) {
        // A hit that does not arrive is dropped; the next one goes on.
        platform::Log::line("WebAnalyticsClient: hit failed: " + error.domain + " " + std::to_string(error.code));
        done();
      });
}
