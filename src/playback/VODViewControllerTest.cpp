// The on-demand screen: ad managers per player, returns from the background within and beyond the limit (and
// with none configured), the re-made player after a background entry at time zero, the external-display
// interruption passed to one player only, up-next and closing, and a locked video refused after the sign-in
// ended at the service.

#include "config/AppSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDisplay.h"
#include "playback/PlaybackTest.h"
#include "playback/VODViewController.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"
#include "shell/DeepLinkManager.h"
#include "shell/UniversalAlert.h"
#include "signin/AdobePassController.h"
#include "signin/SignInNotifications.h"
#include "testing/SignInPages.h"

namespace {

class RecordingDispatcher : public VODViewControllerDelegate {
 public:
  void vodViewControllerWillAppear(const std::shared_ptr<ui::ViewController>&) override { ++appeared; }
  void vodViewControllerDismissed(const std::shared_ptr<ui::ViewController>&) override { ++dismissed; }
  void vodViewControllerShouldOpenNextVideoWithTile(const std::shared_ptr<ui::ViewController>&,
                                                    const std::shared_ptr<TileDataModel>& tile) override {
    reopened.push_back(tile);
  }
  int appeared = 0, dismissed = 0;
  std::vector<std::shared_ptr<TileDataModel>> reopened;
};

class VODViewControllerTest : public PlaybackTest {
 protected:
  void TearDown() override {
    if (screen && screen->player()) screen->player()->releasePlayer();
    screen.reset();
    window.reset();
    advance(0.5);
    PlaybackTest::TearDown();
  }
  void setPlayerParams(const platform::Value& params) {
    std::function<bool(platform::Value&)> patch = [&](platform::Value& v) {
      if (!v.is_object() && !v.is_array()) return false;
      if (v.is_object() && v.contains("videoPlayer") && v["videoPlayer"].is_object()) {
        for (auto it = params.begin(); it != params.end(); ++it) {
          if (it.value().is_null()) v["videoPlayer"]["params"].erase(it.key());
          else v["videoPlayer"]["params"][it.key()] = it.value();
        }
        return true;
      }
      for (auto& child : v)
        if (patch(child)) return true;
      return false;
    };
    auto doc = servedConfiguration();
    patch(doc);
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
  }
  // Opens the screen over a plain one; unless told to leave it sliding in, lets the presentation end.
  void present(unsigned long accessLevel = 0, const std::string& videoId = "v-1001-101", bool settle = true) {
    ui::Application::sharedApplication()->becomeActive();
    auto tile = std::make_shared<TileDataModel>();
    tile->setVideoData(std::make_shared<VideoDataModel>());
    tile->videoData()->setVideoId(videoId);
    tile->setAccessLevel(accessLevel);
    screen = VODViewController::initWithTileDataModel(tile);
    screen->setDelegate(dispatcher);
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
    window->rootViewController()->presentViewControllerAnimatedCompletion(screen, true, nullptr);
    if (settle) advance(1);
  }
  void post(const char* name) { platform::NotificationCenter::defaultCenter()->post(name, nullptr, platform::Value()); }
  // The application's own state changes with the notifications the application delegate turns them into.
  void goAway(double seconds, bool background = true) {
    auto app = ui::Application::sharedApplication();
    app->resignActive();
    post(kAppWillResignActive);
    if (background) {
      app->enterBackground();
      post(kAppDidEnterBackground);
    }
    advance(seconds);
    if (background) {
      app->enterForeground();
      post(kAppWillEnterForeground);
    }
    app->becomeActive();
    post(kAppDidBecomeActive);
    advance(1);
  }

  std::shared_ptr<RecordingDispatcher> dispatcher = std::make_shared<RecordingDispatcher>();
  std::shared_ptr<VODViewController> screen;
  std::shared_ptr<ui::Window> window;
};

TEST_F(VODViewControllerTest, OneAdManagerPerPlayer) {
  present();
  auto first = AdManager::init(), second = AdManager::init();
  auto& wrapper = *screen->requestWrapper();
  screen->requestWrapperDidReturnAdManager(wrapper, first);
  screen->requestWrapperDidReturnAdManager(wrapper, second);
  EXPECT_EQ(screen->adManager(), first);
  EXPECT_EQ(screen->adManagerForVODPlayer(*screen->player()), first);
  auto before = screen->player();
  screen->recreateVODPlayer();
  EXPECT_NE(screen->player(), before);
  EXPECT_EQ(screen->adManager(), nullptr);
  screen->requestWrapperDidReturnAdManager(wrapper, second);
  EXPECT_EQ(screen->adManager(), second);
}

TEST_F(VODViewControllerTest, ReturnsFromTheBackgroundAgainstTheConfiguredLimit) {
  struct Case {
    const char* name;
    platform::Value limitSeconds;  // null: not configured
    double away;
    bool background;
    bool closes;
  } cases[] = {
      {"within the limit", 90, 30, true, false},
      {"beyond the limit", 90, 120, true, true},
      {"no limit configured", nullptr, 1000, true, false},
      {"a short resign after an earlier trip", 90, 200, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setPlayerParams({{"adPauseDurationMaxSeconds", c.limitSeconds}});
    dispatcher = std::make_shared<RecordingDispatcher>();
    present();
    if (!c.background) goAway(10);  // an earlier trip, back at once
    goAway(c.away, c.background);
    EXPECT_EQ(dispatcher->dismissed, c.closes ? 1 : 0);
    EXPECT_FALSE(VODViewController::getTimeStampForVideo().has_value()) << "cleared on every return";
    if (screen->player()) screen->player()->releasePlayer();
    if (!c.closes) {
      screen->dismiss();
      advance(1);
    }
  }
}

TEST_F(VODViewControllerTest, ABackgroundEntryAtTimeZeroRemakesThePlayerResumingTheSavedPosition) {
  AppSettings::setProgressForVideoWithProgress("v-1001-101", 42);
  present();
  auto before = screen->player();
  goAway(5);
  EXPECT_NE(screen->player(), before);
  EXPECT_TRUE(screen->player()->resumingFromSavedPosition());
  EXPECT_FALSE(screen->isPlayerInInvalidState());
}

TEST_F(VODViewControllerTest, AnExternalDisplayInterruptionGoesToTheNextPlayerOnly) {
  present();
  screen->recreatePlayerBasedOnAirplayStatus(true);
  advance(0.1);
  ASSERT_TRUE(screen->player());
  EXPECT_TRUE(screen->player()->resumingFromAirplayInterruption());
  EXPECT_TRUE(screen->player()->resumingFromSavedPosition());
  EXPECT_FALSE(screen->resumingFromExternalInterruption());
  screen->recreateVODPlayer();
  EXPECT_FALSE(screen->player()->resumingFromAirplayInterruption());
  EXPECT_FALSE(screen->player()->resumingFromSavedPosition());
}

TEST_F(VODViewControllerTest, UpNextTakesTheNextVideoOrClosesWhenItCannotPlay) {
  auto next = std::make_shared<EndCardDataModel>();
  auto tile = std::make_shared<clients::RMQVideoTile>();
  tile->video = std::make_shared<clients::RMQVideo>();
  tile->video->id = "v-1001-102";
  next->setEndCardTile(tile);
  auto group = std::make_shared<clients::RMQTileGroup>();
  group->playlistID = "pl-004-new";
  next->setTileGroup(group);

  present();
  auto before = screen->player();
  screen->vodPlayerPlayNextVideo(*before, next);
  EXPECT_EQ(screen->videoIndex(), 1);
  EXPECT_NE(screen->player(), before);
  EXPECT_EQ(screen->tileDataModel()->videoData()->videoId(), "v-1001-102");
  EXPECT_EQ(screen->tileDataModel()->playListId(), "pl-004-new");

  // A locked video while signed out closes the screen and goes back to the dispatcher as a new tap.
  screen.reset();
  dispatcher = std::make_shared<RecordingDispatcher>();
  present(1);
  screen->vodPlayerPlayNextVideo(*screen->player(), next);
  advance(1);
  EXPECT_EQ(dispatcher->dismissed, 1);
  ASSERT_EQ(dispatcher->reopened.size(), 1u);
  EXPECT_EQ(dispatcher->reopened[0]->videoData()->videoId(), "v-1001-102");
}

TEST_F(VODViewControllerTest, ClosingReleasesThePlayerAndTellsTheDispatcher) {
  present();
  EXPECT_EQ(dispatcher->appeared, 1);
  EXPECT_TRUE(AppDelegate::shared() == nullptr || AppDelegate::shared()->isPresentingVODViewController());
  screen->onCloseButtonPressed();
  advance(1);
  EXPECT_TRUE(screen->isPlayerClosing());
  EXPECT_EQ(screen->player(), nullptr);
  EXPECT_EQ(dispatcher->dismissed, 1);
}

TEST_F(VODViewControllerTest, AnErrorWhoseAlertCannotShowClosesTheScreenAsItsButtonWould) {
  for (bool otherAlertUp : {false, true}) {
    SCOPED_TRACE(otherAlertUp ? "another alert up" : "no other alert");
    dispatcher->dismissed = 0;
    present();
    std::shared_ptr<UniversalAlert> other;
    if (otherAlertUp) {
      other = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
          "Connection", "Lost", "OK", std::nullopt, {}, nullptr);
      ASSERT_TRUE(other);
    }
    screen->requestWrapperDidReturnWithErrorMessage(*screen->requestWrapper(), "Not entitled");
    advance(1);
    if (!otherAlertUp) {
      // The error waits for its button.
      EXPECT_EQ(dispatcher->dismissed, 0);
      auto alert = UniversalAlert::visibleAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message(), "Not entitled");
      alert->tapAction(alert->actions()[0]);
      advance(1);
    }
    EXPECT_EQ(dispatcher->dismissed, 1) << "the screen never stays loading behind an alert it could not show";
    if (other) other->dismiss();
    advance(1);
    if (screen && screen->player()) screen->player()->releasePlayer();
    screen.reset();
    window.reset();
    advance(0.5);
  }
}

TEST_F(VODViewControllerTest, ALinkClosesTheScreenThroughThePlayersOwnClosePath) {
  ServiceCallManager::instance()->requestJWT();
  ASSERT_TRUE(runUntil([] { return AppSettings::cachedJWTToken().has_value(); }, 5));
  present();
  auto uploads = [&] {
    size_t n = 0;
    for (const auto& r : services().requests()) n += r.path.rfind("/progress", 0) == 0;
    return n;
  };
  size_t before = uploads();
  DeepLinkManager::sharedManager()->dismissModalViewControllerIfNeeded();
  advance(1);
  // As the close button does: the player is released, the dispatcher hears of it, the progress goes up.
  EXPECT_TRUE(screen->isPlayerClosing());
  EXPECT_EQ(screen->player(), nullptr);
  EXPECT_EQ(dispatcher->dismissed, 1);
  EXPECT_TRUE(runUntil([&] { return uploads() > before; }, 5)) << "the progress upload is in the request log";
}

// On a cellular connection with streaming kept to Wi-Fi, the refusal may come while the screen still slides in,
// when the screen cannot present yet: it waits for the slide, then shows over the player screen, and its
// "Go to settings" opens the quality settings there.
TEST_F(VODViewControllerTest, AWiFiOnlyRefusalShowsOverTheScreenOnceItHasSlidIn) {
  setConnection(net::NetworkReachabilityStatus::ReachableViaWWAN);
  for (bool screenUpFirst : {false, true}) {
    SCOPED_TRACE(screenUpFirst ? "refused once the screen is up" : "refused while the screen slides in");
    present(0, "v-1001-101", screenUpFirst);
    ASSERT_TRUE(runUntil([] { return UniversalAlert::isAlertVisible(); }, 10));
    EXPECT_EQ(screen->isBeingPresented(), !screenUpFirst) << "the clock moves only when the test says";
    advance(1);

    auto alert = UniversalAlert::visibleAlert();
    ASSERT_TRUE(alert) << "the refusal is on screen once the slide has ended";
    EXPECT_EQ(alert->alertTitle(), "Streaming on Wi-fi only");
    EXPECT_EQ(alert->presentingViewController(), screen) << "shown over the player screen";
    alert->tapAction(alert->actions()[1]);
    advance(1);
    EXPECT_TRUE(screen->qualityViewController());
    EXPECT_EQ(screen->presentedViewController(), screen->qualityViewController());
    EXPECT_FALSE(UniversalAlert::isAlertVisible());

    screen->dismissViewControllerAnimatedCompletion(false, nullptr);
    if (screen->player()) screen->player()->releasePlayer();
    screen.reset();
    window.reset();
    advance(1);
  }
}

// The provider sign-in ended at the sign-in service while the application still believes itself signed in:
// the authorisation of a locked video is refused, and the viewer must see why and get back to a usable
// screen, whether the refusal comes while the screen is still sliding in or once it is up.
class VODViewControllerSignInTest : public VODViewControllerTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(web::Display::ensure()) << web::Display::reason(); }
  void SetUp() override {
    VODViewControllerTest::SetUp();
    refusedToken_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kAdobePassTokenFailed, nullptr, [this](const platform::Notification&) { ++refusals; });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(refusedToken_);
    VODViewControllerTest::TearDown();
  }
  // Signs the device in at the service with the application's own sign-in controller, then ends that
  // sign-in at the service only.
  void signInThenEndItAtTheService() {
    auto controller = AdobePassController::init();
    VideoManager::instance()->setAdobePassController(controller);
    controller->setRequestor();
    ASSERT_TRUE(runUntil([&] { return !controller->isRequestorPending(); }));
    std::string device = AdobePassController::deviceIdentifier();
    ASSERT_TRUE(testing_signin::signInAtService(baseUrl(), "ZELVOR", device));
    controller->getAuthenticationToken();
    ASSERT_TRUE(runUntil([] { return ServiceCallManager::instance()->isUserAuthenticated(); }));
    ASSERT_TRUE(testing_signin::endSignInAtService(baseUrl(), "ZELVOR", device));
    ASSERT_TRUE(ServiceCallManager::instance()->isUserAuthenticated());
  }

  int refusals = 0;

 private:
  platform::ObserverToken refusedToken_ = 0;
};

// Each case on a back end of its own: the sign-out that ends one case is still on its way to the sign-in
// service while a next case would sign the same device in again.
class VODViewControllerRefusalTest : public VODViewControllerSignInTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VODViewControllerRefusalTest, ARefusedLockedVideoShowsTheAuthorisationErrorAndClosesOnItsButton) {
  {
    bool screenUpFirst = GetParam();
    refusals = 0;
    dispatcher = std::make_shared<RecordingDispatcher>();
    signInThenEndItAtTheService();
    // A locked video (its record needs a signed-in provider); the clock moves only when the test says.
    present(1, "v-004-2104", screenUpFirst);
    ASSERT_TRUE(runUntil([&] { return refusals == 1; }, 20));
    // The refusal is handled, and the sign-out that follows it runs, on the main loop.
    ASSERT_TRUE(runUntil([] { return !ServiceCallManager::instance()->isUserAuthenticated(); }, 20));
    advance(1);

    auto alert = UniversalAlert::visibleAlert();
    ASSERT_TRUE(alert) << "the viewer is told why the video does not play";
    EXPECT_EQ(alert->title(), "Authorization Error");
    EXPECT_EQ(alert->presentingViewController(), screen) << "shown over the player screen";
    EXPECT_EQ(dispatcher->dismissed, 0) << "the screen waits for the alert's button";

    alert->tapAction(alert->actions()[0]);
    advance(1);
    EXPECT_EQ(dispatcher->dismissed, 1);
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr)
        << "back on the screen the video was opened from";
    EXPECT_FALSE(UniversalAlert::isAlertVisible());

    if (screen->player()) screen->player()->releasePlayer();
    screen.reset();
    window.reset();
    advance(1);
  }
}

INSTANTIATE_TEST_SUITE_P(WhileTheScreenSlidesInOrOnceItIsUp, VODViewControllerRefusalTest, ::testing::Bool());

}  // namespace
