// The ad-break player on virtual creatives and the manual clock: the event sequence of a break with its
// quartiles, the counter, creatives without an address, a creative that fails, and per-view counters.
#include "playback/VODAdPlayerController.h"

#include "analytics/TrackingManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/VirtualMedia.h"
#include "testing/ZelvorTest.h"

#include <algorithm>

using media::VirtualMedia;
using media::VirtualMediaDescription;
using platform::Value;

namespace {

// Keeps the reported kinds in order, so a test sees both how many breaks ended and which kind each
// one was given.
class BreakDelegate : public VODAdPlayerControllerDelegate {
 public:
  std::vector<AdGroupType> finished;
  int closes = 0;
  void vodAdPlayerControllerDidFinishPlayingAdGroupOfType(VODAdPlayerController&, AdGroupType type) override {
    finished.push_back(type);
  }
  void videoPlayerDidClose(QRNVideoPlayerController&) override { ++closes; }
};

// Listens to the tracker's notifications and turns each into a short text such as "ADSTARTED:11".
// The payload goes to `contexts` in the same step, so one index serves both lists.
class VODAdPlayerControllerTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    token_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kAdTrackerEvents, nullptr, [this](const platform::Notification& n) {
          const Value& context = n.userInfo["trackable"]["contextData"];
          std::string name;
          // The event's name is the key that stands beside "trackable" in the notification.
          for (auto& [k, v] : n.userInfo.items())
            if (k != "trackable") name = k;
          std::string text = name;
          // Break events can carry the front ad's record too, so the id is added only to names
          // that begin with "AD"; BREAKSTART stays plain.
          if (const auto* ad = platform::find(context, "ad"); ad && (name.rfind("AD", 0) == 0))
            text += ":" + std::to_string((*ad)["adId"].get<long>());
          events.push_back(text);
          contexts.push_back(context);
        });
  }
  // The observer captures `this`, so it has to be removed before the fixture goes away.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(token_);
    ZelvorTest::TearDown();
  }

  std::string media(const std::string& name, VirtualMediaDescription d) {
    return VirtualMedia::shared()->registerMedia(name, std::move(d));
  }
  // The beacons are named after the id ("s10" and "c10" for ad 10), which lets a test tell whose
  // beacons an event carries.
  static Value ad(long id, const std::string& asset, const std::string& placement = "midroll") {
    return {{"id", std::to_string(id)},
            {"renditionId", "7"},
            {"placement", placement},
            {"asset", asset},
            {"analytics", {{"tracker", {{"starts", {"s" + std::to_string(id)}}, {"completes", {"c" + std::to_string(id)}}}}}}};
  }
  // Builds a manager holding a single break, with its own beacons "bs" and "bc". `type` is the
  // feed's word for the kind: the tests below find "bb:ad" as pre-roll, "ad" as mid-roll and "pr"
  // as post-roll.
  static std::shared_ptr<AdManager> manager(const std::string& type, double time, Value ads) {
    auto m = AdManager::init();
    m->setAllAds(Value::array({Value{{"num", "1"},
                                     {"type", type},
                                     {"timePosition", std::to_string(static_cast<long>(time))},
                                     {"analytics", {{"tracker", {{"starts", {"bs"}}, {"completes", {"bc"}}}}}},
                                     {"adgroup", Value::array({Value{{"ad", std::move(ads)}}})}}}));
    return m;
  }
  std::shared_ptr<VODAdPlayerController> player(std::shared_ptr<AdManager> m) {
    auto p = QRNVideoPlayerController::create<VODAdPlayerController>();
    p->setAdManager(std::move(m));
    p->setDelegate(delegate);
    return p;
  }

  std::vector<std::string> events;
  std::vector<Value> contexts;
  std::shared_ptr<BreakDelegate> delegate = std::make_shared<BreakDelegate>();

 private:
  platform::ObserverToken token_ = 0;
};

TEST_F(VODAdPlayerControllerTest, BreakPlaysBumperAndAdsWithQuartilesInOrder) {
  auto bumper = media("bumper", {.duration = 2});
  auto first = media("ad-a", {.duration = 4});
  auto second = media("ad-b", {.duration = 4});
  auto m = manager("bb:ad", 0, Value::array({ad(10, bumper, "bumper"), ad(11, first), ad(12, second)}));
  auto p = player(m);
  // Fetched before playback, because starting the break takes the group out of the manager; the
  // reference is needed for the isWatched() check at the end.
  auto group = m->adGroupOfType(AdGroupTypePreRoll);
  std::vector<std::string> labels;
  p->playAdGroupOfType(AdGroupTypePreRoll);
  labels.push_back(p->adPlayerControls()->adMessageLabel()->text());
  EXPECT_EQ(p->getAdCount(), 2);
  EXPECT_TRUE(m->adsList()->empty());  // a break plays once
  // With lengths of 2, 4 and 4 s the creatives end at about 2, 6 and 10 s. The labels are
  // therefore read at 2.3 s in the first ad and at 6.6 s in the second, and 11.6 s is past the end
  // of the break.
  advance(2.3);
  labels.push_back(p->adPlayerControls()->adMessageLabel()->text());
  advance(4.3);
  labels.push_back(p->adPlayerControls()->adMessageLabel()->text());
  advance(5);
  EXPECT_EQ(labels, (std::vector<std::string>{"", "Ad 1 of 2. Your video will start soon.",
                                              "Ad 2 of 2. Your video will start soon."}));
  EXPECT_EQ(events, (std::vector<std::string>{
                        // 2 seconds in whole seconds: the third quartile (1.5) is never reached before the end
                        "BREAKSTART",      "ADSTARTED:10",      "ADFIRSTQUARTILE:10", "ADMIDPOINT:10",
                        "ADCOMPLETED:10", "ADSTARTED:11",       "ADFIRSTQUARTILE:11",
                        "ADMIDPOINT:11",   "ADTHIRDQUARTILE:11", "ADCOMPLETED:11",    "ADSTARTED:12",
                        "ADFIRSTQUARTILE:12", "ADMIDPOINT:12",  "ADTHIRDQUARTILE:12", "ADCOMPLETED:12",
                        "BREAKCOMPLETE"}));
  // The break's beacons travel with the break events, the ad's with the ad events.
  EXPECT_EQ(contexts.front()["adGroup"]["analytics"]["startBeacons"], Value::array({"bs"}));
  EXPECT_EQ(contexts[1]["ad"]["analytics"]["startBeacons"], Value::array({"s10"}));
  // The position found in `events` is used as an index into `contexts`.
  auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
  EXPECT_EQ(contexts[at("ADSTARTED:11")]["adPos"], "1");
  EXPECT_EQ(contexts[at("ADSTARTED:12")]["adPos"], "2");
  EXPECT_EQ(contexts.back()["adGroup"]["analytics"]["completeBeacons"], Value::array({"bc"}));
  EXPECT_EQ(contexts[1]["pagetype"], "video view");
  EXPECT_EQ(delegate->finished, (std::vector<AdGroupType>{AdGroupTypePreRoll}));
  EXPECT_TRUE(group->isWatched());
  // Ending the break also lets go of the media player and its monitor, not just the queue.
  EXPECT_EQ(p->player(), nullptr);
  EXPECT_FALSE(p->isAdMonitoring());
}

TEST_F(VODAdPlayerControllerTest, ACreativeThatFailsIsAnErrorAndIsSkippedWithoutCompletion) {
  struct Case {
    const char* name;
    VirtualMediaDescription broken;
    std::vector<std::string> expected;
  };
  auto good = media("good", {.duration = 4});
  // In both cases the start event precedes the failure, and the skip has no id because an error
  // payload carries no ad record. The second creative fails at 1.5 s of 4: the first quartile (1
  // s) has gone out, the midpoint (2 s) has not. The good creative then plays in full.
  std::vector<Case> cases = {
      {"does-not-load",
       {.openError = platform::Error::make("NSURLErrorDomain", -1100)},
       {"BREAKSTART", "ADSTARTED:21", "ADSKIPPED", "ADSTARTED:22", "ADFIRSTQUARTILE:22", "ADMIDPOINT:22",
        "ADTHIRDQUARTILE:22", "ADCOMPLETED:22", "BREAKCOMPLETE"}},
      {"fails-while-playing",
       {.duration = 4, .playError = platform::Error::make("NSURLErrorDomain", -1100), .errorAt = 1.5},
       {"BREAKSTART", "ADSTARTED:21", "ADFIRSTQUARTILE:21", "ADSKIPPED", "ADSTARTED:22", "ADFIRSTQUARTILE:22",
        "ADMIDPOINT:22", "ADTHIRDQUARTILE:22", "ADCOMPLETED:22", "BREAKCOMPLETE"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    delegate->finished.clear();
    auto broken = media(c.name, c.broken);
    auto p = player(manager("ad", 30, Value::array({ad(21, broken), ad(22, good)})));
    // Carries the same kind and time as the manager's group, mid-roll at 30 s.
    auto cue = std::make_shared<AdCueModel>();
    cue->setType(AdGroupTypeMidRoll);
    cue->setTimestamp(30);
    p->playAdGroupForAdCueModel(cue);
    advance(10);
    EXPECT_EQ(events, c.expected);
    EXPECT_EQ(delegate->finished, (std::vector<AdGroupType>{AdGroupTypeMidRoll}));
  }
}

TEST_F(VODAdPlayerControllerTest, BreaksWithNothingToPlayEndAtOnce) {
  // Every creative without an address: one skip each, then the break starts and ends.
  auto p = player(manager("pr", 60, Value::array({ad(31, ""), ad(32, "")})));
  // The skips come before BREAKSTART because they are sent while the queue is being filled. The
  // break still reports its end, so whoever waits for the delegate can go on.
  p->playAdGroupOfType(AdGroupTypePostRoll);
  EXPECT_EQ(events, (std::vector<std::string>{"ADSKIPPED", "ADSKIPPED", "BREAKSTART", "BREAKCOMPLETE"}));
  // This code is added because the queue is empty at the time of the skip and the group has
  // analytics.
  EXPECT_EQ(contexts[0]["errc"], "3005");
  EXPECT_EQ(delegate->finished, (std::vector<AdGroupType>{AdGroupTypePostRoll}));

  // No break of that kind (and no manager at all): the requested kind comes back.
  events.clear();
  // With no manager there is no group either, so the delegate gets the kind that was asked for.
  auto q = player(nullptr);
  q->playAdGroupOfType(AdGroupTypeMidRoll);
  EXPECT_EQ(events, (std::vector<std::string>{"BREAKSTART", "BREAKCOMPLETE"}));
  EXPECT_EQ(delegate->finished.back(), AdGroupTypeMidRoll);
}

TEST_F(VODAdPlayerControllerTest, QuartilesPassedTogetherGoOutOnePerTick) {
  auto p = player(manager("ad", 10, Value::array({ad(41, media("long", {.duration = 30}))})));
  p->playAdGroupOfType(AdGroupTypeMidRoll);
  advance(0.5);
  // The monitor sends nothing while the player is paused, so the seek can pass several thresholds
  // before a tick looks at the time.
  p->pause();
  p->seekToTime(media::MediaTime::makeWithSeconds(24, 600));
  advance(0.2);
  EXPECT_TRUE(p->adPlayerControls()->playButton()->isHidden() == false);  // paused: play button shown
  // Drops the break and ad start events, leaving just what the ticks after play() send.
  events.clear();
  p->play();
  EXPECT_TRUE(p->adPlayerControls()->playButton()->isHidden());
  // At 24 s of 30 the thresholds 7.5, 15 and 22.5 have all been passed. Each step of 0.1 s is one
  // monitor interval, so three steps give three events, in order.
  advance(0.1);
  advance(0.1);
  advance(0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"ADFIRSTQUARTILE:41", "ADMIDPOINT:41", "ADTHIRDQUARTILE:41"}));
}

TEST_F(VODAdPlayerControllerTest, CloseStopsTheMonitorAndCountersBelongToEachView) {
  auto p = player(manager("ad", 10, Value::array({ad(51, media("c", {.duration = 30})), ad(52, media("d", {.duration = 5}))})));
  p->playAdGroupOfType(AdGroupTypeMidRoll);
  advance(0.5);
  EXPECT_TRUE(p->isAdMonitoring());
  auto game = QRNVideoPlayerControls::create<AdPlayerControls>();
  game->setIsGame(true);
  // One ad remaining of three makes it the third: 3 - 1 + 1 = 3.
  game->updateAdCounterLabelWithRemainingAdsFromTotalAds(1, 3);
  EXPECT_EQ(game->getCurrentAdIndex(), "3");
  EXPECT_EQ(game->adMessageLabel()->text(), "Ad 3 of 3. Your game will start soon.");
  EXPECT_EQ(p->adPlayerControls()->getCurrentAdIndex(), "1");  // the game's counter is its own
  EXPECT_FALSE(game->shouldSetupChromecastButton());

  // Closing through the overlay reaches the player as its controls' delegate, which stops the
  // monitor and passes the close on. At 0.5 s the first of two ads is still playing, so the
  // monitor has not stopped by itself.
  p->adPlayerControls()->close();
  EXPECT_FALSE(p->isAdMonitoring());
  EXPECT_EQ(delegate->closes, 1);
}

TEST_F(VODAdPlayerControllerTest, CounterFormatIsFilledWithoutPrintf) {
  struct Case {
    std::string format, expected;
  };
  // The first two "%d" are replaced in order and the rest is left as text. Real printf formatting
  // would read arguments that were not passed for the extra "%d" and "%s" of the second case.
  for (const auto& c : {Case{"Ad %d of %d", "Ad 2 of 5"}, Case{"%d/%d %d %s", "2/5 %d %s"}, Case{"no numbers", "no numbers"}})
    EXPECT_EQ(AdPlayerControls::fillCounter(c.format, 2, 5), c.expected);
}

}  // namespace
