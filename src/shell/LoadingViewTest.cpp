// Loading views on virtual media under the manual clock: the intro, the loop passes, the stopping points,
// the exit frames and the completion.
#include "platform/media/AudioSession.h"
#include "platform/media/VirtualMedia.h"
#include "shell/ImageLoadingView.h"
#include "shell/ResourceFolderTest.h"
#include "shell/VideoLoadingView.h"

#include <stdexcept>

namespace {

// Fixture with a three-second intro, a two-second loop and generated image files. Tests move time
// with advance, so the moments in their comments are sums of the steps so far.
class LoadingViewTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    // Clips are ready on the next turn of the loop, so item time follows the clock exactly.
    // 15 exit frames from index 54: one second at 15 frames per second.
    for (int i = 54; i < 69; ++i) writeImage("exit_000" + std::to_string(i) + "@2x.png");
    intro_ = media::VirtualMedia::shared()->registerMedia("intro", {.duration = 3, .readyAfter = 0});
    loop_ = media::VirtualMedia::shared()->registerMedia("loop", {.duration = 2, .readyAfter = 0});
  }
  std::shared_ptr<ui::Image> firstFrame() {
    writeImage("first@2x.png", 20, 30);
    return ui::Image::imageNamed("first");
  }
  // Passing no value for a path leaves that clip out. With exitFrames false the view has no exit
  // transition, so its completion does not wait for one.
  std::shared_ptr<VideoLoadingView> make(std::optional<std::string> intro, std::optional<std::string> loop,
                                         bool exitFrames = true) {
    auto view = VideoLoadingView::initWithIntroVideoPathLoopVideoPathFirstFrameImage(intro, loop, firstFrame());
    if (exitFrames) view->setupExitTransitionWithImagesPatternFpsStartFrameIndex("exit_000%d@2x.png", 15, 54);
    view->setFrame(ui::Rect(0, 0, 375, 667));
    return view;
  }
  // Stops the view, counting completions.
  void stop(VideoLoadingView& view) {
    // The lambda holds the fixture, and the count adds up over the views of one test.
    view.stopAnimating([this] { ++completions_; });
  }
  // Both the player and its view must have gone; one of them left over counts as still there.
  static bool videoGone(const VideoLoadingView& v) { return !v.videoPlayerView() && !v.player(); }

  std::string intro_, loop_;
  int completions_ = 0;
};

TEST_F(LoadingViewTest, CompositionHoldsTheIntroOnceAndTheLoopAsOftenAsAskedFor) {
  auto view = make(intro_, loop_);
  auto composition = view->loopComposition();
  ASSERT_NE(composition, nullptr);
  EXPECT_TRUE(view->shouldLoopVideo());
  // With k loop copies the composition lasts 3 + 2k seconds in 1 + k segments.
  EXPECT_DOUBLE_EQ(composition->duration().seconds(), 3 + 2 * VideoLoadingView::kLoopCopies);
  EXPECT_EQ(composition->segments().size(), size_t(1 + VideoLoadingView::kLoopCopies));
  EXPECT_DOUBLE_EQ(view->introTimeRange().start.seconds(), 0);
  EXPECT_DOUBLE_EQ(view->introTimeRange().duration.seconds(), 3);
  // The loop range covers one pass, not the whole run of copies.
  EXPECT_DOUBLE_EQ(view->loopTimeRange().duration.seconds(), 2);

  media::Composition other;
  EXPECT_DOUBLE_EQ(VideoLoadingView::insertAssetWithURLNumberOfCopiesToComposition(loop_, 1, other).duration.seconds(), 2);
  EXPECT_EQ(other.segments().size(), 1u);
  // No URL, or a file that cannot be read: the zero range, nothing inserted.
  EXPECT_EQ(VideoLoadingView::insertAssetWithURLNumberOfCopiesToComposition(std::nullopt, 3, other), media::TimeRange::zero());
  // The count of segments checked below stays at the one inserted before, so neither failed
  // insertion left anything behind.
  EXPECT_EQ(VideoLoadingView::insertAssetWithURLNumberOfCopiesToComposition(root() + "/zev/none.mp4", 3, other),
            media::TimeRange::zero());
  EXPECT_EQ(other.segments().size(), 1u);
}

TEST_F(LoadingViewTest, SubviewsAreStackedAndPinned) {
  auto view = make(intro_, loop_);
  auto label = std::make_shared<ui::Label>();
  label->setText("(c) Zelvor");
  view->setCopyrightMessageLabel(label);
  // Frames are computed from the constraints here; without this the checks on frames would read
  // values from before the layout.
  view->layoutIfNeeded();
  const auto& subs = view->subviews();
  ASSERT_EQ(subs.size(), 4u);
  EXPECT_EQ(subs[0], view->imageView());
  EXPECT_EQ(subs[1], view->videoBackgroundImageView());
  EXPECT_EQ(subs[2], view->videoPlayerView());
  EXPECT_EQ(subs[3], label);
  // Just the first three are pinned to the edges; the label at index 3 has its own place.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(subs[size_t(i)]->frame(), view->bounds()) << i;
  EXPECT_EQ(view->imageView()->contentMode(), ui::ViewContentMode::ScaleAspectFill);
  EXPECT_EQ(view->videoBackgroundImageView()->image(), view->imageView()->image());
  // The player's view is transparent until playback starts, so the first frame shows through from
  // below.
  EXPECT_EQ(view->videoPlayerView()->alpha(), 0);
  EXPECT_FALSE(view->player()->allowsExternalPlayback());
  // The label's bottom lies at 635 and its middle at 187.5.
  EXPECT_DOUBLE_EQ(label->frame().maxY(), 667 - 32);
  EXPECT_DOUBLE_EQ(label->frame().midX(), 375 / 2.0);

  // A second label takes the first one's place.
  auto second = std::make_shared<ui::Label>();
  second->setText("second");
  view->setCopyrightMessageLabel(second);
  EXPECT_EQ(label->superview(), nullptr);
  // The new label goes on top again, since it is added as the last subview.
  EXPECT_EQ(view->subviews().back(), second);
  EXPECT_EQ(view->copyrightMessageLabel(), second);
}

// The intro fills 0 to 3 seconds and the loop passes end at 5 and 7. The observer's calls come at
// 3, 5 and 7: a stop asked for at 3.5 passes over the call at 5, which is used to cut out the
// intro, and takes effect at 7.
TEST_F(LoadingViewTest, LoopingSplashStoppedInTheFirstLoopPassEndsAtTheThirdLoopCall) {
  auto view = make(intro_, loop_);
  auto label = std::make_shared<ui::Label>();
  view->setCopyrightMessageLabel(label);
  view->startAnimating();  // before the item is ready: plays once it is
  EXPECT_TRUE(view->shouldPlayVideo());
  advance(0.1);
  EXPECT_TRUE(view->isVideoReadyToPlay());
  EXPECT_EQ(view->player()->rate(), 1);
  EXPECT_EQ(view->videoPlayerView()->alpha(), 1);
  advance(1.0);  // the exit's first frame is slid under the video a second after play
  EXPECT_EQ(view->videoBackgroundImageView()->image(), view->exitTransitionFirstFrameImage());

  // 0.1, 1.0 and 2.4 add up to 3.5, half a second after the intro's end.
  advance(2.4);  // 3.5 s into the composition: first loop pass
  EXPECT_FALSE(view->introTimeRange().isEmpty());
  stop(*view);
  EXPECT_TRUE(view->wasVideoStillPlayingWhenStopAnimationCalled());
  advance(1.4);  // 4.9 s
  ASSERT_FALSE(videoGone(*view));
  advance(0.2);  // 5.1 s: second call cuts the intro out and does not stop
  EXPECT_TRUE(view->introTimeRange().isEmpty());
  // The three seconds of intro are gone and the loop copies remain.
  EXPECT_DOUBLE_EQ(view->loopComposition()->duration().seconds(), 2 * VideoLoadingView::kLoopCopies);
  ASSERT_FALSE(videoGone(*view));
  advance(1.8);  // 6.9 s
  ASSERT_FALSE(videoGone(*view));
  advance(0.2);  // 7.1 s: third call
  EXPECT_TRUE(videoGone(*view));
  EXPECT_EQ(view->videoBackgroundImageView(), nullptr);
  ASSERT_NE(view->imageView(), nullptr);
  EXPECT_TRUE(view->imageView()->isAnimating());
  // The still image has been cleared, so the image view has nothing but its exit frames to show.
  EXPECT_EQ(view->imageView()->image(), nullptr);
  EXPECT_EQ(completions_, 0);
  // Half a second into the exit the label must have faded out, while the completion is still to
  // come.
  advance(0.5);
  EXPECT_DOUBLE_EQ(label->presentationAlpha(), 0);
  // The 15 exit frames last one second, so three seconds carry the view past its end.
  advance(3);
  EXPECT_EQ(completions_, 1);
  EXPECT_EQ(view->imageView(), nullptr);
  EXPECT_EQ(view->subviews().size(), 1u);  // the label alone
  // A long wait shows that no leftover observer or animation runs the completion again.
  advance(30);
  EXPECT_EQ(completions_, 1);
}

// Here the stop comes at 1.5 seconds, before the first observer call, so that call at 3 can end
// the video and no loop pass is played.
TEST_F(LoadingViewTest, LoopingSplashStoppedDuringTheIntroEndsAtTheFirstLoopCall) {
  auto view = make(intro_, loop_);
  view->startAnimating();
  advance(1.5);
  stop(*view);
  advance(1.5);  // 3.0 s: the intro ends, the loop observer's first call ends the video
  // The small extra step carries the clock past the boundary itself.
  advance(0.05);
  EXPECT_TRUE(videoGone(*view));
  advance(3);
  EXPECT_EQ(completions_, 1);
}

// Without a loop the clip's end is the stopping point. The first block stops at 1.1 and sees the
// video still there at 2.9 and gone at 3.2; the second stops after the clip has run out.
TEST_F(LoadingViewTest, SingleClipStopsAtItsEndOrAtOnceWhenItHasEnded) {
  {
    auto view = make(intro_, std::nullopt);
    EXPECT_FALSE(view->shouldLoopVideo());
    EXPECT_EQ(view->loopComposition(), nullptr);
    view->startAnimating();
    advance(1.1);
    stop(*view);
    advance(1.8);  // 2.9 s of 3
    EXPECT_FALSE(videoGone(*view));
    advance(0.3);
    EXPECT_TRUE(videoGone(*view));
    advance(3);
    EXPECT_EQ(completions_, 1);
  }
  {
    auto view = make(intro_, std::nullopt);
    view->startAnimating();
    advance(5);  // rests on its last frame
    EXPECT_FALSE(videoGone(*view));
    // A rate of 0 means that there is no later end to wait for, so the stop below removes the
    // video within the call.
    EXPECT_EQ(view->player()->rate(), 0);
    stop(*view);
    EXPECT_TRUE(videoGone(*view));
    EXPECT_TRUE(view->imageView()->isAnimating());
    advance(3);
    // The count is 2 because the first block's completion is in it.
    EXPECT_EQ(completions_, 2);
  }
}

// The item becomes ready on the next turn of the loop, and no turn has passed when the stop
// arrives. The video goes at once, but the exit frames still play before the completion.
TEST_F(LoadingViewTest, StopBeforeTheClipStartsGoesStraightToTheExit) {
  auto view = make(intro_, loop_);
  view->startAnimating();
  stop(*view);  // not ready yet: rate 0
  EXPECT_TRUE(videoGone(*view));
  EXPECT_TRUE(view->imageView()->isAnimating());
  EXPECT_EQ(completions_, 0);
  // The exit lasts one second, so at 0.9 the completion must still be waiting.
  advance(0.9);
  EXPECT_EQ(completions_, 0);
  advance(2);
  EXPECT_EQ(completions_, 1);
  advance(10);  // the item's readiness never comes back to a view that has ended
  EXPECT_EQ(completions_, 1);
}

// With no exit frames there is nothing between the end of the video and the completion, so both
// are seen at the same moment, just after the intro ends at 3 seconds.
TEST_F(LoadingViewTest, WithoutExitFramesTheCompletionRunsWhenTheVideoGoes) {
  auto view = make(intro_, loop_, false);
  EXPECT_EQ(view->exitTransitionFirstFrameImage(), nullptr);
  view->startAnimating();
  advance(1.5);
  EXPECT_EQ(view->videoBackgroundImageView()->image(), view->imageView()->image());  // never swapped
  stop(*view);
  advance(1.55);
  EXPECT_TRUE(videoGone(*view));
  EXPECT_EQ(completions_, 1);

  // A clip that never becomes ready: the first frame stays, a stop finishes at once.
  auto broken = media::VirtualMedia::shared()->registerMedia(
      "broken", {.openError = platform::Error{"AVFoundationErrorDomain", -11800, {}}});
  auto failing = make(broken, std::nullopt, false);
  failing->startAnimating();
  advance(1);
  EXPECT_FALSE(failing->isVideoReadyToPlay());
  // The player has never run, so there is no stopping point to wait for, and the count goes from 1
  // to 2 inside the call.
  stop(*failing);
  EXPECT_EQ(completions_, 2);
}

// The composition is finite, so a long wait reaches its end and a new item has to take over. That
// item begins with the loop, as the intro was cut out on the way.
TEST_F(LoadingViewTest, WhenTheFirstItemEndsTheNextOneStartsWithTheLoop) {
  auto view = make(intro_, loop_);
  view->startAnimating();
  auto first = view->player()->currentItem();
  // Intro plus copies, with a tenth of a second before for the start and one after to pass the
  // end.
  advance(0.1 + 3 + 2 * VideoLoadingView::kLoopCopies + 0.1);
  auto second = view->player()->currentItem();
  ASSERT_NE(second, first);
  advance(0.2);
  EXPECT_EQ(second->status(), media::PlayerItemStatus::ReadyToPlay);
  // Three seconds shorter than the first item, which held the intro too.
  EXPECT_DOUBLE_EQ(second->duration().seconds(), 2 * VideoLoadingView::kLoopCopies);
  EXPECT_EQ(view->player()->rate(), 1);
  stop(*view);
  // A little more than one pass of two seconds, so wherever the stop falls in a pass, the next
  // boundary lies within this step.
  advance(2.1);  // the next loop pass
  EXPECT_TRUE(videoGone(*view));
}

// With no intro the first boundary is the end of the first pass, at 2 seconds: the video is there
// at 1.9 and gone at 2.1.
TEST_F(LoadingViewTest, LoopOnlyViewStopsAtTheNextPass) {
  auto view = make(std::nullopt, loop_, false);
  EXPECT_TRUE(view->introTimeRange().isEmpty());
  view->startAnimating();
  advance(0.5);
  stop(*view);
  advance(1.4);
  EXPECT_FALSE(videoGone(*view));
  advance(0.2);
  EXPECT_TRUE(videoGone(*view));
  EXPECT_EQ(completions_, 1);
}

// Taking the headphones away and a beginning interruption are both events at which a system player
// can pause. A loading clip must be running again a tenth of a second later.
TEST_F(LoadingViewTest, UnpluggedHeadphonesAndInterruptionsKeepTheClipPlaying) {
  auto view = make(intro_, loop_);
  view->startAnimating();
  advance(0.5);
  auto session = media::AudioSession::sharedInstance();
  // The headphones are connected first, so that the next change is a real removal.
  session->setCurrentRoute({{{media::AVAudioSessionPortHeadphones, "Headphones"}}},
                           media::AVAudioSessionRouteChangeReasonNewDeviceAvailable);
  session->setCurrentRoute({{{media::AVAudioSessionPortBuiltInSpeaker, "Speaker"}}},
                           media::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
  advance(0.1);
  EXPECT_EQ(view->player()->rate(), 1);
  session->reportInterruption(media::AVAudioSessionInterruptionTypeBegan);
  advance(0.1);
  EXPECT_EQ(view->player()->rate(), 1);
}

// The image kind has no stopping point to reach: its stop runs the completion within the call and
// drops the image view.
TEST_F(LoadingViewTest, ImageKindLoopsItsFramesAndStopsAtOnce) {
  for (int i = 0; i < 6; ++i) writeImage("spin-" + std::to_string(i) + "@2x.png", 40, 20);
  writeImage("spin_background@2x.png", 10, 10);
  auto view = ImageLoadingView::initWithBackgroundImageNameImagePatternFpsStartFrameIndex("spin_background",
                                                                                         "spin-%d@2x.png", 30, 0);
  view->setFrame(ui::Rect(0, 0, 375, 667));
  view->layoutIfNeeded();
  // Holding the image view here keeps it alive after the loading view lets go of it, so its state
  // can be checked at the end.
  auto imageView = view->imageView();
  EXPECT_EQ(view->subviews().front(), view->backgroundImageView());
  EXPECT_EQ(view->backgroundImageView()->frame(), view->bounds());
  // A frame of 40 by 20 pixels at scale 2 is 20 by 10 points. It is centred across the view, with
  // its centre 30 points above the middle: left 177.5, top 298.5.
  EXPECT_EQ(imageView->frame(), ui::Rect(375 / 2.0 - 10, 667 / 2.0 - 30 - 5, 20, 10));
  EXPECT_EQ(imageView->animationImages().size(), 6u);
  // Six frames at 30 per second; a repeat count of 0 means that they repeat without end.
  EXPECT_DOUBLE_EQ(imageView->animationDuration(), 0.2);
  EXPECT_EQ(imageView->animationRepeatCount(), 0);
  view->startAnimating();
  advance(5);
  EXPECT_TRUE(imageView->isAnimating());
  view->stopAnimating([this] { ++completions_; });
  EXPECT_EQ(completions_, 1);
  EXPECT_EQ(view->imageView(), nullptr);
  EXPECT_EQ(imageView->superview(), nullptr);
  EXPECT_FALSE(imageView->isAnimating());

  // Without frames: the background alone, no animation.
  auto bare = ImageLoadingView::initWithBackgroundImageNameImagePatternFpsStartFrameIndex("spin_background",
                                                                                         "none-%d@2x.png", 30, 0);
  EXPECT_TRUE(bare->imageView()->animationImages().empty());
  bare->startAnimating();
  EXPECT_FALSE(bare->imageView()->isAnimating());
}

// Covers the two base behaviours a subclass has to replace: starting throws, and stopping keeps
// the block without running it.
TEST_F(LoadingViewTest, TheBaseCannotBeStarted) {
  auto view = LoadingView::initWithFirstFrameImage(firstFrame());
  try {
    view->startAnimating();
    // Reached only if the call above returns, which would mean that the base had accepted the
    // start.
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "You must override startAnimating in a subclass");
  }
  bool ran = false;
  view->stopAnimating([&] { ran = true; });
  EXPECT_FALSE(ran);  // the base only keeps the block
  EXPECT_TRUE(bool(view->animationStopBlock()));
}

}  // namespace
