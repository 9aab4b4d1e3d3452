// Tile and slide taps: the dispatch of every tile kind signed in or out and on or off line, the one-tap-at-a-time
// guard and how a pending game launch ends, the link rules and the schemes that may leave the application.
#include "browse/ShowDetailViewController.h"
#include "browse/TileCellActionManager.h"
#include "playback/VODViewController.h"
#include "playback/VideoManager.h"
#include "signin/AdobePassController.h"

#include "config/AppSettings.h"
#include "config/GeoLocationManager.h"
#include "config/ServiceCallManager.h"
#include "config/SlideDataModel.h"
#include "config/TileDataModel.h"
#include "platform/clients/Monitoring.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchIndex.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDisplay.h"
#include "settings/ParentExitViewController.h"
#include "settings/SettingsWebViewController.h"
#include "shell/AppDelegate.h"
#include "shell/DeepLinkManager.h"
#include "shell/TabBarController.h"
#include "shell/UniversalAlert.h"
#include "testing/BackendFixture.h"

#include <map>

namespace {

using net::NetworkReachabilityStatus;
using platform::Value;

constexpr const char* kConnectionError = "connection error";
constexpr const char* kNothing = "nothing";

std::string showPage(const std::string& id, long type) { return "show page " + id + " of type " + std::to_string(type); }

// The application delegate takes the links into the application and shows the parental gate; the in-app
// web page loads the back end's own pages.
class TileCellActionManagerTest : public BackendTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(web::Display::ensure()) << web::Display::reason(); }

  void SetUp() override {
    BackendTest::SetUp();
    appDelegate_ = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication()->setDelegate(appDelegate_);
    Value doc = {{"webServices", {{"geolocation", {{"url", baseUrl() + "/geo"}}}}},
                 {"features", {{"info", {{"params", {{"connectivityProbe", baseUrl()}}}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
    setOnline(true);
    // Provider single sign-on answered "denied": the sign-in flow goes straight to the application's picker.
    AppSettings::setVideoSubscriberAccessStatus(2);

    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    nav_ = ui::NavigationController::initWithRootViewController(std::make_shared<ui::ViewController>());
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    manager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(nav_, "home");

    auto center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {kDeepLinkLaunchGames, kDeepLinkLaunchShows, kGameNotifyFavorites})
      tokens_.push_back(center->addObserverForName(name, nullptr, [this](const platform::Notification& n) {
        posted_.push_back(n.name);
        if (n.name == kGameNotifyFavorites) favoriteTile_ = TileCellActionManager::tileFromNotification(n);
      }));
  }
  void TearDown() override {
    for (auto token : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(token);
    manager_.reset();
    nav_.reset();
    window_.reset();
    ui::Application::sharedApplication()->setDelegate(nullptr);
    appDelegate_.reset();
    BackendTest::TearDown();
  }

  // The application's own notice of a lost connection is closed: the taps' alerts are the ones looked at.
  void setOnline(bool online) {
    net::Reachability::sharedManager()->setNetworkReachabilityStatus(
        online ? NetworkReachabilityStatus::ReachableViaWiFi : NetworkReachabilityStatus::NotReachable);
    if (auto alert = UniversalAlert::visibleAlert()) {
      alert->tapAction(alert->actions().front());
      advance(1);
    }
  }

  static std::shared_ptr<TileDataModel> tile(long type) {
    auto t = std::make_shared<TileDataModel>();
    t->setType(type);
    return t;
  }
  static std::shared_ptr<TileDataModel> video(unsigned long level, const std::string& id = "v1") {
    auto t = tile(TileTypeVideo);
    auto v = std::make_shared<VideoDataModel>();
    v->setAccessLevel(level);
    v->setVideoId(id);
    t->setVideoData(v);
    return t;
  }
  static std::shared_ptr<TileDataModel> game(unsigned long level) {
    auto t = tile(TileTypeGame);
    t->setAccessLevel(level);
    auto g = std::make_shared<GameDataModel>();
    g->setGameId("g7");
    t->setGameDataModel(g);
    t->setLinkValue("https://games.example/g7");
    return t;
  }
  static std::shared_ptr<TileDataModel> show(const std::string& id) {
    auto t = tile(TileTypeShow);
    auto s = std::make_shared<ShowDataModel>();
    s->setShowId(id);
    t->setShowDataModel(s);
    return t;
  }
  static std::shared_ptr<TileDataModel> collection(const std::string& id) {
    auto t = tile(TileTypeCollection);
    t->setLinkValue(id);
    return t;
  }
  static std::shared_ptr<TileDataModel> link(const std::string& target, const std::string& external,
                                             const std::string& value) {
    auto t = tile(TileTypeLink);
    auto l = std::make_shared<LinkDataModel>();
    l->setTarget(target);
    l->setExternal(external);
    l->setValue(value);
    t->setLinkDataModel(l);
    return t;
  }

  // Runs the loop until the manager has settled (no probe out, no game launch waiting).
  void settle() {
    ASSERT_TRUE(runUntil([&] { return !manager_->isProbing() && !manager_->isTileTapped(); }));
  }

  // What the viewer got from the last step: the alert's title or message (the alert is closed), the web
  // page or the parental gate presented (closed) with its address, the link into the application waiting
  // for the deep-link manager (forgotten), the section a notification asked for, or nothing.
  std::string outcome() {
    std::string result = kNothing;
    auto links = DeepLinkManager::sharedManager();
    if (auto screen = std::dynamic_pointer_cast<VODViewController>(nav_->presentedViewController())) {
      result = "on-demand screen";
      // Its request chain reaches the stream before it closes, so that no reply of it lands in a later step.
      runUntil([&] { return screen->player() && !screen->player()->contentURL().empty(); });
      screen->dismiss();
      screen.reset();
      advance(1);
    } else if (auto page = std::dynamic_pointer_cast<ShowDetailViewController>(nav_->topViewController())) {
      result = showPage(page->showId(), page->tileGroupContentType());
      nav_->setViewControllers({nav_->viewControllers().front()});
      // The page's own load may have ended in an alert of its own.
      if (auto alert = UniversalAlert::visibleAlert()) alert->tapAction(alert->actions().front());
      advance(1);
    } else if (auto alert = UniversalAlert::visibleAlert()) {
      std::string title = alert->alertTitle().value_or("");
      std::string message = alert->message().value_or("");
      result = title == "Not available yet" || title.empty() ? message : title;
      if (title == connectionErrorTitle()) result = kConnectionError;
      alert->tapAction(alert->actions().front());
      advance(1);
    } else if (auto presented = nav_->presentedViewController()) {
      if (auto page = std::dynamic_pointer_cast<SettingsWebViewController>(presented))
        result = webPage(page->url().value_or(""));
      else if (auto gate = std::dynamic_pointer_cast<ParentExitViewController>(presented))
        result = gateFor(appDelegate_->parentExitURL().value_or(""));
      else
        result = presented->className();
      nav_->dismissViewControllerAnimatedCompletion(false, nullptr);
      appDelegate_->closeButtonPressed();
      advance(1);
    } else if (links->deepLink()) {
      result = deepLink(*links->deepLink());
      links->setDeepLinkColdBootHandleIt(std::nullopt, false, false);
    } else if (!posted_.empty()) {
      result = posted_.back();
    }
    posted_.clear();
    return result;
  }
  static std::string webPage(const std::string& url) { return "web page " + url; }
  static std::string gateFor(const std::string& url) { return "gate " + url; }
  static std::string deepLink(const std::string& link) { return "link " + link; }
  std::string site() const { return baseUrl() + "/web/terms.html"; }
  static std::string connectionErrorTitle() {
    return platform::Bundle::mainBundle()->localizedStringForKeyValueTable("CONNECTION_ERROR", "",
                                                                           "LocalizableErrors");
  }
  std::string tap(const std::shared_ptr<TileDataModel>& t, bool bypass = false) {
    manager_->handleTileTapBypassVideoAuthentication(t, bypass);
    settle();
    advance(0);  // the sign-in flow shows its picker on the next turn
    return outcome();
  }

  std::shared_ptr<AppDelegate> appDelegate_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<TileCellActionManager> manager_;
  std::vector<platform::ObserverToken> tokens_;
  std::vector<std::string> posted_;
  std::shared_ptr<TileDataModel> favoriteTile_;
};

const std::string kPlayer = "on-demand screen";
const std::string kSignIn = "ContextMVPDPickerViewController";  // the in-context provider picker
const std::string kGames = "GameLoaderViewController";  // the game host, presented
const std::string kShowPage = showPage("s1", TileTypeShow);
const std::string kCollectionPage = showPage("c9", TileTypeCollection);

TEST_F(TileCellActionManagerTest, EveryTileKindSignedInOrOutAndOnOrOffLine) {
  struct Case {
    const char* name;
    std::shared_ptr<TileDataModel> tile;
    std::string signedOut, signedIn;
  } cases[] = {
      {"free video", video(0), kPlayer, kPlayer},
      {"video for the signed-in", video(1), kSignIn, kPlayer},
      {"video for subscribers", video(2), kSignIn, kSignIn},
      {"video without a video record", tile(TileTypeVideo), kPlayer, kPlayer},
      {"free game", game(0), kGames, kGames},
      {"game for the signed-in", game(1), kSignIn, kGames},
      {"games section", tile(TileTypeGames), kDeepLinkLaunchGames, kDeepLinkLaunchGames},
      {"clip", tile(TileTypeClip), kNothing, kNothing},
      {"show", show("s1"), kShowPage, kShowPage},
      {"show without id", show(""), kNothing, kNothing},
      {"show without record", tile(TileTypeShow), kNothing, kNothing},
      {"shows section", tile(TileTypeShows), kDeepLinkLaunchShows, kDeepLinkLaunchShows},
      {"link", link("_blank", "0", site()), webPage(site()), webPage(site())},
      {"collection", collection("c9"), kCollectionPage, kCollectionPage},
      {"collection without id", collection(""), kNothing, kNothing},
      {"no kind", tile(TileTypeNone), kNothing, kNothing},
      {"view more", tile(9), kNothing, kNothing},
      {"other kind", tile(TileTypeOther), kNothing, kNothing},
  };
  for (const auto& c : cases) {
    for (bool signedIn : {false, true}) {
      AppSettings::setAuthenticated(signedIn);
      manager_->setTileDataModel(nullptr);
      setOnline(false);
      EXPECT_EQ(tap(c.tile), kConnectionError) << c.name;
      EXPECT_EQ(manager_->tileDataModel(), nullptr) << c.name << ": an offline tap is not kept";
      setOnline(true);
      EXPECT_EQ(tap(c.tile), signedIn ? c.signedIn : c.signedOut) << c.name << (signedIn ? " signed in" : " signed out");
      EXPECT_EQ(manager_->tileDataModel(), c.tile) << c.name << ": every tap that got through is kept";
    }
  }
}

// The viewer's way to a show is kept as a searchable activity; a tile that opens nothing keeps nothing.
TEST_F(TileCellActionManagerTest, AShowTapIsKeptAsAUserActivity) {
  auto index = ui::SearchIndex::shared();
  auto untitled = show("");
  untitled->showDataModel()->setTitle("Nothing");
  EXPECT_EQ(tap(untitled), kNothing);
  EXPECT_EQ(index->currentActivity(), nullptr);

  auto s = show("s1");
  s->showDataModel()->setTitle("Puddle Jumpers");
  EXPECT_EQ(tap(s), kShowPage);
  ASSERT_NE(index->currentActivity(), nullptr);
  EXPECT_EQ(index->currentActivity()->title, "Puddle Jumpers");
}

TEST_F(TileCellActionManagerTest, BypassPlaysAnyVideoAndGeolocationRefusalStopsIt) {
  AppSettings::setAuthenticated(false);
  EXPECT_EQ(tap(video(2), true), kPlayer);
  EXPECT_EQ(tap(video(1), true), kPlayer);

  services().setFault("/geo", {backend::Fault::Body, 0, 0, R"({"user":{"allowed":"false"}})"});
  GeoLocationManager::instance()->makeGeoRequest();
  ASSERT_TRUE(runUntil([] { return !GeoLocationManager::instance()->geoLocationAuthorized(); }));
  EXPECT_EQ(tap(video(0, "v42"), true), "Not Available");
  bool reported = false;
  for (const auto& e : clients::Monitoring::shared()->recordedEvents())
    reported |= e.attributes.dump().find("videoId=v42") != std::string::npos;
  EXPECT_TRUE(reported) << "the refusal is reported with the video id";
}

TEST_F(TileCellActionManagerTest, SignInReplaysTheLastTapAndAFailedGameForgetsIt) {
  AppSettings::setAuthenticated(false);
  auto locked = video(1);
  EXPECT_EQ(tap(locked), kSignIn);
  AppSettings::setAuthenticated(true);
  manager_->didFinishPlayingCongratsVideo();
  settle();
  EXPECT_EQ(outcome(), kPlayer) << "the same tile is tapped again and now plays";

  manager_->gameLoaderViewControllerDidLoadGameWithSuccess(nullptr, false);
  EXPECT_EQ(manager_->tileDataModel(), nullptr);
  manager_->didFinishPlayingCongratsVideo();
  EXPECT_FALSE(manager_->isProbing()) << "nothing to replay";
  EXPECT_EQ(outcome(), kNothing);
}

// Single sign-on ends at the sign-in controller, not at a picker of this manager: the controller's report of
// the end replays the locked tap, and a screen that asked for the report before (settings) hears nothing.
TEST_F(TileCellActionManagerTest, TheSignInControllersEndReplaysTheLockedTapThatStartedIt) {
  struct Earlier : CongratsPlayerManagerDelegate {
    void didFinishPlayingCongratsVideo() override { ++told; }
    int told = 0;
  };
  auto earlier = std::make_shared<Earlier>();
  auto adobePass = VideoManager::instance()->adobePassController();
  adobePass->setCongratsDelegate(std::static_pointer_cast<CongratsPlayerManagerDelegate>(earlier));
  AppSettings::setAuthenticated(false);
  EXPECT_EQ(tap(video(1)), kSignIn);
  AppSettings::setAuthenticated(true);
  adobePass->didFinishPlayingCongratsVideo();
  settle();
  EXPECT_EQ(outcome(), kPlayer) << "the locked tile plays without a second tap";
  EXPECT_EQ(earlier->told, 0);
}

// A game tap waits for the geolocation reply; the favourites hear of it with the tile.
TEST_F(TileCellActionManagerTest, GameLaunchWaitsForGeolocationAndTellsFavourites) {
  auto g = game(0);
  manager_->handleTileTap(g);
  ASSERT_TRUE(runUntil([&] { return manager_->isTileTapped(); }));
  ASSERT_NE(favoriteTile_, nullptr);
  EXPECT_EQ(favoriteTile_->gameDataModel()->gameId(), "g7");
  EXPECT_EQ(posted_, std::vector<std::string>{kGameNotifyFavorites});
  posted_.clear();

  // While the launch is pending every tap is dropped, even offline: no probe, no alert.
  setOnline(false);
  manager_->handleTileTap(tile(TileTypeGames));
  EXPECT_FALSE(manager_->isProbing());
  EXPECT_TRUE(posted_.empty());
  EXPECT_FALSE(UniversalAlert::isAlertVisible());
  setOnline(true);

  settle();
  EXPECT_EQ(outcome(), kGames);

  services().setFault("/geo", {backend::Fault::Body, 0, 0, R"({"user":{"allowed":"false"}})"});
  EXPECT_EQ(tap(g), "Not Available") << "a refused game is not launched";
  bool reported = false;
  for (const auto& e : clients::Monitoring::shared()->recordedEvents())
    reported |= e.attributes.dump().find("gameId=g7") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(TileCellActionManagerTest, AFailedOrSilentGeolocationRequestEndsTheGameLaunch) {
  // The request fails: the launch ends at once.
  services().setFault("/geo", {backend::Fault::Status, 500});
  manager_->handleTileTap(game(0));
  ASSERT_TRUE(runUntil([&] { return manager_->isTileTapped(); }));
  ASSERT_TRUE(runUntil([&] { return !manager_->isTileTapped(); }));
  runUntil([] { return false; }, 0.1);
  if (auto alert = UniversalAlert::visibleAlert()) {
    EXPECT_NE(alert->message().value_or(""), kGames) << "no game after a failed request";
    alert->tapAction(alert->actions().front());
    advance(1);
  }
  EXPECT_EQ(tap(tile(TileTypeGames)), kDeepLinkLaunchGames) << "taps are accepted again";

  // No reply comes in time: the launch ends after the time-out, on the run-loop clock.
  services().setFault("/geo", {backend::Fault::Delay, 0, 30});
  manager_->handleTileTap(game(0));
  ASSERT_TRUE(runUntil([&] { return manager_->isTileTapped(); }));
  advance(TileCellActionManager::kGameLaunchTimeout - 1);
  EXPECT_TRUE(manager_->isTileTapped());
  advance(1);
  EXPECT_FALSE(manager_->isTileTapped());
  EXPECT_EQ(tap(tile(TileTypeShows)), kDeepLinkLaunchShows);
}

TEST_F(TileCellActionManagerTest, OneTapAtATimeWhileTheProbeIsOutAndASlowProbeCountsAsOffline) {
  auto release = std::make_shared<platform::Semaphore>();
  net::Reachability::setResolverForTesting([release](const std::string&) {
    release->wait(10);
    return true;
  });
  manager_->handleTileTap(tile(TileTypeGames));
  EXPECT_TRUE(manager_->isProbing());
  manager_->handleTileTap(tile(TileTypeShows));  // dropped: the first tap is under way
  advance(TileCellActionManager::kProbeTimeout);
  EXPECT_FALSE(manager_->isProbing());
  EXPECT_EQ(outcome(), kConnectionError);
  release->signal();
  platform::WorkerQueue::global().drain();
  runUntil([] { return false; }, 0.05);
  EXPECT_EQ(outcome(), kNothing) << "the late answer opens nothing";
  EXPECT_EQ(manager_->tileDataModel(), nullptr);

  net::Reachability::setResolverForTesting({});
  EXPECT_EQ(tap(tile(TileTypeShows)), kDeepLinkLaunchShows);
}

TEST_F(TileCellActionManagerTest, UrlSlidesFollowTheirLinkEvenWhileAGameLaunchIsPending) {
  manager_->setTileTapped(true);
  auto slide = std::make_shared<SlideDataModel>();
  slide->setLinkType("url");
  slide->setLinkTarget("_blank");
  slide->setLinkValue(site());
  manager_->handleSlideTap(slide);
  EXPECT_EQ(outcome(), webPage(site()));

  slide->setLinkType("show");
  manager_->handleSlideTap(slide);
  EXPECT_FALSE(manager_->isProbing()) << "any other slide is a guarded tile tap";
  EXPECT_EQ(outcome(), kNothing);
  manager_->setTileTapped(false);
}

TEST_F(TileCellActionManagerTest, LinkRules) {
  const std::string web = "https://example.org/";
  struct Case {
    std::string target, external, value, result;
  } cases[] = {
      // Ways out of the application all pass the parental gate.
      {"_app", "1", web, gateFor(web)},
      {"_app", "1", "HTTP://example.org/", gateFor("HTTP://example.org/")},
      // ... and only to web pages or back into the application (the bundle's own scheme).
      {"_app", "1", "zelvor://show/1", gateFor("zelvor://show/1")},
      {"_app", "1", "Zelvor://show/1", gateFor("Zelvor://show/1")},
      {"_app", "1", "otherapp://show/1", kNothing},
      {"_app", "1", "javascript:alert(1)", kNothing},
      {"_app", "1", "file:///etc/passwd", kNothing},
      {"_app", "1", "tel:123", kNothing},
      {"_app", "1", "", kNothing},
      // Links into the application.
      {"_app", "0", "zelvor://show/1", deepLink("//show/1")},
      {"_app", "", "zelvor://show/1", deepLink("//show/1")},
      {"_self", "1", "zelvor://video/2", deepLink("//video/2")},
      {"_self", "", "https://example.org/", kNothing},
      {"_blank", "1", web, gateFor(web)},
      {"_blank", "1", "", kNothing},
      {"_blank", "1", "   ", kNothing},
      {"_app", "1", " \t ", kNothing},
      {"_blank", "1", "data:text/html,<b>hi</b>", kNothing},
      {"_blank", "1", "javascript:alert(1)", kNothing},
      // The in-app web page, for every other target; exact, case-sensitive targets.
      {"_blank", "0", site(), webPage(site())},
      {"_Blank", "1", site(), webPage(site())},
      {"", "1", site(), webPage(site())},
      {"_top", "", site(), webPage(site())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " " + c.external + " " + c.value);
    manager_->handleURLTileTap(link(c.target, c.external, c.value));
    EXPECT_EQ(outcome(), c.result);
    auto slide = std::make_shared<SlideDataModel>();
    slide->setLinkTarget(c.target);
    slide->setLinkExternal(c.external);
    slide->setLinkValue(c.value);
    manager_->handleURLTap(slide);
    EXPECT_EQ(outcome(), c.result) << "slide";
  }
  manager_->handleURLTileTap(tile(TileTypeLink));
  EXPECT_EQ(outcome(), webPage("")) << "a link tile without link record";

  // A way out without an address: nothing opens, and the console says so once.
  std::vector<std::string> lines;
  platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });
  manager_->handleURLTileTap(link("_blank", "1", ""));
  platform::Log::setSink({});
  EXPECT_EQ(outcome(), kNothing);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(TileCellActionManagerTest, AnEmptyVideoReplyOfTheCastChainIsAnAlertNotTheErrorPage) {
  for (const char* reply : {R"({"count":0,"video":[]})", R"({"count":"-1"})", R"({})", R"([])"}) {
    manager_->onVideoReady(Value::parse(reply));
    EXPECT_EQ(outcome(), "Service does not contain any videos.") << reply;
    EXPECT_EQ(window_->rootViewController(), nav_) << "the application stays";
  }
}

}  // namespace

// A game that needs a newer application version asks for the update instead of starting; either answer
// ends the tap, "Update Now" goes on to the store page behind the parental gate, and an update alert that
// cannot show (another alert is up) ends the tap at once rather than leaving every later tap ignored.
TEST_F(TileCellActionManagerTest, TheVersionGateStopsAGameThatNeedsAnUpdate) {
  struct Case {
    const char* answer;  // a button of the update alert, or "" when another alert is up
    bool gate;
  } cases[] = {{"Update Later", false}, {"Update Now", true}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    auto g = game(0);
    g->gameDataModel()->setUpdateRequired(true);
    std::shared_ptr<UniversalAlert> other;
    if (!*c.answer)
      other = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
          std::string("Other"), std::string(), std::string("OK"), std::nullopt, {}, nullptr);
    manager_->handleTileTap(g);
    ASSERT_TRUE(runUntil([&] { return !manager_->isProbing(); }));
    runUntil([] { return false; }, 0.1);
    if (*c.answer) {
      auto alert = UniversalAlert::visibleAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->alertTitle().value_or(""), "Required app version Error");
      EXPECT_TRUE(manager_->isTileTapped()) << "the tap waits for the answer";
      for (const auto& a : alert->actions())
        if (a->title() == c.answer) alert->tapAction(a);
      advance(1);
    }
    EXPECT_FALSE(manager_->isTileTapped()) << "the tap is over";
    EXPECT_EQ(posted_, std::vector<std::string>{kGameNotifyFavorites}) << "favourites hear of the game all the same";
    posted_.clear();
    if (other) {
      other->dismiss();
      advance(1);
    }
    std::string got = outcome();
    if (c.gate) EXPECT_EQ(got.rfind("gate ", 0), 0u) << got;
    else EXPECT_EQ(got, kNothing);
    EXPECT_TRUE(requestsTo("/geo").empty()) << "no game is launched";
  }
}
