// The video slide on virtual media and the manual clock: it starts by itself muted and reports start and
// finish, replays by its repeat count, reports an interruption when it leaves the screen while playing,
// pauses and resumes at its playhead with the application, plays again only after an audio interruption
// has ended, and reports a video that cannot be played.

#include "browse/FeaturedViewController.h"
#include "browse/SlideShowVideoPlayerCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/VirtualMedia.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "testing/ZelvorTest.h"

namespace {

// Writes down one word for each callback, so a test can compare kind and order of the reports in
// one go. The cell holds it weakly; the fixture's host_ keeps it alive.
struct Host : SlideShowVideoPlayerCellDelegate {
  std::vector<std::string> events;
  void slideShowVideoPlayerCellDidFailToPlayVideoWithURL(SlideShowVideoPlayerCell&, const std::string&) override {
    events.push_back("fail");
  }
  void slideShowVideoPlayerCellDidStartPlayingVideoWithDataModel(SlideShowVideoPlayerCell&,
                                                                const std::shared_ptr<SlideDataModel>&) override {
    events.push_back("start");
  }
  void slideShowVideoPlayerCellDidFinishPlayingVideoWithDataModel(SlideShowVideoPlayerCell&,
                                                                 const std::shared_ptr<SlideDataModel>&) override {
    events.push_back("finish");
  }
  void slideShowVideoPlayerCellDidInterruptPlayingVideoWithDataModel(SlideShowVideoPlayerCell&,
                                                                    const std::shared_ptr<SlideDataModel>&) override {
    events.push_back("interrupt");
  }
};

class SlideShowVideoPlayerCellTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    // The profile is set for the whole device, not for this fixture, which is why TearDown puts
    // the phone back.
    ui::Device::useProfile(ui::DeviceProfile::tablet(), ui::InterfaceOrientation::Portrait);
    host_ = std::make_shared<Host>();
  }
  void TearDown() override {
    // The cell goes first, while the notification center and the media it uses are still set up.
    cell_.reset();
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    ZelvorTest::TearDown();
  }
  // A cell showing a slide whose video lasts six seconds.
  SlideShowVideoPlayerCell& show(long repeatCount = 0, media::VirtualMediaDescription clip = {6}) {
    auto url = media::VirtualMedia::shared()->registerMedia("slide-clip", clip);
    auto slide = std::make_shared<SlideDataModel>();
    slide->setSlideVideoURL(url);
    slide->setSlideVideoRepeatCount(repeatCount);
    slide->setText("Pip");
    // Has to be a shared_ptr, since the cell calls shared_from_this as soon as it gets a slide. A
    // second show() in one test replaces the earlier cell, whose destructor removes its observers.
    cell_ = std::make_shared<SlideShowVideoPlayerCell>(ui::Rect{0, 0, 768, 572});
    cell_->setStyle(SlideShowStyleFeatured);
    // Set before the slide, because the slide sets the player going and its first reports would
    // otherwise find no delegate.
    cell_->setDelegate(host_);
    cell_->setSlideDataModel(slide);
    return *cell_;
  }
  // Uses videoPlayer(), which would make a new player if the old one had been dropped; it tells
  // something only while the player is kept.
  double position() { return cell_->videoPlayer()->player()->currentTime().seconds(); }
  bool playing() { return cell_->videoPlayer()->isPlaying(); }
  static void post(const char* name, platform::Value info = nullptr) {
    platform::NotificationCenter::defaultCenter()->post(name, nullptr, std::move(info));
  }

  std::shared_ptr<Host> host_;
  std::shared_ptr<SlideShowVideoPlayerCell> cell_;
};

TEST_F(SlideShowVideoPlayerCellTest, PlaysMutedByItselfAndReportsItsStartAndItsEnd) {
  auto& cell = show();
  advance(1);
  EXPECT_TRUE(cell.isVideoPlaying());
  EXPECT_EQ(cell.playCount(), 1);
  EXPECT_TRUE(cell.videoPlayer()->player()->isMuted());
  EXPECT_EQ(cell.videoPlayer()->view()->alpha(), 1) << "shown once ready";
  // Seven seconds in all against a clip of six leaves room for a short delay before the start.
  advance(6);
  EXPECT_FALSE(cell.isVideoPlaying());
  EXPECT_EQ(host_->events, (std::vector<std::string>{"start", "finish"}));
  EXPECT_TRUE(cell.hasVideoPlayer()) << "the last picture stays";
  // Leaving the screen after the end reports nothing more.
  cell.cellDidDisappear();
  EXPECT_EQ(host_->events.size(), 2u);
}

TEST_F(SlideShowVideoPlayerCellTest, LeavingTheScreenWhilePlayingIsAnInterruption) {
  auto& cell = show();
  advance(2);
  post(kFeaturedViewControllerWillDisappear);
  EXPECT_EQ(host_->events, (std::vector<std::string>{"start", "interrupt"}));
  // Asks hasVideoPlayer(), as videoPlayer() would create the very thing whose absence is checked.
  EXPECT_FALSE(cell.hasVideoPlayer());
  EXPECT_EQ(cell.playCount(), 0);
}

TEST_F(SlideShowVideoPlayerCellTest, ARefreshReplaysWhileTheRepeatCountAllows) {
  struct Case {
    long repeat;
    int replays;  // refreshes that play again before one removes the player's picture
  };
  // After the start the count is 1. With 0 the first refresh already refuses; with 2 the refreshes
  // at counts 1 and 2 replay and the third, at 3, refuses. -1 can never pass the comparison with
  // the count, so its six replays have to come from isInfiniteLoopVideo().
  for (const auto& c : {Case{0, 0}, Case{2, 2}, Case{-1, 6}}) {
    SCOPED_TRACE(c.repeat);
    auto& cell = show(c.repeat);
    advance(1);
    ASSERT_EQ(cell.playCount(), 1);
    // The clock stands still between refreshes, so what is seen comes from updateCell itself and
    // not from a later player callback.
    for (int i = 0; i < c.replays; ++i) {
      cell.updateCell();
      EXPECT_TRUE(cell.videoPlayer()->view()->superview() != nullptr);
      EXPECT_TRUE(playing());
    }
    if (c.repeat >= 0) {
      cell.updateCell();
      EXPECT_EQ(cell.videoPlayer()->view()->superview(), nullptr) << "the still picture shows again";
      EXPECT_FALSE(playing());
    }
  }
}

TEST_F(SlideShowVideoPlayerCellTest, TheApplicationGoingInactivePausesAtThePlayheadAndComingBackResumes) {
  show();
  advance(2.1);
  post(ui::kApplicationWillResignActiveNotification);
  EXPECT_FALSE(playing());
  double paused = position();
  // A loose lower bound: 2.1 seconds have passed, but playing may have begun a little late. It
  // rules out a playhead still near the start, where a resume could not be told from a restart.
  EXPECT_GT(paused, 1.5);
  // Three seconds go by while paused, and the playhead must not move at all.
  advance(3);
  EXPECT_DOUBLE_EQ(position(), paused);
  post(ui::kApplicationDidBecomeActiveNotification);
  EXPECT_TRUE(playing());
  EXPECT_TRUE(cell_->videoPlayer()->player()->isMuted());
  advance(1);
  EXPECT_NEAR(position(), paused + 1, 0.2);
}

TEST_F(SlideShowVideoPlayerCellTest, OnlyTheEndOfAnAudioInterruptionPlaysTheVideoAgain) {
  show();
  advance(1);
  auto session = media::AudioSession::sharedInstance();
  // The system stops the player when an interruption begins; the slide leaves it stopped meanwhile.
  cell_->videoPlayer()->player()->pause();
  session->reportInterruption(media::AVAudioSessionInterruptionTypeBegan);
  // Longer than the resume delay, so a replay scheduled by the beginning of the interruption would
  // show here.
  advance(1);
  EXPECT_FALSE(playing());
  session->reportInterruption(media::AVAudioSessionInterruptionTypeEnded, media::AVAudioSessionInterruptionOptionShouldResume);
  // The two steps, 0.4 and then 0.2 seconds, lie on either side of the 0.5 second delay and so
  // check the wait as well as the replay.
  advance(0.4);
  EXPECT_FALSE(playing());
  advance(0.2);
  EXPECT_TRUE(playing());
}

TEST_F(SlideShowVideoPlayerCellTest, AVideoThatCannotBePlayedIsReportedAsAFailureAndAnEnd) {
  media::VirtualMediaDescription broken{6};
  broken.openError = platform::Error::make("NSURLErrorDomain", -1100);
  show(0, broken);
  advance(1);
  // No "start" comes before these, so videoPlaying_ was never set and the end is reported as a
  // finish, not as an interruption.
  EXPECT_EQ(host_->events, (std::vector<std::string>{"fail", "finish"}));
  EXPECT_FALSE(cell_->isVideoPlaying());
}

}  // namespace
