// The settings picker's intro clip on virtual media and the manual clock, on the device's own screen and on a
// television route: the route's overlay, the intro bar that play shows or hides, and the pause in the
// background that only the device's own screen makes.
#include "signin/MVPDPickerPlayerController.h"

#include "platform/media/AudioSession.h"
#include "platform/media/VirtualMedia.h"
#include "testing/ZelvorTest.h"

namespace {

void routeToTelevision(bool television) {
  auto session = media::AudioSession::sharedInstance();
  if (television)
    session->setCurrentRoute({{{media::AVAudioSessionPortAirPlay, "Living room"}}},
                             media::AVAudioSessionRouteChangeReasonNewDeviceAvailable);
  else
    session->setCurrentRoute({{{media::AVAudioSessionPortBuiltInSpeaker, "Speaker"}}},
                             media::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
}

using MVPDPickerPlayerControllerTest = ZelvorTest;

TEST_F(MVPDPickerPlayerControllerTest, OnATelevisionTheIntroClipShowsTheRoutesOverlayAndItsBarAndGoesOnInTheBackground) {
  for (bool television : {false, true}) {
    SCOPED_TRACE(television ? "television" : "device");
    routeToTelevision(television);
    auto p = QRNVideoPlayerController::create<MVPDPickerPlayerController>();
    p->setApplicationActiveQuery([] { return false; });
    p->setIntroPlayer(true);
    advance(0);
    ASSERT_TRUE(p->introPlayerControls());
    auto overlay = p->airplayOverlay();
    EXPECT_EQ(overlay && overlay->superview(), television) << "the route's overlay";

    // Asked to play, the clip becomes ready while the application is in the background.
    p->setContentURL(media::VirtualMedia::shared()->registerMedia("intro", {.duration = 30}));
    p->play();
    advance(0.5);
    ASSERT_TRUE(p->playerItem());
    EXPECT_EQ(p->isPaused(), !television) << "only the device's own screen waits in the background";

    auto loading = std::make_shared<ui::View>();
    p->setOverlayView(loading);
    p->play();
    advance(1);
    auto controls = p->introPlayerControls();
    EXPECT_FALSE(controls->playPauseButton()->isSelected());
    EXPECT_EQ(controls->isHidden(), !television) << "the bar to pause the clip on the television";
    EXPECT_EQ(loading->isHidden(), television);
    if (television) {
      EXPECT_TRUE(controls->isPresentingControls());
    }
    p->releasePlayer();
  }
  routeToTelevision(false);
}

}  // namespace
