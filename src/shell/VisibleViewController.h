#pragma once
// The screen on top of a window: from the root down through navigation stacks (their visible controller)
// and presented controllers. A container of another kind ends the walk unless it presents something.

#include <memory>

namespace ui {
class ViewController;
class Window;
}  // namespace ui

class VisibleViewController {
 public:
  static std::shared_ptr<ui::ViewController> visibleViewController(const ui::Window& window);
  static std::shared_ptr<ui::ViewController> getVisibleViewControllerFrom(std::shared_ptr<ui::ViewController> vc);
};
