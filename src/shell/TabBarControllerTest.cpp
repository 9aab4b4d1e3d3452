// The tab bar controller: tab selection and its lock time, the more list opening and closing (animated on the
// run loop's clock), screens chosen from the list, hiding the bar, the logo and cast button rules, tracking
// of tab taps, deep links that reach what exists, the provider button, and the cast button with its coach mark.

#include "cast/ui/ChromecastButton.h"
#include "cast/ui/ChromecastManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "playback/VideoManager.h"
#include "config/AppSettings.h"
#include "platform/foundation/Bundle.h"
#include "shell/AppDelegate.h"
#include "shell/UniversalAlert.h"
#include "shell/TabBarFixture.h"

namespace {

class TabBarControllerTest : public TabBarFixture {
 protected:
  // Brand 0 phone, six items: featured, allshows, games, live, "MORE"; the list holds radio, settings.
  std::shared_ptr<TabBarController> phoneWithMore() {
    use(0, false);
    menu({"featured", "allshows", "games", "live", "radio", "settings"});
    auto tbc = show();
    advance(1);
    return tbc;
  }
  std::shared_ptr<TabBarMoreView> moreView() { return controller_->mainView()->moreView(); }
  // The table's top in the controller's view.
  double tableTop() {
    window_->layoutIfNeeded();
    auto table = moreView()->tableView();
    return table->convertRectToView(table->bounds(), controller_->view().get()).origin.y;
  }
  void post(const char* name, platform::Value userInfo = nullptr) {
    platform::NotificationCenter::defaultCenter()->post(name, nullptr, std::move(userInfo));
    window_->layoutIfNeeded();
  }
};

TEST_F(TabBarControllerTest, MoreListOpensAndClosesBackToTheTabOnShow) {
  auto tbc = phoneWithMore();
  EXPECT_EQ(links_, (std::vector<std::string>{"o:featured"})) << "the first selection is tracked";
  tapItem(1);
  EXPECT_EQ(screenTitle(), "Shows");
  auto shows = tbc->selectedNavigationController();
  shows->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);

  advance(1);
  unsigned long more = indexOf(MenuItemTypeMore);
  tapItem(more);
  EXPECT_TRUE(tbc->mainView()->isMoreViewOpened());
  ASSERT_EQ(moreView()->superview(), tbc->view());
  double barTop = bar()->frame().origin.y;
  double listBottom = barTop + 15;  // the list ends behind the bar
  // The table slides up over 0.3 s from under the list's bottom edge.
  EXPECT_NEAR(moreView()->frame().maxY(), listBottom, 1e-6);
  EXPECT_DOUBLE_EQ(moreView()->tableViewHeight(), 2 * 58);
  advance(0.15);
  EXPECT_GT(moreView()->tableView()->presentationFrame().origin.y, listBottom - 116);
  advance(0.2);
  EXPECT_NEAR(tableTop(), listBottom - 116, 1e-6);
  EXPECT_EQ(moreView()->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_TRUE(bar()->itemAtIndex(more)->isSelected());

  // Tapping it again slides the list down, removes it, and highlights "Shows" again with its stack kept.
  advance(1);
  tapItem(more);
  EXPECT_FALSE(tbc->mainView()->isMoreViewOpened());
  EXPECT_TRUE(moreView()->superview()) << "still sliding";
  advance(0.35);
  EXPECT_FALSE(moreView()->superview());
  EXPECT_TRUE(bar()->itemAtIndex(1)->isSelected());
  EXPECT_EQ(tbc->selectedNavigationController(), shows);
  EXPECT_EQ(shows->viewControllers().size(), 2u);
  EXPECT_EQ(links_, (std::vector<std::string>{"o:featured", "o:allshows", "o:more", "o:more", "o:allshows"}));

  // A tap beside the table closes it as well.
  advance(1);
  tapItem(more);
  advance(0.35);
  ui::EventInjector(window_).tap({100, 100});
  advance(0.35);
  EXPECT_FALSE(tbc->mainView()->isMoreViewOpened());
  EXPECT_FALSE(moreView()->superview());
}

TEST_F(TabBarControllerTest, ChoosingARowKeepsItsScreenUnderTheHighlightedMoreItem) {
  auto tbc = phoneWithMore();
  unsigned long more = indexOf(MenuItemTypeMore);
  tapItem(more);
  advance(0.35);
  // Row 1 is settings (row 0 the radio).
  auto table = moreView()->tableView();
  auto cell = table->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(1, 0));
  ASSERT_TRUE(cell);
  ui::EventInjector(window_).tapView(cell);
  EXPECT_TRUE(tbc->isMoreViewItemSelected());
  EXPECT_EQ(screenTitle(), "Settings");
  EXPECT_TRUE(tbc->mainView()->isPresentingSettingsScreen());
  EXPECT_TRUE(tbc->mainView()->chromecastButton()->isHidden()) << "settings from the list hides the cast holder";
  window_->layoutIfNeeded();
  EXPECT_EQ(tbc->mainView()->chromecastButton()->frame().size, (ui::Size{50, 82}));
  advance(0.35);
  EXPECT_FALSE(moreView()->superview());

  // Opening and closing the list again leaves the chosen screen and the highlight alone.
  auto chosen = tbc->selectedNavigationController();
  advance(1);
  tapItem(more);
  advance(0.35);
  advance(1);
  tapItem(more);
  advance(0.35);
  EXPECT_EQ(tbc->selectedNavigationController(), chosen);
  EXPECT_TRUE(bar()->itemAtIndex(more)->isSelected());

  // Another tab ends the more list's choice.
  advance(1);
  tapItem(0);
  EXPECT_FALSE(tbc->isMoreViewItemSelected());
  EXPECT_EQ(screenTitle(), "Featured");
  EXPECT_FALSE(tbc->mainView()->chromecastButton()->isHidden());
}

TEST_F(TabBarControllerTest, LockTimeRepeatedTapsAndTheCastHolderRule) {
  auto tbc = phoneWithMore();
  EXPECT_DOUBLE_EQ(bar()->itemLockTime(), TabBarController::kItemLockTime);
  tapItem(1);
  advance(0.1);
  tapItem(2);
  EXPECT_EQ(screenTitle(), "Shows") << "a second tap within 0.2 s is dropped";
  advance(0.15);
  tapItem(2);
  EXPECT_EQ(screenTitle(), "Games");
  EXPECT_TRUE(tbc->mainView()->chromecastButton()->isHidden()) << "games hides the cast holder";

  // A tap on the selected tab cuts its stack back and is tracked again.
  tbc->selectedNavigationController()->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
  links_.clear();
  advance(1);
  tapItem(2);
  EXPECT_EQ(tbc->selectedNavigationController()->viewControllers().size(), 1u);
  EXPECT_EQ(links_, (std::vector<std::string>{"o:games"}));

  // Taps are dropped for the lock time after the return to the foreground.
  advance(1);
  platform::NotificationCenter::defaultCenter()->post(kAppDidBecomeActive);
  advance(0.1);
  tapItem(0);
  EXPECT_EQ(screenTitle(), "Games");
  advance(0.15);
  tapItem(0);
  EXPECT_EQ(screenTitle(), "Featured");
  EXPECT_FALSE(tbc->mainView()->chromecastButton()->isHidden());
  advance(1);
  tapItem(indexOf(MenuItemTypeLive));
  EXPECT_TRUE(tbc->mainView()->isPresentingLiveScreen());
  EXPECT_TRUE(tbc->mainView()->chromecastButton()->isHidden());
}

TEST_F(TabBarControllerTest, HidingTheBarClosesTheListAndHidesTheProviderButton) {
  auto tbc = phoneWithMore();
  tapItem(indexOf(MenuItemTypeMore));
  advance(0.35);
  tbc->setTabBarHidden(true);
  EXPECT_TRUE(tbc->isTabBarHidden());
  EXPECT_FALSE(tbc->mainView()->isMoreViewOpened());
  EXPECT_TRUE(bar()->isHidden());
  EXPECT_TRUE(tbc->mainView()->distributorButton()->isHidden());
  tbc->setTabBarHidden(false);
  EXPECT_FALSE(bar()->isHidden());
  EXPECT_FALSE(tbc->mainView()->distributorButton()->isHidden());

  // Tablets: the logo follows the bar; on a phone the logo is not in the tab bar's view.
  EXPECT_NE(tbc->zelvorLogoButton()->superview(), tbc->view());
  EXPECT_FALSE(tbc->zelvorLogoButton()->isUserInteractionEnabled());
  use(2, true);
  menu({"featured", "allshows", "games"});
  tbc = show();
  auto logo = tbc->zelvorLogoButton();
  EXPECT_EQ(logo->superview(), tbc->view());
  EXPECT_DOUBLE_EQ(logo->frame().origin.x, 8);
  EXPECT_DOUBLE_EQ(tbc->view()->bounds().size.height - logo->frame().maxY(), 30);
  tbc->setTabBarHidden(true);
  EXPECT_TRUE(logo->isHidden());
  tbc->setTabBarHidden(false);
  EXPECT_FALSE(logo->isHidden());
  tbc->onInitialLoadCompleted();
  EXPECT_TRUE(logo->imageView()->isAnimating());
  advance(2);
  EXPECT_FALSE(logo->imageView()->isAnimating());
}

TEST_F(TabBarControllerTest, ScreensByTypeAndDeepLinks) {
  auto tbc = phoneWithMore();
  // A tab: selected by its index. A type in the more list: shown through the list.
  tbc->openLiveTabBarItem();
  EXPECT_EQ(screenTitle(), "Live TV");
  tbc->selectMoreMenuItemWithType(MenuItemTypeSettings);
  EXPECT_EQ(screenTitle(), "Settings");
  EXPECT_TRUE(tbc->isMoreViewItemSelected());
  EXPECT_TRUE(bar()->itemAtIndex(indexOf(MenuItemTypeMore))->isSelected());
  advance(0.5);
  EXPECT_FALSE(tbc->mainView()->isMoreViewOpened());
  // No item of the type at all: nothing happens.
  tbc->selectMoreMenuItemWithType(MenuItemTypeFavorites);
  EXPECT_EQ(screenTitle(), "Settings");

  advance(1);
  post(kDeepLinkLaunchFeatured);
  EXPECT_EQ(screenTitle(), "Featured");
  post(kDeepLinkLaunchShows);
  EXPECT_EQ(screenTitle(), "Shows");
  post(kDeepLinkLaunchGames);
  EXPECT_EQ(screenTitle(), "Games");
  post(kDeepLinkLaunchLive);
  EXPECT_EQ(screenTitle(), "Live TV");
  // A video link needs exactly three parameters, a game link two.
  post(kDeepLinkLaunchVideo, platform::Value{{"Params", platform::Value::array({"sh42", "ep9"})}});
  EXPECT_FALSE(tbc->showModel());
  post(kDeepLinkLaunchGame, platform::Value{{"Params", platform::Value::array({"sh42", "g1", "x"})}});
  EXPECT_EQ(screenTitle(), "Live TV");
  // The games tab is selected: the link gives it a fresh games list.
  advance(1);
  tapItem(indexOf(MenuItemTypeGames));
  auto oldRoot = tbc->selectedNavigationController()->viewControllers().front();
  post(kDeepLinkLaunchGame, platform::Value{{"Params", platform::Value::array({"sh42", "g1"})}});
  EXPECT_EQ(screenTitle(), "Games");
  EXPECT_NE(tbc->selectedNavigationController()->viewControllers().front(), oldRoot);
  EXPECT_EQ(tbc->selectedNavigationController()->viewControllers().size(), 1u);
  post(kDeepLinkLaunchVideo, platform::Value{{"Params", platform::Value::array({"sh42", "ep9", "4"})}});
  ASSERT_TRUE(tbc->showModel());
  EXPECT_EQ(tbc->showModel()->showId(), "sh42");
  EXPECT_EQ(tbc->showModel()->tileType(), 4);
  EXPECT_EQ(tbc->deeplinkVideoId(), "ep9");
  // A page with nothing on it opens the all-shows screen.
  tbc->onAllModuleComponentsReady(platform::Value::array());
  EXPECT_EQ(screenTitle(), "Shows");
}

TEST_F(TabBarControllerTest, ProviderButtonFollowsSignIn) {
  auto tbc = phoneWithMore();
  auto button = tbc->mainView()->distributorButton();
  EXPECT_TRUE(tbc->mainView()->isDisplayingLockKeyIcon());
  ASSERT_TRUE(button->imageForState(ui::ControlStateNormal));
  EXPECT_EQ(button->frame().size, button->imageForState(ui::ControlStateNormal)->size());
  EXPECT_DOUBLE_EQ(tbc->view()->bounds().size.width - button->frame().maxX(), 8);
  EXPECT_TRUE(button->isUserInteractionEnabled());

  // A provider without a usable link leaves the button disabled; a logged-out notice brings the key back.
  post(kDistributorSet, platform::Value{{"name", "Provider"}, {"link", {{"$", "#"}}}});
  ASSERT_TRUE(tbc->currentDistributorModel());
  EXPECT_TRUE(tbc->mainView()->isDisplayingLockKeyIcon()) << "no logo to show";
  EXPECT_FALSE(button->isUserInteractionEnabled());
  post(kDistributorSet, platform::Value{{"name", "Provider"}, {"link", {{"$", "https://provider.example/"}}}});
  EXPECT_TRUE(button->isUserInteractionEnabled());
  EXPECT_EQ(tbc->getDistributorURL(), "https://provider.example/");
  post(kAdobePassLoggedOut);
  EXPECT_TRUE(tbc->mainView()->isDisplayingLockKeyIcon());
  EXPECT_TRUE(button->isUserInteractionEnabled());
  EXPECT_FALSE(tbc->currentDistributorModel());

  // Brand 2 phone: the key sits 20 points in.
  use(2, false);
  menu({"featured", "allshows", "games"});
  tbc = show();
  button = tbc->mainView()->distributorButton();
  EXPECT_DOUBLE_EQ(tbc->view()->bounds().size.width - button->frame().maxX(), 20);
}

}  // namespace

namespace {

TEST_F(TabBarControllerTest, ADeviceClockFarFromTheServicesGivesTheClientErrorAlert) {
  use(0, false);
  menu({"featured", "allshows"});
  // The last geolocation reply came three days before the device's "now".
  AppSettings::setGeoLocationData(platform::Value{{"server", {{"time", "Fri, 29 May 2026 11:00:00 +0000"}}}});
  show();
  advance(1);
  auto alert = UniversalAlert::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Client Error");
  EXPECT_EQ(alert->message(), platform::Bundle::mainBundle()->localizedStringForKeyValueTable(
                                  "DEVICE_TIME_OUT_OF_SYNC", "", "LocalizableErrors"));
  EXPECT_FALSE(alert->message().value_or("").empty());
}

}  // namespace

namespace {

class TabBarCastTest : public TabBarFixture {};

TEST_F(TabBarCastTest, TheCastButtonFillsItsHolderAndTheCoachMarkShowsOnceAReceiverIsFound) {
  use(0, false);
  ChromecastClientOptions::shared().scanner.dnsSd = false;
  auto manager = ChromecastManager::sharedInstance();
  manager->setupManager();
  menu({"featured", "allshows", "games", "live"});
  auto tbc = show();
  advance(1);
  auto holder = tbc->mainView()->chromecastButton();
  ASSERT_EQ(holder->subviews().size(), 1u);
  auto button = std::dynamic_pointer_cast<ChromecastButton>(holder->subviews()[0]);
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->isHidden()) << "no receiver yet";
  tbc->onInitialLoadCompleted();
  EXPECT_FALSE(tbc->chromecastOverlayView()) << "no coach mark without a receiver";

  // The first receiver found: the button shows and the coach mark comes over the screen, its hole on the holder.
  auto service = manager->chromecastService();
  service->connectionControllerDidChangeConnectionState(*service->connectionController(), ChromecastConnectionStateDisconnected);
  window_->layoutIfNeeded();
  EXPECT_FALSE(button->isHidden());
  auto overlay = tbc->chromecastOverlayView();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->superview(), tbc->mainView());
  EXPECT_EQ(overlay->circleFrame(), holder->frame());
  advance(1.1);
  EXPECT_DOUBLE_EQ(overlay->alpha(), 1) << "faded in over a second";

  overlay->okButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(overlay->superview());
  EXPECT_FALSE(tbc->chromecastOverlayView());
  EXPECT_TRUE(AppSettings::getHasDetectedChromecast()) << "confirmed for good";
  platform::NotificationCenter::defaultCenter()->post(kChromecastBecameAvailableNotification);
  tbc->onInitialLoadCompleted();
  EXPECT_FALSE(tbc->chromecastOverlayView()) << "shown once";
}

}  // namespace
