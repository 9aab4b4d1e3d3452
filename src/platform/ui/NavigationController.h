#pragma once
// A stack of controllers: the top one's view fills the area under the navigation bar (or the whole view when
// the bar is hidden). Push and pop give the leaving and arriving controllers their appearance callbacks in the
// order ViewController.h describes; an animated push or pop takes kPushDuration on the run loop's clock.

#include "platform/ui/ViewController.h"

#include <functional>

#include <memory>
#include <vector>

namespace ui {

class Button;
class Image;

// The bar over the stack: a title view in its middle, set by the screens (each sets its own when it appears),
// and a back button at its leading edge while there is a screen to go back to. The back button shows the back
// image when one is set, else the word "Back" (its accessibility label either way); a tap pops the top screen,
// animated. A screen may put one button of its own at the trailing edge (a Done button, say).
class NavigationBar : public View {
 public:
  static constexpr double kBackButtonWidth = 44;
  explicit NavigationBar(const Rect& frame);
  // A bar with its back button in place (added once the bar is owned, so that the button knows its superview).
  static std::shared_ptr<NavigationBar> make(const Rect& frame);
  std::string className() const override { return "NavigationBar"; }

  std::shared_ptr<View> titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> view);
  const std::shared_ptr<Button>& backButton() const { return backButton_; }
  std::shared_ptr<Button> rightButton() const { return rightButton_; }
  // Sized to its content, at least 44 points wide; null removes it.
  void setRightButton(std::shared_ptr<Button> button);
  std::shared_ptr<Image> backIndicatorImage() const { return backImage_; }
  void setBackIndicatorImage(std::shared_ptr<Image> image);
  void layoutSubviews() override;

 private:
  friend class NavigationController;
  std::shared_ptr<View> titleView_;
  std::shared_ptr<Button> backButton_;
  std::shared_ptr<Button> rightButton_;
  std::shared_ptr<Image> backImage_;
};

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
  std::shared_ptr<NavigationBar> navigationBar();

  void loadView() override;
  void viewDidLayoutSubviews() override;
  unsigned long supportedInterfaceOrientations() const override;

 private:
  // Swaps the shown top controller from `from` to `to` (either may be null) with appearance callbacks.
  void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                  bool animated, std::vector<std::shared_ptr<ViewController>> removed,
                  std::vector<std::shared_ptr<ViewController>> added);
  Rect contentFrame();
  // The back button shows while there is a screen under the top one.
  void updateBackButton();

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  bool barHidden_ = false;
};

}  // namespace ui
