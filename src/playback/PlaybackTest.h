#pragma once
// Fixture of the playback tests: the in-process back end with the first brand's configuration as served,
// the requestor id of that configuration, and a Wi-Fi connection.

#include "ZelvorSourceDir.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Url.h"
#include "platform/net/Reachability.h"
#include "testing/BackendFixture.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

class PlaybackTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    std::ifstream in(ZELVOR_SOURCE_DIR "/backend/data/004/config.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    for (size_t p = doc.find("{base}"); p != std::string::npos; p = doc.find("{base}")) doc.replace(p, 6, baseUrl());
    auto manager = ServiceCallManager::instance();
    manager->setConfig(clients::RMQConfiguration::fromDocument(platform::Value::parse(doc)));
    manager->setAuthParams();
    setConnection(net::NetworkReachabilityStatus::ReachableViaWiFi);
  }

  static void setConnection(net::NetworkReachabilityStatus status) {
    net::Reachability::sharedManager()->setNetworkReachabilityStatus(status);
  }

  // The requests whose path begins with the prefix, in order.
  std::vector<backend::RequestRecord> requestsTo(const std::string& prefix) {
    std::vector<backend::RequestRecord> out;
    for (auto& r : services().requests())
      if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
  }

  // The fields of a form body.
  static std::map<std::string, std::string> formOf(const backend::RequestRecord& r) {
    std::map<std::string, std::string> out;
    platform::UrlQuery query = platform::UrlQuery::parse(r.body);
    for (const auto& [k, v] : query.items()) out[k] = v;
    return out;
  }
};
