// The cast engine against our own receiver on loopback, with the stand-in back end's play manifest:
// discovery from the configured list, connect and launch, the geolocation address forwarded with the manifest
// request, load, play, pause, seek and stop, the progress kept in content time, the end detected, a restart
// that rejoins the stored session, and the receiver's faults ending in the error path; the on-demand screen
// handing its video to the receiver and taking it back when the receiver drops the connection mid-play.

#include "backend/receiver/CastReceiver.h"
#include "cast/core/ChromecastDataModel.h"
#include "cast/progress/ChromecastVideoProgressManager.h"
#include "cast/ui/ChromecastManager.h"
#include "config/AppSettings.h"
#include "config/VideoDataModel.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "playback/VODViewController.h"
#include "browse/TileCellActionManager.h"
#include "platform/net/Reachability.h"
#include "platform/ui/NavigationController.h"
#include "playback/VideoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/UniversalAlert.h"
#include "platform/cast/CastErrors.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/BackendFixture.h"


namespace {

constexpr const char* kVideo = "v-1001-101";

struct ProgressRecorder : ChromecastVideoProgressManagerDelegate {
  std::vector<double> progress;
  int finished = 0, ads = 0, vod = 0, errors = 0;
  void chromecastVideoProgressManagerDidChangeProgressTime(ChromecastVideoProgressManager&, double t) override {
    progress.push_back(t);
  }
  void chromecastVideoProgressManagerDidUpdateRemainingAdsFromTotalAds(ChromecastVideoProgressManager&, long, long) override { ++ads; }
  void chromecastVideoProgressManagerDidStartPlayingVOD(ChromecastVideoProgressManager&) override { ++vod; }
  void chromecastVideoProgressManagerDidFinishVOD(ChromecastVideoProgressManager&) override { ++finished; }
  void chromecastVideoProgressManagerDidReceiveErrorCompletionHandler(ChromecastVideoProgressManager&,
                                                                      std::function<void()> completion) override {
    ++errors;
    completion();
  }
  void chromecastVideoProgressManagerDidUpdateChromecastShowModel(ChromecastVideoProgressManager&,
                                                                 const std::shared_ptr<ChromecastShowModel>&) override {}
};

struct ManifestWaiter : ChromecastDataModelDelegate {
  std::optional<platform::Value> reply;
  void onPlayManifestReady(const platform::Value& r) override { reply = r; }
};

class CastEngineTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ASSERT_TRUE(receiver_.start());
    configure();
  }
  void TearDown() override {
    platform::Singletons::resetForTesting();
    receiver_.stop();
    BackendTest::TearDown();
  }
  void configure() {
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
    platform::UserDefaults::standardUserDefaults()->setObjectForKey(platform::Value::array({receiver_.address()}),
                                                                    "CastReceiverAddresses");
    auto& options = ChromecastClientOptions::shared();
    options.scanner.dnsSd = false;
    options.manager.link.pingInterval = 0.2;
    options.manager.link.deadAfter = 1.0;
    options.manager.requestTimeout = 2.0;
  }
  std::shared_ptr<ChromecastManager> manager() { return ChromecastManager::sharedInstance(); }
  ChromecastConnectionState state() { return manager()->chromecastService()->connectionState(); }
  bool connectToReceiver() {
    manager()->setupManager();
    if (!runUntil([&] { return !manager()->chromecastService()->chromecastDeviceList().empty(); }, 10)) return false;
    manager()->chromecastMenuViewControllerDidSelectDevice(manager()->chromecastService()->chromecastDeviceList()[0]);
    return runUntil([&] { return state() == ChromecastConnectionStateConnected; }, 10);
  }
  // The play manifest for the receiver, through the cast request model (a free video: no authorisation).
  platform::Value playManifest() {
    auto model = ChromecastDataModel::init();
    auto waiter = std::make_shared<ManifestWaiter>();
    model->setChromecastDataModelDelegate(waiter);
    model->getPlayManifestWithVideoId(ChromecastDataModel::kPlayManifestRequest, std::string(kVideo));
    runUntil([&] { return waiter->reply.has_value(); }, 10);
    return waiter->reply.value_or(platform::Value());
  }
  void load(const platform::Value& manifest, double startTime) {
    auto* url = platform::findPath(manifest, "playmanifest.video.assets.asset.$");
    manager()->loadVideoImageURLThumbnailURLTitleSubTitleMimeTypeStartTimeAutoPlayPlaymanifestAnalyticDataLiveStream(
        url ? url->get<std::string>() : "", nullptr, nullptr, "Show", "Episode", "video/mp4", startTime, true, manifest,
        {{"contextData", {{"live", "0"}}}}, false);
  }
  // One second of the run loop's clock, with the replies that real I/O brought in between.
  void tick() {
    platform::RunLoop::main().runOnce(0);
    advance(1.0);
    platform::RunLoop::main().runOnce(0);
  }
  bool receiverIs(const std::string& playerState, double timeout = 15) {
    return runUntil([&] { return receiver_.snapshot().playerState == playerState; }, timeout);
  }
  bool senderSees(cast::MediaPlayerState s) {
    return runUntil([&] {
      auto& st = manager()->chromecastService()->mediaController()->mediaControlChannel()->mediaStatus();
      return st && st->playerState == s;
    });
  }

  backend::CastReceiver receiver_;
};

TEST_F(CastEngineTest, CastsAnOnDemandVideoAndFollowsItToItsEnd) {
  ASSERT_TRUE(connectToReceiver());
  EXPECT_EQ(receiver_.snapshot().launches, 1);
  // Configured receivers are not probed again while one is connected.
  EXPECT_FALSE(manager()->chromecastService()->connectionController()->deviceScanner()->isReprobing());
  const std::string session = receiver_.snapshot().sessionId;
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults()->stringForKey("ChromecastSessionId"), session);
  // The receiver application reported the address it sees for itself; the manifest is asked for that one.
  ASSERT_TRUE(runUntil([&] { return manager()->currentDeviceIP().has_value(); }));
  EXPECT_EQ(manager()->currentDeviceIP(), "127.0.0.1");
  const platform::Value manifest = playManifest();
  ASSERT_TRUE(platform::findPath(manifest, "playmanifest.video.@id")) << manifest.dump();
  EXPECT_EQ(requestsTo("/entitlement/playmanifest").at(0).headers.find("X-Forwarded-For")->second, "127.0.0.1");

  auto progress = VideoManager::instance()->videoProgressManager();
  auto recorder = std::make_shared<ProgressRecorder>();
  progress->setDelegate(recorder);
  // Stored progress is content time; the receiver starts at the stream time past the pre-roll.
  const double start = progress->startingCastTimeForVODatTimePlayManifest(2, manifest);
  EXPECT_DOUBLE_EQ(start, 6);
  load(manifest, start);
  ASSERT_TRUE(receiverIs("PLAYING")) << receiver_.snapshot().playerState;
  const auto loaded = receiver_.snapshot();
  EXPECT_EQ(loaded.contentId, platform::findPath(manifest, "playmanifest.video.assets.asset.$")->get<std::string>());
  // Seconds both ways: the manifest's duration is what the receiver was told.
  EXPECT_DOUBLE_EQ(loaded.duration, std::stod(platform::findPath(manifest, "playmanifest.video.duration.$")->get<std::string>()));
  EXPECT_EQ(loaded.customData["playmanifest"]["video"]["@id"], kVideo);
  EXPECT_GE(loaded.position, 5.5);
  ASSERT_TRUE(senderSees(cast::MediaPlayerState::Playing));
  tick();  // the poll sees playing: casting
  EXPECT_TRUE(manager()->isChromecastCasting());
  EXPECT_TRUE(manager()->isPlayingVideoWithId(kVideo));
  tick();  // the progress tick saves content time
  ASSERT_FALSE(recorder->progress.empty());
  const long saved = AppSettings::getProgressForVideo(kVideo);
  EXPECT_GE(saved, 2);
  EXPECT_LE(saved, 6);
  EXPECT_DOUBLE_EQ(recorder->progress.back(), double(saved));

  manager()->pauseCasting();
  ASSERT_TRUE(receiverIs("PAUSED"));
  manager()->seekToTime(progress->timePassedWithAdsAtTime(20));  // content 20 lies after the break at 16
  ASSERT_TRUE(runUntil([&] { return receiver_.snapshot().position >= 27.5; }, 10)) << receiver_.snapshot().position;
  manager()->resumeCasting();
  ASSERT_TRUE(receiverIs("PLAYING"));
  ASSERT_TRUE(senderSees(cast::MediaPlayerState::Playing));

  // The end comes from the sender's own count of the stream: the progress goes back to 0 and the video is
  // reported finished.
  for (int i = 0; i < 200 && recorder->finished == 0; ++i) tick();
  EXPECT_EQ(recorder->finished, 1);
  EXPECT_EQ(AppSettings::getProgressForVideo(kVideo), 0);
  EXPECT_GT(recorder->ads, 0);  // the break at 32 was counted, not saved as progress
  EXPECT_GT(recorder->vod, 0);

  manager()->stopCasting();
  ASSERT_TRUE(receiverIs("IDLE"));
  EXPECT_EQ(state(), ChromecastConnectionStateConnected);

  // A restart of the program finds the receiver again and rejoins the stored session without the user.
  platform::Singletons::resetForTesting();
  configure();
  manager()->setupManager();
  ASSERT_TRUE(runUntil([&] { return state() == ChromecastConnectionStateConnected; }, 10));
  EXPECT_EQ(receiver_.snapshot().launches, 1);
  EXPECT_EQ(receiver_.snapshot().sessionId, session);
}

TEST_F(CastEngineTest, ReceiverFaultsEndInTheErrorPath) {
  struct Case {
    const char* name;
    backend::ReceiverFaults faults;
    bool atLaunch;
    std::optional<long> errorCode;  // the error notification's code, when one is posted
    ChromecastConnectionState after;
  } cases[] = {
      {"refuses to launch", {.refuseLaunch = true}, true, std::nullopt, ChromecastConnectionStateDisconnected},
      {"drops the connection mid-play", {.dropMidPlay = true}, false, cast::kErrorConnectionLost,
       ChromecastConnectionStateNoDevices},
      {"stops answering", {.ignoreHeartbeats = true}, false, cast::kErrorConnectionLost, ChromecastConnectionStateNoDevices},
      {"malformed JSON", {.malformedJson = true}, false, cast::kErrorReceiverFault, ChromecastConnectionStateDisconnected},
      {"oversized frame", {.oversizedFrame = true}, false, cast::kErrorReceiverFault, ChromecastConnectionStateDisconnected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Singletons::resetForTesting();
    configure();
    platform::UserDefaults::standardUserDefaults()->setStringForKey("", "ChromecastSessionId");
    platform::UserDefaults::standardUserDefaults()->setStringForKey("", "ChromecastDeviceId");
    receiver_.setFaults(c.atLaunch ? c.faults : backend::ReceiverFaults{});
    std::vector<long> errors;
    auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kChromecastErrorDetectedNotification, nullptr, [&](const platform::Notification& n) {
          auto p = chromecastPayload(n);
          errors.push_back(p && p->error ? p->error->code : -1);
        });
    std::vector<long> states;
    auto stateToken = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kChromecastDidChangeStateNotification, nullptr,
        [&](const platform::Notification& n) { states.push_back(n.userInfo[kChromecastState].get<long>()); });
    manager()->setupManager();
    ASSERT_TRUE(runUntil([&] { return !manager()->chromecastService()->chromecastDeviceList().empty(); }, 10));
    manager()->chromecastMenuViewControllerDidSelectDevice(manager()->chromecastService()->chromecastDeviceList()[0]);
    if (!c.atLaunch) {
      ASSERT_TRUE(runUntil([&] { return state() == ChromecastConnectionStateConnected; }, 10));
      receiver_.setFaults(c.faults);
      load(playManifest(), 0);
    }
    ASSERT_TRUE(runUntil([&] { return !errors.empty() || (c.atLaunch && state() == ChromecastConnectionStateDisconnected); }, 10));
    if (c.errorCode) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], *c.errorCode);
    }
    EXPECT_EQ(state(), c.after);
    EXPECT_NE(std::find(states.begin(), states.end(), ChromecastConnectionStateDisconnected), states.end());
    // Nothing of the session is kept for a receiver that refused it or broke the protocol.
    if (c.after == ChromecastConnectionStateDisconnected) {
      EXPECT_EQ(platform::UserDefaults::standardUserDefaults()->stringForKey("ChromecastSessionId"), "");
    }
    EXPECT_FALSE(manager()->isConnected());
    platform::NotificationCenter::defaultCenter()->removeObserver(token);
    platform::NotificationCenter::defaultCenter()->removeObserver(stateToken);
    receiver_.setFaults({});
  }
}

TEST_F(CastEngineTest, AReceiverThatKeepsDroppingIsReconnectedAfterAGrowingWaitThenLeftToTheViewer) {
  ASSERT_TRUE(connectToReceiver());
  auto controller = manager()->chromecastService()->connectionController();
  auto listedAgain = [&] { return state() == ChromecastConnectionStateDisconnected && !controller->chromecastDeviceList().empty(); };
  // The waits before each reconnect: the first at once, then growing.
  for (double wait : {0.0, 2.0, 4.0}) {
    SCOPED_TRACE(wait);
    receiver_.dropConnections();
    ASSERT_TRUE(runUntil([&] { return state() != ChromecastConnectionStateConnected; }));
    if (wait > 0) {
      ASSERT_TRUE(runUntil(listedAgain, 10));
      runUntil([] { return false; }, 0.3);
      EXPECT_EQ(state(), ChromecastConnectionStateDisconnected) << "reconnected before its wait";
      advance(wait);
    }
    ASSERT_TRUE(runUntil([&] { return state() == ChromecastConnectionStateConnected; }, 10));
  }
  // One drop too many: the receiver stays listed for the viewer, and nothing reconnects by itself.
  receiver_.dropConnections();
  ASSERT_TRUE(runUntil(listedAgain, 10));
  advance(60);
  runUntil([] { return false; }, 0.5);
  EXPECT_EQ(state(), ChromecastConnectionStateDisconnected);
  EXPECT_EQ(controller->dropsInARow(), ChromecastConnectionController::kMaxReconnects + 1);
  // The viewer's own choice connects at once and starts the count again.
  manager()->chromecastMenuViewControllerDidSelectDevice(controller->chromecastDeviceList()[0]);
  ASSERT_TRUE(runUntil([&] { return state() == ChromecastConnectionStateConnected; }, 10));
  EXPECT_EQ(controller->dropsInARow(), 0);
}

TEST_F(CastEngineTest, AHandOffThatFailsClosesTheScreenAndThenTellsWhy) {
  ui::Application::sharedApplication()->becomeActive();
  auto window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  window->setRootViewController(std::make_shared<ui::ViewController>());
  window->makeKeyAndVisible();
  ASSERT_TRUE(connectToReceiver());
  struct Case {
    const char* name;
    const char* route;
    backend::Fault fault;
  } cases[] = {
      {"the play manifest request failed", "/entitlement/playmanifest", {.kind = backend::Fault::Status, .status = 500}},
      {"an entitlement error", "/entitlement/playmanifest",
       {.kind = backend::Fault::Body,
        .body = R"({"playmanifest":{"entitlement":{"errors":{"error":{"@code":"403","message":"Not here"}}}}})"}},
      {"the video record cannot be read", "/videos", {.kind = backend::Fault::Malformed}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services().clearFaults();
    services().setFault(c.route, c.fault);
    auto tile = std::make_shared<TileDataModel>();
    tile->setVideoData(std::make_shared<VideoDataModel>());
    tile->videoData()->setVideoId(kVideo);
    auto screen = VODViewController::initWithTileDataModel(tile);
    window->rootViewController()->presentViewControllerAnimatedCompletion(screen, false, nullptr);
    window->layoutIfNeeded();
    ASSERT_TRUE(screen->chromecastPlayerControls());
    screen->startCastingVideo();
    // Not left on the loading controls: the screen closes, and the error shows over what is left.
    auto closedAndTold = [&] {
      return !screen->presentingViewController() && UniversalAlert::isAlertVisible();
    };
    for (int i = 0; i < 100 && !closedAndTold(); ++i) {
      runUntil(closedAndTold, 0.1);
      advance(0.1);  // the screen's slide out
    }
    ASSERT_TRUE(closedAndTold());
    EXPECT_EQ(UniversalAlert::visibleAlert()->presentingViewController(), window->rootViewController());
    EXPECT_TRUE(screen->isPlayerClosing());
    EXPECT_TRUE(receiver_.snapshot().contentId.empty());
    auto alert = UniversalAlert::visibleAlert();
    alert->tapAction(alert->actions().at(0));
    runUntil([] { return false; }, 0.5);
    advance(0.5);
  }
  services().clearFaults();
}

TEST_F(CastEngineTest, ATappedVideoWhoseCastFailsClosesItsScreenAndThenTellsWhy) {
  ui::Application::sharedApplication()->becomeActive();
  net::Reachability::sharedManager()->setNetworkReachabilityStatus(net::NetworkReachabilityStatus::ReachableViaWiFi);
  auto window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  auto nav = ui::NavigationController::initWithRootViewController(std::make_shared<ui::ViewController>());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  ASSERT_TRUE(connectToReceiver());
  auto dispatcher = TileCellActionManager::initWithNavigationControllerMenuModelType(nav, "home");
  services().setFault("/entitlement/playmanifest", {.kind = backend::Fault::Status, .status = 500});
  auto tile = std::make_shared<TileDataModel>();
  tile->setType(TileTypeVideo);
  tile->setVideoData(std::make_shared<VideoDataModel>());
  tile->videoData()->setVideoId(kVideo);
  dispatcher->handleTileTapBypassVideoAuthentication(tile, true);
  // The screen opened for the cast does not wait on its loading controls: it closes, then the error shows.
  std::shared_ptr<VODViewController> screen;
  auto closedAndTold = [&] {
    if (!screen) screen = dispatcher->castScreen();
    if (!screen) screen = std::dynamic_pointer_cast<VODViewController>(nav->presentedViewController());
    return screen && !screen->presentingViewController() && UniversalAlert::isAlertVisible();
  };
  for (int i = 0; i < 150 && !closedAndTold(); ++i) {
    runUntil(closedAndTold, 0.1);
    advance(0.1);
  }
  ASSERT_TRUE(closedAndTold());
  EXPECT_TRUE(screen->isPlayerClosing());
  EXPECT_FALSE(manager()->isLoadingCastData());
  EXPECT_TRUE(receiver_.snapshot().contentId.empty());
  auto alert = UniversalAlert::visibleAlert();
  alert->tapAction(alert->actions().at(0));
  runUntil([] { return false; }, 0.3);
  advance(0.5);
  services().clearFaults();
}

TEST_F(CastEngineTest, AReceiverLostMidPlayHandsTheVideoBackToTheScreenAtItsPosition) {
  ui::Application::sharedApplication()->becomeActive();
  auto window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  window->setRootViewController(std::make_shared<ui::ViewController>());
  window->makeKeyAndVisible();
  ASSERT_TRUE(connectToReceiver());
  ASSERT_TRUE(runUntil([&] { return manager()->currentDeviceIP().has_value(); }));
  // Watched up to content second 12 here before; the receiver starts there (past the pre-roll).
  AppSettings::setProgressForVideoWithProgress(kVideo, 12);
  auto tile = std::make_shared<TileDataModel>();
  tile->setVideoData(std::make_shared<VideoDataModel>());
  tile->videoData()->setVideoId(kVideo);
  auto screen = VODViewController::initWithTileDataModel(tile);
  window->rootViewController()->presentViewControllerAnimatedCompletion(screen, false, nullptr);
  window->layoutIfNeeded();
  // Opened while connected: no local player, the expanded controls instead.
  EXPECT_FALSE(screen->player());
  ASSERT_TRUE(screen->chromecastPlayerControls());

  receiver_.setFaults({.dropMidPlay = true});
  screen->startCastingVideo();
  ASSERT_TRUE(runUntil([&] { return !receiver_.snapshot().contentId.empty(); }, 15)) << [&] {
    std::string out;
    for (const auto& r : services().requests()) out += r.path + "\n";
    return out;
  }();
  // Content 12 is stream 16 with the 4-second pre-roll.
  EXPECT_TRUE(runUntil([&] { return receiver_.snapshot().position >= 15.5; }, 10)) << receiver_.snapshot().position;

  // The drop: the controls go, a local player takes over from the receiver's position, with the alert.
  ASSERT_TRUE(runUntil([&] { return screen->player() != nullptr; }, 15));
  EXPECT_FALSE(screen->chromecastPlayerControls());
  EXPECT_FALSE(manager()->isConnected());
  EXPECT_FALSE(screen->isPlayerClosing());
  EXPECT_TRUE(screen->player()->resumingFromSavedPosition());
  EXPECT_EQ(AppSettings::getProgressForVideo(kVideo), 12);
  ASSERT_TRUE(UniversalAlert::isAlertVisible());
  EXPECT_EQ(UniversalAlert::visibleAlert()->message(), "The connection to the TV was lost.");
  auto alert = UniversalAlert::visibleAlert();
  alert->tapAction(alert->actions().at(0));
  runUntil([] { return false; }, 0.5);
  // The receiver is still there: the sender finds it again and rejoins. Leave with the screen gone and the
  // connection settled.
  receiver_.setFaults({});
  // The rejoin, after the wait of a second drop in a row (the receiver may have dropped the video it was handed
  // again before its fault was cleared): the new local player hands the video to the receiver again.
  auto rejoined = [&] { return screen->chromecastPlayerControls() != nullptr; };
  for (int i = 0; i < 150 && !rejoined(); ++i) {
    runUntil(rejoined, 0.1);
    advance(0.1);
  }
  EXPECT_TRUE(rejoined());
  EXPECT_TRUE(runUntil([&] { return receiver_.snapshot().playerState == "PLAYING"; }, 15));
  screen->dismiss();
  runUntil([] { return false; }, 0.5);
}

}  // namespace
