// The ad-beacon tracker: the address a beacon is requested at, and which events fire which list (against the
// in-process back end's request log).
#include "analytics/AdsTracker.h"

#include "analytics/TrackingManager.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

// The third case ends in a bare question mark: one is already present, so the value is joined with
// an ampersand. Passing 7 in keeps the expected text fixed.
TEST(AdsTrackerAddress, RandIsAppendedAsTheFirstOrAFurtherQueryValue) {
  struct Case {
    const char* url;
    const char* expected;
  };
  for (const auto& c : {Case{"http://h/b", "http://h/b?rand=7"}, Case{"http://h/b?ad=1", "http://h/b?ad=1&rand=7"},
                        Case{"http://h/b?", "http://h/b?&rand=7"}})
    EXPECT_EQ(AdsTracker::beaconURL(c.url, 7), c.expected);
}

class AdsTrackerTest : public BackendTest {
 protected:
  // Searching backwards from position 0 can match only at the start, so this counts the requests
  // whose path begins with "/beacon/".
  size_t beacons() {
    size_t n = 0;
    for (const auto& r : services().requests()) n += r.path.rfind("/beacon/", 0) == 0;
    return n;
  }
};

TEST_F(AdsTrackerTest, EachEventFiresItsOwnListOfItsOwnObjectOnly) {
  std::string base = baseUrl() + "/beacon/";
  Value ad{{"analytics",
            {{"startBeacons", {base + "adstart?ad=1"}},
             {"firstQuartileBeacons", {base + "firstquartile?ad=1"}},
             {"midBeacons", Value::array()},
             {"completeBeacons", {base + "adcomplete?ad=1", base + "adcomplete?ad=1&x=2"}}}}};
  Value group{{"analytics", {{"startBeacons", {base + "breakstart"}}}}};
  auto hub = TrackingManager::sharedInstance();
  auto send = [&](AdTrackerEventType type, Value context) {
    auto t = std::make_shared<Trackable>();
    t->contextData = std::move(context);
    hub->trackAdTrackable(type, t);
  };
  send(AdTrackerEventType::ADMIDPOINT, {{"ad", ad}});              // an empty list
  send(AdTrackerEventType::ADSKIPPED, {{"ad", ad}});               // never fires
  send(AdTrackerEventType::BREAKCOMPLETE, {{"adGroup", group}});   // no complete list
  send(AdTrackerEventType::ADSTARTED, {{"adGroup", group}});       // no ad in the payload
  // The four sends above add no request. This one adds two and the break start below adds one,
  // hence the three awaited.
  send(AdTrackerEventType::ADCOMPLETED, {{"ad", ad}});
  send(AdTrackerEventType::BREAKSTART, {{"adGroup", group}, {"ad", ad}});
  ASSERT_TRUE(runUntil([&] { return beacons() >= 3; }, 10));
  advance(0.5);
  // The condition is never true, so this just lets time pass: a beacon fired by mistake gets the
  // chance to reach the log and break the comparison.
  runUntil([] { return false; }, 0.3);
  std::vector<std::string> paths;
  for (const auto& r : services().requests())
    if (r.path.rfind("/beacon/", 0) == 0) paths.push_back(r.path);
  // Sorting leaves the order of sending out of the check. The logged paths carry no query, so the
  // two completion beacons appear as the same path twice.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"/beacon/adcomplete", "/beacon/adcomplete", "/beacon/breakstart"}));
}

}  // namespace
