// The congratulations clip on virtual media: on a television route it shows the route's overlay and its control
// bar, on the device's own screen neither.
#include "signin/CongratsPlayerManager.h"

#include "platform/media/AudioSession.h"
#include "platform/media/VirtualMedia.h"
#include "testing/ZelvorTest.h"

namespace {

// Plays a virtual clip with a duration of 5 in place of the bundled one, so the tests do not rely
// on a real video.
class CongratsPlayerManagerTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    CongratsPlayerController::setClipUrlForTesting(media::VirtualMedia::shared()->registerMedia("congrats", {.duration = 5}));
  }
  void TearDown() override {
    CongratsPlayerController::setClipUrlForTesting(std::nullopt);
    // The television pass leaves the AirPlay route set; going back to the speaker keeps it from
    // reaching later tests.
    media::AudioSession::sharedInstance()->setCurrentRoute({{{media::AVAudioSessionPortBuiltInSpeaker, "Speaker"}}},
                                                          media::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
    ZelvorTest::TearDown();
  }
};

// Counts the reports, where a flag would hide a second one.
struct Finished : CongratsPlayerManagerDelegate {
  void didFinishPlayingCongratsVideo() override { ++count; }
  int count = 0;
};

TEST_F(CongratsPlayerManagerTest, OnATelevisionTheClipShowsTheRoutesOverlayAndItsBar) {
  // The device pass has to come first, as the route changed by the television pass stays until
  // TearDown.
  for (bool television : {false, true}) {
    SCOPED_TRACE(television ? "television" : "device");
    if (television)
      media::AudioSession::sharedInstance()->setCurrentRoute({{{media::AVAudioSessionPortAirPlay, "Living room"}}},
                                                            media::AVAudioSessionRouteChangeReasonNewDeviceAvailable);
    // Held here because the manager keeps its delegate only weakly.
    auto finished = std::make_shared<Finished>();
    auto manager = std::make_shared<CongratsPlayerManager>();
    manager->setDelegate(finished);
    manager->showCongratulationsVideo();
    // The player is made on a posted turn of the main loop, so it does not exist until the loop
    // has run.
    advance(0);
    auto player = manager->congratsPlayerController();
    ASSERT_TRUE(player);
    auto overlay = player->airplayOverlay();
    // The overlay may be null on the device; what counts is whether one is in a view.
    EXPECT_EQ(overlay && overlay->superview(), television);
    EXPECT_EQ(player->playerControls()->isHidden(), !television);
    EXPECT_EQ(player->playerControls()->airplayMode(), television);
    // It plays to its end either way, and says so once.
    advance(1);
    EXPECT_TRUE(player->isPlaying());
    // With the step of 1 above this makes 7, past the clip's end at 5.
    advance(6);
    EXPECT_EQ(finished->count, 1);
    EXPECT_FALSE(manager->congratsPlayerController());
  }
}

}  // namespace
