// The on-demand road on the GStreamer backend against the in-process back end: a tapped free episode runs
// the request chain, its pre-roll cue, the content from the generated stream, the mid-roll at its cue, the
// progress saved and uploaded; a new screen for the same tile resumes at the saved position and plays on to
// the post-roll and the next video.

#include "analytics/TrackingManager.h"
#include "config/AppSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "playback/PlaybackTest.h"
#include "playback/VODViewController.h"

#include <algorithm>
#include <chrono>

namespace {

class Dispatcher : public VODViewControllerDelegate {
 public:
  void vodViewControllerWillAppear(const std::shared_ptr<ui::ViewController>&) override {}
  void vodViewControllerDismissed(const std::shared_ptr<ui::ViewController>&) override { ++dismissed; }
  void vodViewControllerShouldOpenNextVideoWithTile(const std::shared_ptr<ui::ViewController>&,
                                                    const std::shared_ptr<TileDataModel>&) override {}
  int dismissed = 0;
};

class VODViewControllerGstTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    ui::Application::sharedApplication()->becomeActive();
    token = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kVideoTrackerEvents, nullptr, [this](const platform::Notification& n) {
          for (auto it = n.userInfo.begin(); it != n.userInfo.end(); ++it)
            if (it.key() != "trackable") events.push_back(it.key());
        });
    // An identity, so that progress is uploaded.
    ServiceCallManager::instance()->requestJWT();
    ASSERT_TRUE(runUntil([] { return AppSettings::cachedJWTToken().has_value(); }, 5));
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(token);
    if (screen && screen->player()) screen->player()->releasePlayer();
    screen.reset();
    window.reset();
    pump(0.5, [] { return false; });
    PlaybackTest::TearDown();
  }
  // Real media time and the application's clock side by side: the monitor's timers follow the clock.
  bool pump(double seconds, const std::function<bool()>& until) {
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (std::chrono::duration<double>(last - start).count() < seconds) {
      if (until()) return true;
      runUntil(until, 0.05);
      auto now = std::chrono::steady_clock::now();
      advance(std::chrono::duration<double>(now - last).count());
      last = now;
    }
    return until();
  }
  bool contentStarted() { return count("CONTENTSTARTED") + count("RESUMEDFROMSTOP") > 0 && contentPlaying(); }
  void open(bool resuming) {
    auto tile = std::make_shared<TileDataModel>();
    tile->setVideoData(std::make_shared<VideoDataModel>());
    tile->videoData()->setVideoId("v-1001-101");
    screen = VODViewController::initWithTileDataModel(tile);
    screen->setDelegate(dispatcher);
    screen->setBeingResumed(resuming);
    window->rootViewController()->presentViewControllerAnimatedCompletion(screen, false, nullptr);
    window->layoutIfNeeded();
  }
  bool contentPlaying() {
    auto p = screen ? screen->player() : nullptr;
    return p && p->isPlaying() && !p->isOverlayVisible() && p->currentTime() > 0;
  }
  double now() { return screen && screen->player() ? screen->player()->currentTime() : 0; }
  long count(const std::string& name) { return long(std::count(events.begin(), events.end(), name)); }
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& r : services().requests()) out.push_back(r.path);
    return out;
  }
  size_t firstIndexOf(const std::string& prefix) {
    auto list = paths();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].rfind(prefix, 0) == 0) return i;
    return size_t(-1);
  }

  std::shared_ptr<Dispatcher> dispatcher = std::make_shared<Dispatcher>();
  std::shared_ptr<VODViewController> screen;
  std::shared_ptr<ui::Window> window;
  std::vector<std::string> events;
  platform::ObserverToken token = 0;
};

TEST_F(VODViewControllerGstTest, TapToContentMidrollProgressResumePostrollAndNextVideo) {
  open(false);
  ASSERT_TRUE(pump(30, [&] { return contentStarted(); })) << "the content never started";
  // The road: geolocation, record, entitlement, then the ads; the stream after the entitlement.
  EXPECT_LT(firstIndexOf("/geo"), firstIndexOf("/videos"));
  EXPECT_LT(firstIndexOf("/videos"), firstIndexOf("/entitlement"));
  EXPECT_LT(firstIndexOf("/entitlement"), firstIndexOf("/ads"));
  EXPECT_LT(firstIndexOf("/entitlement"), firstIndexOf("/media/vod/"));
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], "STARTED");
  EXPECT_EQ(count("CONTENTSTARTED"), 1);

  // The mid-roll's cue is at 12 s; progress is saved every 10 s.
  ASSERT_TRUE(pump(30, [&] { return now() >= 13; }));
  pump(1.5, [] { return false; });
  EXPECT_EQ(count("SEGMENTSTOPPED"), 1) << "the mid-roll at its cue";
  EXPECT_EQ(AppSettings::getProgressForVideo("v-1001-101"), 10) << ::testing::PrintToString(events) << " at " << now();
  EXPECT_NE(firstIndexOf("/progress"), size_t(-1)) << "progress uploaded";

  // Closed and opened again: it resumes at the saved position.
  screen->onCloseButtonPressed();
  pump(1, [] { return false; });
  EXPECT_EQ(dispatcher->dismissed, 1);
  events.clear();
  open(true);
  ASSERT_TRUE(pump(30, [&] { return contentStarted(); })) << ::testing::PrintToString(events);
  EXPECT_GE(now(), 10);
  EXPECT_LT(now(), 13);
  // Which of the two depends on whether the pre-roll ended before the stream had loaded.
  EXPECT_EQ(count("RESUMEDFROMSTOP") + count("CONTENTSTARTED"), 1) << ::testing::PrintToString(events);

  // To the end: the post-roll, then the next video of the end card in a new player.
  auto first = screen->player();
  ASSERT_TRUE(pump(40, [&] { return screen->videoIndex() == 1; })) << "no next video";
  EXPECT_NE(screen->player(), first);
  EXPECT_EQ(count("VIDEOEND"), 1);
  EXPECT_EQ(screen->tileDataModel()->videoData()->videoId(), "v-1001-101") << "entry 0 of the end card";
}

}  // namespace
