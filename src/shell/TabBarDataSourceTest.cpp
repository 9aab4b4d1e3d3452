// The tab menu: which items are tabs and which go to the more list per brand and device, the type lookups,
// the screens of the items, and the position and size of every item per brand and device.

#include "browse/FeaturedViewController.h"
#include "platform/ui/NavigationController.h"
#include "shell/TabBarFixture.h"
#include "settings/SettingsViewController.h"

namespace {

class TabBarDataSourceTest : public TabBarFixture {
 protected:
  static std::vector<std::string> types(const std::vector<std::shared_ptr<MenuModel>>& models) {
    std::vector<std::string> out;
    for (auto& m : models) out.push_back(m->type.value_or("?"));
    return out;
  }
  std::vector<ui::Rect> itemFrames() {
    std::vector<ui::Rect> out;
    for (auto& item : bar()->items()) out.push_back(item->view()->frame());
    return out;
  }
};

using Types = std::vector<std::string>;

TEST_F(TabBarDataSourceTest, PhoneLimitsMoreListAndRadioPlacement) {
  struct Case {
    long brand;
    bool tablet;
    Types menu, tabs, more;
  } cases[] = {
      // Six items on a phone of the first brand: four tabs and "MORE"; the radio leads the more list.
      {0, false, {"featured", "radio", "allshows", "games", "en_espanol", "settings"},
       {"featured", "allshows", "games", "en_espanol", "more"}, {"radio", "settings"}},
      // Exactly five: all are tabs in the service's order, the radio among them.
      {0, false, {"featured", "allshows", "radio", "games", "settings"},
       {"featured", "allshows", "radio", "games", "settings"}, {}},
      {1, false, {"featured", "allshows", "games", "live", "settings", "radio"},
       {"featured", "allshows", "games", "live", "more"}, {"radio", "settings"}},
      // The third brand shows at most four.
      {2, false, {"featured", "allshows", "games", "radio", "settings"}, {"featured", "allshows", "games", "more"},
       {"radio", "settings"}},
      {2, false, {"featured", "allshows", "games", "settings"}, {"featured", "allshows", "games", "settings"}, {}},
      // Without a radio item the service's order stays.
      {2, false, {"live", "featured", "allshows", "games", "settings"}, {"live", "featured", "allshows", "more"},
       {"games", "settings"}},
      // A tablet shows every item where the service put it, never a more item.
      {0, true, {"featured", "allshows", "radio", "live", "games", "favorites", "settings"},
       {"featured", "allshows", "radio", "live", "games", "favorites", "settings"}, {}},
      {2, true, {"radio", "featured", "allshows", "live", "games", "settings"},
       {"radio", "featured", "allshows", "live", "games", "settings"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "brand " << c.brand << (c.tablet ? " tablet " : " phone ") << c.menu.size());
    use(c.brand, c.tablet);
    menu(c.menu);
    auto ds = std::make_shared<TabBarDataSource>();
    EXPECT_EQ(types(ds->visibleMenuModels()), c.tabs);
    // The more list is asked for only when there is a more item (never on a tablet).
    if (!c.tablet) {
      EXPECT_EQ(types(ds->menuModelsInMoreOption()), c.more);
    }
    EXPECT_EQ(ds->isMenuItemTypeVisible(MenuItemTypeMore), !c.more.empty());
    if (!c.more.empty()) {
      EXPECT_EQ(ds->visibleMenuModels().back()->title, "MORE");
      EXPECT_EQ(ds->indexOfMenuItemType(MenuItemTypeMore), c.tabs.size() - 1);
      // A type in the more list is no tab, but its model is found.
      long inMore = TabBarDataSource::menuItemTypeFromString(c.more.back());
      EXPECT_EQ(ds->indexOfMenuItemType(inMore), TabBarDataSource::kNotFound);
      EXPECT_FALSE(ds->isMenuItemTypeVisible(inMore));
      EXPECT_EQ(ds->menuModelForMenuItemType(inMore)->type, c.more.back());
    }
  }
}

TEST_F(TabBarDataSourceTest, TypesScreensAndItems) {
  use(0, false);
  menu({"featured", "cartoons", "games", "settings", "radio"});
  EXPECT_EQ(TabBarDataSource::menuItemTypeFromString("en_espanol"), MenuItemTypeEnEspanol);
  EXPECT_EQ(TabBarDataSource::menuItemTypeFromString("cartoons"), MenuItemTypeFeatured);
  EXPECT_EQ(TabBarDataSource::stringFromMenuItemType(MenuItemTypeMore), "more");
  EXPECT_EQ(TabBarDataSource::stringFromMenuItemType(9), std::nullopt);

  auto tbc = show();
  auto ds = tbc->dataSource();
  // An unknown type behaves as featured (screen, tracking) but keeps its own icon names.
  EXPECT_EQ(ds->menuItemTypeAtIndex(1), MenuItemTypeFeatured);
  EXPECT_EQ(ds->indexOfMenuItemType(MenuItemTypeFeatured), 0u);
  auto cartoons = bar()->itemAtIndex(1);
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(cartoons->viewController());
  ASSERT_TRUE(nav);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  auto screen = std::dynamic_pointer_cast<FeaturedViewController>(nav->viewControllers().front());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->menuModelType(), "cartoons");
  EXPECT_EQ(screen->title(), "cartoons");
  EXPECT_EQ(cartoons->iconForState(0), nullptr) << "no picture named nav-bar-icon-cartoons";
  EXPECT_TRUE(bar()->itemAtIndex(2)->iconForState(0));
  EXPECT_NE(bar()->itemAtIndex(2)->iconForState(0), bar()->itemAtIndex(2)->iconForState(1));

  // Flags: every item reports repeated taps; all but more cut their stacks; the radio item is a button.
  auto radio = bar()->itemAtIndex(ds->indexOfMenuItemType(MenuItemTypeRadio));
  EXPECT_TRUE(radio->alwaysReceiveSelectEvent());
  EXPECT_TRUE(radio->cleanStackInSelectEvent());
  EXPECT_FALSE(radio->changeStateInSelectEvent());
  EXPECT_EQ(radio->viewController(), nullptr);
  EXPECT_TRUE(bar()->itemAtIndex(0)->changeStateInSelectEvent());
  EXPECT_EQ(radio->view()->accessibilityLabel(), "Radio");

  // Each call makes a new screen; the settings menu takes the settings item's title as its header, under a
  // navigation bar that starts hidden.
  auto settings = ds->menuModelForMenuItemType(MenuItemTypeSettings);
  auto a = ds->navigationControllerForMenuModel(settings), b = ds->navigationControllerForMenuModel(settings);
  EXPECT_NE(a->viewControllers().front(), b->viewControllers().front());
  auto settingsScreen = std::dynamic_pointer_cast<SettingsViewController>(a->viewControllers().front());
  ASSERT_TRUE(settingsScreen);
  EXPECT_EQ(settingsScreen->headerTitle(), settings->title);
  EXPECT_TRUE(a->isNavigationBarHidden());
  EXPECT_TRUE(ds->isScreenOfMenuItemType(settingsScreen, MenuItemTypeSettings));
  EXPECT_EQ(ds->navigationControllerForMenuModel(ds->menuModelForMenuItemType(MenuItemTypeRadio)), nullptr);
}

TEST_F(TabBarDataSourceTest, TitlesAndSelectedViewsPerBrandAndDevice) {
  struct Case {
    long brand;
    bool tablet;
    bool title, selectedView;
  } cases[] = {{0, false, false, true}, {0, true, true, true}, {1, false, false, false},
               {1, true, false, false}, {2, false, false, true}, {2, true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "brand " << c.brand << (c.tablet ? " tablet" : " phone"));
    use(c.brand, c.tablet);
    menu({"featured", "allshows", "games"});
    show();
    auto item = bar()->itemAtIndex(1);
    EXPECT_EQ(item->titleForState(0).has_value(), c.title);
    if (c.title) {
      EXPECT_EQ(item->titleForState(0), "SHOWS");
    }
    EXPECT_EQ(item->selectedView() != nullptr, c.selectedView);
    // The second brand marks the selection with its burst under the icon.
    EXPECT_EQ(item->selectedAnimationImageView() != nullptr, c.brand == 1);
  }
}

TEST_F(TabBarDataSourceTest, ItemLayoutPerBrandAndDevice) {
  // Centred rows on tablets: the first item's gap centres the row.
  auto centred = TabBarDataSource::centeredLayoutParamsOfItemInTabBarAtIndexItemSizeSpaceBetweenItemsTabBarMargin;
  EXPECT_DOUBLE_EQ(centred(1024, 0, 4, {80, 60}, 18, 2).spacing, 325);
  EXPECT_DOUBLE_EQ(centred(1024, 2, 4, {80, 60}, 18, 2).spacing, 18);
  EXPECT_DOUBLE_EQ(centred(1024, 2, 4, {80, 60}, 18, 2).margin, 2);

  Types four = {"featured", "allshows", "games", "settings"};
  use(0, true);
  menu(four);
  show();
  double barBottom = bar()->bounds().size.height;
  auto frames = itemFrames();
  EXPECT_DOUBLE_EQ(frames[0].origin.x, (768 - (4 * 80 + 3 * 18)) / 2.0);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(frames[i].size, (ui::Size{80, 60}));
    EXPECT_DOUBLE_EQ(frames[i].maxY(), barBottom - 2);
    if (i) {
      EXPECT_DOUBLE_EQ(frames[i].origin.x - frames[i - 1].maxX(), 18);
    }
  }

  // Second brand on a tablet: icons touching, the row centred, each item 3 points above the one before.
  use(1, true);
  menu(four);
  show();
  frames = itemFrames();
  barBottom = bar()->bounds().size.height;
  double row = frames.back().maxX() - frames.front().origin.x;
  EXPECT_NEAR(frames.front().origin.x, (768 - row) / 2, 1e-6);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(frames[i].size, bar()->itemAtIndex(i)->iconForState(0)->size());
    EXPECT_NEAR(barBottom - frames[i].maxY(), 3.0 * double(i) + 8, 1e-6);
    if (i) {
      EXPECT_NEAR(frames[i].origin.x, frames[i - 1].maxX(), 1e-6);
    }
  }

  // Second brand on a 320-point phone: icons at 0.85, the free width in n + 1 equal gaps beside the
  // provider button's reserved width.
  ui::DeviceProfile small = ui::DeviceProfile::phone();
  small.portraitSize = {320, 568};
  platform::Singletons::resetForTesting();
  platform::Bundle::setMainBrand("zqv");
  ui::Device::useProfile(small, ui::InterfaceOrientation::Portrait);
  menu(four);
  auto tbc = show();
  double reserved = tbc->dataSource()->unavailableWidthForMenuItems();
  EXPECT_DOUBLE_EQ(reserved, 61.2 + 16);
  frames = itemFrames();
  double icon = bar()->itemAtIndex(0)->iconForState(0)->size().width * 0.85;
  double gap = (320 - reserved - 4 * icon) / 5;
  EXPECT_NEAR(frames[0].size.width, icon, 1e-6);
  EXPECT_NEAR(frames[0].origin.x, gap, 1e-6);
  EXPECT_NEAR(frames[3].origin.x - frames[2].maxX(), gap, 1e-6);
  EXPECT_NEAR(frames[0].size.height, bar()->bounds().size.height - 14, 1e-6);

  // First and third brands on a phone: the width left by the provider button shared evenly; the third
  // narrows its items and moves the first one in.
  use(0, false);
  menu(four);
  tbc = show();
  frames = itemFrames();
  EXPECT_DOUBLE_EQ(tbc->dataSource()->unavailableWidthForMenuItems(), 88);
  EXPECT_DOUBLE_EQ(frames[0].origin.x, 0);
  EXPECT_DOUBLE_EQ(frames[3].maxX(), 375 - 88);
  use(2, false);
  menu(four);
  tbc = show();
  frames = itemFrames();
  double even = (375 - 80) / 4.0, w = even - 0.5 * even / 4;
  EXPECT_DOUBLE_EQ(tbc->dataSource()->unavailableWidthForMenuItems(), 80);
  EXPECT_NEAR(frames[0].size.width, w, 1e-6);
  EXPECT_NEAR(frames[0].origin.x, 0.25 * w, 1e-6);
  EXPECT_NEAR(frames[1].origin.x, frames[0].maxX(), 1e-6);
}

TEST_F(TabBarDataSourceTest, SecondBrandRowAndSelectionStayInsideTheBar) {
  Types seven = {"featured", "allshows", "en_espanol", "live", "radio", "games", "settings"};
  for (bool tablet : {true, false}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    use(1, tablet);
    menu(seven);
    show();
    const double barHeight = bar()->bounds().size.height;
    for (unsigned long i = 0; i < bar()->items().size(); ++i) {
      SCOPED_TRACE(testing::Message() << "item " << i);
      auto item = bar()->itemAtIndex(i);
      // The climbing row of a tablet ends inside the bar: the highest item's top is not above it.
      ui::Rect frame = item->view()->frame();
      EXPECT_GE(frame.minY(), 0);
      // The selection, a disc a little larger than its icon, lies under the icon, level with it, and inside the
      // bar (not cut by the screen's edge).
      auto selection = item->selectedAnimationImageView();
      ASSERT_TRUE(selection);
      item->view()->layoutIfNeeded();
      ui::Rect disc = selection->convertRectToView(selection->bounds(), bar().get());
      auto glyph = item->unselectedView()->iconImageView();
      ASSERT_TRUE(glyph);
      ui::Rect icon = glyph->convertRectToView(glyph->bounds(), bar().get());
      EXPECT_NEAR(disc.midY(), icon.midY(), 1);
      EXPECT_LE(disc.midY() + icon.size.height / 2 + 3, barHeight);
    }
  }
}

TEST_F(TabBarDataSourceTest, TabletRowEndsBeforeTheProviderLogo) {
  Types six = {"featured", "allshows", "live", "games", "radio", "settings"};
  for (long brand : {0L, 2L}) {
    SCOPED_TRACE(testing::Message() << "brand " << brand);
    use(brand, true);
    menu(six);
    auto tbc = show();
    auto frames = itemFrames();
    // Signed out (the lock key's narrow reservation) the row keeps its centred place.
    EXPECT_NEAR(frames.front().minX(), 768 - frames.back().maxX(), 1e-6);
    // A provider's logo reserves its width and both margins; the row gives way to it.
    const double reserved = 82 + 2 * 28;
    tbc->dataSource()->setUnavailableWidthForMenuItems(reserved);
    bar()->setNeedsUpdateConstraints();
    window_->layoutIfNeeded();
    frames = itemFrames();
    // The row fills the span between the logo button and the provider button, the items in order.
    const double logo = tbc->dataSource()->leadingUnavailableWidthForMenuItems();
    EXPECT_GT(logo, 0);
    EXPECT_GE(frames.front().minX(), logo - 1e-3);
    EXPECT_LE(frames.back().maxX(), 768 - reserved + 1e-3);
    for (size_t i = 1; i < frames.size(); ++i) {
      EXPECT_GE(frames[i].minX(), frames[i - 1].maxX() - 1e-3);
    }
  }
}

}  // namespace
