#include "settings/SettingsBaseViewController.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"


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
  auto nav = navigationController();
  if (!nav) return;
  // The bar is shared by the tab's screens: each puts its own title in on appearing.
  auto bar = nav->navigationBar();
  auto label = std::dynamic_pointer_cast<ui::Label>(bar->titleView());
  if (!label) {
    label = std::make_shared<ui::Label>();
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ZelvorFonts::settingsNavigationBarFont());
    if (auto color = ZelvorColors::settingsDefaultFontColor()) label->setTextColor(*color);
    bar->setTitleView(label);
  }
  label->setText(*navigationBarTitle_);
  label->sizeToFit();
  bar->setNeedsLayout();
}
