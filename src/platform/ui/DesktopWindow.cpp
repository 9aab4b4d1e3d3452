/*
 * Looks for a display in the environment, opens the desktop window through a function found at run
 * time in a module, and turns hiding and showing into application states. The declared entry point
 * serves only for its type, so this code does not call it by name.
 */
#include "platform/ui/DesktopWindow.h"

#include "platform/foundation/ProgramModule.h"
#include "platform/ui/Application.h"

#include <cstdlib>

namespace ui {

bool DesktopWindow::hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    // A variable set to an empty string counts as absent.
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, std::function<void()> closed,
                                                   std::function<void(bool hidden)> hiddenChanged,
                                                   std::string& whyNot) {
  auto entry = reinterpret_cast<decltype(&zelvor_desktop_window)>(
      platform::ProgramModule::entryPoint("zelvor-window.so", "zelvor_desktop_window", whyNot));
  if (!entry) return nullptr;
  return std::unique_ptr<DesktopWindow>(entry(title, std::move(closed), std::move(hiddenChanged), whyNot));
}

void DesktopWindow::applyHidden(Application& app, bool hidden) {
  // An application that is already active gets neither call when shown.
  if (hidden) {
    app.enterBackground();
  } else if (app.applicationState() != ApplicationState::Active) {
    app.enterForeground();
    app.becomeActive();
  }
}

}  // namespace ui
