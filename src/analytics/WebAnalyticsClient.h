#pragma once
// The web-analytics client: one set of hit variables (channel, props and eVars by number, an events text)
// kept between two clears, and three kinds of hit (a page view, a link, an events hit) that carry the
// variables set since the last clear. Hits go to the configured tracking server as JSON documents
// (docs/service-formats.md, "Analytics hits"), one at a time and in the order they were made, so that the
// server sees them in the order of the events.

#include "platform/foundation/Value.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace net {
class HttpSessionManager;
}

class WebAnalyticsClient : public std::enable_shared_from_this<WebAnalyticsClient> {
 public:
  static std::shared_ptr<WebAnalyticsClient> sharedInstance();

  // Report suites ("a,b") and the tracking server (a host with an optional path, or a full address).
  // Without a server hits are dropped.
  void setReportSuiteIdsTrackingServer(std::optional<std::string> reportSuites, std::optional<std::string> server);
  // Secure transport to this machine's server named without a scheme; any other server gets https always.
  void setSSL(bool on) { ssl_ = on; }

  void clearVars();
  void setChannel(const std::string& channel) { channel_ = channel; }
  void setPropString(long n, const std::string& value) { props_[n] = value; }
  void setEvarString(long n, const std::string& value) { evars_[n] = value; }
  const std::string& events() const { return events_; }
  void setEvents(std::string events) { events_ = std::move(events); }

  void trackState(const std::string& pageName);
  void trackLinkWithTypeNameContextData(const std::string& linkType, const std::string& linkName,
                                        const platform::Value& contextData);
  void trackEvents(const std::string& events);

  // The address hits are posted to; empty without a server.
  std::string hitURL() const;
  // Hits made but not yet answered (the one in flight included).
  size_t pendingHits() const { return queue_.size(); }

 private:
  platform::Value variables() const;
  void enqueue(platform::Value hit);
  void sendNext();

  std::optional<std::string> reportSuites_, server_;
  bool ssl_ = false;
  std::string channel_, events_;
  std::map<long, std::string> props_, evars_;
  std::deque<platform::Value> queue_;  // front: the hit in flight
  bool inFlight_ = false;
  std::shared_ptr<net::HttpSessionManager> manager_;
};
