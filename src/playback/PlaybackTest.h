#pragma once
// Fixture of the playback tests: the in-process back end with the first brand's configuration as served,
// the requestor id of that configuration, and a Wi-Fi connection.

#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Url.h"
#include "platform/net/Reachability.h"
#include "testing/BackendFixture.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>

class PlaybackTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    auto manager = ServiceCallManager::instance();
    manager->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
    manager->setAuthParams();
    setConnection(net::NetworkReachabilityStatus::ReachableViaWiFi);
  }

  static void setConnection(net::NetworkReachabilityStatus status) {
    net::Reachability::sharedManager()->setNetworkReachabilityStatus(status);
  }

  // Real media time and the application's clock side by side: for tests whose media plays in real time
  // while timers of the application follow the manual clock. True as soon as `until` holds.
  bool pump(double seconds, const std::function<bool()>& until) {
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (std::chrono::duration<double>(last - start).count() < seconds) {
      if (until()) return true;
      runUntil(until, 0.05);
      auto now = std::chrono::steady_clock::now();
      advance(std::chrono::duration<double>(now - last).count());
      last = now;
    }
    return until();
  }

  // The fields of a form body.
  static std::map<std::string, std::string> formOf(const backend::RequestRecord& r) {
    std::map<std::string, std::string> out;
    platform::UrlQuery query = platform::UrlQuery::parse(r.body);
    for (const auto& [k, v] : query.items()) out[k] = v;
    return out;
  }
};
