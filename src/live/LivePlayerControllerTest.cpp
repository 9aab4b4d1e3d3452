// The live player: metadata sequences to delegate calls and ad events, the forms of metadata values that
// are accepted, lookups that fail and are retried (then authorise), the heartbeat, and the timers that end
// with the player. Asset lookups go to the in-process back end; playback is virtual under the manual clock.

#include "analytics/TrackingManager.h"
#include "live/LivePlayerController.h"
#include "platform/media/VirtualMedia.h"
#include "playback/PlaybackTest.h"

#include <limits>

namespace {

class RecordingLiveDelegate : public LivePlayerControllerDelegate {
 public:
  void livePlayerControllerNeedsAuthRequestWithRating(LivePlayerController&, const std::string& rating) override {
    auths.push_back(rating);
  }
  void livePlayerControllerDidStartPlaying(LivePlayerController&) override { ++starts; }
  void livePlayerControllerDidChangeShow(LivePlayerController&) override { ++showChanges; }
  void videoPlayerDidChangeToFullscreen(QRNVideoPlayerController&, bool full) override { fullScreens.push_back(full); }
  std::vector<std::string> auths;
  std::vector<bool> fullScreens;
  int starts = 0, showChanges = 0;
};

// An asset of the stream as the stream service describes it.
struct Asset {
  std::string id;
  bool ad = false;
  int tv = 1, movie = 0;
};

std::shared_ptr<UplynkAssetInfo> info(const Asset& a) {
  return UplynkAssetInfo::initWithReply(platform::Value{{"asset", a.id},
                                                        {"is_ad", a.ad ? 1 : 0},
                                                        {"tv_rating", a.tv},
                                                        {"movie_rating", a.movie},
                                                        {"rating_flags", 0},
                                                        {"duration", 10.0}});
}

std::string id(char c) { return std::string(32, c); }

const char* const kKnownProgramme = "fedcba9876543210fedcba9876543210";  // in the back end's asset list

class LivePlayerControllerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    adToken = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kAdTrackerEvents, nullptr, [this](const platform::Notification& n) {
          for (auto it = n.userInfo.begin(); it != n.userInfo.end(); ++it)
            if (it.key() != "trackable")
              adEvents.push_back(it.key() + ":" + n.userInfo["trackable"]["contextData"].value("adid", ""));
        });
    videoToken = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kVideoTrackerEvents, nullptr, [this](const platform::Notification& n) {
          for (auto it = n.userInfo.begin(); it != n.userInfo.end(); ++it)
            if (it.key() != "trackable") videoEvents.push_back(it.key());
        });
    player = LivePlayerController::initPlayer();
    player->setDelegate(delegate);
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(adToken);
    platform::NotificationCenter::defaultCenter()->removeObserver(videoToken);
    if (player) player->releasePlayer();
    player.reset();
    advance(0.1);
    PlaybackTest::TearDown();
  }
  size_t lookups() { return requestsTo("/uplynk/player/assetinfo").size(); }
  int count(const std::string& event) { return static_cast<int>(std::count(videoEvents.begin(), videoEvents.end(), event)); }

  std::shared_ptr<RecordingLiveDelegate> delegate = std::make_shared<RecordingLiveDelegate>();
  std::shared_ptr<LivePlayerController> player;
  std::vector<std::string> adEvents, videoEvents;
  platform::ObserverToken adToken = 0, videoToken = 0;
};

}  // namespace

TEST_F(LivePlayerControllerTest, AssetSequencesGiveTheirAuthorisationsShowChangesAndAdEvents) {
  const Asset p1{id('1'), false, 1}, p1Again = p1, p2SameRating{id('2'), false, 1}, p2Other{id('2'), false, 3};
  const Asset ad1{id('a'), true, 0}, ad2{id('b'), true, 0};
  // Not-rated programmes: the same "NR" text, once on television and once as a film.
  const Asset tvNR{id('3'), false, 7, 0}, filmNR{id('4'), false, 0, 7};
  struct Case {
    const char* name;
    std::vector<Asset> assets;
    std::vector<std::string> auths;
    int showChanges;
    std::vector<std::string> ads;
  };
  const std::vector<Case> cases = {
      {"first programme", {p1}, {"TV-Y"}, 0, {}},
      {"programme, ad, same programme", {p1, ad1, p1Again}, {"TV-Y"}, 0,
       {"ADSTARTED:" + ad1.id, "ADCOMPLETED:" + ad1.id}},
      {"new programme, same rating", {p1, p2SameRating}, {"TV-Y"}, 1, {}},
      {"new programme, other rating", {p1, p2Other}, {"TV-Y", "TV-G"}, 1, {}},
      {"film flag alone changes", {tvNR, filmNR}, {"NR", "NR"}, 1, {}},
      {"ad after ad", {ad1, ad2}, {}, 0, {"ADSTARTED:" + ad1.id, "ADCOMPLETED:" + ad1.id, "ADSTARTED:" + ad2.id}},
      {"ad between programmes", {p1, ad1, p2Other}, {"TV-Y", "TV-G"}, 1,
       {"ADSTARTED:" + ad1.id, "ADCOMPLETED:" + ad1.id}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    adEvents.clear();
    delegate = std::make_shared<RecordingLiveDelegate>();
    player->releasePlayer();
    player = LivePlayerController::initPlayer();
    player->setDelegate(delegate);
    for (const auto& a : c.assets) player->processAssetAssetInfo(a.id, info(a));
    EXPECT_EQ(delegate->auths, c.auths);
    EXPECT_EQ(delegate->showChanges, c.showChanges);
    EXPECT_EQ(adEvents, c.ads);
  }
}

TEST_F(LivePlayerControllerTest, OnlyValuesOfTheStreamFormAskForTheirAsset) {
  const std::string asset = kKnownProgramme;
  struct Case {
    const char* name;
    platform::Value value;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"id of 33", asset + "0_1_12345678", false},
      {"second part of 2", asset + "_12_12345678", false},
      {"third part of 7", asset + "_1_1234567", false},
      {"two parts", asset + "_1", false},
      {"empty", "", false},
      {"not text", 42, false},
      {"short id", "abc_1_12345678", false},
      {"four parts", asset + "_1_12345678_extra", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player->scanMetadataValues({c.value});
    EXPECT_EQ(player->lastAssetId(), c.accepted ? asset : "");
  }
  ASSERT_TRUE(runUntil([&] { return player->curAssetInfo() != nullptr; }));
  EXPECT_EQ(lookups(), 1u);
  EXPECT_EQ(delegate->auths, (std::vector<std::string>{"TV-Y7-FV"}));
  // The same value again, and the value of the asset just processed, ask nothing more.
  player->scanMetadataValues({asset + "_1_12345678", asset + "_2_87654321"});
  advance(0.5);
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(lookups(), 1u);
}

TEST_F(LivePlayerControllerTest, AFailedLookupIsRetriedThenAuthorisesOnceAndTheNextProgrammeIsAuthorisedWithItsRating) {
  player->processAssetAssetInfo(id('1'), info({id('1'), false, 1}));
  ASSERT_EQ(delegate->auths, (std::vector<std::string>{"TV-Y"}));
  const std::string unknown(32, 'e');  // the back end has no information on it
  player->handleUplynkMetadata({unknown, "1", "12345678"});
  for (size_t attempt = 1; attempt <= LivePlayerController::kLookupAttempts; ++attempt) {
    ASSERT_TRUE(runUntil([&] { return lookups() == attempt; })) << attempt;
    if (attempt < LivePlayerController::kLookupAttempts) {
      // The retry is scheduled when the failure arrives: only then may the clock move on to it.
      ASSERT_TRUE(runUntil([&] { return player->failedLookups() == static_cast<int>(attempt); })) << attempt;
      advance(LivePlayerController::kLookupRetryDelay);
    } else {
      ASSERT_TRUE(runUntil([&] { return player->lastAssetId().empty(); }));  // it gives up
    }
  }
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(lookups(), static_cast<size_t>(LivePlayerController::kLookupAttempts));
  // It may be a programme of another rating: the channel is authorised again, once.
  EXPECT_EQ(delegate->auths, (std::vector<std::string>{"TV-Y", "TV-Y"}));
  EXPECT_EQ(player->lastAssetId(), "");
  // The information of the next programme arrives: its rating is authorised even though it is the old one.
  player->processAssetAssetInfo(id('2'), info({id('2'), false, 1}));
  EXPECT_EQ(delegate->auths, (std::vector<std::string>{"TV-Y", "TV-Y", "TV-Y"}));
  EXPECT_EQ(delegate->showChanges, 1);
}

TEST_F(LivePlayerControllerTest, AReplacedLookupIsNotRetried) {
  player->handleUplynkMetadata({std::string(32, 'e'), "1", "12345678"});
  player->handleUplynkMetadata({kKnownProgramme, "1", "12345678"});
  ASSERT_TRUE(runUntil([&] { return player->curAssetInfo() != nullptr; }));
  advance(LivePlayerController::kLookupRetryDelay * 2);
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(lookups(), 2u);  // the first one's answer came after the second was asked: it is not retried
  EXPECT_EQ(delegate->auths, (std::vector<std::string>{"TV-Y7-FV"}));
}

TEST_F(LivePlayerControllerTest, StreamMetadataReachesTheLookupAndTheHeartbeatFollowsPlayback) {
  media::VirtualMediaDescription live;
  live.duration = std::numeric_limits<double>::infinity();
  live.metadata = {{1.0, {media::VirtualMedia::textItem(std::string(kKnownProgramme) + "_1_00000001")}}};
  auto url = media::VirtualMedia::shared()->registerMedia("live-heartbeat", live);
  player->setContentURL(url);
  EXPECT_TRUE(player->isMonitoring());
  advance(0.2);
  ASSERT_TRUE(player->isPlaying());
  EXPECT_GE(delegate->starts, 1);
  advance(1.5);
  EXPECT_EQ(player->lastAssetId(), kKnownProgramme);
  // Ticks land on whole seconds of the clock; the item started 0.15 s in, so the tick at 30 s of clock time
  // sees 29.85 s of media: no heartbeat until the next tick.
  advance(29.9 - 1.7);
  EXPECT_EQ(count("PING"), 0);
  advance(1.5);
  EXPECT_EQ(count("PING"), 1);
  advance(30);
  EXPECT_EQ(count("PING"), 2);
  player->releasePlayer();
  EXPECT_FALSE(player->isMonitoring());
  EXPECT_EQ(videoEvents.back(), "STOPPED");
}

TEST_F(LivePlayerControllerTest, PauseShowsResumeExceptInExternalDisplayModeAndResumePlays) {
  auto controls = player->livePlayerControls();
  player->pause();
  EXPECT_FALSE(controls->resumeButton()->isHidden());
  EXPECT_EQ(count("STOPPED"), 1);
  controls->resumeButtonTapped(controls->resumeButton());
  EXPECT_TRUE(controls->resumeButton()->isHidden());
  EXPECT_EQ(delegate->starts, 1);
  controls->setAirplayMode(true);
  player->pause();
  EXPECT_TRUE(controls->resumeButton()->isHidden());
  EXPECT_EQ(count("STOPPED"), 1);
}

TEST_F(LivePlayerControllerTest, TheFullScreenButtonAndDoubleTapsToggleFullScreen) {
  auto controls = player->livePlayerControls();
  controls->doubleTapGestureRecognized();  // outside full screen: enters it
  EXPECT_EQ(delegate->fullScreens, (std::vector<bool>{true}));
  EXPECT_TRUE(controls->fullScreenButton()->isSelected());
  controls->showLoadingIndicator();
  controls->doubleTapGestureRecognized();  // in full screen while loading: leaves it
  EXPECT_EQ(delegate->fullScreens, (std::vector<bool>{true, false}));
  controls->fullScreeButtonTapped(controls->fullScreenButton());
  controls->hideLoadingIndicator();
  controls->doubleTapGestureRecognized();  // in full screen, loaded: the video's fill changes instead
  EXPECT_EQ(delegate->fullScreens, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(controls->topBarHeight(), LivePlayerControls::kTopBarHeight);  // a phone keeps 52
}
