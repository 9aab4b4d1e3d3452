#pragma once
// Fixture of the tab bar tests: a menu of given types for one brand and device, the tab bar controller as
// the root of a screen-sized window, taps on its items, and the tab taps the analytics hub heard.

#include "analytics/TrackingManager.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/BrandDeviceTest.h"
#include "shell/TabBarController.h"

#include <map>
#include <string>
#include <vector>

class TabBarFixture : public BrandDeviceTest {
 protected:
  // The menu of the next tab bar: one "on" item per type text, titled after it.
  void menu(const std::vector<std::string>& types) {
    static const std::map<std::string, std::string> titles = {
        {"featured", "Featured"}, {"allshows", "Shows"},      {"games", "Games"},  {"en_espanol", "En Español"},
        {"favorites", "Favorites"}, {"live", "Live TV"}, {"settings", "Settings"}, {"radio", "Radio"}};
    std::vector<std::shared_ptr<MenuModel>> items;
    for (const auto& t : types) {
      auto it = titles.find(t);
      std::string title = it == titles.end() ? t : it->second;
      platform::Value meta = {{"title", title}, {"status", "on"}, {"link", {{"type", t}, {"value", t}}}};
      items.push_back(MenuModel::initWithTitleWithMetaData(title, meta));
    }
    ServiceCallManager::instance()->setMenuModels(std::move(items));
  }

  // Makes the controller the root of a window and lays it out.
  std::shared_ptr<TabBarController> show() {
    links_.clear();
    auto center = platform::NotificationCenter::defaultCenter();
    if (linkToken_) center->removeObserver(*linkToken_);
    linkToken_ = center->addObserverForName(kLinkTrackerEvents, nullptr, [this](const platform::Notification& n) {
      links_.push_back(n.userInfo.value("linkType", "") + ":" + n.userInfo.value("linkName", ""));
    });
    controller_ = std::make_shared<TabBarController>();
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window_->setRootViewController(controller_);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    return controller_;
  }

  void TearDown() override {
    if (linkToken_) platform::NotificationCenter::defaultCenter()->removeObserver(*linkToken_);
    window_.reset();
    controller_.reset();
    BrandDeviceTest::TearDown();
  }

  std::shared_ptr<CustomTabBar> bar() { return controller_->tabBar(); }
  // Taps the item's view through the window, as a finger would.
  void tapItem(unsigned long index) {
    window_->layoutIfNeeded();
    ui::EventInjector(window_).tapView(bar()->itemAtIndex(index)->view());
    window_->layoutIfNeeded();
  }
  unsigned long indexOf(long type) { return controller_->dataSource()->indexOfMenuItemType(type); }
  // The root screen's title of the navigation controller on show.
  std::string screenTitle() {
    auto nav = controller_->selectedNavigationController();
    return nav && !nav->viewControllers().empty() ? nav->viewControllers().front()->title() : "";
  }

  std::shared_ptr<TabBarController> controller_;
  std::shared_ptr<ui::Window> window_;
  std::vector<std::string> links_;
  std::optional<platform::ObserverToken> linkToken_;
};
