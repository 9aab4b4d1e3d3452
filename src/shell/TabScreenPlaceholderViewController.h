#pragma once
// The screen of a tab whose own screen is not built yet: an empty controller titled with the menu item's
// title. It remembers its menu type so that the tab bar's screen rules (logo, settings, live) still apply.

#include "platform/ui/ViewController.h"

#include <string>

class TabScreenPlaceholderViewController : public ui::ViewController {
 public:
  TabScreenPlaceholderViewController(long menuItemType, std::string menuModelType, const std::string& title)
      : menuItemType_(menuItemType), menuModelType_(std::move(menuModelType)) {
    setTitle(title);
  }
  std::string className() const override { return "TabScreenPlaceholderViewController"; }
  long menuItemType() const { return menuItemType_; }
  const std::string& menuModelType() const { return menuModelType_; }

 private:
  long menuItemType_;
  std::string menuModelType_;
};
