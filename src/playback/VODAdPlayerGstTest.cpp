// The ad-break player on the real decoder against the in-process back end: the pre-roll of a video is asked
// for with the ads request, its HLS creatives play through GStreamer, and every beacon of the break and its
// ads reaches the back end's request log in the order the ad events were sent.
#include "analytics/TrackingManager.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Renderer.h"
#include "playback/AdDataModel.h"
#include "playback/VODAdPlayerController.h"
#include "testing/BackendFixture.h"

#include <algorithm>
#include <chrono>

namespace {

using platform::Value;

struct AdsReply : AdDataModelDelegate {
  void onVideoAdsReady(const std::optional<Value>& adBreaks) override {
    done = true;
    breaks = adBreaks;
  }
  void onRequestFailedWithRequestId(const platform::Error&, ServiceRequestId) override { done = true; }
  bool done = false;
  std::optional<Value> breaks;
};

struct BreakEnd : VODAdPlayerControllerDelegate {
  void vodAdPlayerControllerDidFinishPlayingAdGroupOfType(VODAdPlayerController&, AdGroupType type) override {
    finished.push_back(type);
  }
  std::vector<AdGroupType> finished;
};

class VODAdPlayerGstTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // Media runs in real time here; the ad monitor's timer has to follow it.
    platform::RunLoop::main().useRealClock();
    Value doc = {{"webServices", {{"ads", {{"url", baseUrl() + "/ads?brand=%BRANDID%&device=%DEVICEID%"}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
  }

  std::shared_ptr<AdManager> adsOf(const std::string& video) {
    auto reply = std::make_shared<AdsReply>();
    auto model = AdDataModel::init();
    model->setDelegate(reply);
    model->makeRequestFor(video);
    EXPECT_TRUE(runUntil([&] { return reply->done; }, 10));
    auto manager = AdManager::init();
    if (reply->breaks) manager->setAllAds(*reply->breaks);
    return manager;
  }
};

// A beacon as path and sorted query fields, the cache-busting number left out.
std::string canonical(const std::string& path, const std::multimap<std::string, std::string>& query) {
  std::string out = path;
  for (const auto& [k, v] : query)
    if (k != "rand") out += " " + k + "=" + v;
  return out;
}

std::string pathAndQuery(const std::string& url) {
  auto at = url.find("/beacon/");
  std::string rest = at == std::string::npos ? url : url.substr(at);
  auto q = rest.find('?');
  std::multimap<std::string, std::string> query;
  if (q != std::string::npos) {
    auto parsed = platform::UrlQuery::parse(rest.substr(q + 1));
    for (const auto& [k, v] : parsed.items()) query.emplace(k, v);
  }
  return canonical(rest.substr(0, q), query);
}

TEST_F(VODAdPlayerGstTest, PreRollCreativesPlayAndEveryBeaconReachesTheBackEndInOrder) {
  auto manager = adsOf("v-1001-101");
  ASSERT_NE(manager->adGroupOfType(AdGroupTypePreRoll), nullptr);

  // The beacons the ad events carried, in the order the events were sent, with the moment each was sent at:
  // events of one moment (an ad's end and the next one's start) go out together, and their requests may
  // reach the back end in either order.
  std::vector<std::string> fired;
  std::vector<int> moments;
  int moment = 0;
  auto last = std::chrono::steady_clock::now() - std::chrono::hours(1);
  std::vector<std::string> eventNames;
  auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
      kAdTrackerEvents, nullptr, [&](const platform::Notification& n) {
        static const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> lists = {
            {"BREAKSTART", {"adGroup", "startBeacons"}},           {"BREAKCOMPLETE", {"adGroup", "completeBeacons"}},
            {"ADSTARTED", {"ad", "startBeacons"}},                 {"ADFIRSTQUARTILE", {"ad", "firstQuartileBeacons"}},
            {"ADMIDPOINT", {"ad", "midBeacons"}},                  {"ADTHIRDQUARTILE", {"ad", "thirdQuartileBeacons"}},
            {"ADCOMPLETED", {"ad", "completeBeacons"}}};
        const Value& context = n.userInfo["trackable"]["contextData"];
        for (const auto& [event, where] : lists) {
          if (!platform::find(n.userInfo, event)) continue;
          eventNames.push_back(event);
          const auto* object = platform::find(context, where.first);
          if (!object || !object->contains("analytics")) continue;
          auto now = std::chrono::steady_clock::now();
          if (now - last > std::chrono::milliseconds(30)) ++moment;
          last = now;
          for (const auto& url : (*object)["analytics"][where.second]) {
            fired.push_back(pathAndQuery(url.get<std::string>()));
            moments.push_back(moment);
          }
        }
      });

  auto ended = std::make_shared<BreakEnd>();
  auto player = QRNVideoPlayerController::create<VODAdPlayerController>();
  player->setAdManager(manager);
  player->setDelegate(ended);
  player->view()->setFrame(ui::Rect(0, 0, 160, 90));
  player->playAdGroupOfType(AdGroupTypePreRoll);
  // A second into the first creative its decoded frame is what a screenshot of the player shows.
  ASSERT_TRUE(runUntil([&] { return std::count(eventNames.begin(), eventNames.end(), "ADFIRSTQUARTILE") > 0; }, 30));
  player->view()->layoutIfNeeded();
  auto shot = ui::Renderer::renderView(*player->view(), 1);
  EXPECT_NE(shot->pixel(80, 45) & 0xffffff, 0u) << "the creative's frame, not the black container";
  ASSERT_TRUE(runUntil([&] { return !ended->finished.empty(); }, 60)) << "the pre-roll must play through";
  EXPECT_EQ(ended->finished, (std::vector<AdGroupType>{AdGroupTypePreRoll}));
  EXPECT_EQ(std::count(eventNames.begin(), eventNames.end(), "ADCOMPLETED"), 2);
  EXPECT_EQ(std::count(eventNames.begin(), eventNames.end(), "ADFIRSTQUARTILE"), 2);
  EXPECT_EQ(std::count(eventNames.begin(), eventNames.end(), "ADMIDPOINT"), 2);
  EXPECT_EQ(std::count(eventNames.begin(), eventNames.end(), "ADSKIPPED"), 0);

  auto received = [&] {
    std::vector<std::string> out;
    for (const auto& r : services().requests())
      if (r.path.rfind("/beacon/", 0) == 0) {
        EXPECT_EQ(r.query.count("rand"), 1u) << r.path;
        out.push_back(canonical(r.path, r.query));
      }
    return out;
  };
  ASSERT_TRUE(runUntil([&] { return received().size() >= fired.size(); }, 10));
  auto got = received();
  // Each beacon once, with its own cache-busting number, in the order of the moments they were fired at.
  ASSERT_EQ(got.size(), fired.size());
  auto sortedGot = got, sortedFired = fired;
  std::sort(sortedGot.begin(), sortedGot.end());
  std::sort(sortedFired.begin(), sortedFired.end());
  EXPECT_EQ(sortedGot, sortedFired);
  std::vector<int> arrival;
  for (const auto& beacon : got) arrival.push_back(moments[std::find(fired.begin(), fired.end(), beacon) - fired.begin()]);
  EXPECT_TRUE(std::is_sorted(arrival.begin(), arrival.end())) << ::testing::PrintToString(got);
  ASSERT_FALSE(fired.empty());
  EXPECT_EQ(fired.front().rfind("/beacon/breakstart", 0), 0u);
  EXPECT_EQ(fired.back().rfind("/beacon/breakcomplete", 0), 0u);
  platform::NotificationCenter::defaultCenter()->removeObserver(token);
  player->releasePlayer();
}

}  // namespace
