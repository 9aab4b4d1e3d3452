/*
 * Steps from controller to controller, taking a navigation controller's visible one and any
 * other's presented one, until a step leads nowhere; a null start gives null.
 */
#include "shell/VisibleViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

std::shared_ptr<ui::ViewController> VisibleViewController::visibleViewController(const ui::Window& window) {
  return getVisibleViewControllerFrom(window.rootViewController());
}

std::shared_ptr<ui::ViewController> VisibleViewController::getVisibleViewControllerFrom(
    std::shared_ptr<ui::ViewController> vc) {
  while (vc) {
    std::shared_ptr<ui::ViewController> next;
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc)) {
      next = nav->visibleViewController();
    } else {
      next = vc->presentedViewController();
    }
    // A controller that names itself as the next one would otherwise keep the loop running
    // forever.
    if (!next || next == vc) break;
    vc = next;
  }
  return vc;
}
