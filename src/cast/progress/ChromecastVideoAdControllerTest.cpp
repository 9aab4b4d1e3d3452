// Ad breaks of a play manifest: reading, the in-break monitoring and counts, and the conversions between
// stream time and content time.

#include "cast/progress/ChromecastVideoAdController.h"

#include <gtest/gtest.h>

namespace {

platform::Value breakAt(double start, double end, platform::Value group = platform::Value::array()) {
  return {{"start", start}, {"end", end}, {"adgroup", group}};
}

platform::Value manifestWithBreaks(platform::Value breaks) { return {{"adlist", {{"adbreak", breaks}}}}; }

struct Recorder : ChromecastVideoAdControllerDelegate {
  std::vector<std::string> calls;
  void chromecastVideoAdControllerDidStartAdAtTime(ChromecastVideoAdController&, double t) override {
    calls.push_back("start " + std::to_string(long(t)));
  }
  void chromecastVideoAdControllerDidUpdateRemainingAdsFromTotalOf(ChromecastVideoAdController&, long r, long t) override {
    calls.push_back(std::to_string(r) + " of " + std::to_string(t));
  }
  void chromecastVideoAdControllerDidFinishPlayAd(ChromecastVideoAdController&) override { calls.push_back("finish"); }
};

TEST(PlaymanifestAdGroupsTest, ReadingTheAdList) {
  platform::Value creative{{"@type", "video"}, {"start", "5"}, {"end", 17}};
  struct Case {
    const char* name;
    platform::Value manifest;
    std::optional<std::vector<long>> adsPerGroup;  // nullopt: no ad list at all
  } cases[] = {
      {"no ad list", platform::Value::object(), std::nullopt},
      {"ad list that is not an object", {{"adlist", "none"}}, std::nullopt},
      {"one break object instead of an array", {{"adlist", {{"adbreak", breakAt(0, 30, {{"creative", creative}})}}}},
       std::vector<long>{1}},
      {"adbreak as text", {{"adlist", {{"adbreak", "x"}}}}, std::vector<long>{}},
      {"negative or non-numeric starts are dropped",
       manifestWithBreaks({breakAt(-1, 4), {{"start", "soon"}, {"end", 9}}, breakAt(10, 20)}), std::vector<long>{0}},
      {"entries without a usable creative are skipped",
       manifestWithBreaks({breakAt(0, 30, {{{"creative", creative}}, {{"creative", platform::Value::object()}},
                                           {{"creative", creative}}, "not an object"})}),
       std::vector<long>{2}},
  };
  for (const auto& c : cases) {
    auto controller = ChromecastVideoAdController::initWithPlaymanifestData(c.manifest);
    ASSERT_EQ(controller->adGroupList().has_value(), c.adsPerGroup.has_value()) << c.name;
    if (!c.adsPerGroup) continue;
    std::vector<long> counts;
    for (auto& g : *controller->adGroupList()) counts.push_back(g->totalAds);
    EXPECT_EQ(counts, *c.adsPerGroup) << c.name;
  }
  // The third entry keeps its place in the array as its index; numbers in text read as numbers.
  auto controller = ChromecastVideoAdController::initWithPlaymanifestData(
      manifestWithBreaks({breakAt(0, 30, {{{"creative", creative}}, {{"creative", ""}}, {{"creative", creative}}})}));
  auto& ads = (*controller->adGroupList())[0]->adsList;
  ASSERT_EQ(ads.size(), 2u);
  EXPECT_EQ(ads[1]->index, 2);
  EXPECT_DOUBLE_EQ(ads[0]->startTime, 5);
  EXPECT_DOUBLE_EQ((*controller->adGroupList())[0]->totalDuration, 30);
}

TEST(PlaymanifestAdGroupsTest, MonitoringCountsAdsAndMarksBreaksViewed) {
  auto ad = [](const char* type, double s, double e) {
    return platform::Value{{"creative", {{"@type", type}, {"start", s}, {"end", e}}}};
  };
  auto controller = ChromecastVideoAdController::initWithPlaymanifestData(
      manifestWithBreaks({breakAt(0, 30, {ad("bb", 0, 5), ad("video", 5, 17), ad("video", 17, 30)})}));
  auto recorder = std::make_shared<Recorder>();
  controller->setDelegate(recorder);
  struct Step {
    double t;
    std::vector<std::string> calls;
    bool adPlaying;
  } steps[] = {
      {0, {"finish"}, false},  // the break's own start is content
      {10, {"start 10", "2 of 2"}, true},
      {20.5, {"start 20", "1 of 2"}, true},
      {30, {"finish"}, false},  // the end is exclusive: the break is now viewed
      {12, {"finish"}, false},  // seeking back into a viewed break reports content
  };
  for (const auto& s : steps) {
    recorder->calls.clear();
    controller->monitoringAdPlaybackAtTime(s.t);
    EXPECT_EQ(recorder->calls, s.calls) << "T=" << s.t;
    EXPECT_EQ(controller->isAdPlaying(), s.adPlaying) << "T=" << s.t;
  }
}

TEST(PlaymanifestAdGroupsTest, StreamAndContentTimeConversions) {
  auto controller = ChromecastVideoAdController::initWithPlaymanifestData(
      manifestWithBreaks({breakAt(0, 30), breakAt(600, 660)}));
  // Content time of a stream position: inside a break it stays at the break's start in content time.
  struct Adjusted {
    double stream, content;
  } adjusted[] = {{0, 0}, {15, 0}, {30, 0}, {100, 70}, {600, 570}, {630, 570}, {660, 570}, {700, 610}};
  for (auto c : adjusted) EXPECT_DOUBLE_EQ(controller->adjustedVideoPosition(c.stream), c.content) << "stream " << c.stream;
  // Stream time of a content position: break starts are compared with stream time.
  struct Passed {
    float content;
    double stream;
  } passed[] = {{0, 0}, {70, 100}, {569, 599}, {570, 600}, {590, 680}, {600, 690}, {601, 691}};
  for (auto c : passed) EXPECT_DOUBLE_EQ(controller->timePassedWithAdsAtTime(c.content), c.stream) << "content " << c.content;
  // The two conversions undo each other outside the breaks.
  for (double stream : {100.0, 700.0, 1000.0})
    EXPECT_DOUBLE_EQ(controller->timePassedWithAdsAtTime(float(controller->adjustedVideoPosition(stream))), stream);

  auto none = ChromecastVideoAdController::initWithPlaymanifestData(platform::Value());
  EXPECT_DOUBLE_EQ(none->adjustedVideoPosition(42), 42);
  EXPECT_DOUBLE_EQ(none->timePassedWithAdsAtTime(42), 42);
}

}  // namespace
