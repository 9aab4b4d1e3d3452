/*
 * Walks from a starting controller to the one on top: a presented controller is followed first, a
 * navigation controller's visible child second, until neither leads further.
 */
#include "shell/WindowUtility.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

std::shared_ptr<ui::ViewController> WindowUtility::getVisibleViewControllerFrom(std::shared_ptr<ui::ViewController> vc) {
  while (vc) {
    if (auto presented = vc->presentedViewController()) {
      vc = presented;
      continue;
    }
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc)) {
      // A stack that reports itself as visible would otherwise repeat this step for ever.
      if (auto top = nav->visibleViewController(); top && top != vc) {
        vc = top;
        continue;
      }
    }
    break;
  }
  return vc;
}

std::shared_ptr<ui::ViewController> WindowUtility::visibleViewController() {
  auto window = ui::Application::sharedApplication()->keyWindow();
  if (!window) return nullptr;
  return getVisibleViewControllerFrom(window->rootViewController());
}
