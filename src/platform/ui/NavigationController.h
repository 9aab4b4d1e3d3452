#pragma once
// A stack of controllers: the top one's view fills the area under the navigation bar (or the whole view when
// the bar is hidden). Push and pop give the leaving and arriving controllers their appearance callbacks in the
// order ViewController.h describes; an animated push or pop takes kPushDuration on the run loop's clock.

#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class NavigationController : public ViewController {
 public:
  static constexpr double kPushDuration = 0.35;
  static constexpr double kBarHeight = 44;

  NavigationController() = default;
  static std::shared_ptr<NavigationController> initWithRootViewController(std::shared_ptr<ViewController> root);
  std::string className() const override { return "NavigationController"; }

  void pushViewControllerAnimated(const std::shared_ptr<ViewController>& controller, bool animated);
  // Returns the popped controller, or null at the root.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewControllerAnimated(const std::shared_ptr<ViewController>& c,
                                                                           bool animated);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> list) { setViewControllersAnimated(std::move(list), false); }
  void setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> list, bool animated);
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top controller, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;

  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden) { setNavigationBarHiddenAnimated(hidden, false); }
  void setNavigationBarHiddenAnimated(bool hidden, bool animated);
  std::shared_ptr<View> navigationBar();

  void loadView() override;
  void viewDidLayoutSubviews() override;
  unsigned long supportedInterfaceOrientations() const override;

 private:
  // Swaps the shown top controller from `from` to `to` (either may be null) with appearance callbacks.
  void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                  bool animated, std::vector<std::shared_ptr<ViewController>> removed,
                  std::vector<std::shared_ptr<ViewController>> added);
  Rect contentFrame();

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<View> bar_;
  bool barHidden_ = false;
};

}  // namespace ui
