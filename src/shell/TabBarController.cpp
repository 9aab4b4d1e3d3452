/*
 * Runs the application's tab bar screen: it ties the bar, the list behind the More item, the logo,
 * distributor and Chromecast buttons, and the deep-link and sign-in notifications together. A tap
 * on the bar arrives in the selection callback, which tracks it and then either toggles the More
 * list or records the tab as the one to return to. Screens from the More list are selected
 * directly, and a flag remembers that one of them is on show. Opening a screen by type picks
 * between these two routes. The main view is made in loadView, so entry points that may run
 * earlier load the view first.
 */
#include "radio/RadioPlayer.h"
#include "shell/TabBarController.h"

#include "analytics/TrackingManager.h"
#include "cast/ui/ChromecastManager.h"
#include "cast/ui/ChromecastMenuDataSource.h"
#include "cast/ui/ChromecastTracker.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"
#include "shell/DeviceUtility.h"
#include "shell/UniversalAlert.h"

using namespace ui;

TabBarController::TabBarController() = default;

// The observer blocks hold only weak references, so they don't keep the controller alive; this
// takes their registrations out of the notification center.
TabBarController::~TabBarController() { removeNotifications(); }

// Needs the controller to be owned by a shared_ptr already, so it can't be used from the
// constructor.
std::weak_ptr<TabBarController> TabBarController::weakSelf() {
  return std::static_pointer_cast<TabBarController>(shared_from_this());
}

// Made on first request. The base class gets this same object through tabBarDataSource, so menu
// indexes mean the same in both.
std::shared_ptr<TabBarDataSource> TabBarController::dataSource() {
  if (!dataSource_) dataSource_ = std::make_shared<TabBarDataSource>();
  return dataSource_;
}

std::shared_ptr<CustomTabBarDataSource> TabBarController::tabBarDataSource() { return dataSource(); }

// --- View lifecycle ---

void TabBarController::loadView() {
  mainView_ = std::make_shared<TabBarControllerView>();
  mainView_->setFrame(Screen::mainScreen()->bounds());
  setView(mainView_);
  // The manager holds its tracking delegate weakly; the tab bar keeps the tracker for its own lifetime.
  chromecastTracker_ = std::make_shared<ChromecastTracker>();
  ChromecastManager::sharedInstance()->setTrackingDelegate(chromecastTracker_);
}

void TabBarController::viewDidLoad() {
  // The base makes the bar and selects its first item.
  CustomTabBarController::viewDidLoad();
  addNotifications();
  mainView_->setupSubviews();
  // The menu items must leave room for the logo button, so its edge is read once setupSubviews has
  // run.
  dataSource()->setLeadingUnavailableWidthForMenuItems(mainView_->zelvorLogoButtonTrailingEdge());
  // The main view belongs to this controller and keeps these actions; a strong capture would form
  // an ownership cycle and neither would be freed.
  auto weak = weakSelf();
  mainView_->addZelvorLogoButtonTargetAction(this, [weak](Control&) {
    if (auto self = weak.lock()) self->zelvorLogoButtonTapped();
  });
  mainView_->addDistributorButtonTargetAction(this, [weak](Control&) {
    if (auto self = weak.lock()) self->distributorButtonTapped();
  });
  if (ServiceCallManager::instance()->isUserAuthenticated())
    setCurrentDistributorModelWithDictionary(VideoManager::instance()->currentDistributor());
  else
    setCurrentDistributorModel(nullptr);
  // Set after the base has made its first selection. The remembered index starts at that tab, so
  // closing the More list has a tab to go back to even if no other was tapped.
  if (auto bar = tabBar()) {
    bar->setItemLockTime(kItemLockTime);
    indexSelectedBeforeOpenMore_ = bar->selectedIndex();
  }
  chromecastMenuDataSource_ = std::make_shared<ChromecastMenuDataSource>();
  // The Chromecast button is handed to its manager in the first layout pass, not here.
  shouldSetupChromecastButton_ = true;
}

void TabBarController::viewDidLayoutSubviews() {
  CustomTabBarController::viewDidLayoutSubviews();
  // Layout passes repeat, so the flag is cleared at once and the button is registered a single
  // time for each load of the view.
  if (shouldSetupChromecastButton_) {
    shouldSetupChromecastButton_ = false;
    ChromecastManager::sharedInstance()->addButtonInViewRootViewControllerMenuDataSourceVisibilityBlock(
        mainView_->chromecastButton(), shared_from_this(), chromecastMenuDataSource_, nullptr);
  }
}

void TabBarController::viewWillAppear(bool animated) {
  CustomTabBarController::viewWillAppear(animated);
  // A radio paused for a screen presented over the tab bar resumes when the bar comes back.
  RadioPlayer::sharedInstance()->playRadioIfNeeded();
}

void TabBarController::viewDidAppear(bool animated) {
  CustomTabBarController::viewDidAppear(animated);
  presentAuthenticationFlowIfNeeded();
  // Checked on each appearance, so the alert is asked for again whenever the screen comes back
  // while the time is still not acceptable.
  if (!ServiceCallManager::instance()->isServerTimeAcceptable()) {
    auto message = platform::Bundle::mainBundle()->localizedStringForKeyValueTable("DEVICE_TIME_OUT_OF_SYNC", "",
                                                                                    "LocalizableErrors");
    UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
        "Client Error", message, "Ok", std::nullopt, {}, nullptr);
  }
}

void TabBarController::updateViewConstraints() {
  CustomTabBarController::updateViewConstraints();
  if (isViewLoaded()) layoutMainViewWithSize(view()->bounds().size);
}

void TabBarController::viewWillTransitionToSizeWithTransitionCoordinator(Size size,
                                                                        ViewControllerTransitionCoordinator& c) {
  CustomTabBarController::viewWillTransitionToSizeWithTransitionCoordinator(size, c);
  // Uses the size passed in, because the view's own bounds may still be those from before the
  // transition.
  layoutMainViewWithSize(size);
}

void TabBarController::layoutMainViewWithSize(Size size) {
  if (!mainView_) return;
  // Width and height decide the value: 768 x 1024 gives 1, 1024 x 768 gives 4, and a square also
  // gives 4.
  mainView_->layoutViewForOrientation(size.width < size.height ? 1 : 4);
}

// --- Facade ---

std::shared_ptr<Button> TabBarController::zelvorLogoButton() {
  loadViewIfNeeded();
  return mainView_->zelvorLogoButton();
}

// Called when the start has finished; the view is loaded first because the calls below use the
// main view without a null check.
void TabBarController::onInitialLoadCompleted() {
  loadViewIfNeeded();
  mainView_->animateLogoButton();
  displayChromecastOverlayViewIfNeeded();
  // The sign-in offer held back while the splash was on.
  presentAuthenticationFlowIfNeeded();
}

std::shared_ptr<NavigationController> TabBarController::selectedNavigationController() const {
  return std::dynamic_pointer_cast<NavigationController>(selectedViewController());
}

std::shared_ptr<ViewController> TabBarController::tabBarSelectedViewController() const {
  auto nav = selectedNavigationController();
  // Gives the screen on top of the selected tab's stack, or the selected controller itself when it
  // is not a navigation controller.
  if (nav) return nav->topViewController();
  return selectedViewController();
}

double TabBarController::tabBarHeight() const {
  auto bar = tabBar();
  return bar ? bar->bounds().size.height : 0;
}

void TabBarController::setTabBarHidden(bool hidden) {
  loadViewIfNeeded();
  tabBarHidden_ = hidden;
  // An open More list is closed along with the bar. Unless a screen from the list is on show, this
  // also reselects the tab used before it.
  if (hidden && mainView_->isMoreViewOpened()) toogleMoreView();
  if (auto bar = tabBar()) {
    bar->setHidden(hidden);
    if (!hidden) bar->setNeedsUpdateConstraints();
  }
  mainView_->showDistributorButton(!hidden);
  // On a phone the logo depends on the selected screen, which setSelectedViewController decides,
  // so it is left alone here.
  if (DeviceUtility::isTablet()) mainView_->showZelvorLogoButton(!hidden);
}

// --- Selection ---

void TabBarController::tabBarDidSelectItemAtIndex(CustomTabBar& bar, const std::shared_ptr<CustomTabBarItem>& item,
                                                  unsigned long index) {
  CustomTabBarController::tabBarDidSelectItemAtIndex(bar, item, index);
  trackSelectedItemAtIndex(index);
  setChromecastButtonHiddenForMenuIndex(index);
  auto ds = dataSource();
  // Returns before the remembered index is changed. With tab 1 on show, tapping More leaves the
  // index at 1, and tapping More again closes the list and goes back to tab 1.
  if (index == ds->indexOfMenuItemType(MenuItemTypeMore)) {
    toogleMoreView();
    return;
  }
  // A regular tab is now on show, so the next closing of the More list may reselect it.
  moreViewItemSelected_ = false;
  indexSelectedBeforeOpenMore_ = index;
  if (mainView_) mainView_->closeMoreView();
  if (index == ds->indexOfMenuItemType(MenuItemTypeFeatured)) {
    if (mainView_) mainView_->animateLogoButton();
  } else if (index == ds->indexOfMenuItemType(MenuItemTypeRadio)) {
    handleRadioSelectedItem(item);
  }
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
  CustomTabBarController::setSelectedViewController(vc);
  // Runs during the base viewDidLoad too, before the controls exist.
  if (!mainView_) return;
  auto nav = std::dynamic_pointer_cast<NavigationController>(vc);
  // The first screen of the stack decides which buttons show, so screens pushed on top of it don't
  // change the result.
  std::shared_ptr<ViewController> root = nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : vc;
  bool tablet = DeviceUtility::isTablet();
  // Tablets keep the logo on every screen; phones show it on the Featured screen only.
  mainView_->showZelvorLogoButton(tablet || TabBarDataSource::isScreenOfMenuItemType(root, MenuItemTypeFeatured));
  bool settings = TabBarDataSource::isScreenOfMenuItemType(root, MenuItemTypeSettings);
  mainView_->setIsPresentingSettingsScreen(settings);
  mainView_->setIsPresentingLiveScreen(TabBarDataSource::isScreenOfMenuItemType(root, MenuItemTypeLive));
  if (!tablet && mainView_->chromecastButton()) mainView_->chromecastButton()->setHidden(settings);
  mainView_->layoutChromecastButton();
}

void TabBarController::setChromecastButtonHiddenForMenuIndex(unsigned long index) {
  if (!mainView_ || !mainView_->chromecastButton()) return;
  auto ds = dataSource();
  // More opens a list over the current screen, so the button keeps the state that screen gave it.
  if (index == ds->indexOfMenuItemType(MenuItemTypeMore)) return;
  long type = ds->menuItemTypeAtIndex(index);
  bool hide = type == MenuItemTypeGames || type == MenuItemTypeSettings || type == MenuItemTypeLive;
  mainView_->chromecastButton()->setHidden(hide);
}

// Radio is tracked under a name of its own; a type without a name gives an empty string.
std::string TabBarController::linkNameFromMenuItemType(long type) const {
  if (type == MenuItemTypeRadio) return "radio zelvor";
  return TabBarDataSource::stringFromMenuItemType(type).value_or("");
}

void TabBarController::trackSelectedItemAtIndex(unsigned long index) {
  long type = dataSource()->menuItemTypeAtIndex(index);
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "nav"}});
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", linkNameFromMenuItemType(type), trackable);
}

// --- More list ---

void TabBarController::toogleMoreView() {
  loadViewIfNeeded();
  if (!mainView_->isMoreViewOpened()) {
    mainView_->openMoreViewWithMenuModelsDelegate(dataSource()->menuModelsInMoreOption(),
                                                  std::static_pointer_cast<TabBarController>(shared_from_this()));
    return;
  }
  mainView_->closeMoreView();
  // A screen chosen from the list is on show and the bar has no tab to return to, so closing the
  // list is enough.
  if (moreViewItemSelected_) return;
  // Back to the tab that was on show, keeping its navigation stack.
  auto bar = tabBar();
  auto item = bar ? bar->itemAtIndex(indexSelectedBeforeOpenMore_) : nullptr;
  if (!item) return;
  // Selecting an item can clear its navigation stack. The item's setting is switched off for this
  // one selection and then put back, so later taps behave as before.
  bool clean = item->cleanStackInSelectEvent();
  item->setCleanStackInSelectEvent(false);
  bar->setSelectedIndex(indexSelectedBeforeOpenMore_);
  item->setCleanStackInSelectEvent(clean);
}

void TabBarController::tabBarMoreViewDidTapBackgrondView(GestureRecognizer&) { toogleMoreView(); }

void TabBarController::tabBarMoreViewDidSelectMenuModel(TabBarMoreView&, const std::shared_ptr<MenuModel>& model) {
  selectMoreMenuItemWithModelNavigationController(model, nullptr);
}

void TabBarController::selectMoreMenuItemWithModelNavigationController(const std::shared_ptr<MenuModel>& model,
                                                                       std::shared_ptr<NavigationController> nav) {
  loadViewIfNeeded();
  // The list closes even if no navigation controller is found for the model; in that case the
  // current screen stays.
  mainView_->closeMoreView();
  if (!nav) nav = dataSource()->navigationControllerForMenuModel(model);
  if (!nav) return;
  // Tells toogleMoreView to keep this screen when the list is next closed, instead of going back
  // to the earlier tab.
  moreViewItemSelected_ = true;
  setSelectedViewController(nav);
}

void TabBarController::selectMoreMenuItemWithTypeNavigationController(long type,
                                                                      std::shared_ptr<NavigationController> nav) {
  auto ds = dataSource();
  auto model = ds->menuModelForMenuItemType(type);
  // An unknown type leaves both the bar and the screen as they were.
  if (!model) return;
  unsigned long more = ds->indexOfMenuItemType(MenuItemTypeMore);
  // The bar moves to More first and the model's screen is selected after it, so that screen is the
  // one left on show and the list ends up closed.
  if (auto bar = tabBar(); bar && more != TabBarDataSource::kNotFound) bar->setSelectedIndex(more);
  selectMoreMenuItemWithModelNavigationController(model, std::move(nav));
}

void TabBarController::selectMoreMenuItemWithType(long type) { selectMoreMenuItemWithTypeNavigationController(type, nullptr); }

// --- Opening a screen by type ---

void TabBarController::openMenuItemType(long type) {
  // The bar is made while the view loads; without this, a request arriving early would find no bar
  // to select on.
  loadViewIfNeeded();
  auto ds = dataSource();
  unsigned long index = ds->indexOfMenuItemType(type);
  // A type with its own place on the bar is selected there, as a tap would do; otherwise it is
  // looked up among the menu models and opened through More.
  if (index != TabBarDataSource::kNotFound) {
    if (auto bar = tabBar()) bar->setSelectedIndex(index);
  } else {
    selectMoreMenuItemWithType(type);
  }
}

void TabBarController::openFeaturedViewController() { openMenuItemType(MenuItemTypeFeatured); }

void TabBarController::openAllShowsViewController() {
  // Brand 2 is sent to Featured in place of the shows screen.
  openMenuItemType(ServiceCallDM::getBrand() == 2 ? MenuItemTypeFeatured : MenuItemTypeAllShows);
}

void TabBarController::openLiveTabBarItem() { openMenuItemType(MenuItemTypeLive); }

// --- Notifications ---

void TabBarController::addNotifications() {
  auto center = platform::NotificationCenter::defaultCenter();
  auto weak = weakSelf();
  using Handler = void (TabBarController::*)(const platform::Notification&);
  const std::pair<const char*, Handler> table[] = {
      {kDistributorSet, &TabBarController::sDistributorSetNotificationReceived},
      {kAdobePassLoggedOut, &TabBarController::sAdobePassLoggedOutNotificationReceived},
      {kDeepLinkLaunchFeatured, &TabBarController::sDeepLinkLaunchFeaturedNotificationReceived},
      {kDeepLinkMVPDStart, &TabBarController::sDeepLinkMVPDStartNotificationReceived},
      {kDeepLinkLaunchShows, &TabBarController::sDeepLinkLaunchShowsNotificationReceived},
      {kDeepLinkLaunchShow, &TabBarController::sDeepLinkLaunchShowNotificationReceived},
      {kDeepLinkLaunchVideo, &TabBarController::sDeepLinkLaunchVideoNotificationReceived},
      {kDeepLinkLaunchGame, &TabBarController::sDeepLinkLaunchGameNotificationReceived},
      {kDeepLinkLaunchGames, &TabBarController::sDeepLinkLaunchGamesNotificationReceived},
      {kDeepLinkLaunchLive, &TabBarController::sDeepLinkLaunchLiveNotificationReceived},
      {kChromecastBecameAvailableNotification, &TabBarController::chromecastBecameAvailableNotificationReceived},
      {kAppDidBecomeActive, &TabBarController::appDidBecomeActive},
  };
  for (auto& entry : table) {
    // The handler is copied because the block outlives the local table; a reference to the entry
    // would dangle once this method returns.
    auto handler = entry.second;
    observers_.push_back(center->addObserverForName(entry.first, nullptr, [weak, handler](const platform::Notification& n) {
      if (auto self = weak.lock()) ((*self).*handler)(n);
    }));
  }
}

void TabBarController::removeNotifications() {
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto token : observers_) center->removeObserver(token);
  // Emptying the list makes a second call do nothing.
  observers_.clear();
}

void TabBarController::appDidBecomeActive(const platform::Notification&) {
  // Taps are ignored for the lock time after the return to the foreground.
  if (auto bar = tabBar()) bar->setLastItemTappedTime(platform::RunLoop::main().now());
}
