// The external-route overlay: the five styles' values, the device line from the detector, the play/pause taps.

#include "platform/media/DesktopAudioRoute.h"
#include "playback/AirPlayDetector.h"
#include "playback/AirplayOverlay.h"
#include "playback/PlaybackTest.h"

#include <string>
#include <vector>

namespace {

// Keeps the delegate calls in order. The pause entry also records whether the play button was
// already at alpha 1 when the call came, so the test can tell that the buttons swap before the
// delegate hears of the tap. The strong pointer to the overlay makes no cycle, because the overlay
// holds its delegate weakly.
struct Taps : AirplayOverlayDelegate {
  std::vector<std::string> seen;
  std::shared_ptr<AirplayOverlay> overlay;
  void airplayOverlayDidPause(AirplayOverlay&) override { seen.push_back(overlay->playButton()->alpha() == 1 ? "pause, play shown" : "pause"); }
  void airplayOverlayDidPlay(AirplayOverlay&) override { seen.push_back("play"); }
};

using AirplayOverlayTest = PlaybackTest;

}  // namespace

TEST_F(AirplayOverlayTest, StylesSetTheirPictureGapsFontsAndControls) {
  struct Case {
    long style;
    bool playPause, gradient;
    std::string image;
    double airplayGap, airplaySize, routeGap, routeSize;
  };
  // Styles 3 and 4 differ only in the play/pause control. Style 0 stands for a value outside 1 to
  // 5: flags, sizes and picture name must keep their initial values.
  const Case cases[] = {
      {1, true, false, "Airplay-iPad-AppleTVImage", 28, 30, 7, 23},
      {2, false, true, "Airplay-iPad-AppleTVLiveImage", 41, 20, 8, 16},
      {3, true, true, "Airplay-iPhone-AppleTVImage", 14, 19.5, 3, 15},
      {4, false, true, "Airplay-iPhone-AppleTVImage", 14, 19.5, 3, 15},
      {5, false, true, "Airplay-iPhone-AppleTVPortraitImage", 6, 15, 3, 12},
      {0, false, false, "", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    auto o = std::make_shared<AirplayOverlay>();
    o->setup(c.style);
    EXPECT_EQ(o->showPlayPauseControl(), c.playPause);
    // The controls container is made only for styles with play/pause, so it is null for 2, 4, 5
    // and 0.
    EXPECT_EQ(o->controlsContainer() != nullptr, c.playPause);
    EXPECT_EQ(o->topGradient() != nullptr, c.gradient);  // the first brand shows it
    EXPECT_EQ(o->appleTVImageResource(), c.image);
    EXPECT_EQ(o->airplayLabelOffset(), c.airplayGap);
    EXPECT_EQ(o->airplayLabelFontSize(), c.airplaySize);
    EXPECT_EQ(o->routingLabelOffset(), c.routeGap);
    EXPECT_EQ(o->routingLabelFontSize(), c.routeSize);
  }
}

TEST_F(AirplayOverlayTest, DeviceLineAndPlayPauseTaps) {
  // The route has to be named before setup(), which fixes the text of the device line.
  media::DesktopAudioRoute::setExternalRoute("Den TV");
  ASSERT_TRUE(AirPlayDetector::defaultDetector()->isAirPlayTVOutput());
  auto o = std::make_shared<AirplayOverlay>();
  o->setup(3);
  EXPECT_EQ(o->routingLabel()->text(), "This Video is playing on \"Den TV\".");
  // A later name shows only in a new overlay.
  media::DesktopAudioRoute::setExternalRoute("Attic TV");
  AirPlayDetector::defaultDetector()->isAirplayActive();
  EXPECT_EQ(o->routingLabel()->text(), "This Video is playing on \"Den TV\".");
  auto taps = std::make_shared<Taps>();
  taps->overlay = o;
  // The overlay keeps only a weak pointer, so the local taps must live until the last check.
  o->setDelegate(taps);
  EXPECT_EQ(o->pauseButton()->alpha(), 1);
  EXPECT_EQ(o->playButton()->alpha(), 0);
  // The pause tap shows the play button and the play tap brings the pause button back, hence alpha
  // 1 again below.
  o->pauseButtonTapped();
  o->playButtonTapped();
  EXPECT_EQ(taps->seen, (std::vector<std::string>{"pause, play shown", "play"}));
  EXPECT_EQ(o->pauseButton()->alpha(), 1);
  o->hideAirplayControls(true);
  EXPECT_TRUE(o->controlsContainer()->isHidden());
}
