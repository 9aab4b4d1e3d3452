// The brands' loading views as the factory builds them from the shipped resources, and the splash played once
// on the GStreamer backend with its real clip.
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/BrandDeviceTest.h"
#include "shell/ImageLoadingView.h"
#include "shell/LoadingViewFactory.h"
#include "shell/VideoLoadingView.h"

namespace {

class LoadingViewFactoryTest : public BrandDeviceTest {};

// Builds the splash under brands 0, 1 and 2 in turn; the brand is set before the factory runs
// because the factory reads it at each call.
TEST_F(LoadingViewFactoryTest, SplashOfEachBrandHasItsClipsFirstFrameAndExitFrames) {
  for (long brand : {0, 1, 2}) {
    use(brand, false);
    auto label = std::make_shared<ui::Label>();
    // The cast gives null for a view of another kind, so the assertion below checks the kind as
    // well as the presence.
    auto splash = std::dynamic_pointer_cast<VideoLoadingView>(LoadingViewFactory::createSplashLoadingViewWithCopyrightLabel(label));
    ASSERT_NE(splash, nullptr) << brand;
    EXPECT_EQ(splash->copyrightMessageLabel(), label);
    EXPECT_EQ(splash->shouldLoopVideo(), brand != 0) << brand;
    if (brand != 0) {
      // Lower bounds rather than exact lengths, because these are the real clips and not virtual
      // media of a set duration.
      EXPECT_GT(splash->introTimeRange().duration.seconds(), 2.9) << brand;
      EXPECT_GT(splash->loopTimeRange().duration.seconds(), 1.9) << brand;
    }
    ASSERT_NE(splash->imageView()->image(), nullptr) << brand;
    EXPECT_EQ(splash->imageView()->image()->scale(), 2);
    ASSERT_NE(splash->exitTransitionFirstFrameImage(), nullptr) << brand;
    // Twelve frames from index 54 end at index 65.
    EXPECT_EQ(splash->imageView()->animationImages().size(), 12u);
    EXPECT_EQ(splash->imageView()->animationImages().front(), splash->exitTransitionFirstFrameImage());
    // 12 frames at 15 per second last 0.8 seconds, and a repeat count of 1 plays them a single
    // time.
    EXPECT_DOUBLE_EQ(splash->imageView()->animationDuration(), 12 / 15.0);
    EXPECT_EQ(splash->imageView()->animationRepeatCount(), 1);
    // The entry point without a label passes null, which must leave no label on the view.
    EXPECT_EQ(LoadingViewFactory::createSplashLoadingView()->copyrightMessageLabel(), nullptr);
  }
}

TEST_F(LoadingViewFactoryTest, GameLoadingIsFramesForTheFirstBrandAndAClipPerOrientationForTheOthers) {
  use(0, false);
  auto frames = std::dynamic_pointer_cast<ImageLoadingView>(LoadingViewFactory::createGameLoadingViewWithOrientation(1));
  ASSERT_NE(frames, nullptr);
  EXPECT_NE(frames->backgroundImageView()->image(), nullptr);
  EXPECT_EQ(frames->imageView()->animationImages().size(), 24u);
  // 24 frames at 30 per second make a round of 0.8 seconds.
  EXPECT_DOUBLE_EQ(frames->imageView()->animationDuration(), 24 / 30.0);

  for (long brand : {1, 2}) {
    use(brand, true);
    for (long orientation : {1L, 2L, 3L, 4L}) {
      auto view = std::dynamic_pointer_cast<VideoLoadingView>(LoadingViewFactory::createGameLoadingViewWithOrientation(orientation));
      ASSERT_NE(view, nullptr);
      EXPECT_TRUE(view->shouldLoopVideo());
      // The factory passes no intro for the game loading, so the composition holds loop copies
      // alone.
      EXPECT_TRUE(view->introTimeRange().isEmpty());
      EXPECT_EQ(view->exitTransitionFirstFrameImage(), nullptr);
      EXPECT_NE(view->imageView()->image(), nullptr);
      // The landscape clip is wider than high, the portrait one higher than wide.
      auto segments = view->loopComposition()->segments();
      ASSERT_EQ(segments.size(), size_t(VideoLoadingView::kLoopCopies));
      // The clip is told apart by its file name, as the composition's segments carry the URL they
      // came from.
      bool landscape = segments.front().url.find("landscape") != std::string::npos;
      EXPECT_EQ(landscape, orientation == 3 || orientation == 4) << orientation;
    }
  }
}

TEST_F(LoadingViewFactoryTest, SplashPlaysItsRealClipAndEndsWithTheExitFrames) {
  use(1, false);
  auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 667));
  auto host = std::make_shared<ui::ViewController>();
  window->setRootViewController(host);
  window->makeKeyAndVisible();
  auto splash = std::dynamic_pointer_cast<VideoLoadingView>(LoadingViewFactory::createSplashLoadingView());
  splash->setFrame(host->view()->bounds());
  host->view()->addSubview(splash);
  splash->startAnimating();
  // Real decoding takes real time, so the test waits on conditions with a limit in seconds instead
  // of stepping a clock by fixed amounts.
  ASSERT_TRUE(runUntil([&] { return splash->isVideoReadyToPlay(); }, 15));
  ASSERT_TRUE(runUntil([&] { return splash->player()->currentVideoFrame() != nullptr; }, 10));
  EXPECT_EQ(splash->player()->rate(), 1);
  auto shot = ui::Renderer::snapshotWindow(*window);
  ASSERT_NE(shot, nullptr);
  // The window is 375 points wide and the snapshot has two pixels to a point.
  EXPECT_EQ(shot->width, 750);

  int completions = 0;
  // The stop only registers the wish while the clip plays; the player must survive until the
  // intro's end.
  splash->stopAnimating([&] { ++completions; });
  EXPECT_TRUE(splash->wasVideoStillPlayingWhenStopAnimationCalled());
  // The stop takes effect at the end of the intro (the loop observer's first call).
  ASSERT_TRUE(runUntil([&] { return splash->player() == nullptr; }, 15));
  EXPECT_TRUE(splash->imageView()->isAnimating());
  // Three seconds cover the 0.8 seconds of exit frames, and the count must be exactly one.
  advance(3);
  EXPECT_EQ(completions, 1);
}

}  // namespace
