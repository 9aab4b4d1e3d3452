// The favourites screen against the back end: the layout's modules title the three rows, the clear button
// shows only while there are favourites, and clearing asks first ("No" keeps everything, "Yes" empties).

#include "favorites/FavoritesViewController.h"

#include "analytics/TrackingManager.h"
#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "favorites/FavoritesManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/UniversalAlert.h"
#include "testing/BackendFixture.h"

using platform::Value;

namespace {

// Runs the screen in a phone-sized window against the fixture's back end, with the link events it
// sends collected in links_. A test that needs favourites fills the shared store first and then
// calls open(), because the screen is built there.
class FavoritesViewControllerTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    // With the previous version equal to the running one, code that compares the two sees no
    // update.
    AppSettings::setPreviousAppVersion(AppSettings::getAppVersion());
    Value doc = {{"webServices",
                  {{"module", {{"url", baseUrl() + "/module/%ID%"}}}, {"layout", {{"url", baseUrl() + "/layout"}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
    // The block captures this, so the token is kept to take the observer out before the fixture
    // goes away. An event without a linkName is recorded as an empty string.
    token_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kLinkTrackerEvents, nullptr, [this](const platform::Notification& n) { links_.push_back(n.userInfo.value("linkName", "")); });
  }
  void TearDown() override {
    // Comes before the clock moves, so work still pending in that second cannot write to links_.
    platform::NotificationCenter::defaultCenter()->removeObserver(token_);
    advance(1);
    window_.reset();
    BackendTest::TearDown();
  }
  // A failed ASSERT_TRUE in here leaves only this helper; the calling test carries on with its
  // next line.
  void open() {
    screen_ = FavoritesViewController::initWithMenuModelType("favorites");
    auto nav = ui::NavigationController::initWithRootViewController(screen_);
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window_->setRootViewController(nav);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    ASSERT_TRUE(runUntil([&] { return !screen_->mainView()->trayViewDataSource()->isTrayViewEmpty(); }));
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& g : screen_->mainView()->trayViewDataSource()->tileGroups()) out.push_back(g->title());
    return out;
  }
  bool hasClearButton() const { return screen_->mainView()->trayView()->footerView() != nullptr; }
  // Taps the action whose title matches; a title that matches nothing taps nothing, and the test's
  // later checks have to show it.
  void answer(const std::string& title) {
    auto alert = UniversalAlert::visibleAlert();
    ASSERT_TRUE(alert);
    for (const auto& a : alert->actions())
      if (a->title() == title) alert->tapAction(a);
    advance(1);
  }

  std::shared_ptr<FavoritesViewController> screen_;
  std::shared_ptr<ui::Window> window_;
  platform::ObserverToken token_ = 0;
  std::vector<std::string> links_;
};

TEST_F(FavoritesViewControllerTest, WithoutFavoritesThreeTitledRowsAndNoClearButton) {
  open();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Top Videos", "Top Games", "Most Recent"}));
  auto rows = screen_->mainView()->trayViewDataSource()->tileGroups();
  EXPECT_EQ(rows[0]->tileGroupDescription(), "Watch a video and it will show up here.");
  EXPECT_FALSE(hasClearButton());
}

TEST_F(FavoritesViewControllerTest, ClearingAsksAndOnlyYesEmpties) {
  auto store = FavoritesManager::sharedManager();
  auto game = std::make_shared<TileDataModel>();
  game->setType(TileTypeGame);
  game->setLinkValue("g1");
  // The same tile goes into both lists before the screen opens; row 1, Top Games, then shows one
  // tile.
  store->addTileToGames(game);
  store->addTileToRecent(game);
  open();
  ASSERT_EQ(screen_->mainView()->trayViewDataSource()->tileGroups()[1]->tiles()->size(), 1u);
  EXPECT_TRUE(hasClearButton());

  screen_->clearButtonTapped();
  ASSERT_TRUE(UniversalAlert::visibleAlert());
  EXPECT_EQ(UniversalAlert::visibleAlert()->alertTitle(), "Clearing Favorites");
  answer("No");
  EXPECT_EQ(store->allTopGames().size(), 1u);
  EXPECT_TRUE(hasClearButton());

  screen_->clearButtonTapped();
  answer("Yes");
  EXPECT_TRUE(store->allTopGames().empty());
  // Checked on the same screen object without opening it again, so the row and the footer must
  // follow the store by themselves.
  EXPECT_TRUE(screen_->mainView()->trayViewDataSource()->tileGroups()[1]->tiles()->empty());
  EXPECT_FALSE(hasClearButton());
  // A tap on the button sends its own event before the answer, and the answer sends a second one
  // with a suffix: two rounds, four events.
  EXPECT_EQ(links_, (std::vector<std::string>{"clear favorites", "clear favorites:no", "clear favorites",
                                              "clear favorites:yes"}));
}

}  // namespace
