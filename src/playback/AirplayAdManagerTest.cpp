// The stitched ad breaks on the external route, on the manual clock: cue-to-break mapping, start, restart,
// skip when already played, completion, spacing between breaks and the ad counter.

#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Value.h"
#include "playback/AirplayAdManager.h"
#include "testing/ZelvorTest.h"

#include <string>
#include <vector>

namespace {

std::shared_ptr<AirplayAdBreakModel> adBreak(double start, double end, std::vector<double> creativeEnds = {}) {
  if (creativeEnds.empty()) creativeEnds = {end};
  platform::Value groups = platform::Value::array();
  for (double e : creativeEnds) groups.push_back({{"@type", "ad"}, {"creative", {{"start", start}, {"end", e}}}});
  return AirplayAdBreakModel::initWithDictionary({{"@type", "ad"}, {"start", start}, {"end", end}, {"adgroup", groups}});
}

std::shared_ptr<AdCueModel> cue(long seconds) {
  auto c = std::make_shared<AdCueModel>();
  c->setTimestamp(seconds);
  return c;
}

struct Recorder : AirplayAdManagerDelegate {
  std::vector<std::string> events;
  void airplayAdManagerDidStartAdAtTime(AirplayAdManager&, long t) override { events.push_back("start " + std::to_string(t)); }
  void airplayAdManagerDidUpdateRemainingAdsFromTotalOf(AirplayAdManager&, long r, long n) override {
    events.push_back(std::to_string(r) + " of " + std::to_string(n));
  }
  void airplayAdManagerDidSkipAdAtTime(AirplayAdManager&, long t) override { events.push_back("skip " + std::to_string(t)); }
  void airplayAdManagerDidFinishPlayAd(AirplayAdManager&) override { events.push_back("finish"); }
  std::vector<std::string> take() { return std::exchange(events, {}); }
};

class AirplayAdManagerTest : public ZelvorTest {
 protected:
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<AirplayAdManager> make(std::vector<std::shared_ptr<AirplayAdBreakModel>> breaks,
                                         std::vector<std::shared_ptr<AdCueModel>> cues) {
    auto m = AirplayAdManager::initWithAdListAdCues(breaks, cues);
    m->setDelegate(recorder);
    return m;
  }
  static void minutesBetweenAds(double minutes) {
    auto doc = platform::Value::parse(R"({"features":{"videoPlayer":{"params":{"minDurationBetweenAdsMinutes":)" +
                                      std::to_string(minutes) + "}}}}");
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
  }
};

}  // namespace

TEST_F(AirplayAdManagerTest, CuesFindTheirBreaksAndPositionsTheirBreak) {
  auto pre = adBreak(0, 30), mid = adBreak(630, 690);
  auto cues = std::vector{cue(0), cue(600), cue(1200)};
  auto m = make({pre, mid}, cues);
  ASSERT_EQ(m->adList().size(), 3u);
  EXPECT_EQ(m->adList()[0], pre);
  EXPECT_EQ(m->adList()[1], mid);  // content 600 after a 30 s pre-roll: the break at stream 630
  EXPECT_TRUE(m->adList()[2]->skip());
  EXPECT_EQ(m->airPlayAdBreakModelForAdCue(cues[1]), mid);
  EXPECT_EQ(m->prerollStartTime(), 0);
  struct Case {
    double position;
    bool found;
  };
  for (Case c : {Case{628, false}, Case{629, true}, Case{660, true}, Case{690, true}, Case{690.9, true}, Case{691, false}})
    EXPECT_EQ(m->adForPosition(c.position) == mid, c.found) << c.position;
  for (auto [p, offset] : std::vector<std::pair<long, long>>{{0, 0}, {10, 10}, {630, 30}, {631, 31}, {700, 90}})
    EXPECT_EQ(m->adOffsetWithPosition(p), offset) << p;
  // A cue without a break of its own is marked played the first time it is asked to play; nothing starts.
  m->playAdCueModel(cues[2]);
  EXPECT_FALSE(cues[2]->isLocked());
  EXPECT_TRUE(recorder->take().empty());
}

TEST_F(AirplayAdManagerTest, RunningBreakRestartsOnJumpsAndCompletesAfterItsDuration) {
  auto b = adBreak(600, 660);
  auto m = make({b}, {cue(600)});
  struct Step {
    double advance, position;
    std::vector<std::string> events;
  };
  const Step steps[] = {
      {0, 600, {"start 601"}},
      {1, 603, {"1 of 1"}},
      {1, 606, {"1 of 1"}},
      {1, 609, {"1 of 1"}},
      {1, 610, {"1 of 1"}},
      {1, 612, {"1 of 1"}},      // two seconds on: no jump
      {1, 620, {"start 601"}},   // more than three seconds forward: the break starts over
      {1, 602, {"1 of 1"}},
      {1, 597, {"1 of 1"}},      // three seconds before the start is still inside
      {1, 596, {"start 601"}},
      {40, 661, {"start 601"}},  // past the end after 40 s of a 60 s break: again
      {58, 660, {"finish"}},     // at the end after 58 s: done
  };
  for (const Step& s : steps) {
    advance(s.advance);
    m->monitoringAdPlaybackWithPosition(s.position);
    EXPECT_EQ(recorder->take(), s.events) << s.position;
  }
  EXPECT_FALSE(m->isAdPlaying());
  EXPECT_FALSE(b->isLocked());
  EXPECT_FALSE(m->adCues()[0]->isLocked());
}

TEST_F(AirplayAdManagerTest, PlayedBreakIsSkippedOnceASecondAndSpacingHoldsTheNext) {
  minutesBetweenAds(1);
  auto first = adBreak(0, 30), second = adBreak(100, 130);
  auto m = make({first, second}, {cue(0), cue(70)});
  m->monitoringAdPlaybackWithPosition(0);
  advance(30);
  m->monitoringAdPlaybackWithPosition(30);
  EXPECT_EQ(recorder->take(), (std::vector<std::string>{"start 1", "finish"}));
  // A seek back into the played break goes past it, once within the second.
  m->monitoringAdPlaybackWithPosition(10);
  m->monitoringAdPlaybackWithPosition(11);
  EXPECT_EQ(recorder->take(), std::vector<std::string>{"skip 31"});
  advance(1);
  m->monitoringAdPlaybackWithPosition(12);
  EXPECT_EQ(recorder->take(), std::vector<std::string>{"skip 31"});
  // 31 s after the first break completed, the next is held back by the minute between breaks.
  advance(30);
  m->monitoringAdPlaybackWithPosition(100);
  EXPECT_TRUE(recorder->take().empty());
  EXPECT_TRUE(second->isLocked());
  advance(30);
  m->monitoringAdPlaybackWithPosition(100);
  EXPECT_EQ(recorder->take(), std::vector<std::string>{"start 101"});
}

TEST_F(AirplayAdManagerTest, CounterCountsCreativesThatEnded) {
  auto b = adBreak(600, 640, {610, 625, 640});
  auto m = make({b}, {cue(600)});
  m->playAd();
  EXPECT_EQ(recorder->take(), std::vector<std::string>{"start 601"});
  for (auto [position, shown] : std::vector<std::pair<double, std::string>>{{601, "3 of 3"}, {604, "3 of 3"},
                                                                            {606, "3 of 3"}}) {
    advance(1);
    m->monitoringAdPlaybackWithPosition(position);
    EXPECT_EQ(recorder->take(), std::vector<std::string>{shown}) << position;
  }
  // Through the break a tick at a time.
  std::vector<std::string> last;
  for (double p = 607; p <= 630; ++p) {
    advance(1);
    m->monitoringAdPlaybackWithPosition(p);
    last = recorder->take();
  }
  EXPECT_EQ(last, std::vector<std::string>{"1 of 3"});
  // At the end before the break's time has run: the counter, not the completion.
  m->monitoringAdPlaybackWithPosition(633);
  m->monitoringAdPlaybackWithPosition(636);
  recorder->take();
  m->monitoringAdPlaybackWithPosition(640);
  EXPECT_EQ(recorder->take(), std::vector<std::string>{"0 of 3"});
}
