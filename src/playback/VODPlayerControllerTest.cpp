// The on-demand player on the virtual backend and the manual clock: what starts the content, the cue
// lookup, the distance kept between breaks, the end of the video, quartiles and saved progress, buffering
// events, the segment number, the application's state changes in each phase, and the up-next click values.

#include "analytics/TrackingManager.h"
#include "config/AppSettings.h"
#include "platform/media/VirtualMedia.h"
#include "platform/foundation/NotificationCenter.h"
#include "playback/PlaybackTest.h"
#include "playback/VODPlayerController.h"
#include "platform/clients/Monitoring.h"
#include "shell/UniversalAlert.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Event = VideoTrackerEventType;

class RecordingPlayerOwner : public VODPlayerControllerDelegate, public VODPlayerControllerDataSource {
 public:
  std::shared_ptr<AdManager> adManagerForVODPlayer(VODPlayerController&) override { return adManager; }
  void vodPlayerPlayNextVideo(VODPlayerController&, const std::shared_ptr<EndCardDataModel>& next) override {
    nextVideos.push_back(next);
  }
  void vodPlayerChangeStreamQuality(VODPlayerController&) override {}
  void timeFinishedForVODPlayerController(VODPlayerController& player) override {
    ++prerollsFinished;
    // As the screen does: the end card's tiles are asked for now and handed over.
    if (endCard) player.populateEndCardPlaylist(*endCard);
  }
  void videoPlayerDidClose(QRNVideoPlayerController&) override { ++closes; }
  std::shared_ptr<AdManager> adManager = AdManager::init();
  std::vector<std::shared_ptr<EndCardDataModel>> nextVideos;
  int prerollsFinished = 0;
  int closes = 0;
  VODPlayerController::EndCardPlaylist endCard;
};

std::shared_ptr<AdCueModel> cue(long seconds, AdGroupType type) {
  auto c = std::make_shared<AdCueModel>();
  c->setTimestamp(seconds);
  c->setType(type);
  return c;
}

std::shared_ptr<EndCardDataModel> entry(const std::string& id, const std::string& showTitle) {
  auto tile = std::make_shared<clients::RMQVideoTile>();
  tile->title = "Next: " + id;
  tile->video = std::make_shared<clients::RMQVideo>();
  tile->video->id = id;
  tile->video->title = "Episode " + id;
  tile->video->duration = 660;
  tile->video->show = std::make_shared<clients::RMQShow>();
  tile->video->show->title = showTitle;
  tile->video->show->prefix = "S1";
  auto item = std::make_shared<EndCardDataModel>();
  item->setEndCardTile(tile);
  item->setTileGroup(std::make_shared<clients::RMQTileGroup>());
  return item;
}

class VODPlayerControllerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    auto center = platform::NotificationCenter::defaultCenter();
    eventToken = center->addObserverForName(kVideoTrackerEvents, nullptr, [this](const platform::Notification& n) {
      for (auto it = n.userInfo.begin(); it != n.userInfo.end(); ++it)
        if (it.key() != "trackable") events.push_back(it.key());
      lastTrackable = n.userInfo["trackable"];
    });
    linkToken = center->addObserverForName(kLinkTrackerEvents, nullptr,
                                           [this](const platform::Notification& n) { links.push_back(n.userInfo); });
  }
  void TearDown() override {
    auto center = platform::NotificationCenter::defaultCenter();
    center->removeObserver(eventToken);
    center->removeObserver(linkToken);
    if (player) player->releasePlayer();
    player.reset();
    advance(0.1);
    PlaybackTest::TearDown();
  }
  // The player's video parameters of the configuration.
  void setPlayerParams(const platform::Value& params) {
    std::function<bool(platform::Value&)> patch = [&](platform::Value& v) {
      if (!v.is_object() && !v.is_array()) return false;
      if (v.is_object() && v.contains("videoPlayer") && v["videoPlayer"].is_object()) {
        for (auto it = params.begin(); it != params.end(); ++it) v["videoPlayer"]["params"][it.key()] = it.value();
        return true;
      }
      for (auto& child : v) if (patch(child)) return true;
      return false;
    };
    // The file as it is, its "{base}" marks left in place.
    auto doc = readJson("004/config.json");
    patch(doc);
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
  }
  // A player of a virtual video of that length with those cues, fed as the screen feeds it.
  void open(double duration, std::vector<std::shared_ptr<AdCueModel>> cues, bool resuming = false,
            bool adsFirst = false) {
    auto tile = std::make_shared<TileDataModel>();
    tile->setVideoData(std::make_shared<VideoDataModel>());
    tile->videoData()->setVideoId("v-1");
    tile->setTileGroupName("New Episodes");
    player = VODPlayerController::initWithTileDataModel(tile);
    player->setApplicationActiveQuery([this] { return active; });
    player->setResumingFromSavedPosition(resuming);
    player->setResumingFromAirplayInterruption(backFromTheTelevision);
    player->setDelegate(owner);
    player->setDataSource(owner);
    auto model = std::make_shared<VideoModel>();
    model->setVideoId("v-1");
    model->setVideoType("lf");
    model->setAdCues(std::move(cues));
    model->setVideoData(std::make_shared<VideoDataModel>());
    model->videoData()->setRating("TV-Y7");
    player->setVideoModel(model);
    media::VirtualMediaDescription d;
    d.duration = duration;
    d.keyFrameInterval = keyFrameInterval;
    url = media::VirtualMedia::shared()->registerMedia("vod-" + std::to_string(++serial), d);
    if (adsFirst) player->adManagerIsReady();
    player->setContentURL(url);
    advance(0.5);
    if (!adsFirst) player->adManagerIsReady();
    advance(0.1);
  }
  double now() const { return player->currentTime(); }
  long count(const std::string& name) const { return long(std::count(events.begin(), events.end(), name)); }
  // Plays on until the content's clock reaches the second (the monitor ticks once a second).
  void playTo(double seconds) {
    for (int guard = 0; guard < 100000 && now() < seconds && !player->endOfVideoDetected(); ++guard) advance(0.25);
  }
  void seekTo(double seconds) { player->seekToTime(media::MediaTime::makeWithSeconds(seconds, 600)); advance(0.05); }

  std::shared_ptr<RecordingPlayerOwner> owner = std::make_shared<RecordingPlayerOwner>();
  std::shared_ptr<VODPlayerController> player;
  std::vector<std::string> events;
  std::vector<platform::Value> links;
  platform::Value lastTrackable;
  platform::ObserverToken eventToken = 0, linkToken = 0;
  std::string url;
  bool active = true;
  bool backFromTheTelevision = false;  // the next player opened is made again after the television route
  double keyFrameInterval = 0;         // of the next video opened
  int serial = 0;
};

TEST_F(VODPlayerControllerTest, CueLookupTakesTheLatestLockedCueBeforeThePoint) {
  auto pre = cue(0, AdGroupTypePreRoll), midA = cue(300, AdGroupTypeMidRoll), midB = cue(300, AdGroupTypeMidRoll),
       later = cue(600, AdGroupTypeMidRoll), unlocked = cue(900, AdGroupTypeMidRoll);
  unlocked->setLocked(false);
  open(1200, {pre, midA, midB, later, unlocked}, false, true);
  struct Case {
    double point;
    std::shared_ptr<AdCueModel> expected;
  } cases[] = {
      {0, nullptr},        // strictly before the point: nothing is before 0
      {300, nullptr},      // the pre-roll cue, once its break started, is never chosen again
      {301, midA},         // of two equal times, the first in list order
      {600.5, later},
      {901, nullptr},      // the latest is unlocked: no cue, not an earlier one
  };
  ASSERT_TRUE(player->preRollStarted());
  for (const auto& c : cases) EXPECT_EQ(player->adCueForSegmentPoint(c.point), c.expected) << c.point;
  EXPECT_EQ(player->adCueOfType(AdGroupTypeMidRoll), midA);
  EXPECT_EQ(player->adCueOfType(AdGroupTypePostRoll), nullptr);
}

TEST_F(VODPlayerControllerTest, WhatStartsTheContent) {
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<AdCueModel>> cues;
    bool resuming;
    long stored;
    bool prerollOnResume;
    double expectedPosition;  // where the content plays from
    std::vector<std::string> firstEvents;
    bool adsFirst = false;    // the ad manager is known before the video has loaded
  } cases[] = {
      {"no pre-roll cue starts at once", {cue(300, AdGroupTypeMidRoll)}, false, 0, true, 0, {"STARTED"}},
      {"pre-roll then content", {cue(0, AdGroupTypePreRoll)}, false, 0, true, 0, {"STARTED", "CONTENTSTARTED", "SEGMENTSTARTED"}},
      {"resume with nothing stored", {cue(0, AdGroupTypePreRoll)}, true, 0, true, 0, {"STARTED", "CONTENTSTARTED", "SEGMENTSTARTED"}},
      {"resume plays the pre-roll first", {cue(0, AdGroupTypePreRoll)}, true, 100, true, 100, {"STARTED", "RESUMEDFROMSTOP", "SEGMENTSTARTED"}},
      {"resume without pre-roll", {cue(0, AdGroupTypePreRoll), cue(240, AdGroupTypeMidRoll)}, true, 100, false, 100, {"STARTED"}},
      {"resume without pre-roll, ads known first", {cue(0, AdGroupTypePreRoll), cue(240, AdGroupTypeMidRoll)}, true, 100,
       false, 100, {"STARTED"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    setPlayerParams({{"prerollOnResume", c.prerollOnResume}});
    AppSettings::setProgressForVideoWithProgress("v-1", c.stored);
    owner->prerollsFinished = 0;
    open(600, c.cues, c.resuming, c.adsFirst);
    advance(0.5);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(player->isOverlayVisible());
    EXPECT_NEAR(now(), c.expectedPosition, 1.0);
    ASSERT_GE(events.size(), c.firstEvents.size());
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + long(c.firstEvents.size())), c.firstEvents);
    if (c.resuming && c.stored > 0 && !c.prerollOnResume) {
      // The content went on at once; its pre-roll cue stayed locked, so the first tick plays its break (the
      // latest cue before the position) and the resume is reported at its end.
      playTo(c.expectedPosition + 10);
      EXPECT_EQ(count("SEGMENTSTOPPED"), 1);
      EXPECT_EQ(count("RESUMEDFROMSTOP"), 1);
      EXPECT_EQ(owner->prerollsFinished, 1);
      EXPECT_FALSE(player->isOverlayVisible());
      EXPECT_TRUE(player->isPlaying());
      EXPECT_GE(now(), c.expectedPosition + 5) << "on from the saved position, not back to the start";
    }
    player->releasePlayer();
  }
}

// However the content starts (after its pre-roll, without a pre-roll cue, on a resume that plays the pre-roll
// late, a later break or no break first), its start is reported once, the end card is asked for once, and
// the video ends on its up-next card with the next video.
TEST_F(VODPlayerControllerTest, EveryStartIsReportedOnceAndEndsOnTheEndCard) {
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<AdCueModel>> cues;
    long stored;  // 0: not resumed
    bool prerollOnResume;
    bool adsFirst;
    const char* startEvent;  // nullptr: none (the video had started before)
    long breaksBeforeTheStart;
    bool backFromTheTelevision = false;
  } cases[] = {
      {"pre-roll, then the content", {cue(0, AdGroupTypePreRoll)}, 0, true, false, "CONTENTSTARTED", 0},
      {"no cues at all", {}, 0, true, false, "CONTENTSTARTED", 0},
      {"no pre-roll cue", {cue(200, AdGroupTypeMidRoll)}, 0, true, false, "CONTENTSTARTED", 0},
      {"resume with the pre-roll first", {cue(0, AdGroupTypePreRoll), cue(240, AdGroupTypeMidRoll)}, 100, true, false,
       "RESUMEDFROMSTOP", 0},
      {"resume, pre-roll on the first tick", {cue(0, AdGroupTypePreRoll), cue(240, AdGroupTypeMidRoll)}, 100, false,
       false, "RESUMEDFROMSTOP", 1},
      {"resume, pre-roll on the first tick, ads known first", {cue(0, AdGroupTypePreRoll), cue(240, AdGroupTypeMidRoll)},
       100, false, true, "RESUMEDFROMSTOP", 1},
      {"resume past a mid-roll: its break on the first tick", {cue(0, AdGroupTypePreRoll), cue(240, AdGroupTypeMidRoll)},
       300, false, false, "RESUMEDFROMSTOP", 1},
      {"resume without a pre-roll cue", {cue(500, AdGroupTypeMidRoll)}, 100, false, false, "RESUMEDFROMSTOP", 0},
      {"made again when the television route went away", {cue(200, AdGroupTypeMidRoll)}, 0, true, false, nullptr, 0,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    setPlayerParams({{"prerollOnResume", c.prerollOnResume}});
    AppSettings::setProgressForVideoWithProgress("v-1", c.stored);
    owner = std::make_shared<RecordingPlayerOwner>();
    owner->endCard = VODPlayerController::EndCardPlaylist{{entry("v-2", "Moonbase Mabel")}};
    auto cues = c.cues;
    cues.push_back(cue(390, AdGroupTypeEndCard));
    backFromTheTelevision = c.backFromTheTelevision;
    open(400, cues, c.stored > 0, c.adsFirst);
    backFromTheTelevision = false;
    playTo(double(std::max(c.stored, 0L)) + 5);
    long starts = c.startEvent ? 1 : 0;
    EXPECT_EQ(count("CONTENTSTARTED") + count("RESUMEDFROMSTOP"), starts) << ::testing::PrintToString(events);
    EXPECT_EQ(owner->prerollsFinished, 1) << "the end card is asked for once";
    if (c.startEvent) {
      EXPECT_EQ(count(c.startEvent), 1);
      auto start = std::find(events.begin(), events.end(), c.startEvent);
      EXPECT_EQ(std::count(events.begin(), start, "SEGMENTSTOPPED"), c.breaksBeforeTheStart);
    }
    if (c.stored > 0) {
      EXPECT_GE(now(), double(c.stored)) << "on from the saved position";
    }

    playTo(395);
    EXPECT_TRUE(player->upNextIsShowing()) << "the up-next card near the end";
    playTo(401);
    advance(2);
    ASSERT_EQ(owner->nextVideos.size(), 1u) << "ends on the end card's next video";
    EXPECT_EQ(*owner->nextVideos[0]->endCardTile()->video->id, "v-2");
    EXPECT_EQ(owner->closes, 0);
    EXPECT_EQ(count("CONTENTSTARTED") + count("RESUMEDFROMSTOP"), starts) << "reported once";
    EXPECT_EQ(owner->prerollsFinished, 1);
    player->releasePlayer();
  }
}

// A resume with nothing stored plays the pre-roll (its ads known before the stream): the content waits for
// the break's end rather than starting under it, whatever the configuration says of pre-rolls on a resume.
TEST_F(VODPlayerControllerTest, AResumeWithNothingStoredWaitsForThePrerollAlreadyOnScreen) {
  for (bool prerollOnResume : {true, false}) {
    SCOPED_TRACE(prerollOnResume ? "pre-roll on a resume" : "no pre-roll before a resume");
    setPlayerParams({{"prerollOnResume", prerollOnResume}});
    AppSettings::setProgressForVideoWithProgress("v-1", 0);
    events.clear();
    owner = std::make_shared<RecordingPlayerOwner>();
    owner->adManager->setAllAds(platform::Value::array({platform::Value{
        {"num", "1"}, {"type", "bb:ad"}, {"timePosition", "0"},
        {"adgroup", platform::Value::array({platform::Value{{"ad", platform::Value::array({platform::Value{
            {"id", "71"}, {"renditionId", "7"}, {"placement", "preroll"},
            {"asset", media::VirtualMedia::shared()->registerMedia("resume-preroll-" + std::to_string(++serial),
                                                                   {.duration = 5})}}})}}})}}}));
    open(600, {cue(0, AdGroupTypePreRoll)}, true, true);
    advance(1);
    EXPECT_TRUE(player->isOverlayVisible()) << "the break is on screen";
    EXPECT_FALSE(player->isPlaying()) << "the content waits under it";
    playTo(3);
    EXPECT_EQ(count("CONTENTSTARTED"), 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(player->isOverlayVisible());
    player->releasePlayer();
  }
}

// The item's first frame is decoded before the seek to the saved position lands: the picture stays hidden
// until it has, so a resumed episode never shows its opening first.
TEST_F(VODPlayerControllerTest, AResumeShowsNoPictureUntilTheSeekToTheSavedPositionHasLanded) {
  class ProbedPlayer : public VODPlayerController {
   public:
    void autoStart() override {
      VODPlayerController::autoStart();
      hiddenAtStart.push_back(playerView()->isHidden());
    }
    std::vector<bool> hiddenAtStart;
  };
  for (bool resuming : {true, false}) {
    SCOPED_TRACE(resuming ? "resumed" : "from the start");
    setPlayerParams({{"prerollOnResume", false}});
    AppSettings::setProgressForVideoWithProgress("v-1", 100);
    auto tile = std::make_shared<TileDataModel>();
    tile->setVideoData(std::make_shared<VideoDataModel>());
    tile->videoData()->setVideoId("v-1");
    auto probed = QRNVideoPlayerController::create<ProbedPlayer>();
    probed->adoptTile(tile);
    probed->setResumingFromSavedPosition(resuming);
    probed->setDelegate(owner);
    probed->setDataSource(owner);
    auto model = std::make_shared<VideoModel>();
    model->setVideoId("v-1");
    probed->setVideoModel(model);
    probed->adManagerIsReady();
    probed->setContentURL(media::VirtualMedia::shared()->registerMedia("vod-seek-" + std::to_string(++serial), {.duration = 600}));
    advance(1);
    ASSERT_EQ(probed->hiddenAtStart.size(), 1u);
    EXPECT_EQ(probed->hiddenAtStart[0], resuming) << "hidden from the item's arrival while the seek is under way";
    EXPECT_FALSE(probed->playerView()->isHidden()) << "shown once the seek landed";
    EXPECT_NEAR(probed->currentTime(), resuming ? 100 : 0, 1.5);
    probed->releasePlayer();
  }
}

// With another alert up the player's error alert is not shown: the screen closes as its button would have
// closed it, rather than staying on its loading look.
TEST_F(VODPlayerControllerTest, AnErrorWhoseAlertCannotShowStillClosesThePlayer) {
  for (bool otherAlertUp : {false, true}) {
    SCOPED_TRACE(otherAlertUp ? "another alert up" : "no other alert");
    owner->closes = 0;
    open(600, {});
    std::shared_ptr<UniversalAlert> other;
    if (otherAlertUp)
      other = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
          "Other", "up first", "OK", std::nullopt, {}, nullptr);
    player->triggerPlayerError(platform::Error::make("AVFoundationErrorDomain", -11800));
    advance(0.5);
    EXPECT_EQ(owner->closes, otherAlertUp ? 1 : 0);
    auto alert = UniversalAlert::visibleAlert();
    ASSERT_TRUE(alert);
    alert->tapAction(alert->actions()[0]);
    advance(0.5);
    EXPECT_EQ(owner->closes, 1) << "closed once";
    player->releasePlayer();
  }
}

TEST_F(VODPlayerControllerTest, AMidrollTooCloseToTheResumedPrerollWaitsForTheDistance) {
  setPlayerParams({{"prerollOnResume", true}, {"minDurationBetweenAdsMinutes", 0.25}});  // 15 s
  AppSettings::setProgressForVideoWithProgress("v-1", 100);
  open(600, {cue(0, AdGroupTypePreRoll), cue(105, AdGroupTypeMidRoll), cue(500, AdGroupTypeMidRoll)}, true);
  ASSERT_EQ(count("RESUMEDFROMSTOP"), 1);
  playTo(110);
  EXPECT_EQ(count("SEGMENTSTOPPED"), 0) << "held back within 15 s of the pre-roll's end";
  playTo(118);
  EXPECT_EQ(count("SEGMENTSTOPPED"), 1);
  EXPECT_GE(now(), 114);
}

TEST_F(VODPlayerControllerTest, MidrollAtItsCueAndADraggedSeekPastACue) {
  open(600, {cue(0, AdGroupTypePreRoll), cue(30, AdGroupTypeMidRoll), cue(200, AdGroupTypeMidRoll),
             cue(500, AdGroupTypeEndCard), cue(590, AdGroupTypePostRoll)});
  // A tick for each mid-roll; the first and last cue and the end card's get none (placed again once the
  // slider has a width to place them on).
  player->view()->setFrame({0, 0, 667, 375});
  player->view()->layoutIfNeeded();
  player->setupControlsTimeValues();
  std::vector<long> ticks;
  for (const auto& t : player->vodPlayerControls()->progressSlider()->tickMarksForSlider()) ticks.push_back(t.time);
  EXPECT_EQ(ticks, (std::vector<long>{30, 200}));
  playTo(33);
  EXPECT_EQ(count("SEGMENTSTOPPED"), 1);
  EXPECT_EQ(count("SEGMENTSTARTED"), 2);  // the pre-roll's end and the mid-roll's
  EXPECT_TRUE(player->isPlaying());

  // Dragging past the 200 s cue while playing plays its break; while paused it stays paused.
  auto controls = player->vodPlayerControls();
  auto slider = controls->progressSlider();
  player->playerControlsProgressSliderTouchBegan(*controls, slider);
  slider->setValue(250);
  player->playerControlsProgressSliderTouchEnded(*controls, slider);
  advance(0.2);
  EXPECT_EQ(count("SEGMENTSTOPPED"), 2);
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(VODPlayerControllerTest, DraggingWhilePausedAcrossACueStaysPaused) {
  open(600, {cue(0, AdGroupTypePreRoll), cue(200, AdGroupTypeMidRoll), cue(590, AdGroupTypePostRoll)});
  player->handlePlayPauseButton();
  ASSERT_FALSE(player->isPlaying());
  auto controls = player->vodPlayerControls();
  auto slider = controls->progressSlider();
  player->playerControlsProgressSliderTouchBegan(*controls, slider);
  slider->setValue(250);
  player->playerControlsProgressSliderTouchEnded(*controls, slider);
  advance(2);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(count("SEGMENTSTOPPED"), 0);
}

// Key frames 4 s apart: a seek that may land on a key frame goes from 00:07 to 00:04, and the next refresh
// of the controls puts the thumb there.
TEST_F(VODPlayerControllerTest, DraggingTheSliderPlaysFromTheTimeAskedAndTheThumbStaysThere) {
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "playing" : "paused");
    keyFrameInterval = 4;
    open(60, {cue(0, AdGroupTypePreRoll), cue(58, AdGroupTypePostRoll)});
    playTo(1);
    if (!playing) player->handlePlayPauseButton();
    ASSERT_EQ(player->isPlaying(), playing);
    auto controls = player->vodPlayerControls();
    auto slider = controls->progressSlider();
    player->playerControlsProgressSliderTouchBegan(*controls, slider);
    slider->setValue(7);
    player->playerControlsProgressSliderTouchEnded(*controls, slider);
    advance(0.05);
    EXPECT_NEAR(now(), 7, 0.06);
    advance(1.2);  // two refreshes of the controls
    EXPECT_EQ(player->isPlaying(), playing);
    EXPECT_NEAR(now(), playing ? 8.25 : 7, 0.06);
    EXPECT_NEAR(slider->value(), now(), 0.55) << "the thumb follows the position from the time asked";
    EXPECT_GE(slider->value(), 7);
  }
}

TEST_F(VODPlayerControllerTest, TheEndPlaysThePostrollThenTheNextVideoOnce) {
  open(40, {cue(0, AdGroupTypePreRoll)});
  player->populateEndCardPlaylist(std::vector<std::shared_ptr<EndCardDataModel>>{entry("v-2", "Moonbase Mabel")});
  // No end-card cue: the card counts down over the whole video, and its end finishes the video.
  playTo(45);
  advance(1);
  EXPECT_TRUE(player->endOfVideoDetected());
  ASSERT_EQ(owner->nextVideos.size(), 1u);
  EXPECT_EQ(*owner->nextVideos[0]->endCardTile()->video->id, "v-2");
  EXPECT_EQ(count("VIDEOEND"), 1);

  // A second finish (the rate rule after the countdown) does nothing.
  player->finishVideoPlayback();
  advance(1);
  EXPECT_EQ(owner->nextVideos.size(), 1u);
  EXPECT_EQ(count("VIDEOEND"), 1);
  ASSERT_FALSE(links.empty());
  EXPECT_EQ(links.back()["linkName"], "end card:f[none]:f[]:t[S1]:t[v-2]:final_countdown");
  // The up-next click names the next video's show, not its episode title.
  EXPECT_EQ(links.back()["trackable"]["contextData"]["upnextEpShowName"], "Moonbase Mabel");
}

TEST_F(VODPlayerControllerTest, WithoutAnEndCardTheItemsEndClosesAfterThePostroll) {
  open(20, {cue(0, AdGroupTypePreRoll)});
  player->populateEndCardPlaylist(std::nullopt);
  playTo(25);
  advance(2);
  EXPECT_TRUE(player->endOfVideoDetected());
  EXPECT_EQ(owner->closes, 1);
  EXPECT_TRUE(owner->nextVideos.empty());
}

TEST_F(VODPlayerControllerTest, QuartilesEachOnceAndNotWhenSkippedOver) {
  struct Case {
    double seekFrom, seekTo;  // negative: no seek
    std::vector<std::string> sent;
  } cases[] = {
      {-1, -1, {"FIRSTQUARTILE", "MIDPOINT", "THIRDQUARTILE"}},
      {10, 40, {"MIDPOINT", "THIRDQUARTILE"}},  // the first quartile's window was jumped over
      {10, 60, {"THIRDQUARTILE"}},
  };
  for (const auto& c : cases) {
    events.clear();
    open(100, {});
    if (c.seekFrom >= 0) {
      playTo(c.seekFrom);
      seekTo(c.seekTo);
    }
    playTo(90);
    std::vector<std::string> quartiles;
    for (const auto& e : events)
      if (e == "FIRSTQUARTILE" || e == "MIDPOINT" || e == "THIRDQUARTILE") quartiles.push_back(e);
    EXPECT_EQ(quartiles, c.sent) << "seek " << c.seekFrom;
    player->releasePlayer();
  }
}

TEST_F(VODPlayerControllerTest, ProgressIsStoredEveryTenSecondsWithAPingEveryThirty) {
  open(100, {});
  playTo(31.5);
  EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), 30);
  EXPECT_EQ(count("VIDEOPROGRESS"), 3);  // 10, 20, 30 (the first tick comes a second in)
  EXPECT_EQ(count("PING"), 1);
}

// The monitor's one-second timer can come late on a busy machine, so that the seconds it reads step over a ten.
TEST_F(VODPlayerControllerTest, ATenSteppedOverByALateTickIsStillStoredButNotOneJumpedBySeeking) {
  struct Case {
    std::vector<long> ticks;
    long stored;  // 77: nothing stored (what was there stays)
    int progressEvents;
  } cases[] = {
      {{8, 9, 11, 12}, 10, 1},     // the tick at 10 came late
      {{9, 10, 11}, 10, 1},        // on time: stored once
      {{19, 21, 29, 31}, 30, 2},   // two late ticks
      {{5, 25, 26}, 77, 0},        // a seek over 10 and 20 stores neither
      {{12, 11, 13}, 77, 0},       // a step back
  };
  for (const auto& c : cases) {
    open(100, {});
    AppSettings::setProgressForVideoWithProgress("v-1", 77);
    events.clear();
    for (long t : c.ticks) player->monitorSavedProgressAndDuration(t, 100);
    EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), c.stored) << ::testing::PrintToString(c.ticks);
    EXPECT_EQ(count("VIDEOPROGRESS"), c.progressEvents) << ::testing::PrintToString(c.ticks);
    player->releasePlayer();
  }
}

TEST_F(VODPlayerControllerTest, BufferingEventsOnlyOnRealTransitions) {
  open(100, {});
  events.clear();
  auto change = [](bool v) { return platform::Value{{"kind", 1}, {"new", v}}; };
  struct Step {
    const char* key;
    bool value;
  } steps[] = {{"playbackLikelyToKeepUp", true}, {"playbackBufferEmpty", false}, {"playbackBufferEmpty", true},
               {"playbackBufferEmpty", true},   {"playbackLikelyToKeepUp", false}, {"playbackLikelyToKeepUp", true},
               {"playbackLikelyToKeepUp", true}};
  for (const auto& s : steps) player->observeValueForKeyPathOfObjectChangeContext(s.key, nullptr, change(s.value), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"BUFFERSTART", "BUFFERSTOP"}));
}

TEST_F(VODPlayerControllerTest, SegmentNumberCountsTheCuesPassed) {
  open(900, {cue(0, AdGroupTypePreRoll), cue(300, AdGroupTypeMidRoll), cue(600, AdGroupTypeMidRoll)});
  player->pause();
  struct Case {
    double at;
    const char* segment;
  } cases[] = {{0, "0"}, {299, "0"}, {300, "1"}, {450, "1"}, {600, "2"}, {899, "2"}};
  for (const auto& c : cases) {
    seekTo(c.at);
    EXPECT_EQ(player->getCurrentSegmentNumber(), c.segment) << c.at;
  }
}

TEST_F(VODPlayerControllerTest, ApplicationStateInEachPhase) {
  struct Case {
    const char* phase;
    bool background;
    bool playingAfter;
  } cases[] = {
      {"content", false, true},   // a short interruption resumes what played
      {"content", true, false},   // the background never resumes by itself
      {"paused", false, false},
      {"paused", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.phase) + (c.background ? " background" : " resign"));
    open(600, {});
    advance(2);
    if (std::string(c.phase) == "paused") player->handlePlayPauseButton();
    active = false;
    player->appWillResignActive();
    if (c.background) player->appDidEnterInBackground();
    advance(3);
    EXPECT_FALSE(player->isPlaying());
    active = true;
    player->appWillEnterForeground();
    advance(0.5);
    EXPECT_EQ(player->isPlaying(), c.playingAfter);
    player->releasePlayer();
  }
}

TEST_F(VODPlayerControllerTest, AnAddressDeliveredAfterTheBackgroundResumesWhereItWas) {
  open(600, {});
  playTo(40);
  active = false;
  player->appWillResignActive();
  player->appDidEnterInBackground();
  EXPECT_NEAR(player->positionWhenBackgrounded(), 40, 1);
  // A new address while away (the stream was fetched again).
  player->setContentURL(url);
  advance(1);
  EXPECT_NEAR(now(), 40, 1.5);
}

TEST_F(VODPlayerControllerTest, AfterReleaseTheEndOfTheItemTriggersNothing) {
  open(20, {});
  player->populateEndCardPlaylist(std::nullopt);
  player->releasePlayer();
  advance(30);
  EXPECT_EQ(owner->closes, 0);
  EXPECT_EQ(count("VIDEOEND"), 0);
}

TEST_F(VODPlayerControllerTest, ClosingDuringABreakStartsNoFurtherAd) {
  // The screen releases the players only after its closing animation: the break must stop at the close, or
  // an ad that ends or fails in between starts the next one and sends its beacons.
  auto& registry = *media::VirtualMedia::shared();
  auto ad = [](long id, const std::string& asset) {
    return platform::Value{{"id", std::to_string(id)}, {"renditionId", "7"}, {"placement", "preroll"}, {"asset", asset}};
  };
  struct Case {
    const char* name;
    media::VirtualMediaDescription first;
    bool fromAdControls;
  };
  std::vector<Case> cases = {
      {"the ad fails after the close, closed from the ad",
       {.duration = 4, .playError = platform::Error::make("NSURLErrorDomain", -1100), .errorAt = 1},
       true},
      {"the ad ends after the close, closed from the ad", {.duration = 1}, true},
      {"the ad ends after the close, closed from the content controls", {.duration = 1}, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::vector<std::string> adEvents;
    auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kAdTrackerEvents, nullptr, [&](const platform::Notification& n) {
          for (auto it = n.userInfo.begin(); it != n.userInfo.end(); ++it)
            if (it.key() != "trackable") adEvents.push_back(it.key());
        });
    owner->adManager = AdManager::init();
    owner->adManager->setAllAds(platform::Value::array({platform::Value{
        {"num", "1"}, {"type", "bb:ad"}, {"timePosition", "0"},
        {"adgroup", platform::Value::array({platform::Value{{"ad", platform::Value::array({
            ad(61, registry.registerMedia("close-first-" + std::to_string(i), cases[i].first)),
            ad(62, registry.registerMedia("close-second-" + std::to_string(i), {.duration = 4}))})}}})}}}));
    open(60, {cue(0, AdGroupTypePreRoll)});
    ASSERT_EQ(std::count(adEvents.begin(), adEvents.end(), "ADSTARTED"), 1);
    if (cases[i].fromAdControls) player->adPlayer()->playerControls()->close();
    else player->playerControlsDidTapCloseButton(*player->playerControls());
    advance(5);
    EXPECT_EQ(std::count(adEvents.begin(), adEvents.end(), "ADSTARTED"), 1);
    EXPECT_EQ(std::count(adEvents.begin(), adEvents.end(), "ADSKIPPED"), 0);
    EXPECT_EQ(owner->closes, int(i) + 1);
    platform::NotificationCenter::defaultCenter()->removeObserver(token);
    player->releasePlayer();
    player.reset();
    advance(0.1);
  }
}

TEST_F(VODPlayerControllerTest, AFailedProgressUploadIsOnlyRecordedNeverAnAlertOverTheVideo) {
  ServiceCallManager::instance()->requestJWT();
  ASSERT_TRUE(runUntil([] { return AppSettings::cachedJWTToken().has_value(); }, 5));
  open(600, {});
  playTo(42);
  services().setFault("/progress", {backend::Fault::Status, 500});
  auto monitoring = clients::Monitoring::shared();
  size_t before = monitoring->recordedEvents().size();
  player->playerControlsDidTapCloseButton(*player->vodPlayerControls());
  ASSERT_TRUE(runUntil([&] { return monitoring->recordedEvents().size() > before; }, 5));
  auto recorded = monitoring->recordedEvents().back().attributes;
  EXPECT_NE(recorded["errorMessage"].get<std::string>().find("HTTPStatusCode=500"), std::string::npos);
  EXPECT_EQ(UniversalAlert::visibleAlert(), nullptr);
}

}  // namespace
