#pragma once
// The base of every screen of the settings tab (the menu, the provider profile, help, quality and feedback):
// on a phone it shows the navigation bar with the screen's header title in capitals; a tablet's settings tab
// shows no navigation bar.

#include "platform/ui/ViewController.h"

#include <optional>
#include <string>

class SettingsBaseViewController : public ui::ViewController {
 public:
  // Set by the screen's creator before it is shown.
  const std::optional<std::string>& headerTitle() const { return headerTitle_; }
  void setHeaderTitle(std::optional<std::string> title) { headerTitle_ = std::move(title); }

  void viewWillAppear(bool animated) override;
  void updateNavigationBar();
  // The controller's title becomes the text; the bar shows it in capitals (navigationBarTitle()).
  void setNavigationBarTitle(const std::string& text);
  const std::optional<std::string>& navigationBarTitle() const { return navigationBarTitle_; }

 private:
  std::optional<std::string> headerTitle_;
  std::optional<std::string> navigationBarTitle_;
};
