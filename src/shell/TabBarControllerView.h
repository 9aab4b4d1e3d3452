#pragma once
// The view of the tab bar controller. The selected screen, the tab bar and the more list live in it; it adds
// and places the brand logo button (tablets), the television-provider button at the trailing end of the bar
// and the holder of the cast button, and it opens and closes the more list.

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "shell/TabBarMoreView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TabBarControllerView : public ui::View {
 public:
  using Action = ui::Control::Action;

  std::string className() const override { return "TabBarControllerView"; }

  // Adds the controls; called once, after the controller's view has loaded.
  void setupSubviews();
  // The orientation is not used: the controls follow the view's size.
  void layoutViewForOrientation(long orientation);
  void layoutZelvorLogoButton();
  void layoutDistributorButton();
  void layoutChromecastButton();

  // The brand logo button, made on first use. It takes touches on tablets only.
  std::shared_ptr<ui::Button> zelvorLogoButton();
  void addZelvorLogoButtonTargetAction(const void* target, Action action);
  void animateLogoButton();
  void showZelvorLogoButton(bool show);

  // With a URL the provider's logo is loaded; without one the lock key shows. The completion gets the width
  // the tab items must leave free at the trailing end of the bar.
  void setDistributorButtonImageWithURLCompletion(const std::optional<std::string>& url,
                                                  std::function<void(double)> completion);
  void setDistributorButtonImage(std::shared_ptr<ui::Image> image);
  ui::Size distributorButtonSize();
  double distributorButtonTrailing() const;
  // How far from the leading edge the logo button reaches on a tablet (its inset and width); 0 on a phone.
  double zelvorLogoButtonTrailingEdge();
  void showDistributorButton(bool show);
  void enableDistributorButton(bool enable);
  void addDistributorButtonTargetAction(const void* target, Action action);

  void openMoreViewWithMenuModelsDelegate(std::vector<std::shared_ptr<MenuModel>> models,
                                          std::weak_ptr<TabBarMoreViewDelegate> delegate);
  void closeMoreView();
  std::shared_ptr<TabBarMoreView> moreView();

  bool isPresentingSettingsScreen() const { return isPresentingSettingsScreen_; }
  void setIsPresentingSettingsScreen(bool v) { isPresentingSettingsScreen_ = v; }
  bool isPresentingLiveScreen() const { return isPresentingLiveScreen_; }
  void setIsPresentingLiveScreen(bool v) { isPresentingLiveScreen_ = v; }
  bool isMoreViewOpened() const { return moreViewOpened_; }
  bool isDisplayingLockKeyIcon() const { return displayingLockKeyIcon_; }
  std::shared_ptr<ui::View> chromecastButton() const { return chromecastButton_; }
  std::shared_ptr<ui::Button> distributorButton() const { return distributorButton_; }

  // The tab bar among the subviews (by its tag), or null.
  std::shared_ptr<ui::View> tabBarView();

 private:
  void handleDistributorImage(std::shared_ptr<ui::Image> image, const std::function<void(double)>& completion);

  bool isPresentingSettingsScreen_ = false;
  bool isPresentingLiveScreen_ = false;
  bool moreViewOpened_ = false;
  bool displayingLockKeyIcon_ = false;
  std::shared_ptr<ui::View> chromecastButton_;
  std::shared_ptr<ui::Button> zelvorLogoButton_;
  std::shared_ptr<ui::Button> distributorButton_;
  std::shared_ptr<TabBarMoreView> moreView_;
};
