// The live screen against the in-process back end: the live road to the stream address, authorisation
// again on a rating change (and a refusal that stops the player), the 6-hour authorisation timer, the one
// schedule timer that ends with the screen, observations made once however often the screen appears, and
// the delay to the next air time.

#include "analytics/TrackingManager.h"
#include "live/LiveViewController.h"
#include "platform/clients/AuthClient.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/Window.h"
#include "playback/PlaybackTest.h"
#include "playback/VideoManager.h"
#include "live/LivePlayerErrorView.h"
#include "live/LiveView.h"
#include "shell/AppDelegate.h"
#include "shell/ErrorViewModel.h"
#include "shell/UniversalAlert.h"
#include "signin/AdobePassController.h"
#include "signin/SignInNotifications.h"
#include "testing/SignInPages.h"

#include <httplib.h>

namespace {

// Records the resources asked for and answers nothing: each test posts the sign-in results itself.
class SilentAuthClient : public clients::LocalAuthClient {
 public:
  void checkAuthorization(const std::string& resource) override { resources.push_back(resource); }
  // Holds one entry per request in call order, so its size tells a test how often authorisation
  // was asked for and its back is the resource to grant next.
  std::vector<std::string> resources;
};

std::shared_ptr<ScheduleTileData> entry(std::optional<double> airTime) {
  auto e = std::make_shared<ScheduleTileData>();
  if (airTime) e->setAirTimeDate(platform::Date{*airTime});
  return e;
}

class LiveViewControllerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    // The pass controller is built on the silent client, so a run of the screen halts at
    // authorisation until the test posts an outcome.
    VideoManager::instance()->setAdobePassController(AdobePassController::init(client));
    // The handler holds a plain pointer to the fixture, so TearDown has to remove it. It keeps the
    // key of each entry in the notification except "trackable", and count() searches those keys.
    videoToken = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kVideoTrackerEvents, nullptr, [this](const platform::Notification& n) {
          for (auto it = n.userInfo.begin(); it != n.userInfo.end(); ++it)
            if (it.key() != "trackable") videoEvents.push_back(it.key());
        });
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window->makeKeyAndVisible();
  }
  // The observer goes first, so events sent while the screen closes are not recorded. The root is
  // cleared before the screen and window are released, and half a second of loop time then lets
  // leftover work run while the base fixture is still up.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(videoToken);
    if (window) window->setRootViewController(nullptr);
    screen.reset();
    window.reset();
    advance(0.5);
    PlaybackTest::TearDown();
  }
  void show() { window->setRootViewController(screen); }
  // An empty controller takes the screen's place. The fixture still owns the screen, so a test can
  // read its state afterwards or show the same object again.
  void hide() { window->setRootViewController(std::make_shared<ui::ViewController>()); }
  void post(const char* name) { platform::NotificationCenter::defaultCenter()->post(name, nullptr, platform::Value()); }
  // The sign-in service grants a media token for the last resource asked for, and the sign-in controller
  // reports it as it does.
  void grantLastResource() {
    ASSERT_FALSE(client->resources.empty());
    const std::string& resource = client->resources.back();
    auto token = testing_signin::grantMediaToken(baseUrl(), ServiceCallManager::instance()->AUTH_REQUESTOR_ID().value_or(""),
                                                 resource);
    ASSERT_TRUE(token);
    // Observers run inside post, so the token and its resource must be stored before the
    // notification goes out.
    VideoManager::instance()->setAdobeAuthToken(*token);
    VideoManager::instance()->setAdobeResource(resource);
    post(kAdobePassTokenComplete);
  }
  // Shows the screen and follows the road to the stream address.
  void playLive() {
    show();
    // Waits for exactly one recorded request, so `resources` must be empty on entry; a test that
    // plays more than once clears it between rounds.
    ASSERT_TRUE(runUntil([&] { return client->resources.size() == 1; }));
    grantLastResource();
    ASSERT_TRUE(runUntil([&] { return screen->playerController() && !screen->playerController()->contentURL().empty(); }));
  }
  int count(const std::string& event) { return static_cast<int>(std::count(videoEvents.begin(), videoEvents.end(), event)); }

  std::shared_ptr<SilentAuthClient> client = std::make_shared<SilentAuthClient>();
  std::shared_ptr<LiveViewController> screen = std::make_shared<LiveViewController>();
  std::shared_ptr<ui::Window> window;
  std::vector<std::string> videoEvents;
  platform::ObserverToken videoToken = 0;
};

}  // namespace

TEST_F(LiveViewControllerTest, TheRoadEndsInTheChannelStreamWithTheSessionKeyAndTheScheduleShows) {
  playLive();
  const auto& url = screen->playerController()->contentURL();
  // With position 0, rfind can match only at the start, which makes this a prefix test. The
  // session key that follows pbs= is left out of the comparison.
  EXPECT_EQ(url.rfind(baseUrl() + "/media/live/004/live.m3u8?pbs=", 0), 0u) << url;
  // The session the road opened is one the stream answers under.
  httplib::Client http("127.0.0.1", services().port());
  auto playlist = http.Get(url.substr(baseUrl().size()));
  ASSERT_TRUE(playlist);
  EXPECT_EQ(playlist->status, 200);
  EXPECT_EQ(playlist->body.rfind("#EXTM3U", 0), 0u);
  auto entitlement = requestsTo("/entitlement/auth");
  ASSERT_EQ(entitlement.size(), 1u);
  EXPECT_EQ(formOf(entitlement[0])["video_type"], "lv");
  // The schedule comes by its own request, apart from the stream, so playLive does not guarantee
  // it.
  ASSERT_TRUE(runUntil([&] { return !screen->scheduleItems().empty(); }));
  const auto& onNow = screen->scheduleItems().front();
  EXPECT_EQ(screen->currentScheduleObject(), onNow);
  EXPECT_EQ(screen->liveTVRating(), onNow->tvRating());
  std::string upper = onNow->showTitle();
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(screen->liveView()->showNameLabel()->text(), upper);
  EXPECT_EQ(screen->liveView()->collectionViewNumberOfItemsInSection(*screen->liveView()->liveScheduleView(), 0),
            static_cast<long>(screen->scheduleItems().size()));
  EXPECT_TRUE(screen->liveView()->scheduleErrorView()->isHidden());
}

TEST_F(LiveViewControllerTest, AnAuthorisationTheServiceFailsLeavesTheErrorPanelInTheVideosPlace) {
  // Only the entitlement request fails: the channel step and the token grant still succeed, so the
  // error arises late on the road.
  services().setFault("/entitlement/auth", {backend::Fault::Status, 500});
  show();
  ASSERT_TRUE(runUntil([&] { return client->resources.size() == 1; }));
  grantLastResource();
  ASSERT_TRUE(runUntil([&] { return screen->isDisplayingPlayerError(); }));
  auto panel = screen->liveView()->livePlayerErrorView();
  EXPECT_FALSE(panel->errorMessageLabel()->text().empty());
  window->layoutIfNeeded();
  EXPECT_EQ(panel->frame().size.width, screen->liveView()->videoContainerView()->frame().size.width) << "the whole video's place";
  EXPECT_EQ(panel->frame().size.height, screen->liveView()->videoContainerView()->frame().size.height);
  // Both outcomes count as no stream: no player at all, or a player without an address.
  EXPECT_TRUE(!screen->playerController() || screen->playerController()->contentURL().empty()) << "no stream";
}

TEST_F(LiveViewControllerTest, ARatingChangeAuthorisesAgainWithoutANewStreamAndARefusalStopsThePlayer) {
  playLive();
  auto player = screen->playerController();
  std::string url = player->contentURL();
  // Called directly, in the player's place. The request is recorded before the call returns, so no
  // wait is needed, and the ASSERT guards the index below.
  screen->livePlayerControllerNeedsAuthRequestWithRating(*player, "TV-G");
  ASSERT_EQ(client->resources.size(), 2u);
  EXPECT_NE(client->resources[1].find(">TV-G<"), std::string::npos) << client->resources[1];
  post(kAdobePassTokenComplete);
  // The condition is never true, so this just runs the loop for 0.3 seconds: time for an unwanted
  // entitlement request to show up before the count is checked.
  runUntil([] { return false; }, 0.3);
  EXPECT_EQ(requestsTo("/entitlement/auth").size(), 1u);
  EXPECT_EQ(player->contentURL(), url);
  EXPECT_FALSE(player->isPaused());
  post(kAdobePassTokenFailed);
  EXPECT_TRUE(player->isPaused());
}

TEST_F(LiveViewControllerTest, PlayingArmsOneSixHourAuthorisationTimerThatRunsTheRoadAgainAndEndsWithTheScreen) {
  playLive();
  screen->playerController()->play();
  screen->playerController()->play();
  auto timer = screen->authZTimer();
  ASSERT_TRUE(timer && timer->isValid());
  EXPECT_EQ(screen->authZTimer(), timer);
  EXPECT_DOUBLE_EQ(timer->timeInterval(), 21600);
  size_t geo = requestsTo("/geo").size();
  // 6 x 3600 = 21600 seconds brings the timer exactly to its firing time; one more /geo request
  // than before shows that the road started again.
  advance(21600);
  ASSERT_TRUE(runUntil([&] { return requestsTo("/geo").size() == geo + 1; }));
  hide();
  // The test's own pointer keeps the timer object alive, so its invalidation can be read after the
  // screen has let go of it.
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(screen->authZTimer(), nullptr);
}

TEST_F(LiveViewControllerTest, OneScheduleTimerIsKeptAndNothingRefreshesAfterTheScreenGoes) {
  show();
  ASSERT_TRUE(runUntil([&] { return screen->scheduleTimer() != nullptr; }));
  auto first = screen->scheduleTimer();
  // Counts the timers of the whole loop. A replaced timer that was not invalidated would leave one
  // more than this.
  size_t timers = platform::RunLoop::main().scheduledTimerCount();
  screen->showDidChange();
  // The replacement may come later than the call, so the test waits for a different pointer.
  // Holding `first` keeps its address from being reused, so a different pointer does mean a
  // different timer.
  ASSERT_TRUE(runUntil([&] { return screen->scheduleTimer() != first; }));
  EXPECT_FALSE(first->isValid());
  EXPECT_EQ(platform::RunLoop::main().scheduledTimerCount(), timers);
  hide();
  EXPECT_EQ(screen->scheduleTimer(), nullptr);
  size_t layouts = requestsTo("/layout").size();
  // Moves the loop a whole day on; a surviving schedule timer would raise the /layout count.
  advance(86400);
  runUntil([] { return false; }, 0.3);
  EXPECT_EQ(requestsTo("/layout").size(), layouts);
}

TEST_F(LiveViewControllerTest, ObservationsAreMadeOnceHoweverOftenTheScreenAppears) {
  playLive();
  hide();
  EXPECT_EQ(screen->playerController(), nullptr);
  // A late entitlement finds no player and changes nothing.
  screen->videoChannelDataModelDidReturnWithEntitlement(*screen->videoChannelDataModel(), nullptr);
  show();
  ASSERT_NE(screen->playerController(), nullptr);
  // Hiding may already have sent STOPPED, so the count is taken just before the post. An observer
  // registered at both appearances would add two instead of one.
  int stops = count("STOPPED");
  post(kAppWillResignActive);
  EXPECT_EQ(count("STOPPED"), stops + 1);
  EXPECT_TRUE(screen->shouldResumePlaying());
}

TEST_F(LiveViewControllerTest, ReturningFromTheBackgroundShowsResumeAndFetchesANewStreamWithoutTheSchedule) {
  playLive();
  ASSERT_TRUE(runUntil([&] { return !screen->scheduleItems().empty(); }));
  // Both counts are taken once the schedule is in, so its first fetch is not mistaken for one
  // caused by the return.
  size_t layouts = requestsTo("/layout").size(), entitlements = requestsTo("/entitlement/auth").size();
  post(kAppWillResignActive);
  post(kAppDidEnterBackground);
  post(kAppDidBecomeActive);
  EXPECT_FALSE(screen->playerController()->livePlayerControls()->resumeButton()->isHidden());
  ASSERT_TRUE(runUntil([&] { return client->resources.size() == 2; }));
  grantLastResource();
  ASSERT_TRUE(runUntil([&] { return requestsTo("/entitlement/auth").size() == entitlements + 1; }));
  runUntil([] { return false; }, 0.3);
  EXPECT_EQ(requestsTo("/layout").size(), layouts);
  EXPECT_FALSE(screen->resumingFromBackground());
}

TEST_F(LiveViewControllerTest, AFailedChannelOrEntitlementRequestPutsTheErrorPanelInTheVideosPlace) {
  const std::string unavailable = ErrorViewModel::initWithCode(LiveViewController::kEntitlementErrorCode).message;
  // An empty message would let the label comparison below pass with nothing shown.
  ASSERT_FALSE(unavailable.empty());
  // The two faults stop the road at different points: /channels before a resource is asked for, so
  // there is nothing to grant, and /entitlement/auth after the grant.
  for (const char* route : {"/channels", "/entitlement/auth"}) {
    SCOPED_TRACE(route);
    // Without this the /channels fault of the first round would still hold and the second would
    // never reach entitlement.
    services().clearFaults();
    services().setFault(route, {backend::Fault::Status, 500});
    screen = std::make_shared<LiveViewController>();
    client->resources.clear();
    show();
    if (std::string(route) == "/entitlement/auth") {
      ASSERT_TRUE(runUntil([&] { return client->resources.size() == 1; }));
      grantLastResource();
    }
    EXPECT_TRUE(runUntil([&] { return screen->isDisplayingPlayerError(); }));
    EXPECT_EQ(screen->liveView()->livePlayerErrorView()->errorMessageLabel()->text(), unavailable);
    // The panel covers the whole picture, not just the width of its text.
    window->layoutIfNeeded();
    EXPECT_EQ(screen->liveView()->livePlayerErrorView()->bounds().size.width,
              screen->liveView()->videoContainerView()->bounds().size.width);
    EXPECT_EQ(screen->liveView()->livePlayerErrorView()->bounds().size.height,
              screen->liveView()->videoContainerView()->bounds().size.height);
    hide();
    // A failure can also leave an alert up; it is dismissed so that it does not stay over the next
    // round.
    if (auto alert = UniversalAlert::visibleAlert()) alert->dismissViewControllerAnimatedCompletion(false, nullptr);
  }
}

TEST_F(LiveViewControllerTest, AFailedEntitlementWhileTheStreamPlaysLeavesThePictureUncovered) {
  playLive();
  // Waits for real playback: the rule under test concerns a picture already on show, not merely a
  // player with an address.
  ASSERT_TRUE(runUntil([&] { return screen->playerController()->isPlaying(); }, 10));
  // Set only now, so the first entitlement succeeded and just the renewed one fails.
  services().setFault("/entitlement/auth", {backend::Fault::Status, 500});
  advance(LiveViewController::kReauthorizationInterval);
  ASSERT_TRUE(runUntil([&] { return client->resources.size() == 2; }));
  grantLastResource();
  // Two requests show that the failing one really was made; without this the missing panel would
  // prove nothing.
  ASSERT_TRUE(runUntil([&] { return requestsTo("/entitlement/auth").size() == 2; }));
  runUntil([] { return false; }, 0.3);
  EXPECT_FALSE(screen->isDisplayingPlayerError());
  if (auto alert = UniversalAlert::visibleAlert()) alert->dismissViewControllerAnimatedCompletion(false, nullptr);
}

TEST_F(LiveViewControllerTest, TheNextAirTimeDelayComesFromTheServerTime) {
  const double t = 1000.7;
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<ScheduleTileData>> entries;
    double delay;
  };
  // Choosing the entry uses the full times, the delay uses whole seconds. At 1000.7, entry 1600.2
  // gives 1600 - 1000 = 600, while 1000.2 is already past though its whole second is equal, so
  // 2200 is taken and gives 1200. With several entries and none later, the last counts: 800 - 1000
  // = -200. A single entry or an empty list counts from zero: 0 - 1000 = -1000.
  const std::vector<Case> cases = {
      {"next entry later", {entry(900), entry(1600.2), entry(2200)}, 600},
      {"an entry at the server time counts", {entry(900), entry(1000.7), entry(2200)}, 0},
      {"an entry earlier in the same second does not", {entry(900), entry(1000.2), entry(2200)}, 1200},
      {"earlier entries are passed over", {entry(100), entry(500), entry(1300.9)}, 300},
      {"none later: the last", {entry(100), entry(500), entry(800)}, -200},
      {"one entry: since 1970", {entry(900)}, -1000},
      {"nothing", {}, -1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(LiveViewController::nextAirTimeDelay(c.entries, t), c.delay);
  }
  // A positive delay that is long enough is kept as it is; zero and negative ones turn into the
  // stale delay; 0.4 is positive but too short and is raised to the minimum.
  EXPECT_DOUBLE_EQ(LiveViewController::scheduleTimerDelay(600), 600);
  EXPECT_DOUBLE_EQ(LiveViewController::scheduleTimerDelay(0), LiveViewController::kStaleScheduleDelay);
  EXPECT_DOUBLE_EQ(LiveViewController::scheduleTimerDelay(-200), LiveViewController::kStaleScheduleDelay);
  EXPECT_DOUBLE_EQ(LiveViewController::scheduleTimerDelay(0.4), LiveViewController::kMinimumScheduleDelay);
}

TEST_F(LiveViewControllerTest, TheScheduleIsAskedAgainAtTheNextAirTimeOfTheServersClock) {
  show();
  ASSERT_TRUE(runUntil([&] { return screen->scheduleTimer() != nullptr; }));
  auto serverTime = LiveViewController::storedServerTime();
  ASSERT_TRUE(serverTime);
  // Worked out again from the same entries and the stored server time, so the test needs no fixed
  // programme times to compare the timer with.
  double delay = LiveViewController::nextAirTimeDelay(screen->scheduleItems(), *serverTime);
  // The back end's schedule follows its clock: a later programme exists, so the delay is a real one.
  ASSERT_GT(delay, 0);
  EXPECT_NEAR(screen->scheduleTimer()->fireDate() - platform::RunLoop::main().now(), delay, 0.01);
  size_t layouts = requestsTo("/layout").size();
  // Stops one second short to show that the timer is not early; the final second then brings
  // exactly the air time.
  advance(delay - 1);
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(requestsTo("/layout").size(), layouts);
  advance(1);
  EXPECT_TRUE(runUntil([&] { return requestsTo("/layout").size() == layouts + 1; }));
}

TEST_F(LiveViewControllerTest, TheWiFiOnlyDialogThatCannotShowStillEndsTheLoadingWithTheRefusal) {
  show();
  advance(0.5);
  // This alert takes the place first, so the Wi-Fi dialog finds it occupied.
  auto other = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "Connection", "Lost", "OK", std::nullopt, {}, nullptr);
  ASSERT_TRUE(other);
  screen->launchWiFiQualityOffErrorDialog();
  EXPECT_EQ(UniversalAlert::visibleAlert(), other->alert());
  EXPECT_FALSE(screen->liveView()->livePlayerErrorView()->isHidden()) << "the refusal shows as \"No, thanks\" would";
  other->dismiss();
}

// On a television route the programme on air is published as now-playing (the panel the viewer reads it
// from there); on the device's own screen the labels are enough and nothing is published.
TEST_F(LiveViewControllerTest, TheProgrammeOnAirIsPublishedAsNowPlayingOnlyOnATelevisionRoute) {
  for (bool television : {false, true}) {
    SCOPED_TRACE(television ? "television route" : "the device's screen");
    auto center = media::NowPlayingInfoCenter::defaultCenter();
    // The center is shared by both rounds, so each starts with an empty object and cannot pass or
    // fail on values left behind.
    center->setNowPlayingInfo(platform::Value::object());
    if (television) media::AudioSession::sharedInstance()->setCurrentRoute({{{media::AVAudioSessionPortAirPlay, "Den TV"}}}, 1);
    playLive();
    ASSERT_TRUE(runUntil([&] { return screen->currentScheduleObject() != nullptr; }));
    const auto& onAir = screen->currentScheduleObject();
    platform::Value info = center->nowPlayingInfo();
    if (television) {
      EXPECT_EQ(info.value(media::MPMediaItemPropertyArtist, ""), onAir->showTitle());
      EXPECT_EQ(info.value(media::MPMediaItemPropertyTitle, ""), onAir->episodeTitle());
    } else {
      EXPECT_FALSE(info.contains(media::MPMediaItemPropertyTitle)) << info.dump();
    }
    hide();
    advance(0.5);
    // The audio session is shared, so the speaker route is put back and later code does not see a
    // television.
    media::AudioSession::sharedInstance()->setCurrentRoute({{{media::AVAudioSessionPortBuiltInSpeaker, "Speaker"}}}, 2);
    client->resources.clear();
    screen = std::make_shared<LiveViewController>();
  }
}
