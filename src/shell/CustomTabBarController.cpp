/*
 * Swaps child controllers in a container as its tab bar reports selections, and pins the bar along
 * the bottom or the leading edge. viewDidLoad builds the bar and makes the first selection. Each
 * select event handled here may first cut the item's stack, then reaches
 * setSelectedViewController, which detaches the old child before attaching the new one. Layout is
 * a separate path: constraint updates and size transitions both end in
 * layoutTabBarForParentViewSize.
 */
#include "shell/CustomTabBarController.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"

using namespace ui;

std::shared_ptr<CustomTabBarDelegate> CustomTabBarController::tabBarDelegate() {
  // The controller must already be owned by a shared_ptr, so this cannot be called from a
  // constructor.
  return std::dynamic_pointer_cast<CustomTabBarController>(shared_from_this());
}

std::shared_ptr<CustomTabBarDataSource> CustomTabBarController::tabBarDataSource() {
  return std::dynamic_pointer_cast<CustomTabBarController>(shared_from_this());
}

void CustomTabBarController::viewDidLoad() {
  ViewController::viewDidLoad();
  tabBar_ = CustomTabBar::initWithDelegateDataSource(tabBarDelegate(), tabBarDataSource());
  tabBar_->setTag(kTabBarTag);
  // Shows the first item's controller through the delegate; the data source must give at least one item.
  if (!tabBar_->items().empty()) tabBar_->setSelectedIndex(0);
  view()->addSubview(tabBar_);
}

void CustomTabBarController::tabBarDidSelectItemAtIndex(CustomTabBar&, const std::shared_ptr<CustomTabBarItem>& item,
                                                        unsigned long) {
  if (!item || !item->viewController()) return;
  // The stack is cut before the swap, and also when this controller is already showing, since
  // setSelectedViewController then returns at once.
  if (item->cleanStackInSelectEvent()) cleanViewControllerStack(item->viewController());
  setSelectedViewController(item->viewController());
}

void CustomTabBarController::cleanViewControllerStack(const std::shared_ptr<ViewController>& vc) {
  auto nav = std::dynamic_pointer_cast<NavigationController>(vc);
  // An empty stack has no front() to keep, and a stack of one is already at its root.
  if (!nav || nav->viewControllers().size() <= 1) return;
  nav->setViewControllersAnimated({nav->viewControllers().front()}, false);
}

void CustomTabBarController::removeSelectedViewController() {
  auto current = selectedViewController();
  if (!current) return;
  current->willMoveToParentViewController(nullptr);
  // viewIfLoaded avoids loading a view merely to remove it.
  if (auto v = current->viewIfLoaded()) v->removeFromSuperview();
  current->removeFromParentViewController();
  selectedViewController_.reset();
}

void CustomTabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
  auto current = selectedViewController();
  if (current == vc) return;
  if (current) removeSelectedViewController();
  if (!vc) return;
  addChildViewController(vc);
  auto root = view();
  auto childView = vc->view();
  root->addSubview(childView);
  // Once the bar is a subview, a newly added child would land on top of it and cover it.
  root->sendSubviewToBack(childView);
  selectedViewController_ = vc;
  vc->didMoveToParentViewController(this);
  // The child runs under the bar.
  ConstraintMaker::remakeConstraints(childView, [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
}

void CustomTabBarController::layoutTabBarForParentViewSize(Size size) {
  if (!tabBar_) return;
  // A square counts as landscape; 320 by 568 is portrait.
  CustomTabBarLayout layout = size.width >= size.height ? CustomTabBarLayoutLandscape : CustomTabBarLayoutPortrait;
  auto source = tabBarDataSource();
  auto alignment = source ? source->layoutAlignmentOfTabBarForLayout(*tabBar_, layout)
                          : CustomTabBarLayoutAlignmentHorizontal;
  double thickness = source ? source->heightOrWidthOfTabBarForLayoutAlignment(*tabBar_, alignment) : 0;
  // Remade, not updated: a horizontal bar is tied to the trailing edge and a vertical one to the
  // full height, so leftovers from the other alignment would conflict. With a thickness of 50 in
  // 320 by 568, the horizontal bar's frame is (0, 518, 320, 50).
  ConstraintMaker::remakeConstraints(tabBar_, [&](ConstraintMaker& m) {
    m.bottom().leading().equalToSuperview();
    if (alignment == CustomTabBarLayoutAlignmentHorizontal) {
      m.height().equalTo(thickness);
      m.trailing().equalToSuperview();
    } else {
      m.width().equalTo(thickness);
      m.height().equalToSuperview();
    }
  });
  tabBar_->setNeedsUpdateConstraints();
}

void CustomTabBarController::updateViewConstraints() {
  // Asking for view() before it is loaded would load it just for layout.
  if (isViewLoaded()) layoutTabBarForParentViewSize(view()->bounds().size);
  ViewController::updateViewConstraints();
}

void CustomTabBarController::viewWillTransitionToSizeWithTransitionCoordinator(Size size,
                                                                              ViewControllerTransitionCoordinator& c) {
  ViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, c);
  // The size passed in is the one to come, which the view's bounds may not show yet.
  layoutTabBarForParentViewSize(size);
}
