#pragma once
// The window's root screen from the start sequence on. It plays the splash while start-up runs, shows the
// one-time advertising disclosure and the provider's logo over it, puts the tab bar behind the splash when the
// menu is ready, and ends the splash when the first tab screen has its content. Afterwards it only holds the tab
// bar controller, through which the application delegate reaches the tab bar.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

namespace ui {
class Button;
class Label;
class View;
}
class DistributorDataModel;
class LoadingView;
class TabBarController;

class MainContainerViewController : public ui::ViewController {
 public:
  // How long the splash waits for the first tab screen once the tab bar is behind it. A first tab that
  // never reports its content (a screen other than the home screen, a layout without the modules the home
  // screen counts) must not keep the viewer on the splash for ever.
  static constexpr double kInitialLoadTimeout = 6;

  MainContainerViewController();
  ~MainContainerViewController() override;
  std::string className() const override { return "MainContainerViewController"; }
  void viewDidLoad() override;

  std::shared_ptr<ui::Label> createCopyrightLabel();
  void presentAdDisclosureIfNeeded();
  void onDistributorSetNotificationReceived(const platform::Notification& note);
  void presentLogoForDistributor(const std::shared_ptr<DistributorDataModel>& distributor);
  void onConfigServicesLoadCompleted();
  void onInitialLoadCompletedNotificationReceived();

  // The tab bar facade; before the tab bar exists each answers nil, NO or 0 and changes nothing.
  std::shared_ptr<ui::ViewController> tabBarSelectedViewController() const;
  std::shared_ptr<ui::ViewController> tabBarPresentedModalViewController() const;
  void setTabBarHidden(bool hidden);
  bool isTabBarHidden() const;
  double tabBarHeight() const;
  std::shared_ptr<ui::Button> zelvorLogoButton() const;
  void enableUserInteractionTabBar(bool enabled);
  void tabBarPresentLiveViewController();

  std::shared_ptr<TabBarController> tabBarViewController() const { return tabBarViewController_; }
  void setTabBarViewController(std::shared_ptr<TabBarController> c) { tabBarViewController_ = std::move(c); }
  std::shared_ptr<LoadingView> loadingView() const { return loadingView_; }
  void setLoadingView(std::shared_ptr<LoadingView> v) { loadingView_ = std::move(v); }
  // How many times the start-up flow said the main view could be shown.
  long loadCompletedCount() const { return loadCompletedCount_; }
  // The splash has ended and only the tab bar is left.
  bool isSplashFinished() const { return splashFinished_; }
  // The first screen has loaded (or the splash gave up waiting for it): links are handled from now on.
  bool isInitialLoadComplete() const { return splashEnding_; }

 private:
  void stopObserving(std::optional<platform::ObserverToken>& token);
  std::shared_ptr<TabBarController> tabBarViewController_;
  std::shared_ptr<LoadingView> loadingView_;
  std::optional<platform::ObserverToken> distributorToken_;
  std::optional<platform::ObserverToken> initialLoadToken_;
  std::shared_ptr<platform::Timer> initialLoadTimer_;
  long loadCompletedCount_ = 0;
  bool splashEnding_ = false;
  bool splashFinished_ = false;
};
