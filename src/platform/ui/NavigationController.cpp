/*
 * Keeps a stack of view controllers and shows the top one's view beneath a navigation bar.
 * Pushing, popping and replacing the list first change the stack and the back button, then hand
 * over to transition() if the view is loaded; otherwise only the parent and child links are
 * updated. transition() puts the arriving view in place at once and leaves the removal of the old
 * one to a finishing step, run immediately or from a timer. The bar is created on first request,
 * and layout places bar and content from the same status bar and bar heights.
 */
#include "platform/ui/NavigationController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

// The back button starts hidden, and updateBackButton() shows it once the stack holds two
// controllers.
NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
  backButton_ = std::make_shared<Button>();
  backButton_->setTitleForState(std::string("Back"), ControlStateNormal);
  backButton_->setTitleColorForState(Color::blackColor(), ControlStateNormal);
  backButton_->setHidden(true);
  backButton_->setAccessibilityLabel("Back");
}

std::shared_ptr<NavigationBar> NavigationBar::make(const Rect& frame) {
  auto bar = std::make_shared<NavigationBar>(frame);
  bar->addSubview(bar->backButton_);
  return bar;
}

// The old title view is taken out before the new one goes in, so the bar holds one at most; null
// just clears it. Setting the same view again returns early and asks for no layout.
void NavigationBar::setTitleView(std::shared_ptr<View> view) {
  if (titleView_ == view) return;
  if (titleView_) titleView_->removeFromSuperview();
  titleView_ = std::move(view);
  if (titleView_) addSubview(titleView_);
  setNeedsLayout();
}

void NavigationBar::setRightButton(std::shared_ptr<Button> button) {
  if (rightButton_ == button) return;
  if (rightButton_) rightButton_->removeFromSuperview();
  rightButton_ = std::move(button);
  if (rightButton_) addSubview(rightButton_);
  setNeedsLayout();
}

void NavigationBar::setBackIndicatorImage(std::shared_ptr<Image> image) {
  // The back indicator is a mask: it shows in the bar's tint colour where the bar has one.
  backImage_ = image ? image->imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate) : nullptr;
  backButton_->setImageForState(backImage_, ControlStateNormal);
  // Image and word exclude each other: an image clears the title, and a null image brings "Back"
  // back. The button's width depends on the same choice, so the bar is laid out again too.
  backButton_->setTitleForState(backImage_ ? std::nullopt : std::optional<std::string>("Back"), ControlStateNormal);
  backButton_->setNeedsLayout();
  setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
  View::layoutSubviews();
  Rect b = bounds();
  double backWidth = backImage_ ? kBackButtonWidth : 60;
  backButton_->setFrame(Rect(4, 0, backWidth, b.height()));
  // The width is the content plus 16 points, with a floor of 44: content of 20 gives 44, content
  // of 40 gives 56. backWidth then takes the wider of the two buttons, so the centred title clears
  // both.
  if (rightButton_) {
    double w = std::max(44.0, rightButton_->intrinsicContentSize().width + 16);
    rightButton_->setFrame(Rect(b.width() - 4 - w, 0, w, b.height()));
    backWidth = std::max(backWidth, w);
  }
  if (titleView_) {
    // Centred on the bar, kept clear of the back button's column on both sides.
    Size s = titleView_->frame().size;
    // On a 320 point bar with the 60 point "Back" button, room is 320 - 2 * 68 = 184. A title 100
    // wide sits at x 110, and one 250 wide is cut to 184 and starts at 68. The lower bound of 0
    // keeps a very narrow bar from giving a negative width.
    double room = std::max(0.0, b.width() - 2 * (backWidth + 8));
    double w = std::min(s.width, room);
    titleView_->setFrame(Rect((b.width() - w) / 2, (b.height() - s.height) / 2, w, s.height));
  }
}

std::shared_ptr<NavigationController> NavigationController::initWithRootViewController(
    std::shared_ptr<ViewController> root) {
  auto nav = std::make_shared<NavigationController>();
  if (root) nav->setViewControllersAnimated({std::move(root)}, false);
  return nav;
}

// The order matters: with the view set, navigationBar() can add the bar to it, including a bar
// made earlier, and only then is there a bar_ to insert the top view beneath. Frames are left to
// viewDidLayoutSubviews().
void NavigationController::loadView() {
  setView(std::make_shared<View>(Screen::mainScreen()->bounds()));
  navigationBar();
  if (auto t = topViewController()) view()->insertSubviewBelowSubview(t->view(), bar_);
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
  if (!bar_) {
    bar_ = NavigationBar::make(Rect(0, 0, 0, kBarHeight));
    bar_->setBackgroundColor(Color::colorWithWhiteAlpha(0.97, 1));
    bar_->setHidden(barHidden_);
    // The controller owns the bar, the bar its button, and the button this handler. A strong
    // reference here would close that circle and keep them all alive.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    bar_->backButton()->addTargetActionForControlEvents(
        this,
        [weakSelf](Control&) {
          if (auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock()))
            self->popViewControllerAnimated(true);
        },
        ControlEventTouchUpInside);
    updateBackButton();
    if (isViewLoaded()) view()->addSubview(bar_);
  } else if (isViewLoaded() && !bar_->superview()) {
    view()->addSubview(bar_);
  }
  return bar_;
}

void NavigationController::updateBackButton() {
  if (bar_) bar_->backButton()->setHidden(stack_.size() < 2);
}

// The area below the status bar and the 44 point bar. With the status bar hidden, a view 480 high
// leaves 436 starting at y 44; with the navigation bar hidden, the content takes the full bounds,
// status bar area included.
Rect NavigationController::contentFrame() {
  Rect b = view()->bounds();
  if (barHidden_) return b;
  double top = Application::sharedApplication()->isStatusBarHidden() ? 0 : Application::kStatusBarHeight;
  double y = top + kBarHeight;
  return Rect(b.x(), b.y() + y, b.width(), b.height() - y);
}

void NavigationController::viewDidLayoutSubviews() {
  double top = Application::sharedApplication()->isStatusBarHidden() ? 0 : Application::kStatusBarHeight;
  if (bar_) bar_->setFrame(Rect(0, top, view()->bounds().width(), kBarHeight));
  // Only a top view that already sits in this controller's view is resized; a view not yet
  // inserted gets its frame in transition().
  if (auto t = topViewController(); t && t->isViewLoaded() && t->view()->superview() == view())
    t->view()->setFrame(contentFrame());
}

void NavigationController::setNavigationBarHiddenAnimated(bool hidden, bool) {
  // The flag is kept even when there is no bar yet, and navigationBar() applies it on creation.
  // The layout request lets the content grow or shrink to match.
  barHidden_ = hidden;
  if (bar_) bar_->setHidden(hidden);
  if (isViewLoaded()) view()->setNeedsLayout();
}

// A controller presented by the navigation controller itself wins over one presented by the top
// controller. The result is null when nothing is presented and the stack is empty.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (auto p = presentedViewController()) return p;
  auto t = topViewController();
  if (t && t->presentedViewController()) return t->presentedViewController();
  return t;
}

unsigned long NavigationController::supportedInterfaceOrientations() const {
  return ViewController::supportedInterfaceOrientations();
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated,
                                      std::vector<std::shared_ptr<ViewController>> removed,
                                      std::vector<std::shared_ptr<ViewController>> added) {
  auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  // Appearance callbacks are sent only while this controller is on screen, and without that there
  // is no animation either. The value is captured by the finishing step, so begin and end calls
  // stay paired even if visibility changes in between.
  bool onScreen = isViewLoaded() && view()->window() && isVisible();
  animated = animated && onScreen;
  // The top stays the same when only controllers beneath it change, for example [A, B, C] becoming
  // [B, C]. Nothing appears or disappears, so only the parent links and any leftover views are
  // dealt with.
  if (from == to) {
    for (auto& r : removed) {
      r->willMoveToParentViewController(nullptr);
      if (r->isViewLoaded()) r->view()->removeFromSuperview();
      r->removeFromParentViewController();
    }
    for (auto& a : added) a->didMoveToParentViewController(this);
    return;
  }
  if (onScreen) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  if (to) {
    auto v = to->view();
    v->setFrame(contentFrame());
    if (bar_)
      view()->insertSubviewBelowSubview(v, bar_);
    else
      view()->addSubview(v);
  }
  // Everything is captured by value because a timer may run this after transition() has returned;
  // self keeps the navigation controller alive until then. The arriving view was inserted just
  // under the bar, so the leaving view can stay beneath it until this step. Added controllers hear
  // that they have moved only after the appearance callbacks have ended.
  auto finish = [self, from, to, onScreen, removed, added] {
    if (from && from->isViewLoaded() && from != to) from->view()->removeFromSuperview();
    for (auto& r : removed) {
      r->willMoveToParentViewController(nullptr);
      if (r->isViewLoaded() && r != to) r->view()->removeFromSuperview();
      r->removeFromParentViewController();
    }
    if (onScreen) {
      if (from) from->endAppearanceTransition();
      if (to) to->endAppearanceTransition();
    }
    for (auto& a : added) a->didMoveToParentViewController(self.get());
  };
  if (animated) {
    auto t = platform::Timer::make(platform::RunLoop::main().now() + kPushDuration, 0, false,
                                   [finish](platform::Timer&) { finish(); });
    platform::RunLoop::main().addTimer(t, platform::RunLoopMode::Common);
  } else {
    finish();
  }
}

// Null, a controller already in the stack and the navigation controller itself are ignored. from
// has to be read before the push, since afterwards the top is the new controller.
void NavigationController::pushViewControllerAnimated(const std::shared_ptr<ViewController>& c, bool animated) {
  if (!c || std::find(stack_.begin(), stack_.end(), c) != stack_.end() || c.get() == this) return;
  auto from = topViewController();
  addChildViewController(c);
  stack_.push_back(c);
  updateBackButton();
  if (isViewLoaded())
    transition(from, c, animated, {}, {c});
  else
    c->didMoveToParentViewController(this);
}

// The root is never popped. The local reference keeps the popped controller alive after it leaves
// the stack, for the transition and for the caller.
std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() <= 1) return nullptr;
  auto popped = stack_.back();
  stack_.pop_back();
  updateBackButton();
  if (isViewLoaded()) {
    transition(popped, stack_.back(), animated, {popped}, {});
  } else {
    popped->willMoveToParentViewController(nullptr);
    popped->removeFromParentViewController();
  }
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewControllerAnimated(stack_.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewControllerAnimated(
    const std::shared_ptr<ViewController>& c, bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), c);
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  // Copied before the erase, which would otherwise drop the controllers. With [A, B, C, D] and
  // target B, popped is C and D, and the transition runs straight from D to B, so C gets no
  // appearance callbacks. A target that is missing or already on top gives an empty result.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  auto from = stack_.back();
  stack_.erase(it + 1, stack_.end());
  updateBackButton();
  if (isViewLoaded()) {
    transition(from, c, animated, popped, {});
  } else {
    for (auto& p : popped) {
      p->willMoveToParentViewController(nullptr);
      p->removeFromParentViewController();
    }
  }
  return popped;
}

// Compares the old and new lists. Going from [A, B] to [A, C] removes B, adds C and moves from B
// to C, while A keeps its place as a child. Nulls are dropped first because the loop below
// dereferences each entry.
void NavigationController::setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> list,
                                                      bool animated) {
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  auto from = topViewController();
  std::vector<std::shared_ptr<ViewController>> removed;
  for (auto& old : stack_)
    if (std::find(list.begin(), list.end(), old) == list.end()) removed.push_back(old);
  std::vector<std::shared_ptr<ViewController>> added;
  for (auto& c : list)
    if (c->parentViewController().get() != this) {
      addChildViewController(c);
      added.push_back(c);
    }
  stack_ = std::move(list);
  updateBackButton();
  auto to = topViewController();
  if (isViewLoaded()) {
    transition(from, to, animated, removed, added);
  } else {
    for (auto& r : removed) {
      r->willMoveToParentViewController(nullptr);
      r->removeFromParentViewController();
    }
    for (auto& a : added) a->didMoveToParentViewController(this);
  }
}

}  // namespace ui
