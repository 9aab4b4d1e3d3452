// The on-demand road on the GStreamer backend against the in-process back end: a tapped free episode runs
// the request chain, its pre-roll cue, the content from the generated stream, the mid-roll at its cue, the
// progress saved and uploaded; a new screen for the same tile resumes at the saved position and plays on to
// the post-roll and the next video.

#include "analytics/TrackingManager.h"
#include "analytics/WebAnalyticsClient.h"
#include "config/AppSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "playback/PlaybackTest.h"
#include "playback/VODViewController.h"

#include <algorithm>
#include <chrono>
#include <map>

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
  // The player followed the stream's playlists to their variants and segments inside the entitlement's session.
  int segments = 0;
  for (const auto& r : services().requests()) {
    if (r.path.rfind("/media/vod/", 0) != 0) continue;
    EXPECT_EQ(r.query.count("pbs"), 1u) << r.path;
    segments += r.path.size() > 3 && r.path.compare(r.path.size() - 3, 3, ".ts") == 0;
  }
  EXPECT_GT(segments, 0);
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
  EXPECT_FALSE(screen->player()->playerView()->isHidden()) << "the picture is back once the seek to 10 s landed";
  // Which of the two depends on whether the pre-roll ended before the stream had loaded.
  EXPECT_EQ(count("RESUMEDFROMSTOP") + count("CONTENTSTARTED"), 1) << ::testing::PrintToString(events);

  // To the end: the post-roll, then the next video of the end card in a new player.
  auto first = screen->player();
  ASSERT_TRUE(pump(40, [&] { return screen->videoIndex() == 1; })) << "no next video";
  EXPECT_NE(screen->player(), first);
  EXPECT_EQ(count("VIDEOEND"), 1);
  EXPECT_EQ(screen->tileDataModel()->videoData()->videoId(), "v-1001-101") << "entry 0 of the end card";
}


// A seek past the mid-roll's cue plays its break; every beacon of the three breaks and every analytics hit of
// the road reaches the back end, in the order of the events.
TEST_F(VODViewControllerGstTest, SeekPastACuePlaysItsBreakAndBeaconsAndHitsArriveInOrder) {
  // The tracking server, as the configuration start-up hands it over (host and path, no scheme).
  TrackingManager::sharedInstance()->configureWebAnalyticsReportSuiteIdsTrackingServer(
      std::string("zelvor-app"), baseUrl().substr(std::string("http://").size()) + "/analytics");
  open(false);
  ASSERT_TRUE(pump(30, [&] { return contentStarted(); })) << "the content never started";
  EXPECT_EQ(count("SEGMENTSTOPPED"), 0);

  // Dragged from the first seconds to 15 s, past the mid-roll's cue at 12 s: its break plays, then the content.
  auto player = screen->player();
  auto controls = player->vodPlayerControls();
  auto slider = controls->progressSlider();
  player->playerControlsProgressSliderTouchBegan(*controls, slider);
  slider->setValue(15);
  player->playerControlsProgressSliderTouchEnded(*controls, slider);
  ASSERT_TRUE(pump(10, [&] { return count("SEGMENTSTOPPED") == 1; })) << ::testing::PrintToString(events);
  ASSERT_TRUE(pump(30, [&] { return contentPlaying() && now() >= 15; })) << "the content after the mid-roll";

  // On to the post-roll and the next video.
  ASSERT_TRUE(pump(40, [&] { return screen->videoIndex() == 1; })) << "no next video";
  pump(1, [] { return false; });

  // Beacons: the breaks in order (pre-roll 1, mid-roll 2, post-roll 3); in each break its start first, its
  // end last, and each ad's start before its end.
  // The road ends where the next video's own road begins: its pre-roll's start (the next video is the same
  // one again, entry 0 of the end card). Not at the next video's record request: that request goes beside
  // the beacons, not behind them, and may reach the back end before the post-roll's last beacon does.
  std::vector<std::pair<int, std::string>> beacons;  // (break, event)
  auto firstRoad = [&] {
    beacons.clear();
    for (const auto& r : services().requests()) {
      if (r.path.rfind("/beacon/", 0) != 0) continue;
      auto it = r.query.find("break");
      if (it == r.query.end() || r.query.count("video") == 0 || r.query.find("video")->second != "v-1001-101") continue;
      std::pair<int, std::string> beacon{std::stoi(it->second), r.path.substr(8)};
      if (beacon.first == 1 && beacon.second == "breakstart" && !beacons.empty()) return true;
      beacons.push_back(std::move(beacon));
    }
    return false;
  };
  ASSERT_TRUE(pump(10, firstRoad)) << "the next video's pre-roll never started";
  ASSERT_FALSE(beacons.empty());
  int lastBreak = 0;
  std::map<int, std::vector<std::string>> byBreak;
  for (const auto& [brk, event] : beacons) {
    EXPECT_GE(brk, lastBreak) << "break " << brk << " after break " << lastBreak;
    lastBreak = std::max(lastBreak, brk);
    byBreak[brk].push_back(event);
  }
  ASSERT_EQ(byBreak.size(), 3u) << "pre-roll, mid-roll and post-roll";
  for (const auto& [brk, list] : byBreak) {
    EXPECT_EQ(list.front(), "breakstart") << brk;
    EXPECT_EQ(list.back(), "breakcomplete") << brk;
    long starts = std::count(list.begin(), list.end(), "adstart"), ends = std::count(list.begin(), list.end(), "adcomplete");
    EXPECT_GE(starts, 1) << brk;
    EXPECT_EQ(starts, ends) << brk << ::testing::PrintToString(list);
    auto firstEnd = std::find(list.begin(), list.end(), "adcomplete");
    EXPECT_LT(std::find(list.begin(), list.end(), "adstart"), firstEnd) << brk;
  }

  // Analytics hits: the events of each, in arrival order; the road's milestones in order: the pre-roll's
  // break (event24 ... event25), the content start (event1,event14), the mid-roll's break, the video's end
  // (event11), the post-roll's break.
  ASSERT_TRUE(pump(5, [] { return WebAnalyticsClient::sharedInstance()->pendingHits() == 0; }));
  std::vector<std::string> hits;
  for (const auto& r : services().requests()) {
    if (r.path != "/analytics/hit") continue;
    auto hit = platform::parseJson(r.body).value_or(platform::Value());
    hits.push_back(hit.is_object() && hit["events"].is_string() ? hit["events"].get<std::string>() : "?");
  }
  std::vector<std::string> milestones{"event24", "event25", "event1,event14", "event24", "event25", "event11",
                                      "event24", "event25"};
  size_t at = 0;
  for (const auto& h : hits)
    if (at < milestones.size() && h == milestones[at]) ++at;
  EXPECT_EQ(at, milestones.size()) << "reached " << at << " of the milestones in " << ::testing::PrintToString(hits);
  EXPECT_EQ(std::count(hits.begin(), hits.end(), "event1,event14"), 1) << ::testing::PrintToString(hits);
}

}  // namespace
