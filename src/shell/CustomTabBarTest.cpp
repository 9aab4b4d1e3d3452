// The generic tab bar: taps and their lock time, the three item flags, even layouts, the container's own
// answers in landscape, and the selection animation.

#include "platform/ui/EventInjector.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/BrandDeviceTest.h"
#include "shell/CustomTabBarController.h"

namespace {

// A container with n plain items, each with a navigation controller, that records the selections.
class TestTabs : public CustomTabBarController {
 public:
  explicit TestTabs(unsigned long n) : n_(n) {}
  double heightOrWidthOfTabBarForLayoutAlignment(CustomTabBar&, CustomTabBarLayoutAlignment) override { return 50; }
  unsigned long numberOfItemsInTabBar(CustomTabBar&) override { return n_; }
  std::shared_ptr<CustomTabBarItem> itemInTabBarAtIndex(CustomTabBar&, unsigned long i) override {
    auto item = CustomTabBarItem::initWithUnselectedViewSelectedView(
        CustomTabBarItemView::initWithTitleIcon("tab" + std::to_string(i), nullptr),
        CustomTabBarItemView::initWithTitleIcon("TAB" + std::to_string(i), nullptr));
    item->setViewController(ui::NavigationController::initWithRootViewController(std::make_shared<ui::ViewController>()));
    return item;
  }
  void tabBarDidSelectItemAtIndex(CustomTabBar& bar, const std::shared_ptr<CustomTabBarItem>& item,
                                  unsigned long index) override {
    selections.push_back(index);
    CustomTabBarController::tabBarDidSelectItemAtIndex(bar, item, index);
  }
  std::vector<unsigned long> selections;

 private:
  unsigned long n_;
};

class CustomTabBarTest : public BrandDeviceTest {
 protected:
  std::shared_ptr<TestTabs> show(unsigned long n) {
    tabs_ = std::make_shared<TestTabs>(n);
    window_ = ui::Window::initWithFrame({0, 0, 320, 568});
    window_->setRootViewController(tabs_);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    return tabs_;
  }
  void tap(unsigned long i) { ui::EventInjector(window_).tapView(tabs_->tabBar()->itemAtIndex(i)->view()); }
  std::shared_ptr<TestTabs> tabs_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(CustomTabBarTest, TapsWithinTheLockTimeAreDroppedAndSelectionFollowsTheFlags) {
  auto tabs = show(4);
  auto bar = tabs->tabBar();
  EXPECT_EQ(bar->tag(), CustomTabBarController::kTabBarTag);
  EXPECT_EQ(tabs->selections, (std::vector<unsigned long>{0}));  // the first item is selected at creation
  EXPECT_EQ(tabs->selectedViewController(), bar->itemAtIndex(0)->viewController());
  bar->setItemLockTime(0.2);
  advance(1);

  tap(1);
  advance(0.1);
  tap(2);  // 0.1 s after the accepted tap: dropped
  EXPECT_EQ(tabs->selections, (std::vector<unsigned long>{0, 1}));
  advance(0.15);
  tap(2);
  EXPECT_EQ(tabs->selections, (std::vector<unsigned long>{0, 1, 2}));
  EXPECT_TRUE(bar->itemAtIndex(2)->isSelected());
  EXPECT_FALSE(bar->itemAtIndex(1)->isSelected());
  EXPECT_TRUE(bar->itemAtIndex(2)->unselectedView()->isHidden());

  // A tap on the selected item is ignored unless the item asks to hear it again, and then its stack is cut
  // back to the root when it asks for that too.
  advance(1);
  tap(2);
  EXPECT_EQ(tabs->selections.size(), 3u);
  auto item = bar->itemAtIndex(2);
  auto nav = std::static_pointer_cast<ui::NavigationController>(item->viewController());
  nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
  item->setAlwaysReceiveSelectEvent(true);
  item->setCleanStackInSelectEvent(true);
  advance(1);
  tap(2);
  EXPECT_EQ(tabs->selections.size(), 4u);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // An item that acts as a button is reported but takes no selection; selectedIndex still follows.
  bar->itemAtIndex(3)->setChangeStateInSelectEvent(false);
  advance(1);
  tap(3);
  EXPECT_EQ(tabs->selections.back(), 3u);
  EXPECT_EQ(bar->selectedIndex(), 3u);
  EXPECT_EQ(bar->selectedItem(), bar->itemAtIndex(2));
  EXPECT_FALSE(bar->itemAtIndex(3)->isSelected());
  EXPECT_EQ(tabs->selectedViewController(), bar->itemAtIndex(3)->viewController());

  // Taps are dropped while the bar takes no touches.
  bar->setUserInteractionEnabled(false);
  advance(1);
  tabs->tabBar()->tapGestureRecognized(*bar->itemAtIndex(1)->view()->gestureRecognizers().front());
  EXPECT_EQ(tabs->selections.back(), 3u);
}

TEST_F(CustomTabBarTest, EvenLayoutsAndTheContainersOwnLandscapeAnswer) {
  auto tabs = show(4);
  auto bar = tabs->tabBar();
  EXPECT_EQ(bar->frame(), (ui::Rect{0, 518, 320, 50}));
  for (unsigned long i = 0; i < 4; ++i)
    EXPECT_EQ(bar->itemAtIndex(i)->view()->frame(), (ui::Rect{80.0 * double(i), 0, 80, 50})) << i;

  auto p0 = bar->layoutParamsFittingAvailableSizeEvenlyAtIndexAdjustFirstAndLastItemMarginForAlignment(
      {320, 50}, 0, true, CustomTabBarLayoutAlignmentHorizontal);
  auto p3 = bar->layoutParamsFittingAvailableSizeEvenlyAtIndexAdjustFirstAndLastItemMarginForAlignment(
      {320, 50}, 3, true, CustomTabBarLayoutAlignmentHorizontal);
  EXPECT_DOUBLE_EQ(p0.size.width, 70);
  EXPECT_DOUBLE_EQ(p0.spacing, 17.5);
  EXPECT_DOUBLE_EQ(p3.spacing, 0);
  EXPECT_DOUBLE_EQ(320 - (p0.spacing + 4 * p0.size.width), 22.5);

  // Wider than high: the controller's own answers give a vertical bar along the leading edge.
  tabs->layoutTabBarForParentViewSize({568, 320});
  window_->setFrame({0, 0, 568, 320});
  window_->layoutIfNeeded();
  EXPECT_EQ(bar->frame(), (ui::Rect{0, 0, 50, 320}));
}

TEST_F(CustomTabBarTest, SelectionAnimationPlaysOnceAndHidesOnDeselection) {
  auto tabs = show(2);
  auto item = tabs->tabBar()->itemAtIndex(1);
  std::vector<std::shared_ptr<ui::Image>> frames;
  for (int i = 0; i < 6; ++i) {
    auto bitmap = std::make_shared<platform::Bitmap>();
    bitmap->width = bitmap->height = 4 + i;
    bitmap->stride = bitmap->width * 4;
    bitmap->pixels.assign(size_t(bitmap->stride * bitmap->height), 0);
    frames.push_back(std::make_shared<ui::Image>(bitmap, 1));
  }
  item->setSelectedAnimationImagesCenterOffsetFpsIsAnimationBehind(frames, {2, 3}, 30, true);
  auto anim = item->selectedAnimationImageView();
  ASSERT_TRUE(anim);
  EXPECT_TRUE(anim->isHidden());
  EXPECT_EQ(item->view()->subviews().front(), anim) << "behind the appearances";
  EXPECT_DOUBLE_EQ(anim->animationDuration(), 0.2);
  EXPECT_EQ(anim->animationRepeatCount(), 1);

  advance(1);
  tap(1);
  EXPECT_FALSE(anim->isHidden());
  EXPECT_TRUE(anim->isAnimating());
  advance(0.25);
  EXPECT_FALSE(anim->isAnimating());
  EXPECT_EQ(anim->displayedImage(), frames.back()) << "rests on the last frame";
  advance(1);
  tap(0);
  EXPECT_TRUE(anim->isHidden());
}

}  // namespace
