#pragma once
// The application's own tab bar: it asks its data source for its items once, lays them out along its axis
// (a row along the bottom edge, or a column along the leading edge), turns taps into selections, drops taps
// that come within the lock time of the last accepted one, and reports every selection to its delegate.

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"
#include "shell/CustomTabBarItem.h"

#include <memory>
#include <vector>

namespace ui {
class GestureRecognizer;
class Image;
class ImageView;
}  // namespace ui

class CustomTabBar;

using CustomTabBarLayout = long;
inline constexpr CustomTabBarLayout CustomTabBarLayoutPortrait = 0;
inline constexpr CustomTabBarLayout CustomTabBarLayoutLandscape = 1;

using CustomTabBarLayoutAlignment = long;
// Along the bottom edge, items in a row from the leading edge.
inline constexpr CustomTabBarLayoutAlignment CustomTabBarLayoutAlignmentHorizontal = 0;
// Along the leading edge, items in a column from the top.
inline constexpr CustomTabBarLayoutAlignment CustomTabBarLayoutAlignmentVertical = 1;

struct CustomTabBarItemLayoutParams {
  double margin = 0;   // distance from the bar's outer edge (bottom when horizontal, leading when vertical)
  double spacing = 0;  // gap before the item: from the previous item, or from the start of the bar
  ui::Size size;
};

class CustomTabBarDataSource {
 public:
  virtual ~CustomTabBarDataSource() = default;
  // Thickness of the bar: its height when horizontal, its width when vertical.
  virtual double heightOrWidthOfTabBarForLayoutAlignment(CustomTabBar& bar, CustomTabBarLayoutAlignment alignment) = 0;
  virtual CustomTabBarLayoutAlignment layoutAlignmentOfTabBarForLayout(CustomTabBar& bar, CustomTabBarLayout layout) = 0;
  // Asked once, when the bar is made.
  virtual unsigned long numberOfItemsInTabBar(CustomTabBar& bar) = 0;
  virtual std::shared_ptr<CustomTabBarItem> itemInTabBarAtIndex(CustomTabBar& bar, unsigned long index) = 0;
  // Optional: nullopt spreads the items evenly.
  virtual std::optional<CustomTabBarItemLayoutParams> layoutParamsOfItemInTabBarAtIndexForLayout(
      CustomTabBar& bar, unsigned long index, CustomTabBarLayout layout) {
    return std::nullopt;
  }
  // Optional: whether the data source gives background images at all, and the image of a layout.
  virtual bool providesBackgroundImages() const { return false; }
  virtual std::shared_ptr<ui::Image> backgroundImageOfTabbarForLayout(CustomTabBar& bar, CustomTabBarLayout layout) {
    return nullptr;
  }
};

class CustomTabBarDelegate {
 public:
  virtual ~CustomTabBarDelegate() = default;
  virtual void tabBarDidSelectItemAtIndex(CustomTabBar& bar, const std::shared_ptr<CustomTabBarItem>& item,
                                          unsigned long index) {}
};

class CustomTabBar : public ui::View {
 public:
  // Builds the items at once; both objects are kept weakly.
  static std::shared_ptr<CustomTabBar> initWithDelegateDataSource(std::weak_ptr<CustomTabBarDelegate> delegate,
                                                                  std::weak_ptr<CustomTabBarDataSource> dataSource);
  std::string className() const override { return "CustomTabBar"; }

  std::shared_ptr<CustomTabBarDelegate> delegate() const { return delegate_.lock(); }
  std::shared_ptr<CustomTabBarDataSource> dataSource() const { return dataSource_.lock(); }
  const std::vector<std::shared_ptr<CustomTabBarItem>>& items() const { return items_; }
  std::shared_ptr<CustomTabBarItem> selectedItem() const { return selectedItem_.lock(); }
  unsigned long selectedIndex() const { return selectedIndex_; }
  double itemLockTime() const { return itemLockTime_; }
  void setItemLockTime(double seconds) { itemLockTime_ = seconds; }
  double lastItemTappedTime() const { return lastItemTappedTime_; }
  void setLastItemTappedTime(double t) { lastItemTappedTime_ = t; }
  CustomTabBarLayout layout() const { return layout_; }
  std::shared_ptr<ui::ImageView> backgroundImageView() const { return backgroundImageView_; }

  // The index must be within items().
  void setSelectedIndex(unsigned long index);
  void setSelectedItem(const std::shared_ptr<CustomTabBarItem>& item);
  std::shared_ptr<CustomTabBarItem> itemAtIndex(unsigned long index) const;
  // items().size() when the item is not in the bar.
  unsigned long indexOfItem(const std::shared_ptr<CustomTabBarItem>& item) const;

  // The room for the items: horizontal, the superview's width by the bar's thickness; vertical, the
  // thickness by the superview's height.
  ui::Size sizeForAlignment(CustomTabBarLayoutAlignment alignment);
  CustomTabBarItemLayoutParams layoutParamsFittingAvailableSizeEvenlyForAlignment(ui::Size available,
                                                                                  CustomTabBarLayoutAlignment alignment);
  // The even parameters with narrower items and the first one moved in from the leading end.
  CustomTabBarItemLayoutParams layoutParamsFittingAvailableSizeEvenlyAtIndexAdjustFirstAndLastItemMarginForAlignment(
      ui::Size available, unsigned long index, bool adjust, CustomTabBarLayoutAlignment alignment);

  // A tap on an item view (its tag is the item's index).
  void tapGestureRecognized(ui::GestureRecognizer& recognizer);
  void updateConstraints() override;

 private:
  void setupItems();
  void layoutBackgroundView();
  void layoutItems();

  std::weak_ptr<CustomTabBarDelegate> delegate_;
  std::weak_ptr<CustomTabBarDataSource> dataSource_;
  std::vector<std::shared_ptr<CustomTabBarItem>> items_;
  std::weak_ptr<CustomTabBarItem> selectedItem_;
  unsigned long selectedIndex_ = 0;
  double itemLockTime_ = 0;
  double lastItemTappedTime_ = 0;
  CustomTabBarLayout layout_ = CustomTabBarLayoutPortrait;
  std::shared_ptr<ui::ImageView> backgroundImageView_;
};
