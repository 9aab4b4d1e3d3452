// The games tab against the stand-in back end: the grid of every game of the games layout, the no-games
// message, the tile-selected link, and the launch of a deep-linked game when the tab is shown.

#include "analytics/TrackingManager.h"
#include "config/ServiceCallManager.h"
#include "config/TileDataModel.h"
#include "games/GamesListViewController.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

// Runs the real screen inside a window and a navigation controller, and collects the link name of
// each link event in links_. Nothing is on screen until a test calls show(), so faults and a game
// id can be set first.
class GamesListViewControllerTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration("004")));
    net::Reachability::sharedManager()->setNetworkReachabilityStatus(net::NetworkReachabilityStatus::ReachableViaWiFi);
    screen_ = GamesListViewController::initWithMenuModelType("games");
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    nav_ = ui::NavigationController::initWithRootViewController(screen_);
    // The block writes to this fixture through a plain pointer, so the observer has to be removed
    // in TearDown.
    token_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kLinkTrackerEvents, nullptr, [this](const platform::Notification& n) { links_.push_back(n.userInfo.value("linkName", "")); });
  }
  // The observer goes first, so that nothing is added to links_ while the screen is taken down,
  // and the screen goes before the base fixture.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(token_);
    nav_.reset();
    window_.reset();
    screen_.reset();
    BackendTest::TearDown();
  }
  // Putting the controller in a visible window brings on the appearance calls that start the
  // requests. The short advance lets them begin; tests wait for the replies themselves.
  void show() {
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    advance(0.1);
  }
  // The grid is made in viewDidLoad, so this may be called only after show().
  long tiles() { return static_cast<long>(screen_->mainView()->gridViewDataSource()->tiles().size()); }

  std::shared_ptr<GamesListViewController> screen_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::vector<std::string> links_;
  platform::ObserverToken token_ = 0;
};

TEST_F(GamesListViewControllerTest, TheGridHoldsEveryGameOfTheLayoutAndATapNamesIt) {
  show();
  // Three is the sum over both modules of the layout.
  ASSERT_TRUE(runUntil([&] { return tiles() == 3; }, 10));
  auto tile = screen_->mainView()->gridViewDataSource()->tileDataModelAtIndex(1);
  EXPECT_EQ(tile->gameDataModel()->title(), "Star Catch");
  // Calls the delegate method directly in place of a touch. Index 1 is the second tile, and the
  // expected link has its title in lower case.
  screen_->gridViewDidSelectItemAtIndexInSection(*screen_->mainView()->gridView(), 1, 0);
  EXPECT_EQ(links_.back(), "gamelist:" + std::to_string(tile->tilePosition()) + ":star catch");
}

TEST_F(GamesListViewControllerTest, WithoutGamesTheTabSaysTheyAreOnTheirWay) {
  // Both modules answer with an empty tile list, in which the search for a "game" finds nothing.
  // The two answers still complete the count, and the round ends without games.
  for (const char* module : {"/module/games-play", "/module/games-new"})
    services().setFault(module, backend::Fault{backend::Fault::Body, 0, 0, R"({"id":"x","tilegroup":{"tiles":{"tile":[]}}})"});
  show();
  auto label = screen_->mainView()->noContentLabel();
  std::string expected = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandName").get<std::string>() +
                         " games are on their way.\nBe sure to check back soon!";
  ASSERT_TRUE(runUntil([&] { return label && !label->isHidden() && label->text() == expected; }, 10)) << label->text();
  EXPECT_EQ(tiles(), 0);
}

TEST_F(GamesListViewControllerTest, ADeepLinkedGameIsFetchedAndTappedWhenTheTabIsShown) {
  screen_->setGameId(std::string("g004catch"));
  EXPECT_TRUE(requestsTo("/games").empty()) << "nothing before the tab is shown";
  show();
  // The tile reaches the action manager only after the game's record has come back, so this waits
  // for the whole path from id to tap.
  ASSERT_TRUE(runUntil([&] { return screen_->tileCellActionManager()->tileDataModel() != nullptr; }, 10));
  auto tile = screen_->tileCellActionManager()->tileDataModel();
  EXPECT_EQ(tile->linkValue(), "g004catch");
  EXPECT_EQ(tile->type(), TileTypeGame);
  EXPECT_FALSE(screen_->gameId()) << "the id is used once";
  // rfind from position 0 matches only at the start: "gamelist:1:x" gives 0, while a link with
  // another beginning gives npos.
  for (const auto& l : links_) EXPECT_EQ(l.rfind("gamelist:", 0), std::string::npos) << "no tile-selected event for a link";
}

TEST_F(GamesListViewControllerTest, TheLoadingLookShowsUntilTheRoundEndsWhateverTheRepliesSay) {
  // The tiles and the message expected once the round is over. In the second case the reply is
  // counted but its game is dropped, which leaves the two tiles of the other module; in the third
  // no round starts, and the empty grid gets the message.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, backend::Fault>> faults;
    long tiles;
    bool message;
  } cases[] = {
      {"every module answers", {}, 3, false},
      // A module that answers under an id the layout does not list still ends the round: the other's games show.
      {"a module answers under another id",
       {{"/module/games-new",
         backend::Fault{backend::Fault::Body, 0, 0, R"({"id":"other","tilegroup":{"tiles":{"tile":[{"game":{"id":"g004next"}}]}}})"}}},
       2, false},
      {"the layout request fails", {{"/layout", backend::Fault{backend::Fault::Status, 500}}}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [route, fault] : c.faults) services().setFault(route, fault);
    // Each case needs a new screen: the spinner starts only over an empty grid, and tiles left
    // from the case before would keep it still.
    screen_ = GamesListViewController::initWithMenuModelType("games");
    nav_ = ui::NavigationController::initWithRootViewController(screen_);
    show();
    ASSERT_TRUE(screen_->loadingIndicator());
    EXPECT_TRUE(screen_->loadingIndicator()->isAnimating()) << "the games are on their way";
    EXPECT_FALSE(screen_->loadingIndicator()->isHidden());
    ASSERT_TRUE(runUntil([&] { return !screen_->loadingIndicator()->isAnimating(); }, 10)) << "the round never ended";
    // The spinner stops before the tiles or the message are put in place, so some more time passes
    // before they are checked.
    advance(1);
    EXPECT_EQ(tiles(), c.tiles);
    auto label = screen_->mainView()->noContentLabel();
    // A label may exist without being seen, so the message counts as shown only when the label is
    // not transparent and has text.
    EXPECT_EQ(label && label->alpha() > 0 && !label->text().empty(), c.message);
    // A default fault puts the normal reply back, so that one case does not reach into the next.
    for (const auto& [route, fault] : c.faults) services().setFault(route, backend::Fault{});
    // A failed request may have presented its alert on this controller; it is closed before the
    // next case builds its own.
    if (nav_->presentedViewController()) nav_->dismissViewControllerAnimatedCompletion(false, nullptr);
  }
}

}  // namespace
