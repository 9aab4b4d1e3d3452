// The game host on a fake game runtime and the manual clock, against the stand-in back end's game records:
// the launch with and without ads and with the ad closed, load counting, the load time-out, the quit
// question, stops from outside, headphones, and the play-time pings; also which game pages may load.

#include "analytics/TrackingManager.h"
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "games/GameLoaderViewController.h"
#include "games/GamePageAddress.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Url.h"
#include "platform/media/AudioSession.h"
#include "platform/media/VirtualMedia.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/LoadingView.h"
#include "shell/UniversalAlert.h"
#include "testing/BackendFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::Value;

// The runtime the host drives; the test plays the page's reports.
struct FakeRuntime : GameRuntimeView {
  // Made together with the runtime, so the maker in SetUp can set its frame before the host first
  // asks for the view.
  std::shared_ptr<ui::View> view_ = std::make_shared<ui::View>();
  std::weak_ptr<GameRuntimeViewDelegate> delegate;
  // What the host told the runtime, in order. Tests compare the whole list, so a call in the wrong
  // place fails as surely as a missing one.
  std::vector<std::string> calls;
  std::string nameSpace;
  std::shared_ptr<ui::View> view() override { return view_; }
  void setSettings(const Value& s) override { calls.push_back("settings:" + s.dump()); }
  void setRootViewController(const std::shared_ptr<ui::ViewController>&) override {}
  void setDelegate(std::weak_ptr<GameRuntimeViewDelegate> d) override { delegate = std::move(d); }
  void setHookNamespace(const std::string& ns) override { nameSpace = ns; }
  void loadUrl(const std::string& url) override { calls.push_back("load:" + url); }
  void pause() override { calls.push_back("pause"); }
  void resume() override { calls.push_back("resume"); }
  // Only notes the call and answers true. This entry is how the tests tell a quit that lets the
  // page finish from one that cuts it off.
  bool runCloseHook() override {
    calls.push_back("close-hook");
    return true;
  }
  // The exit is reported inside the call itself, so the delegate has heard it before stopLoading
  // returns. The test of stopGame relies on this: it expects "closed" without moving the clock.
  void stopLoading() override {
    calls.push_back("stop");
    if (auto d = delegate.lock()) d->gameRuntimeViewDidExit(*this);
  }
  // Start and finish use the delegate without asking whether it is still there, so call them only
  // after a launch has built the runtime and while host_ is held.
  void start() { delegate.lock()->gameRuntimeViewDidStartLoad(*this); }
  void finish() { delegate.lock()->gameRuntimeViewDidFinishLoadWithRuntimeName(*this, "web"); }
};

// Writes down what the host tells its owner. "loaded" means that the launch got as far as a game
// view, not that the page has finished: it is heard before the runtime has reported anything.
struct Owner : GameLoaderDelegate {
  std::vector<std::string> heard;
  void gameLoaderViewControllerDidLoadGameWithSuccess(const std::shared_ptr<ui::ViewController>&, bool ok) override {
    heard.push_back(ok ? "loaded" : "failed");
  }
  void gameLoaderViewControllerDidCloseGame(const std::shared_ptr<ui::ViewController>& host) override {
    heard.push_back("closed");
    // The host does not leave the screen by itself in these tests. Dismissing it here without
    // animation frees nav_ to present the next host when a test launches several in a row.
    host->dismissViewControllerAnimatedCompletion(false, nullptr);
  }
};

// Puts a real host on a navigation controller and replaces only its runtime and the services
// behind it. Analytics and stop notices are gathered from the notification center into games_,
// links_, contexts_ and stopsComplete_, which keep growing through a test unless it clears them. A
// test launches, plays the page's reports through runtime_, moves the clock with advance and then
// compares the lists.
class GameLoaderViewControllerTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    appDelegate_ = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication()->setDelegate(appDelegate_);
    // Has to be in place before a launch: the check of a game page's address asks
    // ServiceCallManager for the game service's host.
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration("004")));
    // Each runtime the host asks for replaces the one in runtime_, so the tests always speak to
    // the latest. The maker holds this fixture, which is why TearDown takes it out again.
    GameRuntimeViewFactory::setMakerForTesting([this](const ui::Rect& frame) {
      runtime_ = std::make_shared<FakeRuntime>();
      runtime_->view_->setFrame(frame);
      return runtime_;
    });
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    nav_ = ui::NavigationController::initWithRootViewController(std::make_shared<ui::ViewController>());
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    auto center = platform::NotificationCenter::defaultCenter();
    // Stores one entry for each key beside the trackable, with the play time at that moment, such
    // as "GAMEPING:30". A "?" in place of the number means that no duration was sent.
    tokens_.push_back(center->addObserverForName(kGameTrackerEvents, nullptr, [this](const platform::Notification& n) {
      for (auto& [k, v] : n.userInfo.items())
        if (k != "trackable") games_.push_back(k + ":" + n.userInfo["trackable"]["contextData"].value("gameDuration", "?"));
      contexts_.push_back(n.userInfo["trackable"]["contextData"]);
    }));
    // Joins the link name and the first event with a slash, such as "start:memory match/event31".
    // A link without events is stored by its name alone.
    tokens_.push_back(center->addObserverForName(kLinkTrackerEvents, nullptr, [this](const platform::Notification& n) {
      const Value& events = n.userInfo["trackable"]["events"];
      links_.push_back(n.userInfo.value("linkName", "") + (events.empty() ? "" : "/" + events[0].get<std::string>()));
    }));
    tokens_.push_back(center->addObserverForName(kStopContentComplete, nullptr, [this](const platform::Notification&) {
      ++stopsComplete_;
    }));
  }
  // The observers go first because they write into this fixture, and nothing that happens while
  // the rest is taken down should reach it. An alert left by a failed test is dismissed so that it
  // cannot block the alerts of the next one.
  void TearDown() override {
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    if (auto alert = UniversalAlert::visibleAlert()) alert->dismissViewControllerAnimatedCompletion(false, nullptr);
    host_.reset();
    GameRuntimeViewFactory::setMakerForTesting(nullptr);
    nav_.reset();
    window_.reset();
    ui::Application::sharedApplication()->setDelegate(nullptr);
    appDelegate_.reset();
    BackendTest::TearDown();
  }

  // The host on screen, its game asked for. Ads: "none" (the ads service fails) or "pending" (it never
  // answers in time; the test hands the breaks to the ad player itself).
  void launch(const std::string& gameId, const std::string& ads = "none") {
    if (ads == "none") services().setFault("/ads", backend::Fault{backend::Fault::Status, 500});
    else services().setFault("/ads", backend::Fault{backend::Fault::Delay, 0, 600});
    host_ = GameLoaderViewController::init();
    host_->setDelegate(owner_);
    nav_->presentViewControllerAnimatedCompletion(host_, false, nullptr);
    // Lets the presentation take its turn before the game is asked for. viewDidAppear clears the
    // loaded mark, so it belongs before the launch and not in the middle of it.
    advance(1);
    host_->loadGame(gameId);
  }
  // Runs the loop until the game view exists (the game record came back).
  bool untilGameView() { return runUntil([&] { return bool(host_->gameRuntimeView()) || !owner_->heard.empty(); }, 10); }
  // The wait also ends when the owner hears of a failure, so the runtime is checked on its own
  // afterwards. A fatal assertion leaves only this helper and not the test that called it.
  void launched(const std::string& gameId = "g004match") {
    launch(gameId);
    ASSERT_TRUE(untilGameView());
    ASSERT_TRUE(runtime_);
  }
  // One finish is not enough: the host counts a game as loaded at the second finish after a start.
  void loaded() {
    runtime_->start();
    runtime_->finish();
    runtime_->finish();
  }
  // Two ads of the pre-roll: a bumper of 1 s and an ad of 2 s.
  static Value breaks() {
    // The nesting is break, ad group, ad: one break at position 0 with one group of two ads.
    // Registering a clip gives the asset name that its ad refers to. Played in order, the bumper
    // fills the time from 0 to 1 s and the ad from 1 to 3 s.
    auto media = media::VirtualMedia::shared();
    auto ad = [](long id, const std::string& asset, const char* placement) {
      return Value{{"id", std::to_string(id)}, {"placement", placement}, {"asset", asset}};
    };
    return Value::array({Value{{"num", "1"}, {"type", "bb:ad"}, {"timePosition", "0"},
                               {"adgroup", Value::array({Value{{"ad", Value::array({
                                   ad(1, media->registerMedia("game-bumper", {.duration = 1}), "bumper"),
                                   ad(2, media->registerMedia("game-ad", {.duration = 2}), "preroll")})}}})}}});
  }
  // Finds the button by its exact title and gives the alert half a second to act and go away. That
  // half second counts towards any wait the caller measures afterwards.
  void tapAlertButton(const std::string& title) {
    auto alert = UniversalAlert::visibleAlert();
    ASSERT_TRUE(alert);
    for (const auto& a : alert->actions())
      if (a->title() == title) {
        alert->tapAction(a);
        advance(0.5);
        return;
      }
    FAIL() << "no button " << title;
  }
  // Compares whole entries, so it suits calls without an argument such as "stop". The "load:" and
  // "settings:" entries carry theirs and would need the full text.
  int count(const std::string& call) const {
    return static_cast<int>(std::count(runtime_->calls.begin(), runtime_->calls.end(), call));
  }

  std::shared_ptr<AppDelegate> appDelegate_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<GameLoaderViewController> host_;
  std::shared_ptr<FakeRuntime> runtime_;
  // One owner serves every host of a test, so tests that launch in a loop clear heard before each
  // round.
  std::shared_ptr<Owner> owner_ = std::make_shared<Owner>();
  std::vector<platform::ObserverToken> tokens_;
  std::vector<std::string> games_, links_;
  std::vector<Value> contexts_;
  int stopsComplete_ = 0;
};

TEST_F(GameLoaderViewControllerTest, WithoutAdsTheGamePageLoadsWithItsConfiguration) {
  launched();
  EXPECT_EQ(owner_->heard, std::vector<std::string>{"loaded"});
  std::string page = baseUrl() + "/web/games/match.html?configUrl=" +
                     platform::Url::percentEncode(baseUrl() + "/web/games/config-004.json");
  // The settings must reach the runtime before the page is loaded. The configuration's address is
  // percent-encoded, as it travels as a single query value inside the page's address.
  EXPECT_EQ(runtime_->calls, (std::vector<std::string>{"settings:{\"accelerated_webview\":1}", "load:" + page}));
  EXPECT_EQ(runtime_->nameSpace, "ZelvorGames");
  EXPECT_FALSE(host_->closeButton()->isHidden());
  EXPECT_EQ(host_->closeButton()->frame().origin.x, host_->gameFrame().size.width - 44);
  EXPECT_TRUE(host_->loadingView()) << "the loading animation covers the page until it has loaded";
  // The start is tracked when the game view is set up: the runtime has not reported a load yet.
  // The title comes in lower case.
  EXPECT_EQ(links_, std::vector<std::string>{"start:memory match/event31"});
  // The orientation belongs to the game: this one is held upright, while g004catch in the next
  // test turns to landscape.
  EXPECT_EQ(host_->supportedInterfaceOrientations(), ui::InterfaceOrientationMaskPortrait);
}

TEST_F(GameLoaderViewControllerTest, AdsPlayBeforeTheGameAndClosingThemEndsTheLaunch) {
  for (bool closeAd : {false, true}) {
    SCOPED_TRACE(closeAd ? "closed" : "played");
    owner_->heard.clear();
    links_.clear();
    runtime_.reset();
    // The request log covers the whole test, so the second round compares with the count taken
    // here and not with zero.
    size_t gameRequests = requestsTo("/games").size();
    launch("g004catch", "pending");
    auto player = host_->gameAdsPlayerController();
    ASSERT_TRUE(player);
    // The ads service is still silent, so the breaks are handed over directly and the player
    // carries on as if they had been served.
    player->onVideoAdsReady(breaks());
    EXPECT_EQ(player->view()->superview(), host_->view()) << "the ad covers the host";
    EXPECT_EQ(player->adsInAdGroupCount(), 1) << "the bumper is not counted";
    if (closeAd) {
      player->playerControlsDidTapCloseButton(*player->playerControls());
      advance(5);
      // The condition is never true, so this just lets the loop run for its full limit. A game
      // request sent by mistake would have time to show up.
      runUntil([] { return false; }, 0.3);
      EXPECT_EQ(owner_->heard, std::vector<std::string>{"closed"});
      EXPECT_EQ(requestsTo("/games").size(), gameRequests) << "no game is asked for";
      // Closed before any record: no title, no play time.
      EXPECT_EQ(links_, std::vector<std::string>{"close:none/event32"});
      EXPECT_EQ(contexts_.back().value("gameDuration", ""), "0");
      EXPECT_FALSE(contexts_.back().contains("gameTitle"));
    } else {
      // At 1.5 s the bumper is over and the ad has run for half a second. The next 2.5 s bring the
      // clock to 4 s, past the end of both clips at 3 s, and the launch goes on to the game.
      advance(1.5);
      EXPECT_TRUE(host_->gameAdsPlayerController()) << "the ad plays after the bumper";
      advance(2.5);
      EXPECT_FALSE(host_->gameAdsPlayerController());
      ASSERT_TRUE(untilGameView());
      EXPECT_EQ(owner_->heard, std::vector<std::string>{"loaded"});
      EXPECT_EQ(host_->supportedInterfaceOrientations(), ui::InterfaceOrientationMaskLandscape);
      EXPECT_GT(host_->gameFrame().size.width, host_->gameFrame().size.height);
      // Ends the running game, so that the next round can present a new host.
      host_->stopGame();
      advance(1);
    }
    host_.reset();
  }
}

TEST_F(GameLoaderViewControllerTest, AStopFromOutsideDuringTheAdsEndsTheLaunchWithoutAGame) {
  launch("g004match", "pending");
  host_->gameAdsPlayerController()->onVideoAdsReady(breaks());
  platform::NotificationCenter::defaultCenter()->post(kInitStopContent);
  // A stop asked for by notification is not immediate: nothing is heard at 1.9 s and the close has
  // come by 2.1 s. The two steps enclose a wait of about two seconds.
  advance(1.9);
  EXPECT_TRUE(owner_->heard.empty());
  advance(0.2);
  runUntil([] { return false; }, 0.3);
  EXPECT_EQ(owner_->heard, std::vector<std::string>{"closed"});
  EXPECT_TRUE(requestsTo("/games").empty());
  // Whoever asked for the stop waits for this notice, so it has to come exactly once even though
  // no game ever started.
  EXPECT_EQ(stopsComplete_, 1);
}

// S stands for a start report and F for a finish. A new start sets the count of finishes back:
// SFSF holds two finishes but only one after its last start, so it is not loaded, while SFSFF is.
TEST_F(GameLoaderViewControllerTest, TheSecondFinishAfterAStartMarksTheGameLoaded) {
  struct Case {
    const char* reports;
    bool loaded;
  } cases[] = {{"S", false}, {"SF", false}, {"SFF", true}, {"SFSF", false}, {"SFSFF", true}};
  launched();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reports);
    host_->viewDidAppear(false);  // clears the loaded mark, as a new appearance does
    for (const char* r = c.reports; *r; ++r) *r == 'S' ? runtime_->start() : runtime_->finish();
    EXPECT_EQ(host_->isGameLoaded(), c.loaded);
  }
  // The last case ends with a loaded game, so a second is enough for the fade.
  advance(1);
  EXPECT_FALSE(host_->loadingView()) << "the loading animation faded out";
}

// A game that timed out while another alert was up gets no alert of its own: it must close rather than wait
// paused behind its loading animation for ever.
TEST_F(GameLoaderViewControllerTest, ATimeOutWhoseAlertCannotShowClosesTheGame) {
  launched();
  runtime_->start();
  auto other = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      std::string("Other"), std::string(), std::string("OK"), std::nullopt, {}, nullptr);
  ASSERT_TRUE(other);
  // The time-out lies after 89 s, where the next test still loads a game in time, and has struck
  // by 90.5 s.
  advance(90.5);
  EXPECT_EQ(UniversalAlert::visibleAlert()->alertTitle().value_or(""), "Other");
  // The page is told to close at the time-out itself, and the owner hears of it only about two
  // seconds later.
  EXPECT_EQ(count("close-hook"), 1);
  advance(2.1);
  EXPECT_EQ(owner_->heard, (std::vector<std::string>{"loaded", "closed"}));
  other->dismiss();
  advance(1);
}

// Every case is checked 91 s after the start, past the limit. A game loaded at 50 s waits another
// 41 s and one loaded at 89 s another 2 s; the negative value counts as 0, so the game that never
// loads waits the full 91 s.
TEST_F(GameLoaderViewControllerTest, TheLoadTimeOutOnlyActsOnAGameThatHasNotLoaded) {
  struct Case {
    double loadAfter;  // seconds after the start; negative: never
    bool failed;
  } cases[] = {{-1, true}, {50, false}, {89, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loadAfter);
    owner_->heard.clear();
    launched();
    runtime_->start();
    // This first finish does not make the game loaded. The one after loadAfter does, so the first
    // case stays unloaded although its page has reported a finish.
    runtime_->finish();
    if (c.loadAfter >= 0) {
      advance(c.loadAfter);
      runtime_->finish();
    }
    advance(91 - std::max(0.0, c.loadAfter));
    auto alert = UniversalAlert::visibleAlert();
    EXPECT_EQ(bool(alert), c.failed);
    EXPECT_EQ(host_->isGamePaused(), c.failed);
    if (c.failed) {
      EXPECT_EQ(alert->alertTitle().value_or(""), "Game Unavailable");
      // Taps whichever button comes first, since the test depends on what the tap does and not on
      // the button's wording.
      tapAlertButton(alert->actions().front()->title());
      EXPECT_EQ(count("close-hook"), 1);
      advance(2.1);
      EXPECT_EQ(owner_->heard, (std::vector<std::string>{"loaded", "closed"}));
    } else {
      // A loaded game has no alert to close it, so it is stopped directly before the next round.
      host_->stopGame();
    }
    advance(1);
    host_.reset();
  }
}

// The question pauses the game first and then asks. Only "Yes" leads on to the close hook and,
// after a wait, to the stop; both other cases must give the game back running.
TEST_F(GameLoaderViewControllerTest, TheQuitQuestion) {
  struct Case {
    const char* answer;  // "Yes", "No", or "" when another alert is up
    std::vector<std::string> calls;
    bool closes;
  } cases[] = {
      {"Yes", {"pause", "close-hook", "stop"}, true},
      {"No", {"pause", "resume"}, false},
      // No question can be shown: the game is not left paused behind nothing.
      {"", {"pause", "resume"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    owner_->heard.clear();
    launched();
    loaded();
    // Drops the settings and load entries of the launch, so that the list holds only what the
    // question caused.
    runtime_->calls.clear();
    std::shared_ptr<UniversalAlert> other;
    if (!*c.answer)
      other = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
          std::string("Other"), std::string(), std::string("OK"), std::nullopt, {}, nullptr);
    host_->onClose();
    if (*c.answer) {
      EXPECT_EQ(UniversalAlert::visibleAlert()->alertTitle().value_or(""), "Do you want to quit the game?");
      tapAlertButton(c.answer);
    }
    // Holds for "Yes" as well: the tap has already taken half a second, and the page still has
    // time to act on its close hook.
    EXPECT_TRUE(owner_->heard == std::vector<std::string>{"loaded"}) << "nothing closes at once";
    advance(2.1);
    EXPECT_EQ(runtime_->calls, c.calls);
    EXPECT_EQ(owner_->heard.back() == "closed", c.closes);
    if (!c.closes) {
      EXPECT_FALSE(host_->isGamePaused());
    }
    if (other) other->dismiss();
    // The game still runs after "No" or an unanswered close, and must end before the next host is
    // presented.
    if (!c.closes) host_->stopGame();
    advance(1);
    host_.reset();
  }
}

// Calling stopGame directly skips the two-second wait that a stop by notification goes through.
TEST_F(GameLoaderViewControllerTest, AStopFromOutsideEndsTheGameAtOnceWithoutTheCloseHook) {
  launched();
  loaded();
  // Set to true first, so that the false found below can only come from the stop.
  appDelegate_->setIsPlayingContent(true);
  host_->stopGame();
  EXPECT_EQ(owner_->heard, (std::vector<std::string>{"loaded", "closed"}));
  EXPECT_EQ(count("close-hook"), 0);
  EXPECT_EQ(count("stop"), 1);
  EXPECT_EQ(stopsComplete_, 1);
  EXPECT_FALSE(appDelegate_->isPlayingContent());
  EXPECT_FALSE(host_->gameRuntimeView());
  // A stop request arriving afterwards changes nothing.
  host_->initStopGame();
  // Longer than the two-second wait of a requested stop, so a second round of closing would have
  // shown itself by now.
  advance(3);
  EXPECT_EQ(stopsComplete_, 1);
}

// The route change must reach the game without a tap: losing the headphones pauses and asks, and
// their return takes the question away and resumes.
TEST_F(GameLoaderViewControllerTest, UnpluggingHeadphonesAsksToQuitAndPluggingThemInWithdrawsTheQuestion) {
  launched();
  loaded();
  runtime_->calls.clear();
  auto session = media::AudioSession::sharedInstance();
  session->setCurrentRoute({{{media::AVAudioSessionPortBuiltInSpeaker, "Speaker"}}},
                           media::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
  advance(0.1);
  EXPECT_TRUE(host_->isGamePaused());
  EXPECT_TRUE(host_->alert());
  EXPECT_TRUE(UniversalAlert::visibleAlert());
  session->setCurrentRoute({{{media::AVAudioSessionPortHeadphones, "Headphones"}}},
                           media::AVAudioSessionRouteChangeReasonNewDeviceAvailable);
  advance(1);
  EXPECT_FALSE(host_->isGamePaused());
  // The host has to let go of its alert as well as hide it, or it would still seem to have a
  // question open.
  EXPECT_FALSE(host_->alert());
  EXPECT_FALSE(UniversalAlert::visibleAlert());
  // One pause and one resume, with no close hook: withdrawing the question must not count as an
  // answer to quit.
  EXPECT_EQ(runtime_->calls, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(GameLoaderViewControllerTest, PingsComeEveryThirtySecondsOfPlayAndTheCloseReportsThePlayTime) {
  launched();
  loaded();
  games_.clear();
  links_.clear();
  // Seven ticks of 5 s. The sixth sends the ping at 30 s and the seventh starts the next count,
  // which makes the play time 35.
  advance(35);
  EXPECT_EQ(games_, std::vector<std::string>{"GAMEPING:30"});
  // Twelve seconds in the background add nothing; the next tick comes five seconds after the return.
  platform::NotificationCenter::defaultCenter()->post(kAppWillResignActive);
  EXPECT_TRUE(host_->isGamePaused());
  advance(12);
  platform::NotificationCenter::defaultCenter()->post(kAppDidBecomeActive);
  platform::NotificationCenter::defaultCenter()->post(kResumeContent);  // both come for one return
  EXPECT_FALSE(host_->isGamePaused());
  // The timer starts a whole new interval on the return, so the count still stands at 35 after 4.9
  // s and reaches 40 at 5.1 s. Two timers running side by side, one for each notification, would
  // give 45.
  advance(4.9);
  EXPECT_EQ(host_->gameDuration(), 35);
  advance(0.2);
  EXPECT_EQ(host_->gameDuration(), 40);
  host_->stopGame();
  // The end event carries 40, so it must be sent before the counters are cleared.
  EXPECT_EQ(games_, (std::vector<std::string>{"GAMEPING:30", "GAMEEND:40"}));
  EXPECT_EQ(links_, (std::vector<std::string>{"ping:memory match/event33", "close:memory match/event32"}));
  EXPECT_EQ(contexts_.back().value("pagetype", ""), "games");
  EXPECT_EQ(contexts_.back().value("language", ""), "en");
  EXPECT_EQ(contexts_.back().value("accessLevel", ""), "0");
  EXPECT_EQ(host_->gameDuration(), 0) << "the counters return to 0 after the close";
  EXPECT_FALSE(host_->isTimerRunning());
}

TEST_F(GameLoaderViewControllerTest, ARecordWithoutAPageOrAnUntrustedPageFailsTheLaunch) {
  // Each way a launch cannot start closes the game screen and leaves its error on the screen beneath, with its
  // button: the viewer is never left on the loading animation.
  struct Case {
    const char* name;
    Value record;  // null: the service's own answer for an id it does not know
  } cases[] = {
      {"an id the service does not know", Value()},
      {"a record without a page", Value{{"@id", "g004nopage"}}},
      {"a page from an untrusted place",
       Value{{"@id", "g004far"}, {"assets", {{"asset", Value::array({Value{{"@format", "html"},
                                                                           {"$", "https://far.example/game.html"}}})}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    owner_->heard.clear();
    links_.clear();
    runtime_.reset();
    // A record of the test's own stands in for the service's, which is held back meanwhile.
    services().setFault("/games", c.record.is_null() ? backend::Fault{} : backend::Fault{backend::Fault::Delay, 0, 5});
    launch(c.record.is_null() ? "g004unknown" : "g004match");
    if (!c.record.is_null()) {
      // The loading view shows that the launch has come far enough to take a record.
      ASSERT_TRUE(runUntil([&] { return bool(host_->loadingView()); }, 10));
      host_->gameDataReady(GameDataModel::initWithDictionary(c.record));
    }
    ASSERT_TRUE(runUntil([&] { return !owner_->heard.empty(); }, 10));
    advance(1);
    EXPECT_EQ(owner_->heard, (std::vector<std::string>{"failed", "closed"}));
    EXPECT_EQ(links_, std::vector<std::string>{"close:none/event32"});
    EXPECT_FALSE(host_->gameRuntimeView()) << "no page loads";
    // The host may refuse before it builds any runtime. If it did build one, the runtime must not
    // have been given an address.
    if (runtime_) {
      for (const auto& call : runtime_->calls) EXPECT_FALSE(call.starts_with("load:")) << call;
    }
    // The error has to outlive the game screen, so the host must be gone while the alert is still
    // up.
    EXPECT_NE(nav_->presentedViewController(), host_) << "the game screen is gone";
    auto alert = UniversalAlert::visibleAlert();
    ASSERT_TRUE(alert) << "its error shows";
    EXPECT_NE(alert->presentingViewController(), host_) << "shown over what lies beneath the game";
    ASSERT_FALSE(alert->actions().empty());
    alert->tapAction(alert->actions().front());
    advance(0.5);
    EXPECT_FALSE(UniversalAlert::visibleAlert());
    host_.reset();
  }
  // The last case leaves its delay on the games service, so it is lifted here.
  services().setFault("/games", backend::Fault{});
}

// Only the host counts and not the port, as the first case shows. Addresses with another scheme
// and text that is no address at all are refused as well.
TEST_F(GameLoaderViewControllerTest, WhichGamePagesMayLoad) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"http://127.0.0.1:9/web/games/match.html", true},
      {"http://localhost/g.html", true},
      {"https://games.zelvor.example/g/index.html", true},   // the brand's list
      {"http://games.zelvor.example/g/index.html", false},   // listed, but not over https
      {"https://other.example/g.html", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"not a url", false},
  };
  for (const auto& c : cases) EXPECT_EQ(GamePageAddress::isAllowedGamePage(c.url), c.allowed) << c.url;
  // What a game page may load from: the same hosts, whatever the scheme.
  auto hosts = GamePageAddress::allowedLoadHosts();
  for (const char* host : {"127.0.0.1", "localhost", "games.zelvor.example"})
    EXPECT_NE(std::find(hosts.begin(), hosts.end(), host), hosts.end()) << host;
  EXPECT_EQ(std::find(hosts.begin(), hosts.end(), "other.example"), hosts.end());

  // The configuration's own ? and & must come out encoded, or they would split the page's query. A
  // fragment stays at the very end, behind the added query, and a space becomes %20.
  struct Address {
    const char* game;
    const char* config;
    const char* page;
  } addresses[] = {
      {"https://g.example/a.html", "", "https://g.example/a.html"},
      {"https://g.example/a.html", "https://c.example/c.json?x=1&y=2",
       "https://g.example/a.html?configUrl=https%3A%2F%2Fc.example%2Fc.json%3Fx%3D1%26y%3D2"},
      {"https://g.example/a.html?lang=en", "https://c.example/c.json", "https://g.example/a.html?lang=en&configUrl=https%3A%2F%2Fc.example%2Fc.json"},
      {"https://g.example/a.html#top", "c d", "https://g.example/a.html?configUrl=c%20d#top"},
  };
  // The "-" stands for a refused address, so a refusal shows up as a plain mismatch.
  for (const auto& a : addresses) EXPECT_EQ(GamePageAddress::pageUrlWithConfig(a.game, a.config).value_or("-"), a.page) << a.game;
}

}  // namespace
