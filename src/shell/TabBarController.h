#pragma once
// The navigation frame of the application: the tab bar built from the layout service's menu, the screen of
// the selected tab above it, the more list for what does not fit on a phone, the brand logo button, the
// television-provider button and the holder of the cast button. It also turns deep links into navigation,
// offers the provider sign-in and runs the radio from its tab item.
//
// The main container makes one with std::make_shared when the menu is ready, adds it as a child with its
// view pinned to all edges, and calls onInitialLoadCompleted when the splash has finished.

#include "cast/ui/ChromecastOverlayView.h"
#include "config/ShowModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/CustomTabBarController.h"
#include "shell/DeepLinkNotifications.h"
#include "shell/TabBarControllerView.h"
#include "shell/TabBarDataSource.h"
#include "signin/SignInNotifications.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class NavigationController;
}  // namespace ui
class DistributorDataModel;

// Posted by the cast subsystem ("AdobePassLoggedOut" comes with the sign-in's notifications).
inline constexpr const char* kChromecastBecameAvailableNotification = "chromecastBecameAvailableNotification";

class RadioFlyoutView;
class RadioPlayerDelegate;

class ChromecastTracker;
class ChromecastMenuDataSource;

class TabBarController : public CustomTabBarController,
                         public ShowModelDelegate,
                         public TabBarMoreViewDelegate,
                         public ChromecastOverlayViewDelegate {
 public:
  static constexpr double kItemLockTime = 0.2;

  TabBarController();
  ~TabBarController() override;
  std::string className() const override { return "TabBarController"; }

  // --- Used by the main container and the application delegate's facade ---
  void setTabBarHidden(bool hidden);
  bool isTabBarHidden() const { return tabBarHidden_; }
  // The brand logo button (on a phone another screen places it; it takes touches on tablets only).
  std::shared_ptr<ui::Button> zelvorLogoButton();
  // Starts the logo animation and shows the cast coach mark when due.
  void onInitialLoadCompleted();
  void openLiveTabBarItem();
  // The navigation controller of the selected tab (or of the screen chosen from the more list), and the
  // screen on top of it.
  std::shared_ptr<ui::NavigationController> selectedNavigationController() const;
  std::shared_ptr<ui::ViewController> tabBarSelectedViewController() const;
  // Height of the bar (its bounds).
  double tabBarHeight() const;

  // --- Navigation ---
  void openFeaturedViewController();
  void openAllShowsViewController();
  void toogleMoreView();
  void selectMoreMenuItemWithType(long type);
  void selectMoreMenuItemWithTypeNavigationController(long type, std::shared_ptr<ui::NavigationController> nav);
  void selectMoreMenuItemWithModelNavigationController(const std::shared_ptr<MenuModel>& model,
                                                       std::shared_ptr<ui::NavigationController> nav);
  void openShowViewControllerWithShowIdVideoIdTileGroupContentType(const std::string& showId,
                                                                   const std::optional<std::string>& videoId,
                                                                   long contentType);
  void showModelLayoutDataForShowIdTileGroupContentType(const std::string& showId, long contentType);

  // --- Television provider and sign-in ---
  void setCurrentDistributorModelWithDictionary(const platform::Value& dictionary);
  void setCurrentDistributorModel(std::shared_ptr<DistributorDataModel> model);
  std::shared_ptr<DistributorDataModel> currentDistributorModel() const { return currentDistributorModel_; }
  std::optional<std::string> getDistributorURL() const;
  void openDistributorWebPage();
  void presentAuthenticationFlow();
  void presentAuthenticationFlowIfNeeded();
  void zelvorLogoButtonTapped();
  void distributorButtonTapped();

  // --- Notifications ---
  void addNotifications();
  void removeNotifications();
  void sDistributorSetNotificationReceived(const platform::Notification& n);
  void sAdobePassLoggedOutNotificationReceived(const platform::Notification& n);
  void sDeepLinkLaunchFeaturedNotificationReceived(const platform::Notification& n);
  void sDeepLinkMVPDStartNotificationReceived(const platform::Notification& n);
  void sDeepLinkLaunchShowsNotificationReceived(const platform::Notification& n);
  void sDeepLinkLaunchShowNotificationReceived(const platform::Notification& n);
  void sDeepLinkLaunchVideoNotificationReceived(const platform::Notification& n);
  void sDeepLinkLaunchGameNotificationReceived(const platform::Notification& n);
  void sDeepLinkLaunchGamesNotificationReceived(const platform::Notification& n);
  void sDeepLinkLaunchLiveNotificationReceived(const platform::Notification& n);
  void chromecastBecameAvailableNotificationReceived(const platform::Notification& n);
  void appDidBecomeActive(const platform::Notification& n);

  // --- Delegates ---
  void layoutDataReadyWithStyle(const platform::Value& modules, const platform::Value& style) override;
  void onAllModuleComponentsReady(const platform::Value& modules) override;
  void onParsingServiceError() override;
  void tabBarMoreViewDidTapBackgrondView(ui::GestureRecognizer& recognizer) override;
  void tabBarMoreViewDidSelectMenuModel(TabBarMoreView& view, const std::shared_ptr<MenuModel>& model) override;

  // --- Radio and cast ---
  void handleRadioSelectedItem(const std::shared_ptr<CustomTabBarItem>& item);
  void stopRadio();
  void displayChromecastOverlayViewIfNeeded();
  void displayChromecastOverlay();
  std::shared_ptr<ui::ViewController> currentSelectedViewController() const;
  void chromecastOverlayViewDidTapOkButton(ChromecastOverlayView& overlay, ui::Button& okButton) override;
  std::shared_ptr<ChromecastOverlayView> chromecastOverlayView() const { return chromecastOverlayView_; }
  std::shared_ptr<ChromecastMenuDataSource> chromecastMenuDataSource() const { return chromecastMenuDataSource_; }

  // --- Steps ---
  void setChromecastButtonHiddenForMenuIndex(unsigned long index);
  void trackSelectedItemAtIndex(unsigned long index);
  std::string linkNameFromMenuItemType(long type) const;
  void layoutMainViewWithSize(ui::Size size);

  // --- Overrides ---
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void updateViewConstraints() override;
  void viewWillTransitionToSizeWithTransitionCoordinator(ui::Size size,
                                                         ui::ViewControllerTransitionCoordinator& coordinator) override;
  std::shared_ptr<CustomTabBarDataSource> tabBarDataSource() override;
  void setSelectedViewController(const std::shared_ptr<ui::ViewController>& vc) override;
  void tabBarDidSelectItemAtIndex(CustomTabBar& bar, const std::shared_ptr<CustomTabBarItem>& item,
                                  unsigned long index) override;

  // --- Fields ---
  std::shared_ptr<TabBarControllerView> mainView() const { return mainView_; }
  std::shared_ptr<RadioFlyoutView> radioFlyoutView() const { return radioFlyout_; }
  std::shared_ptr<TabBarDataSource> dataSource();
  bool isMoreViewItemSelected() const { return moreViewItemSelected_; }
  unsigned long indexSelectedBeforeOpenMore() const { return indexSelectedBeforeOpenMore_; }
  std::shared_ptr<ShowModel> showModel() const { return showModel_; }
  const std::optional<std::string>& deeplinkVideoId() const { return deeplinkVideoId_; }

 private:
  // Selects the tab of a type when it is a tab, else shows it through the more list.
  void openMenuItemType(long type);
  // True while the show page flow belongs to the last link posted; a flow that a later link superseded is
  // dropped here, so that its replies open nothing.
  bool isShowFlowCurrent();
  std::weak_ptr<TabBarController> weakSelf();

  std::shared_ptr<TabBarControllerView> mainView_;
  std::shared_ptr<ChromecastTracker> chromecastTracker_;
  std::shared_ptr<ChromecastOverlayView> chromecastOverlayView_;
  std::shared_ptr<ChromecastMenuDataSource> chromecastMenuDataSource_;
  // The radio item's flyout while it is open, and the bar's own listener of the radio (TabBarControllerRadio.cpp).
  std::shared_ptr<RadioFlyoutView> radioFlyout_;
  std::shared_ptr<RadioPlayerDelegate> radioListener_;
  void removeRadioFlyout();
  std::shared_ptr<TabBarDataSource> dataSource_;
  std::shared_ptr<DistributorDataModel> currentDistributorModel_;
  bool moreViewItemSelected_ = false;
  unsigned long indexSelectedBeforeOpenMore_ = 0;
  std::shared_ptr<ShowModel> showModel_;
  std::optional<std::string> deeplinkVideoId_;
  std::uint64_t showFlowLink_ = 0;  // the posted-link count of the link that started the show page flow
  bool shouldSetupChromecastButton_ = false;
  bool tabBarHidden_ = false;
  std::vector<platform::ObserverToken> observers_;
};
