#pragma once
// Turns the navigation menu of the layout service into the tab bar: which menu items become tab items and
// which go to the more list (a phone shows at most a handful of items), the screen of every item inside its
// own navigation controller, the tab items with their icons, titles and selection behaviour, and the
// position and size of every item per brand and device.

#include "config/MenuModel.h"
#include "platform/ui/Color.h"
#include "shell/CustomTabBar.h"

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

// Any type text outside the table reads as featured.
enum MenuItemType : long {
  MenuItemTypeFeatured = 0,
  MenuItemTypeAllShows = 1,
  MenuItemTypeGames = 2,
  MenuItemTypeEnEspanol = 3,
  MenuItemTypeFavorites = 4,
  MenuItemTypeLive = 5,
  MenuItemTypeSettings = 6,
  MenuItemTypeRadio = 7,
  MenuItemTypeMore = 8,
};

class TabBarDataSource : public CustomTabBarDataSource, public std::enable_shared_from_this<TabBarDataSource> {
 public:
  // "Not found" of an index lookup: the largest signed integer.
  static constexpr unsigned long kNotFound = LONG_MAX;
  // The title of the tab item that opens the more list.
  static constexpr const char* kMoreTitle = "MORE";

  TabBarDataSource();

  // Type text to type: "featured" 0 ... "more" 8.
  static const std::map<std::string, long>& allMenuItems();
  // The most tab items a phone shows without a more item, and how many stay tab items when there are more.
  static unsigned long phoneTabLimit();
  static unsigned long phoneTabsBeforeMore();

  // Every menu item in tab-bar order (on a phone with a more list, the radio item opens the list); computed
  // on first use from the menu of that moment and kept.
  const std::vector<std::shared_ptr<MenuModel>>& allMenuModels();
  // The items that become tab items, the more item included; kept like allMenuModels.
  const std::vector<std::shared_ptr<MenuModel>>& visibleMenuModels();
  std::vector<std::shared_ptr<MenuModel>> menuModelsInMoreOption();

  static long menuItemTypeFromString(const std::optional<std::string>& type);
  static std::optional<std::string> stringFromMenuItemType(long type);
  long menuItemTypeAtIndex(unsigned long index);
  unsigned long indexOfMenuItemType(long type);
  bool isMenuItemTypeVisible(long type) { return indexOfMenuItemType(type) != kNotFound; }
  std::shared_ptr<MenuModel> menuModelForMenuItemType(long type);
  unsigned long numberOfItemsInTabBar() { return visibleMenuModels().size(); }

  // A new screen of the item inside a new navigation controller with its bar hidden; null for the radio
  // and more items.
  std::shared_ptr<ui::NavigationController> navigationControllerForMenuModel(const std::shared_ptr<MenuModel>& model);
  // The one place where a menu type becomes its screen.
  static std::shared_ptr<ui::ViewController> screenForMenuItemType(long type, const MenuModel& model,
                                                                   const std::optional<std::string>& settingsTitle);
  // Whether a screen (the root of a tab's navigation stack) is the screen of that menu type.
  static bool isScreenOfMenuItemType(const std::shared_ptr<ui::ViewController>& screen, long type);

  std::shared_ptr<CustomTabBarItemView> itemViewWithTitleTextColorIconName(const std::optional<std::string>& title,
                                                                           const std::optional<ui::Color>& textColor,
                                                                           const std::string& iconName);

  std::shared_ptr<ui::Image> tabBarBackgroundImage();
  double unavailableWidthForMenuItems() const { return unavailableWidthForMenuItems_; }
  void setUnavailableWidthForMenuItems(double w) { unavailableWidthForMenuItems_ = w; }
  // The width at the bar's leading end that the brand logo button takes on tablets (0 on phones).
  double leadingUnavailableWidthForMenuItems() const { return leadingUnavailableWidthForMenuItems_; }
  void setLeadingUnavailableWidthForMenuItems(double w) { leadingUnavailableWidthForMenuItems_ = w; }

  // The tab bar's questions.
  unsigned long numberOfItemsInTabBar(CustomTabBar&) override { return numberOfItemsInTabBar(); }
  std::shared_ptr<CustomTabBarItem> itemInTabBarAtIndex(CustomTabBar& bar, unsigned long index) override;
  double heightOrWidthOfTabBarForLayoutAlignment(CustomTabBar& bar, CustomTabBarLayoutAlignment alignment) override;
  bool providesBackgroundImages() const override { return true; }
  std::shared_ptr<ui::Image> backgroundImageOfTabbarForLayout(CustomTabBar& bar, CustomTabBarLayout layout) override;
  CustomTabBarLayoutAlignment layoutAlignmentOfTabBarForLayout(CustomTabBar&, CustomTabBarLayout) override {
    return CustomTabBarLayoutAlignmentHorizontal;
  }
  std::optional<CustomTabBarItemLayoutParams> layoutParamsOfItemInTabBarAtIndexForLayout(
      CustomTabBar& bar, unsigned long index, CustomTabBarLayout layout) override;

  static CustomTabBarItemLayoutParams centeredLayoutParamsOfItemInTabBarAtIndexItemSizeSpaceBetweenItemsTabBarMargin(
      double barWidth, unsigned long index, unsigned long count, ui::Size itemSize, double space, double margin);
  CustomTabBarItemLayoutParams zelvorQVLayoutParamsOfItemInTabBarAtIndexForLayoutAlignmentWithAvailableSizeForItemsTabBarWidth(
      CustomTabBar& bar, unsigned long index, CustomTabBarLayoutAlignment alignment, ui::Size available,
      double barWidth);

  // 0.85 on a phone whose screen is at most 320 points wide, else 1.
  static double smallPhoneScale();

 private:
  std::optional<std::vector<std::shared_ptr<MenuModel>>> allMenuModels_;
  std::optional<std::vector<std::shared_ptr<MenuModel>>> visibleMenuModels_;
  std::shared_ptr<ui::Image> tabBarBackgroundImage_;
  bool triedBackgroundImage_ = false;
  double unavailableWidthForMenuItems_ = 0;
  double leadingUnavailableWidthForMenuItems_ = 0;

  // A centred tablet row, kept between the logo button and the provider button (see the .cpp).
  CustomTabBarItemLayoutParams tabletRowParams(double barWidth, unsigned long index, unsigned long count,
                                               ui::Size itemSize, double space, double margin) const;
};
