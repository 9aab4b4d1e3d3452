#include "settings/SettingsBaseViewController.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/NavigationController.h"
#include "shell/DeviceUtility.h"


void SettingsBaseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  updateNavigationBar();
}

void SettingsBaseViewController::updateNavigationBar() {
  if (DeviceUtility::isTablet()) return;
  if (auto nav = navigationController(); nav && nav->isNavigationBarHidden()) nav->setNavigationBarHiddenAnimated(false, false);
  setNavigationBarTitle(headerTitle_.value_or(""));
}

void SettingsBaseViewController::setNavigationBarTitle(const std::string& text) {
  setTitle(text);
  // Capitals by the language's own rules: a Spanish title keeps its accents.
  navigationBarTitle_ = platform::Locale::current().uppercase(text);
}
