/*
 * Builds tab items from the service's menu and places them per brand and device. The menu is read
 * once: allMenuModels orders it, visibleMenuModels cuts it down to the tabs, and the lookups and
 * the more list work from these two kept lists. itemInTabBarAtIndex gives an item its views,
 * screen and selection flags. The layout methods count and measure the items already in the bar,
 * so those must be there first. A changed reserved width shows only once the bar is laid out
 * again.
 */
#include "shell/TabBarDataSource.h"
#include "favorites/FavoritesManager.h"

#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/DeviceUtility.h"
#include "platform/ui/Window.h"
#include "shell/Utilities.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

using namespace ui;

namespace {

// Works byte by byte. The cast is needed because std::toupper is undefined for a negative char,
// which a byte of a non-ASCII title can be.
std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The pattern must hold exactly one %s. A result longer than 255 characters is cut, not
// overflowed.
std::string iconName(const char* pattern, const std::string& type) {
  char buf[256];
  std::snprintf(buf, sizeof buf, pattern, type.c_str());
  return buf;
}

}  // namespace

TabBarDataSource::TabBarDataSource() {
  // Made before any screen, so that the favourites count activity from the first tap on.
  FavoritesManager::sharedManager();
}

const std::map<std::string, long>& TabBarDataSource::allMenuItems() {
  // Each number occurs once, so stringFromMenuItemType can search the table backwards and find a
  // single key.
  static const std::map<std::string, long> table = {
      {"featured", MenuItemTypeFeatured}, {"allshows", MenuItemTypeAllShows}, {"games", MenuItemTypeGames},
      {"en_espanol", MenuItemTypeEnEspanol}, {"favorites", MenuItemTypeFavorites}, {"live", MenuItemTypeLive},
      {"settings", MenuItemTypeSettings}, {"radio", MenuItemTypeRadio}, {"more", MenuItemTypeMore},
  };
  return table;
}

unsigned long TabBarDataSource::phoneTabLimit() { return ServiceCallDM::getBrand() == 2 ? 4 : 5; }
// Must stay one below phoneTabLimit: the more item takes the last place, so a long menu fills the
// phone's bar exactly to the limit (4 + 1 or 3 + 1).
unsigned long TabBarDataSource::phoneTabsBeforeMore() { return ServiceCallDM::getBrand() == 2 ? 3 : 4; }

const std::vector<std::shared_ptr<MenuModel>>& TabBarDataSource::allMenuModels() {
  // Being set, not being non-empty, marks the list as computed. An empty menu is kept too, so the
  // menu has to be loaded before the first call.
  if (allMenuModels_) return *allMenuModels_;
  auto menu = ServiceCallManager::instance()->menuModels();
  if (!DeviceUtility::isTablet() && menu.size() > phoneTabLimit()) {
    // The radio item leads the more list.
    std::shared_ptr<MenuModel> radio;
    std::vector<std::shared_ptr<MenuModel>> rest;
    for (auto& m : menu) {
      if (m->type && *m->type == "radio") radio = m;
      else rest.push_back(m);
    }
    if (radio) {
      // With a limit of 5, the menu featured, allshows, games, live, settings, radio leaves five
      // items in rest. The radio goes in at index 4, just before settings, which is where
      // menuModelsInMoreOption starts. Without a radio item the menu keeps its order.
      rest.insert(rest.begin() + long(std::min<size_t>(phoneTabsBeforeMore(), rest.size())), radio);
      menu = std::move(rest);
    }
  }
  allMenuModels_ = std::move(menu);
  return *allMenuModels_;
}

const std::vector<std::shared_ptr<MenuModel>>& TabBarDataSource::visibleMenuModels() {
  if (visibleMenuModels_) return *visibleMenuModels_;
  const auto& all = allMenuModels();
  if (!DeviceUtility::isTablet() && all.size() > phoneTabLimit()) {
    std::vector<std::shared_ptr<MenuModel>> visible(all.begin(), all.begin() + long(phoneTabsBeforeMore()));
    auto more = MenuModel::initWithTitleWithMetaData(upper("more"), nullptr);
    // The lookups go by this text; a model without a type would read as featured.
    more->type = "more";
    visible.push_back(more);
    visibleMenuModels_ = std::move(visible);
  } else {
    visibleMenuModels_ = all;
  }
  return *visibleMenuModels_;
}

// Ask only when a more item is among the tabs. The count alone is checked, not the device, so a
// long tablet menu would also return items that are already tabs.
std::vector<std::shared_ptr<MenuModel>> TabBarDataSource::menuModelsInMoreOption() {
  const auto& all = allMenuModels();
  if (all.size() <= phoneTabLimit()) return {};
  return {all.begin() + long(phoneTabsBeforeMore()), all.end()};
}

// The match is exact: "Games" with a capital falls back to featured, as a missing type does.
long TabBarDataSource::menuItemTypeFromString(const std::optional<std::string>& type) {
  if (!type) return MenuItemTypeFeatured;
  auto& table = allMenuItems();
  auto it = table.find(*type);
  return it == table.end() ? MenuItemTypeFeatured : it->second;
}

std::optional<std::string> TabBarDataSource::stringFromMenuItemType(long type) {
  for (auto& [key, value] : allMenuItems())
    if (value == type) return key;
  return std::nullopt;
}

long TabBarDataSource::menuItemTypeAtIndex(unsigned long index) {
  const auto& visible = visibleMenuModels();
  // An index past the end gives featured, so the result alone does not prove that such a tab
  // exists.
  if (index >= visible.size()) return MenuItemTypeFeatured;
  return menuItemTypeFromString(visible[index]->type);
}

// The first match wins. As unknown types count as featured, a "cartoons" item placed before the
// real featured item is the one found for featured.
unsigned long TabBarDataSource::indexOfMenuItemType(long type) {
  const auto& visible = visibleMenuModels();
  for (size_t i = 0; i < visible.size(); ++i)
    if (menuItemTypeFromString(visible[i]->type) == type) return i;
  return kNotFound;
}

// Searches the whole menu, so items in the more list are found too. The more item that
// visibleMenuModels adds is not in that list.
std::shared_ptr<MenuModel> TabBarDataSource::menuModelForMenuItemType(long type) {
  for (auto& m : allMenuModels())
    if (menuItemTypeFromString(m->type) == type) return m;
  return nullptr;
}

std::shared_ptr<NavigationController> TabBarDataSource::navigationControllerForMenuModel(
    const std::shared_ptr<MenuModel>& model) {
  if (!model) return nullptr;
  long type = menuItemTypeFromString(model->type);
  std::optional<std::string> settingsTitle;
  // The header title comes from the first settings item of the menu, not from the model passed in;
  // with no such item it stays unset.
  if (type == MenuItemTypeSettings)
    if (auto settings = menuModelForMenuItemType(MenuItemTypeSettings)) settingsTitle = settings->title;
  auto screen = screenForMenuItemType(type, *model, settingsTitle);
  if (!screen) return nullptr;
  auto nav = NavigationController::initWithRootViewController(screen);
  nav->setNavigationBarHidden(true);
  return nav;
}

std::shared_ptr<CustomTabBarItemView> TabBarDataSource::itemViewWithTitleTextColorIconName(
    const std::optional<std::string>& title, const std::optional<Color>& textColor, const std::string& name) {
  auto view = CustomTabBarItemView::initWithTitleIcon(title, Image::imageNamed(name));
  if (title) {
    auto label = view->titleLabel();
    if (textColor) label->setTextColor(*textColor);
    label->setFont(Font::fontWithNameSize("AvenirNext-DemiBold", 12));
    view->setTitleOffsets({-5, 0});
  }
  return view;
}

double TabBarDataSource::smallPhoneScale() {
  if (DeviceUtility::isTablet()) return 1;
  return Screen::mainScreen()->fixedCoordinateSpaceBounds().size.width > 320 ? 1 : 0.85;
}

std::shared_ptr<CustomTabBarItem> TabBarDataSource::itemInTabBarAtIndex(CustomTabBar&, unsigned long index) {
  const auto& visible = visibleMenuModels();
  if (index >= visible.size()) return nullptr;
  auto model = visible[index];
  // Icons are named after the raw text while behaviour follows the looked-up type. An unknown
  // "cartoons" acts as featured but asks for nav-bar-icon-cartoons.
  std::string typeText = model->type.value_or("");
  long type = menuItemTypeFromString(model->type);
  bool tablet = DeviceUtility::isTablet();
  std::string unselectedIcon = iconName("nav-bar-icon-%s", typeText);
  std::string selectedIcon = iconName("nav-bar-icon-%s-selected", typeText);
  std::optional<std::string> title;
  if (tablet) title = upper(model->title.value_or(""));

  std::shared_ptr<CustomTabBarItemView> unselected, selected;
  switch (ServiceCallDM::getBrand()) {
    case 0:
      unselected = itemViewWithTitleTextColorIconName(title, Color::colorWithWhiteAlpha(1, 0.7), unselectedIcon);
      selected = itemViewWithTitleTextColorIconName(title, Color::whiteColor(), selectedIcon);
      break;
    case 1:
      // No selected view here: for this brand the animation set further down marks the selection.
      unselected = itemViewWithTitleTextColorIconName(std::nullopt, std::nullopt, unselectedIcon);
      break;
    default:
      unselected = itemViewWithTitleTextColorIconName(std::nullopt, std::nullopt, unselectedIcon);
      selected = itemViewWithTitleTextColorIconName(std::nullopt, std::nullopt, selectedIcon);
      break;
  }
  auto item = CustomTabBarItem::initWithUnselectedViewSelectedView(unselected, selected);
  item->setViewController(navigationControllerForMenuModel(model));
  item->setAlwaysReceiveSelectEvent(true);
  item->setCleanStackInSelectEvent(type != MenuItemTypeMore);
  // The radio item has no screen to switch to, so tapping it must not move the selection.
  if (type == MenuItemTypeRadio) item->setChangeStateInSelectEvent(false);

  if (ServiceCallDM::getBrand() == 1) {
    // The selection plays a short burst under the icon and rests on its last frame.
    auto frames = Utilities::imagesWithPatternStartIndexCacheImage("nav-bar-icon-active-state-%i", 0, true);
    if (!frames.empty()) {
      double e = smallPhoneScale();
      auto icon = item->iconForState(0);
      Size iconSize = icon ? icon->size() : Size{};
      // The last frame is measured because the animation rests on it.
      Size last = frames.back()->size();
      // Centres the frame on the icon, then shifts it. A 40-point icon and a 50-point frame give
      // (40 - 50) / 2 = -5, so x is 3 on a tablet. At scale 0.85 the icon counts as 34, giving -8
      // and x = -4. Only the width is scaled, because on phones the layout takes an item's width
      // from the scaled icon but its height from the bar.
      float dx = std::round(float((iconSize.width * e - last.width) / 2));
      float dy = std::round(float((iconSize.height - last.height) / 2));
      Point offset{double(dx) + (tablet ? 8 : 4), double(dy) + 9};
      item->setSelectedAnimationImagesCenterOffsetFpsIsAnimationBehind(frames, offset, 30, true);
    }
  }
  item->view()->setIsAccessibilityElement(true);
  // Uses the title as the menu spells it, not the upper-cased one, and also covers items that show
  // no title.
  item->view()->setAccessibilityLabel(model->title.value_or(""));
  item->view()->setAccessibilityTraits(AccessibilityTraitButton);
  return item;
}

std::shared_ptr<Image> TabBarDataSource::tabBarBackgroundImage() {
  // The flag remembers a failed lookup too. Layout asks for this picture for each item, and a null
  // pointer alone would repeat the search every time.
  if (!triedBackgroundImage_) {
    triedBackgroundImage_ = true;
    tabBarBackgroundImage_ = Image::imageNamed("nav-bar");
  }
  return tabBarBackgroundImage_;
}

double TabBarDataSource::heightOrWidthOfTabBarForLayoutAlignment(CustomTabBar&, CustomTabBarLayoutAlignment) {
  auto image = tabBarBackgroundImage();
  return image ? image->size().height : 0;
}

std::shared_ptr<Image> TabBarDataSource::backgroundImageOfTabbarForLayout(CustomTabBar&, CustomTabBarLayout) {
  return tabBarBackgroundImage();
}

CustomTabBarItemLayoutParams TabBarDataSource::centeredLayoutParamsOfItemInTabBarAtIndexItemSizeSpaceBetweenItemsTabBarMargin(
    double barWidth, unsigned long index, unsigned long count, Size itemSize, double space, double margin) {
  CustomTabBarItemLayoutParams p;
  p.margin = margin;
  p.size = itemSize;
  double n = double(count);
  // Spacing is the gap before an item, so the first one's gap positions the whole row. Four
  // 80-point items with gaps of 18 take 374; in a bar of 1024 the first gap is (1024 - 374) / 2 =
  // 325. A row wider than the bar makes it negative, which tabletRowParams corrects.
  p.spacing = index == 0 ? (barWidth - (itemSize.width * n + (n - 1) * space)) / 2 : space;
  return p;
}

// A tablet row is centred in the whole bar, between the brand logo button at the leading end and the provider
// button at the trailing end. A provider's logo reserves more than the lock key, and a portrait tablet is
// narrower than a landscape one: where the centred row would reach under either button, it moves just enough
// to clear them; where even the span between them is too narrow, the gaps between the items close first and
// then the items narrow, so that the row fills that span.
CustomTabBarItemLayoutParams TabBarDataSource::tabletRowParams(double barWidth, unsigned long index,
                                                               unsigned long count, Size itemSize, double space,
                                                               double margin) const {
  auto p = centeredLayoutParamsOfItemInTabBarAtIndexItemSizeSpaceBetweenItemsTabBarMargin(barWidth, index, count,
                                                                                         itemSize, space, margin);
  if (count == 0) return p;
  const double n = double(count);
  // Both are positions measured from the bar's leading edge, not widths.
  const double lead = leadingUnavailableWidthForMenuItems_, trail = barWidth - unavailableWidthForMenuItems_;
  const double available = std::max(0.0, trail - lead);
  double row = itemSize.width * n + space * (n - 1);
  const double centred = (barWidth - row) / 2;
  if (centred >= lead && centred + row <= trail) return p;
  if (row <= available) {
    // Six 80-point items with gaps of 18 take 570. In a bar of 768 they would span 99 to 669; with
    // lead 50 and trail 630 the start is clamped to 60, so the row ends at 630. The check above
    // guarantees that clamp's lower bound does not exceed its upper one.
    if (index == 0) p.spacing = std::clamp(centred, lead, trail - row);
    return p;
  }
  // The same six items with 530 available keep their width and get gaps of (530 - 480) / 5 = 10.
  // With 450 available the gap is 0 and each item narrows to 75. A single item has no gap, which
  // also avoids dividing by zero.
  double gap = count > 1 ? std::max(0.0, (available - itemSize.width * n) / (n - 1)) : 0;
  double width = std::min(itemSize.width, available / n);
  p.size.width = width;
  p.spacing = index == 0 ? lead : gap;
  return p;
}

CustomTabBarItemLayoutParams
TabBarDataSource::zelvorQVLayoutParamsOfItemInTabBarAtIndexForLayoutAlignmentWithAvailableSizeForItemsTabBarWidth(
    CustomTabBar& bar, unsigned long index, CustomTabBarLayoutAlignment, Size available, double barWidth) {
  bool tablet = DeviceUtility::isTablet();
  double e = smallPhoneScale();
  // One item's place depends on the total width of the row, so each call measures all the icons. A
  // missing icon counts as zero width.
  double sum = 0;
  Size mine;
  const auto& items = bar.items();
  for (size_t i = 0; i < items.size(); ++i) {
    auto icon = items[i]->iconForState(0);
    Size s = icon ? icon->size() : Size{};
    if (!tablet) s = {s.width * e, s.height * e};
    sum += s.width;
    if (i == index) mine = s;
  }
  CustomTabBarItemLayoutParams p;
  if (tablet) {
    p.margin = 3.0 * double(index) + 8;
    // The icons touch and are centred in the full bar width; the available size is used only on
    // phones.
    p.spacing = index == 0 ? (barWidth - sum) / 2 : 0;
    p.size = mine;
  } else {
    p.margin = 0;
    // Equal gaps before, between and after the icons: 240 available and four icons of 34 give (240
    // - 136) / 5 = 20.8.
    p.spacing = (available.width - sum) / double(items.size() + 1);
    p.size = {mine.width, available.height};
  }
  return p;
}

std::optional<CustomTabBarItemLayoutParams> TabBarDataSource::layoutParamsOfItemInTabBarAtIndexForLayout(
    CustomTabBar& bar, unsigned long index, CustomTabBarLayout) {
  // The width of the main container's view: the bar sits in the tab bar controller's view, which fills it.
  double w = 0;
  if (auto parent = bar.superview()) {
    auto container = parent->superview();
    // If the grandparent is the window itself, or there is none, the parent is the outermost view
    // to measure. A bar without a superview gets width 0.
    w = container && !std::dynamic_pointer_cast<ui::Window>(container) ? container->bounds().size.width
                                                                        : parent->bounds().size.width;
  }
  double h = heightOrWidthOfTabBarForLayoutAlignment(bar, CustomTabBarLayoutAlignmentHorizontal) - 14;
  // Only the trailing reservation comes off here; the leading one is applied in tabletRowParams.
  Size available{w - unavailableWidthForMenuItems_, h};
  bool tablet = DeviceUtility::isTablet();
  unsigned long n = bar.items().size();
  auto alignment = CustomTabBarLayoutAlignmentHorizontal;
  switch (ServiceCallDM::getBrand()) {
    case 0:
      if (tablet) return tabletRowParams(w, index, n, {80, 60}, 18, 2);
      return bar.layoutParamsFittingAvailableSizeEvenlyForAlignment(available, alignment);
    case 1:
      return zelvorQVLayoutParamsOfItemInTabBarAtIndexForLayoutAlignmentWithAvailableSizeForItemsTabBarWidth(
          bar, index, alignment, available, w);
    case 2:
      if (tablet) return tabletRowParams(w, index, n, {97, 83}, 0, 2);
      return bar.layoutParamsFittingAvailableSizeEvenlyAtIndexAdjustFirstAndLastItemMarginForAlignment(available, index,
                                                                                                        true, alignment);
    default:
      return CustomTabBarItemLayoutParams{};
  }
}
