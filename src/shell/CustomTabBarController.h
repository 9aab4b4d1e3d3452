#pragma once
// A container that owns one CustomTabBar and shows the controller of the selected item as its only visible
// child, under the bar. Subclasses give the bar another data source or delegate by overriding
// tabBarDataSource() and tabBarDelegate().

#include "platform/ui/ViewController.h"
#include "shell/CustomTabBar.h"

#include <memory>

class CustomTabBarController : public ui::ViewController, public CustomTabBarDataSource, public CustomTabBarDelegate {
 public:
  // The tag that marks the bar among the container's subviews.
  static constexpr long kTabBarTag = -99;

  std::string className() const override { return "CustomTabBarController"; }

  std::shared_ptr<CustomTabBar> tabBar() const { return tabBar_; }
  std::shared_ptr<ui::ViewController> selectedViewController() const { return selectedViewController_.lock(); }

  virtual std::shared_ptr<CustomTabBarDelegate> tabBarDelegate();
  virtual std::shared_ptr<CustomTabBarDataSource> tabBarDataSource();

  // The controller's own answers, used when a subclass keeps it as the data source: a vertical bar in
  // landscape, a horizontal one in portrait, no thickness and no items.
  double heightOrWidthOfTabBarForLayoutAlignment(CustomTabBar&, CustomTabBarLayoutAlignment) override { return 0; }
  CustomTabBarLayoutAlignment layoutAlignmentOfTabBarForLayout(CustomTabBar&, CustomTabBarLayout layout) override {
    return layout == CustomTabBarLayoutLandscape ? CustomTabBarLayoutAlignmentVertical
                                                 : CustomTabBarLayoutAlignmentHorizontal;
  }
  unsigned long numberOfItemsInTabBar(CustomTabBar&) override { return 0; }
  std::shared_ptr<CustomTabBarItem> itemInTabBarAtIndex(CustomTabBar&, unsigned long) override { return nullptr; }

  void tabBarDidSelectItemAtIndex(CustomTabBar& bar, const std::shared_ptr<CustomTabBarItem>& item,
                                  unsigned long index) override;
  virtual void setSelectedViewController(const std::shared_ptr<ui::ViewController>& vc);
  void removeSelectedViewController();
  // A navigation controller goes back to its first screen alone (not animated); other controllers stay.
  void cleanViewControllerStack(const std::shared_ptr<ui::ViewController>& vc);
  void layoutTabBarForParentViewSize(ui::Size size);

  void viewDidLoad() override;
  void updateViewConstraints() override;
  void viewWillTransitionToSizeWithTransitionCoordinator(ui::Size size,
                                                         ui::ViewControllerTransitionCoordinator& coordinator) override;

 private:
  std::shared_ptr<CustomTabBar> tabBar_;
  std::weak_ptr<ui::ViewController> selectedViewController_;
};
