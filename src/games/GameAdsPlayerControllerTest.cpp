// The pre-game ad player and its tracker on virtual media and the manual clock: the break's sequence with
// its counter and quartiles, bumpers, breaks with nothing playable, pauses and the application's state.

#include "analytics/TrackingManager.h"
#include "games/GameAdsPlayerController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/VirtualMedia.h"
#include "shell/AppDelegate.h"
#include "testing/ZelvorTest.h"

#include <string>
#include <vector>

namespace {

using platform::Value;

// Writes down each delegate call as one word, so a test can compare the whole order of callbacks
// at once.
struct Host : GameAdsPlayerControllerDelegate {
  std::vector<std::string> heard;
  void gameAdsPlayerControllerDidReturnWithNoAds(GameAdsPlayerController&) override { heard.push_back("none"); }
  void gameAdsPlayerControllerWillStartAds(GameAdsPlayerController&) override { heard.push_back("start"); }
  void gameAdsPlayerControllerDidFinishPlaying(GameAdsPlayerController&) override { heard.push_back("finished"); }
  void gameAdsPlayerControllerDidStop(GameAdsPlayerController&) override { heard.push_back("stopped"); }
};

// Creates a player for "g1" with the recording host and listens to the tracker's events. Tests
// feed breaks straight into onVideoAdsReady instead of calling fetchGameAdsData, and then move the
// clock.
class GameAdsPlayerControllerTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    token_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kAdTrackerEvents, nullptr, [this](const platform::Notification& n) {
          // Keys of userInfo other than trackable are the event names. The id of the ad in the
          // context is appended, so ADSTARTED with ad 2 is kept as "ADSTARTED:2"; an event with no
          // ad keeps its bare name.
          const Value& c = n.userInfo["trackable"]["contextData"];
          for (auto& [k, v] : n.userInfo.items()) {
            if (k == "trackable") continue;
            std::string e = k;
            if (c.contains("ad") && c["ad"].contains("adId")) e += ":" + std::to_string(c["ad"]["adId"].get<long>());
            events.push_back(e);
          }
          // One entry per notification, in the order of sending, so contexts[1] goes with the
          // second one.
          contexts.push_back(c);
        });
    player = GameAdsPlayerController::initWithGameId("g1");
    player->setDelegate(host);
  }
  void TearDown() override {
    // Removed before the release, so events the release may send do not reach the vectors.
    platform::NotificationCenter::defaultCenter()->removeObserver(token_);
    player->releasePlayer();
    player.reset();
    ZelvorTest::TearDown();
  }
  // One break of type 0 with ads of (placement, seconds; 0 seconds: no asset).
  static Value breakOf(std::vector<std::pair<const char*, double>> ads, const char* type = "bb:ad") {
    Value list = Value::array();
    long id = 0;
    // Ids count up from 1 in list order, which is what the suffixes in the expected events refer
    // to.
    for (auto [placement, seconds] : ads) {
      ++id;
      // The name carries id and length, so media of different lengths get different names. With 0
      // seconds the asset stays empty and playAdGroup skips the ad.
      std::string asset = seconds > 0 ? media::VirtualMedia::shared()->registerMedia(
                                            "game-ad-" + std::to_string(id) + "-" + std::to_string(seconds), {.duration = seconds})
                                      : "";
      list.push_back({{"id", std::to_string(id)}, {"placement", placement}, {"asset", asset}});
    }
    return Value::array({Value{{"num", "1"}, {"type", type}, {"timePosition", "0"},
                               {"analytics", {{"tracker", {{"completes", Value::array({"http://beacons.test/break-end"})}}}}},
                               {"adgroup", Value::array({Value{{"ad", list}}})}}});
  }
  std::string counter() { return player->adPlayerControls()->adMessageLabel()->text(); }

  std::shared_ptr<Host> host = std::make_shared<Host>();
  std::shared_ptr<GameAdsPlayerController> player;
  std::vector<std::string> events;
  std::vector<Value> contexts;

 private:
  platform::ObserverToken token_ = 0;
};

TEST_F(GameAdsPlayerControllerTest, ABreakWithABumperPlaysItsAdsWithQuartilesAndFinishesOnce) {
  player->onVideoAdsReady(breakOf({{"bumper", 2}, {"preroll", 20}}));
  EXPECT_EQ(host->heard, std::vector<std::string>{"start"});
  EXPECT_TRUE(player->adPlayerControls()->isHidden()) << "the bumper plays without the overlay";
  // Read while the bumper runs; the total is already set to 1 then, as bumpers are not counted.
  std::string during = counter();
  // Past the 2-second bumper and half a second into the second ad.
  advance(2.5);
  EXPECT_FALSE(player->adPlayerControls()->isHidden());
  EXPECT_EQ(counter(), during) << "the bumper does not change the count";
  // 27.5 s in all, beyond the 22 s of both ads, so a second finish would show up in heard.
  advance(25);
  EXPECT_EQ(host->heard, (std::vector<std::string>{"start", "finished"}));
  // The 20-second ad's quartiles on the one-second ticks at 5, 10 and 15 s (a 2-second bumper reaches its
  // first quartile only: its playhead reads 0 and then 1 whole second).
  EXPECT_EQ(events, (std::vector<std::string>{"BREAKSTART:1", "ADSTARTED:1", "ADFIRSTQUARTILE:1",
                                              "ADCOMPLETED:1", "ADSTARTED:2", "ADFIRSTQUARTILE:2", "ADMIDPOINT:2",
                                              "ADTHIRDQUARTILE:2", "ADCOMPLETED:2", "BREAKCOMPLETE"}));
  EXPECT_EQ(contexts.back().value("adPodNumber", ""), "1");
  EXPECT_FALSE(contexts.back().contains("ad")) << "nothing left after the last ad";
  // The break's end carries the break, whose complete beacons the beacon tracker fires from it.
  const Value* beacons = platform::find(contexts.back(), "adGroup");
  for (const char* key : {"analytics", "completeBeacons"}) beacons = beacons ? platform::find(*beacons, key) : nullptr;
  ASSERT_TRUE(beacons) << contexts.back().dump();
  EXPECT_EQ(*beacons, Value::array({"http://beacons.test/break-end"}));
  // The page type comes from the player's own addCommonValuesToTrackable.
  EXPECT_EQ(contexts.front().value("pagetype", ""), "games");
  // The second event is the bumper's start; breakOf gives its ads no sponsor.
  EXPECT_EQ(contexts[1].value("adsponsor", ""), "none");
}

// The suffix on the break events is the ad at the front of the list at that moment. Left-over ads
// therefore show as BREAKCOMPLETE:2, and an empty list gives plain BREAKSTART. With type "ad" no
// pre-roll is found, so playAdGroup is not reached and nothing is reported.
TEST_F(GameAdsPlayerControllerTest, WhatABreakHoldsDecidesWhatPlays) {
  struct Case {
    std::vector<std::pair<const char*, double>> ads;
    const char* type;
    std::vector<std::string> heard;
    std::vector<std::string> events;
  } cases[] = {
      // An ad then a bumper: the count reaches 0 after the ad and the bumper is left unplayed (and reported).
      {{{"preroll", 2}, {"bumper", 2}}, "bb:ad", {"start", "finished"},
       {"BREAKSTART:1", "ADSTARTED:1", "ADFIRSTQUARTILE:1", "ADCOMPLETED:1", "BREAKCOMPLETE:2"}},
      // Bumpers only: the first plays, then the break ends.
      {{{"bumper", 1}, {"bumper", 1}}, "bb:ad", {"start", "finished"},
       {"BREAKSTART:1", "ADSTARTED:1", "ADCOMPLETED:1", "BREAKCOMPLETE:2"}},
      // No ad with an asset: the break starts and there are no ads.
      {{{"preroll", 0}}, "bb:ad", {"none"}, {"BREAKSTART"}},
      // No pre-roll break at all.
      {{{"preroll", 2}}, "ad", {"none"}, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.heard) + c.type);
    events.clear();
    host->heard.clear();
    // A new player for each case, since the queue, the count and playing_ live in it; the host and
    // the event list are shared and were emptied above.
    player->releasePlayer();
    player = GameAdsPlayerController::initWithGameId("g1");
    player->setDelegate(host);
    player->onVideoAdsReady(breakOf(c.ads, c.type));
    // Longer than the longest case, 2 + 2 seconds.
    advance(6);
    EXPECT_EQ(host->heard, c.heard);
    EXPECT_EQ(events, c.events);
  }
}

TEST_F(GameAdsPlayerControllerTest, PausesAndTheApplicationsState) {
  player->onVideoAdsReady(breakOf({{"preroll", 20}}));
  // Short of the first quartile, which a 20-second ad reaches at 5 s.
  advance(3);
  player->pause();
  EXPECT_FALSE(player->adPlayerControls()->playButton()->isHidden());
  // The clock passes 13 s, beyond two quartiles, while the playhead stands at 3.
  advance(10);
  EXPECT_EQ(events, (std::vector<std::string>{"BREAKSTART:1", "ADSTARTED:1"})) << "a paused ad sends no quartile";
  player->playerControlsDidTapPlayButton(*player->playerControls(), nullptr);
  EXPECT_TRUE(player->isPlaying());

  auto center = platform::NotificationCenter::defaultCenter();
  center->post(kAppWillResignActive);
  center->post(kAppDidBecomeActive);
  EXPECT_TRUE(player->isPlaying()) << "a short interruption resumes the ad";
  // The background notification comes between the other two and cancels the resume.
  center->post(kAppWillResignActive);
  center->post(kAppDidEnterBackground);
  center->post(kAppDidBecomeActive);
  EXPECT_FALSE(player->isPlaying()) << "after the background the ad waits for its play button";
  EXPECT_FALSE(player->adPlayerControls()->playButton()->isHidden());

  player->playerControlsDidTapCloseButton(*player->playerControls());
  // More than the ad has left, so an ad still running after the close would have ended and
  // reported it.
  advance(30);
  EXPECT_EQ(host->heard, (std::vector<std::string>{"start", "stopped"}));
  for (const auto& e : events) EXPECT_TRUE(e.rfind("ADCOMPLETED", 0) != 0 && e != "BREAKCOMPLETE") << e;
}

TEST_F(GameAdsPlayerControllerTest, TheOverlayFollowsTheTelevisionRoute) {
  auto session = media::AudioSession::sharedInstance();
  auto route = [&](bool television) {
    if (television)
      session->setCurrentRoute({{{media::AVAudioSessionPortAirPlay, "Living room"}}},
                               media::AVAudioSessionRouteChangeReasonNewDeviceAvailable);
    else
      session->setCurrentRoute({{{media::AVAudioSessionPortBuiltInSpeaker, "Speaker"}}},
                               media::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
    advance(0.1);
  };
  // An overlay object may exist without being on screen, so its superview decides.
  auto overlayShown = [](const GameAdsPlayerController& p) {
    return p.airplayOverlay() && p.airplayOverlay()->superview() != nullptr;
  };
  player->onVideoAdsReady(breakOf({{"preroll", 20}}));
  advance(1);
  EXPECT_FALSE(overlayShown(*player));
  route(true);
  EXPECT_TRUE(overlayShown(*player)) << "the route turned to a television while the ad plays";
  EXPECT_TRUE(player->adPlayerControls()->airplayMode());
  route(false);
  EXPECT_FALSE(overlayShown(*player)) << "and back to the device";

  // A player made while the route is a television already shows its overlay from the start.
  route(true);
  // No ads are given to this player; init() alone has to add the overlay.
  auto later = GameAdsPlayerController::initWithGameId("g2");
  EXPECT_TRUE(overlayShown(*later));
  later->releasePlayer();
  // The audio session is shared, so the speaker route is put back for the next test.
  route(false);
}

}  // namespace
