#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {
// Under a popover: clear, over the whole window; a touch that ends on it (outside the popover) dismisses.
class PopoverBackdropView : public View {
 public:
  using View::View;
  std::string className() const override { return "PopoverBackdropView"; }
  std::function<void()> onTapOutside;
  void touchesBeganWithEvent(const TouchList&, const Event*) override {}
  void touchesEndedWithEvent(const TouchList&, const Event*) override {
    if (auto action = onTapOutside) action();
  }
};
// The veil behind a sheet on a tablet: the screen it was opened over stays in sight, dimmed, and takes no
// touch while the sheet is up.
class SheetDimmingView : public View {
 public:
  using View::View;
  std::string className() const override { return "SheetDimmingView"; }
  static constexpr double kAlpha = 0.4;
};
}  // namespace

void ViewControllerTransitionCoordinator::animateAlongsideTransitionCompletion(Block animation, Block completion) {
  if (animation) animations_.push_back(std::move(animation));
  if (completion) completions_.push_back(std::move(completion));
}

ViewController::ViewController() = default;

ViewController::~ViewController() {
  for (auto& c : children_) c->parent_.reset();
}

std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    loadView();
    if (!view_) setView(std::make_shared<View>(Screen::mainScreen()->bounds()));
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_) view_->owningController_.reset();
  view_ = std::move(view);
  if (view_) view_->owningController_ = weak_from_this();
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::mainScreen()->bounds())); }

void ViewController::updateViewConstraints() {
  if (view_) view_->View::updateConstraints();
}

void ViewController::viewWillTransitionToSizeWithTransitionCoordinator(Size size,
                                                                      ViewControllerTransitionCoordinator& c) {
  auto kids = children_;
  for (auto& k : kids) k->viewWillTransitionToSizeWithTransitionCoordinator(size, c);
  if (presented_) presented_->viewWillTransitionToSizeWithTransitionCoordinator(size, c);
}

// --- Appearance ---

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  if (appearing && (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared)) return;
  if (!appearing && (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared)) return;
  auto keep = shared_from_this();
  if (appearing) view();
  appearance_ = appearing ? Appearance::Appearing : Appearance::Disappearing;
  appearanceAnimated_ = animated;
  if (appearing)
    viewWillAppear(animated);
  else
    viewWillDisappear(animated);
  forwardAppearance(appearing, animated, true);
}

void ViewController::endAppearanceTransition() {
  auto keep = shared_from_this();
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(appearanceAnimated_);
    forwardAppearance(true, appearanceAnimated_, false);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(appearanceAnimated_);
    forwardAppearance(false, appearanceAnimated_, false);
  }
}

void ViewController::forwardAppearance(bool appearing, bool animated, bool begin) {
  if (!shouldAutomaticallyForwardAppearanceMethods() || !view_) return;
  auto kids = children_;
  for (auto& k : kids) {
    if (!k->view_ || !k->view_->isDescendantOfView(view_.get())) continue;
    if (begin)
      k->beginAppearanceTransition(appearing, animated);
    else
      k->endAppearanceTransition();
  }
}

// A child whose view is added to (or removed from) a parent that is on screen appears (or disappears) with it.
// A parent still coming on screen counts too: a child that arrives while its parent appears begins appearing at
// once and ends with the parent, exactly as the children that were there when the parent began (left out, it
// would never hear that it is on screen: the tab a link selects while a presented screen slides away); one that
// leaves then disappears at once. Containers that drive their children's appearance (push, pop) start the
// transition before moving the view, so this finds it under way and leaves it alone.
void ViewController::viewWindowChange(bool entering, bool did) {
  auto p = parent_.lock();
  if (!p) return;
  if (!did) {
    const bool parentAppeared = p->appearance_ == Appearance::Appeared;
    const bool parentAppearing =
        p->appearance_ == Appearance::Appearing && p->shouldAutomaticallyForwardAppearanceMethods();
    if (!parentAppeared && !parentAppearing) return;
    if (entering && !isVisible()) {
      // Under an appearing parent the parent's own end finishes the transition.
      windowMoveTransition_ = parentAppeared;
      beginAppearanceTransition(true, parentAppeared ? false : p->appearanceAnimated_);
    } else if (!entering && isVisible()) {
      windowMoveTransition_ = true;
      beginAppearanceTransition(false, false);
    }
  } else if (windowMoveTransition_) {
    windowMoveTransition_ = false;
    endAppearanceTransition();
  }
}

// --- Containment ---

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  if (child->parent_.lock().get() == this) return;
  if (child->parent_.lock()) child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  children_.push_back(child);
  child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
  auto p = parent_.lock();
  if (!p) return;
  auto keep = shared_from_this();
  auto& list = p->children_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  return nullptr;
}

std::shared_ptr<ViewController> ViewController::rootAncestor() {
  auto vc = shared_from_this();
  while (auto p = vc->parent_.lock()) vc = p;
  return vc;
}

// --- Presentation ---

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  if (auto p = presenting_.lock()) return p;
  // A child of a presented controller answers with its container's presenter.
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (auto q = p->presenting_.lock()) return q;
  return nullptr;
}

unsigned long ViewController::supportedInterfaceOrientations() const {
  return Device::currentDevice()->userInterfaceIdiom() == UserInterfaceIdiom::Pad
             ? InterfaceOrientationMaskAll
             : InterfaceOrientationMaskAllButUpsideDown;
}

bool ViewController::presentationCoversPresenter(const ViewController& presented) const {
  switch (presented.modalPresentationStyle_) {
    case ModalPresentationStyle::FullScreen:
      return true;
    case ModalPresentationStyle::PageSheet:
    case ModalPresentationStyle::FormSheet:
    case ModalPresentationStyle::Popover:
      // Sheets fill a phone's screen, but leave the presenter visible on a tablet.
      return Device::currentDevice()->userInterfaceIdiom() != UserInterfaceIdiom::Pad;
    default:
      return false;
  }
}

std::optional<Point> ViewController::popoverAnchor(const ViewController& presented, const Window& window) const {
  if (presented.modalPresentationStyle_ != ModalPresentationStyle::Popover) return std::nullopt;
  if (Device::currentDevice()->userInterfaceIdiom() != UserInterfaceIdiom::Pad) return std::nullopt;
  auto source = presented.popover_.sourceView.lock();
  if (!source || source->window().get() != &window) return std::nullopt;
  const Rect& r = presented.popover_.sourceRect;
  return source->convertPointToView(Point{r.midX(), r.origin.y + r.height()}, &window);
}

Rect ViewController::frameForPresentedController(const ViewController& presented, const Rect& container) const {
  bool pad = Device::currentDevice()->userInterfaceIdiom() == UserInterfaceIdiom::Pad;
  auto style = presented.modalPresentationStyle_;
  if (auto window = isViewLoaded() ? view_->window() : nullptr) {
    if (auto anchor = popoverAnchor(presented, *window)) {
      Size s = presented.preferredContentSize_;
      if (s.width <= 0 || s.height <= 0) s = {320, 320};
      const double m = PopoverPresentationController::kMargin;
      double x = std::clamp(anchor->x - s.width / 2, container.origin.x + m,
                            std::max(container.origin.x + m, container.origin.x + container.width() - m - s.width));
      double y = anchor->y + PopoverPresentationController::kArrowHeight;
      double h = std::min(s.height, std::max(0.0, container.origin.y + container.height() - m - y));
      return Rect(x, y, s.width, h);
    }
  }
  if (pad && (style == ModalPresentationStyle::FormSheet || style == ModalPresentationStyle::Popover)) {
    Size s = presented.preferredContentSize_;
    if (s.width <= 0 || s.height <= 0) s = {540, 620};
    return Rect(container.midX() - s.width / 2, container.midY() - s.height / 2, s.width, s.height);
  }
  return container;
}

void ViewController::presentViewControllerAnimatedCompletion(const std::shared_ptr<ViewController>& controller,
                                                             bool animated, std::function<void()> completion) {
  if (!controller || controller.get() == this) return;
  auto presenter = rootAncestor();
  // Present from the front-most controller of the chain this one belongs to.
  if (presenter->presented_) {
    platform::Log::line("view controller: present refused, the presenter already presents a controller");
    return;
  }
  if (controller->presenting_.lock() || controller->parent_.lock()) {
    platform::Log::line("view controller: present refused, the controller is already shown");
    return;
  }
  auto window = presenter->isViewLoaded() ? presenter->view_->window() : nullptr;
  if (!window) {
    platform::Log::line("view controller: present refused, the presenter is not in a window");
    return;
  }
  presenter->presented_ = controller;
  controller->presenting_ = presenter;
  controller->beingPresented_ = true;
  bool covers = presenter->presentationCoversPresenter(*controller);
  auto v = controller->view();
  // A screen over the whole window turns the interface when it does not allow the orientation shown,
  // before it comes in: it arrives already laid out for its own orientation.
  if (covers) rotateKeyWindowIfNeeded(*window, false);
  Rect target = presenter->frameForPresentedController(*controller, window->bounds());
  // It follows the window through later rotations.
  v->setAutoresizingMask(target == window->bounds()
                             ? ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight
                             : ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin |
                                   ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleBottomMargin);

  if (auto anchor = presenter->popoverAnchor(*controller, *window)) {
    auto backdrop = std::make_shared<PopoverBackdropView>(window->bounds());
    backdrop->setBackgroundColor(Color::clearColor());
    backdrop->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    std::weak_ptr<ViewController> weak = controller;
    backdrop->onTapOutside = [weak] {
      if (auto c = weak.lock()) c->dismissViewControllerAnimatedCompletion(true, nullptr);
    };
    auto arrow = std::make_shared<ShapeLayer>();
    const double h = PopoverPresentationController::kArrowHeight;
    arrow->setFrame(Rect(anchor->x - h, anchor->y, 2 * h, h));
    BezierPath path;
    path.moveToPoint({h, 0});
    path.addLineToPoint({2 * h, h});
    path.addLineToPoint({0, h});
    path.closePath();
    arrow->setPath(std::move(path));
    arrow->setFillColor(Color::whiteColor());
    backdrop->layer()->addSublayer(arrow);
    window->addSubview(backdrop);
    controller->popoverBackdrop_ = backdrop;
  } else if (!covers && (controller->modalPresentationStyle_ == ModalPresentationStyle::FormSheet ||
                         controller->modalPresentationStyle_ == ModalPresentationStyle::PageSheet) &&
             target != window->bounds()) {
    auto veil = std::make_shared<SheetDimmingView>(window->bounds());
    veil->setBackgroundColor(Color::colorWithWhiteAlpha(0, SheetDimmingView::kAlpha));
    veil->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    window->addSubview(veil);
    // Kept where a popover keeps its backdrop, so that the dismissal takes it away alike.
    controller->popoverBackdrop_ = veil;
  }
  if (covers) presenter->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);
  if (animated) {
    bool fade = !covers && (controller->modalPresentationStyle_ == ModalPresentationStyle::OverFullScreen ||
                            dynamic_cast<PopoverBackdropView*>(controller->popoverBackdrop_.get()));
    View::performWithoutAnimation([&] {
      v->setFrame(fade ? target : target.offsetBy(0, window->bounds().height()));
      if (fade) v->setAlpha(0);
    });
    window->addSubview(v);
    v->layoutIfNeeded();
    View::animateWithDurationAnimationsCompletion(
        kTransitionDuration,
        [&] {
          v->setFrame(target);
          v->setAlpha(1);
        },
        [presenter, controller, covers, completion](bool) {
          presenter->finishPresentation(controller, covers, true, completion);
        });
  } else {
    v->setFrame(target);
    v->setAlpha(1);
    window->addSubview(v);
    v->layoutIfNeeded();
    presenter->finishPresentation(controller, covers, false, std::move(completion));
  }
}

void ViewController::rotateKeyWindowIfNeeded(Window& window, bool followDevice) {
  // Only the key window's screens decide the orientation.
  if (!window.isKeyWindow()) return;
  Application::sharedApplication()->rotateToSupportedOrientation(followDevice);
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& presented, bool covers, bool,
                                        std::function<void()> completion) {
  presented->beingPresented_ = false;
  if (covers) endAppearanceTransition();
  presented->endAppearanceTransition();
  if (completion) completion();
}

void ViewController::dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion) {
  std::shared_ptr<ViewController> presenter, target;
  if (presented_) {
    presenter = shared_from_this();
    target = presented_;
  } else if (auto p = presentingViewController()) {
    presenter = p;
    target = p->presented_;
  }
  if (!presenter || !target || target->beingDismissed_) return;
  // Whatever the target presents goes first, without animation.
  if (target->presented_) target->dismissViewControllerAnimatedCompletion(false, nullptr);
  target->beingDismissed_ = true;
  bool covers = presenter->presentationCoversPresenter(*target);
  // The screens may allow other orientations while one is being dismissed: the turn comes before it leaves.
  if (auto w = target->view_ ? target->view_->window() : nullptr; covers && w) rotateKeyWindowIfNeeded(*w, false);
  target->beginAppearanceTransition(false, animated);
  if (covers) presenter->beginAppearanceTransition(true, animated);
  auto v = target->view();
  if (animated && v->window()) {
    bool fade = !covers && (target->modalPresentationStyle_ == ModalPresentationStyle::OverFullScreen ||
                            dynamic_cast<PopoverBackdropView*>(target->popoverBackdrop_.get()));
    double h = v->window()->bounds().height();
    View::animateWithDurationAnimationsCompletion(
        kTransitionDuration,
        [&] {
          if (fade)
            v->setAlpha(0);
          else
            v->setFrame(v->frame().offsetBy(0, h));
        },
        [presenter, target, covers, completion](bool) {
          presenter->finishDismissal(target, covers, true, completion);
        });
  } else {
    presenter->finishDismissal(target, covers, false, std::move(completion));
  }
}

void ViewController::finishDismissal(const std::shared_ptr<ViewController>& target, bool covers, bool,
                                     std::function<void()> completion) {
  auto keep = shared_from_this();
  auto window = target->view_ ? target->view_->window() : nullptr;
  if (target->view_) target->view_->removeFromSuperview();
  if (target->popoverBackdrop_) target->popoverBackdrop_->removeFromSuperview();
  target->popoverBackdrop_.reset();
  if (presented_ == target) presented_.reset();
  target->presenting_.reset();
  target->beingDismissed_ = false;
  // The screen that shows again turns to the way the device is held, when it allows that.
  if (covers && window) rotateKeyWindowIfNeeded(*window, true);
  target->endAppearanceTransition();
  if (covers) endAppearanceTransition();
  if (completion) completion();
}

}  // namespace ui
