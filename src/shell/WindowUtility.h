#pragma once
// The key window's visible view controller: the root, then down the chain of presented controllers.

#include <memory>

namespace ui {
class ViewController;
class Window;
}

class WindowUtility {
 public:
  static std::shared_ptr<ui::ViewController> visibleViewController();
  static std::shared_ptr<ui::ViewController> getVisibleViewControllerFrom(std::shared_ptr<ui::ViewController> vc);
};
