// The tab bar's reactions to what comes from outside it: deep links and the show page they open, the
// television provider and its button, the sign-in offer, the radio tab item and the cast coach mark.

#include "browse/ShowDetailViewController.h"
#include "cast/ui/ChromecastManager.h"
#include "cast/ui/ChromecastTracker.h"
#include "config/AppSettings.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "games/GamesListViewController.h"
#include "live/LiveContainerViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "playback/VODViewController.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"
#include "shell/DeepLinkManager.h"
#include "shell/MainContainerViewController.h"
#include "shell/TabBarController.h"
#include "shell/UniversalAlert.h"
#include "shell/VisibleViewController.h"
#include "signin/Authentication.h"
#include "signin/DistributorDataModel.h"
#include "signin/SettingsMVPDPickerViewController.h"

using namespace ui;

// --- Deep links ---

void TabBarController::sDeepLinkLaunchFeaturedNotificationReceived(const platform::Notification&) {
  openFeaturedViewController();
}

void TabBarController::sDeepLinkMVPDStartNotificationReceived(const platform::Notification&) {
  auto weak = weakSelf();
  const std::uint64_t link = DeepLinkManager::sharedManager()->postedLinkCount();
  platform::RunLoop::main().post([weak, link] {
    auto self = weak.lock();
    if (!self) return;
    // A link posted in the meantime has taken the viewer elsewhere: the last link wins.
    if (!DeepLinkManager::sharedManager()->isLatestLink(link)) return;
    if (ServiceCallManager::instance()->isUserAuthenticated()) self->openDistributorWebPage();
    else self->presentAuthenticationFlow();
  });
}

void TabBarController::sDeepLinkLaunchShowsNotificationReceived(const platform::Notification&) {
  openAllShowsViewController();
}

void TabBarController::sDeepLinkLaunchShowNotificationReceived(const platform::Notification& n) {
  auto showId = ValueReading::text(platform::find(n.userInfo, "ShowId"));
  if (!showId) return;
  long type = ValueReading::integerValue(platform::find(n.userInfo, "TileGroupContentType"));
  openShowViewControllerWithShowIdVideoIdTileGroupContentType(*showId, std::nullopt, type);
}

void TabBarController::sDeepLinkLaunchVideoNotificationReceived(const platform::Notification& n) {
  const platform::Value* params = platform::find(n.userInfo, "Params");
  if (!params || !params->is_array() || params->size() != 3) return;
  auto showId = ValueReading::text(&(*params)[0]);
  auto videoId = ValueReading::text(&(*params)[1]);
  long type = ValueReading::integerValue(&(*params)[2]);
  openShowViewControllerWithShowIdVideoIdTileGroupContentType(showId.value_or(""), videoId, type);
}

void TabBarController::sDeepLinkLaunchGameNotificationReceived(const platform::Notification& n) {
  const platform::Value* params = platform::find(n.userInfo, "Params");
  if (!params || !params->is_array() || params->size() != 2) return;
  auto gameId = ValueReading::text(&(*params)[1]);
  auto ds = dataSource();
  auto model = ds->menuModelForMenuItemType(MenuItemTypeGames);
  if (!model) return;
  // The games list takes the game id and launches the game once it is on screen.
  auto giveGameId = [&gameId](const std::shared_ptr<ViewController>& root) {
    if (auto list = std::dynamic_pointer_cast<GamesListViewController>(root)) list->setGameId(gameId);
  };
  unsigned long index = ds->indexOfMenuItemType(MenuItemTypeGames);
  auto bar = tabBar();
  if (index != TabBarDataSource::kNotFound && bar) {
    auto item = bar->itemAtIndex(index);
    auto nav = std::dynamic_pointer_cast<NavigationController>(item->viewController());
    if (nav) {
      std::shared_ptr<ViewController> root;
      if (bar->selectedItem() == item) {
        if (auto fresh = ds->navigationControllerForMenuModel(model); fresh && !fresh->viewControllers().empty())
          root = fresh->viewControllers().front();
      } else if (!nav->viewControllers().empty()) {
        root = nav->viewControllers().front();
      }
      if (root) {
        giveGameId(root);
        // The fresh root leaves its own navigation controller first.
        if (auto old = root->navigationController(); old && old != nav) old->setViewControllers({});
        nav->setViewControllers({root});
      }
    }
    bar->setSelectedItem(item);
    return;
  }
  auto fresh = ds->navigationControllerForMenuModel(model);
  if (fresh && !fresh->viewControllers().empty()) giveGameId(fresh->viewControllers().front());
  selectMoreMenuItemWithTypeNavigationController(MenuItemTypeGames, fresh);
}

void TabBarController::sDeepLinkLaunchGamesNotificationReceived(const platform::Notification&) {
  openMenuItemType(MenuItemTypeGames);
}

void TabBarController::sDeepLinkLaunchLiveNotificationReceived(const platform::Notification&) { openLiveTabBarItem(); }

// --- Show page flow ---

void TabBarController::openShowViewControllerWithShowIdVideoIdTileGroupContentType(
    const std::string& showId, const std::optional<std::string>& videoId, long contentType) {
  deeplinkVideoId_ = videoId;
  showModelLayoutDataForShowIdTileGroupContentType(showId, contentType);
}

void TabBarController::showModelLayoutDataForShowIdTileGroupContentType(const std::string& showId, long contentType) {
  // The request of an earlier link may still be under way: its reply answers no one.
  if (showModel_) showModel_->setShowModelDelegate({});
  showFlowLink_ = DeepLinkManager::sharedManager()->postedLinkCount();
  showModel_ = ShowModel::initWithShow(showId);
  showModel_->setShowModelDelegate(std::static_pointer_cast<TabBarController>(shared_from_this()));
  showModel_->setIgnoreErrorAlert(true);
  showModel_->setTileType(contentType);
  showModel_->getLayoutData();
}

bool TabBarController::isShowFlowCurrent() {
  if (!showModel_) return false;
  if (DeepLinkManager::sharedManager()->isLatestLink(showFlowLink_)) return true;
  // A later link took over; it also took over the wait of a video link, which is not ended here.
  showModel_->setShowModelDelegate({});
  showModel_.reset();
  deeplinkVideoId_.reset();
  return false;
}

void TabBarController::layoutDataReadyWithStyle(const platform::Value& modules, const platform::Value&) {
  if (!isShowFlowCurrent()) return;
  if (!modules.is_array() || modules.empty()) return;
  long size = ServiceCallManager::instance()->featuredPageTileRequestBatchSize();
  for (const auto& module : modules) showModel_->getModuleDataForIdSize(module, size);
}

// A video link keeps out other links until its show page has resolved the video: the page ends that wait
// once it has. Every way the flow ends without a page ends the wait here, failures included: a link whose
// request failed must not shut out every later link.
static void endVideoLinkWait() { DeepLinkManager::sharedManager()->setColdBoot(false); }

void TabBarController::onAllModuleComponentsReady(const platform::Value& modules) {
  if (!isShowFlowCurrent()) return;
  if (!modules.is_array() || modules.empty()) {
    endVideoLinkWait();
    openAllShowsViewController();
    return;
  }
  long target = ServiceCallDM::getBrand() == 2 ? MenuItemTypeFeatured : MenuItemTypeAllShows;
  auto ds = dataSource();
  auto menu = ds->menuModelForMenuItemType(target);
  if (!menu) {
    endVideoLinkWait();
    return;
  }
  auto page = ShowDetailViewController::initWithShowIdTileGroupContentTypeVideoIdPreloadedModuleComponentsMenuModelType(
      showModel_->showId(), showModel_->tileType(), deeplinkVideoId_, modules, menu->type.value_or(""));
  if (!deeplinkVideoId_) endVideoLinkWait();
  unsigned long index = ds->indexOfMenuItemType(target);
  auto bar = tabBar();
  if (index != TabBarDataSource::kNotFound && bar) {
    auto item = bar->itemAtIndex(index);
    bar->setSelectedItem(item);
    auto nav = std::dynamic_pointer_cast<NavigationController>(item->viewController());
    if (nav && !nav->viewControllers().empty()) nav->setViewControllers({nav->viewControllers().front(), page});
    return;
  }
  auto nav = ds->navigationControllerForMenuModel(menu);
  if (!nav || nav->viewControllers().empty()) {
    endVideoLinkWait();
    return;
  }
  nav->setViewControllers({nav->viewControllers().front(), page});
  selectMoreMenuItemWithTypeNavigationController(target, nav);
}

void TabBarController::onParsingServiceError() {
  if (!isShowFlowCurrent()) return;
  // The flow ends here: the answers of the link's other modules must not open its page over all shows.
  showModel_->setShowModelDelegate({});
  showModel_.reset();
  deeplinkVideoId_.reset();
  endVideoLinkWait();
  openAllShowsViewController();
}

// --- Television provider and sign-in ---

void TabBarController::setCurrentDistributorModelWithDictionary(const platform::Value& dictionary) {
  setCurrentDistributorModel(dictionary.is_object() ? DistributorDataModel::initWithDictionary(dictionary) : nullptr);
}

void TabBarController::setCurrentDistributorModel(std::shared_ptr<DistributorDataModel> model) {
  loadViewIfNeeded();
  currentDistributorModel_ = std::move(model);
  std::optional<std::string> logo = currentDistributorModel_ ? currentDistributorModel_->mainThumbURL : std::nullopt;
  auto weak = weakSelf();
  mainView_->setDistributorButtonImageWithURLCompletion(logo, [weak](double width) {
    auto self = weak.lock();
    if (!self) return;
    self->dataSource()->setUnavailableWidthForMenuItems(width);
    if (auto bar = self->tabBar()) bar->setNeedsUpdateConstraints();
  });
  mainView_->enableDistributorButton(!currentDistributorModel_ || getDistributorURL().has_value());
}

std::optional<std::string> TabBarController::getDistributorURL() const {
  if (!currentDistributorModel_ || !currentDistributorModel_->link) return std::nullopt;
  auto url = platform::Url::fromString(*currentDistributorModel_->link);
  if (!url || url->absoluteString() == "#") return std::nullopt;
  return url->absoluteString();
}

void TabBarController::openDistributorWebPage() {
  auto url = getDistributorURL();
  if (!url) return;
  // The provider's page lies outside the application: the application delegate puts the parental gate first.
  if (auto app = AppDelegate::shared()) app->openParentExitWithURL(url);
  else platform::Log::line("TabBarController: no application delegate to open the provider page through");
}

void TabBarController::presentAuthenticationFlow() {
  AppSettings::setAuthenticationFlowHasBeenPresented();
  // The sign-in flow (origin "nav"); its classic road shows the settings provider picker over the tab bar.
  auto weak = weakSelf();
  VideoManager::instance()->adobePassController()->presentAuthenticationFlowFromOriginClassicFlowHandler(
      std::string("nav"), [weak] {
        auto self = weak.lock();
        if (!self) return;
        Authentication::checkProviderAndPresentViewController(
            self, MVPDPickerViewController::create<SettingsMVPDPickerViewController>());
      });
}

void TabBarController::presentAuthenticationFlowIfNeeded() {
  // Only the third brand offers sign-in by itself.
  if (ServiceCallDM::getBrand() != 2) return;
  if (!isViewLoaded() || !view()->window()) return;
  // The tab bar appears behind the splash; the offer waits until the splash has gone (onInitialLoadCompleted
  // asks again), so that it is not a picker over a start that is still running.
  if (auto container = std::dynamic_pointer_cast<MainContainerViewController>(parentViewController());
      container && !container->isSplashFinished())
    return;
  // A screen already presented over the tab bar (a sign-in on its way, a gate, a page) is not covered: the
  // offer is made at a later appearance, and is not counted as made.
  // (Presentations go from the root of the chain: under the splash's container, that is the container.)
  if (rootAncestor()->presentedViewController()) return;
  if (!AppSettings::shouldPresentAuthenticationFlow()) return;
  AppSettings::setAuthenticationFlowHasBeenPresented();
  presentViewControllerAnimatedCompletion(MVPDPickerViewController::create<SettingsMVPDPickerViewController>(),
                                          false, nullptr);
}

void TabBarController::distributorButtonTapped() {
  if (mainView_ && mainView_->isMoreViewOpened()) toogleMoreView();
  if (ServiceCallManager::instance()->isUserAuthenticated()) openDistributorWebPage();
  else presentAuthenticationFlow();
}

void TabBarController::zelvorLogoButtonTapped() { openFeaturedViewController(); }

void TabBarController::sDistributorSetNotificationReceived(const platform::Notification& n) {
  setCurrentDistributorModelWithDictionary(n.userInfo);
}

void TabBarController::sAdobePassLoggedOutNotificationReceived(const platform::Notification&) {
  setCurrentDistributorModel(nullptr);
}

// --- Cast coach mark ---

void TabBarController::displayChromecastOverlayViewIfNeeded() {
  if (AppSettings::getHasDetectedChromecast() || ChromecastManager::sharedInstance()->isOffline()) return;
  if (chromecastOverlayView_) chromecastOverlayView_->removeFromSuperview();
  chromecastOverlayView_.reset();
  auto visible = currentSelectedViewController();
  if (auto live = std::dynamic_pointer_cast<LiveContainerViewController>(visible)) {
    live->displayChromecastOverlayWithSuperview(mainView_);
  } else if (auto vod = std::dynamic_pointer_cast<VODViewController>(visible)) {
    vod->displayChromecastOverlay();
  } else {
    displayChromecastOverlay();
  }
}

std::shared_ptr<ViewController> TabBarController::currentSelectedViewController() const {
  auto window = Application::sharedApplication()->keyWindow();
  auto visible = window ? VisibleViewController::visibleViewController(*window) : nullptr;
  if (auto container = std::dynamic_pointer_cast<MainContainerViewController>(visible))
    if (auto selected = container->tabBarSelectedViewController()) return selected;
  return visible;
}

void TabBarController::displayChromecastOverlay() {
  if (!mainView_) return;
  auto holder = mainView_->chromecastButton();
  chromecastOverlayView_ = ChromecastOverlayView::initWithButtonFrame(holder ? holder->frame() : Rect());
  chromecastOverlayView_->setDelegate(std::static_pointer_cast<TabBarController>(shared_from_this()));
  chromecastOverlayView_->setAccessibilityIdentifier("ChromecastOverlay");
  mainView_->addSubview(chromecastOverlayView_);
  ConstraintMaker::makeConstraints(chromecastOverlayView_, [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
  ChromecastTracker::trackChromecastOverlayDisplayed();
  chromecastOverlayView_->setAlpha(0);
  auto overlay = chromecastOverlayView_;
  View::animateWithDurationAnimations(1.0, [&] { overlay->setAlpha(1); });
}

void TabBarController::chromecastOverlayViewDidTapOkButton(ChromecastOverlayView&, Button& okButton) {
  AppSettings::setHasDetectedChromecast(true);
  auto title = okButton.titleLabel()->text();
  ChromecastTracker::trackChromecastOverlayDismissedWithCTA(title);
  chromecastOverlayView_.reset();
}

void TabBarController::chromecastBecameAvailableNotificationReceived(const platform::Notification&) {
  displayChromecastOverlayViewIfNeeded();
}
