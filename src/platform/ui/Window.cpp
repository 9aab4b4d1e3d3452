/*
 * Connects a view tree to the application: it hosts the root view controller, runs posted layout
 * passes and routes key presses and touches. A touch is hit-tested once, when it begins, and the
 * chosen view and its gesture recognizers are kept in a session that receives the later phases
 * until the touch ends or is cancelled. In each phase the recognizers go first, conflicts are
 * settled next, and the view gets the touch only if no recognizer has taken it over. Several
 * methods use shared_from_this, so a window has to be owned by a shared pointer.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyPress.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace ui {

Window::Window() : Window(Screen::mainScreen()->bounds()) {}
Window::Window(const Rect& frame) : View(frame) {}
Window::~Window() = default;

// Swaps the controllers' views. Appearance callbacks are sent only while the window is key and
// shown, and they enclose the change to the tree: begin before it, end after it. Passing the
// current controller does nothing, and passing null just removes the old one.
void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == rootViewController_) return;
  auto old = rootViewController_;
  bool visible = isKeyWindow() && !isHidden();
  if (old && old->isViewLoaded()) {
    if (visible) old->beginAppearanceTransition(false, false);
    old->view()->removeFromSuperview();
    if (visible) old->endAppearanceTransition();
  }
  rootViewController_ = std::move(controller);
  if (!rootViewController_) return;
  auto v = rootViewController_->view();
  // Uses the window's bounds, not its frame, because a subview is placed in the window's own
  // coordinates.
  v->setFrame(bounds());
  v->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
  if (visible) rootViewController_->beginAppearanceTransition(true, false);
  addSubview(v);
  if (visible) rootViewController_->endAppearanceTransition();
}

void Window::makeKeyWindow() {
  auto app = Application::sharedApplication();
  auto self = std::static_pointer_cast<Window>(shared_from_this());
  app->registerWindow(self);
  app->setKeyWindow(self);
}

void Window::makeKeyAndVisible() {
  // Has to be read before the window is made key and unhidden, or the root controller would never
  // get its appearance callbacks here. A window that was already showing sends no second set.
  bool wasVisible = isKeyWindow() && !isHidden();
  makeKeyWindow();
  setHidden(false);
  if (!wasVisible && rootViewController_) {
    rootViewController_->beginAppearanceTransition(true, false);
    rootViewController_->endAppearanceTransition();
  }
  layoutIfNeeded();
}

bool Window::isKeyWindow() const { return Application::sharedApplication()->keyWindow().get() == this; }

// Follows the chain from the root to the controller in front. A presented controller takes
// precedence over a navigation stack's top, and a navigation controller with an empty stack is
// itself the answer. Returns null when there is no root.
std::shared_ptr<ViewController> Window::visibleViewController() const {
  auto vc = rootViewController_;
  while (vc) {
    if (auto p = vc->presentedViewController()) {
      vc = p;
    } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) {
      auto top = nav->topViewController();
      if (!top) break;
      vc = top;
    } else {
      break;
    }
  }
  return vc;
}

// Merges layout requests into one posted pass: while one is pending, further calls return at once.
void Window::scheduleLayoutPass() {
  if (layoutPosted_) return;
  layoutPosted_ = true;
  std::weak_ptr<View> weak = weak_from_this();
  // No shared pointer owns the window yet, for example during construction. The flag is cleared
  // again so that a later request can still post a pass.
  if (weak.expired()) {
    layoutPosted_ = false;
    return;
  }
  // Weak: a posted pass must not keep a closed window alive.
  platform::RunLoop::main().post([weak] {
    auto self = std::static_pointer_cast<Window>(weak.lock());
    if (!self) return;
    // Cleared before the layout runs, so that a request made during the pass can post another.
    self->layoutPosted_ = false;
    self->layoutIfNeeded();
  });
}

void Window::setFrame(const Rect& frame) { View::setFrame(frame); }

// --- Events ---

bool Window::sendKeyPress(const KeyPress& press) {
  if (press.isDeviceButton()) return Application::sharedApplication()->handleDeviceButton(press);
  auto responder = firstResponder();
  auto* input = dynamic_cast<TextInput*>(responder.get());
  // Without a text input as first responder the press is reported as not handled.
  if (!input) return false;
  // Only the down phase edits text; the other phases count as handled, so one press does not
  // insert twice.
  if (press.phase != KeyPhase::Down) return true;
  switch (press.code) {
    case KeyCode::Character:
      if (!press.characters.empty()) input->insertText(press.characters);
      break;
    case KeyCode::DeleteBackward: input->deleteBackward(); break;
    case KeyCode::Return: input->insertText("\n"); break;
    case KeyCode::VolumeUp:
    case KeyCode::VolumeDown: break;
  }
  return true;
}

// Walks from the hit view up to the top of its tree, so recognizers on inner views come before
// those of their ancestors. Disabled ones and those whose delegate refuses the touch are left out
// for the whole session.
void Window::collectRecognizers(TouchSession& s) {
  bool hitControl = dynamic_cast<Control*>(s.view.get()) != nullptr;
  for (View* v = s.view.get(); v;) {
    for (auto& g : v->gestureRecognizers()) {
      if (!g->isEnabled()) continue;
      // A control keeps its taps: the tap recognisers of its ancestors do not see them.
      if (hitControl && v != s.view.get() && dynamic_cast<TapGestureRecognizer*>(g.get())) continue;
      if (auto d = g->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*g, *s.touch)) continue;
      s.recognizers.push_back(g);
    }
    auto sup = v->superview();
    v = sup.get();
  }
}

// Runs after the recognizers have seen an event and before the view does. A recognizer that has
// begun, changed or ended makes the undecided ones fail; since a failed one no longer counts as
// recognized, the earlier in the list wins.
void Window::resolveConflicts(TouchSession& s, const Event& event) {
  for (auto& g : s.recognizers) {
    auto st = g->state();
    bool recognized = st == GestureRecognizerState::Began || st == GestureRecognizerState::Changed ||
                      st == GestureRecognizerState::Ended;
    if (!recognized) continue;
    // Others still undecided lose, unless either side allows both.
    for (auto& other : s.recognizers) {
      if (other == g || other->state() != GestureRecognizerState::Possible) continue;
      auto dg = g->delegate(), dother = other->delegate();
      bool both = (dg && dg->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*g, *other)) ||
                  (dother && dother->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*other, *g));
      // A recognizer that is waiting for another to fail is spared, because its outcome is still
      // open.
      if (!both && !other->isWaitingForFailure()) {
        other->reset();
        other->setState(GestureRecognizerState::Failed);
      }
    }
    if (g->cancelsTouchesInView() && !s.viewCancelled && s.view) {
      // Remembered for the rest of the session, so the view is told of the cancellation once and
      // gets no further touches.
      s.viewCancelled = true;
      s.view->touchesCancelledWithEvent({s.touch}, &event);
    }
  }
}

void Window::sendEvent(const Event& event) {
  if (event.allTouches().empty()) return;
  auto touch = event.allTouches().front();
  // Holds the window until the method returns, as a handler called below may drop the last other
  // reference to it.
  auto keep = shared_from_this();
  TouchList list{touch};
  switch (touch->phase()) {
    case TouchPhase::Began: {
      session_ = std::make_unique<TouchSession>();
      session_->touch = touch;
      if (Application::sharedApplication()->isIgnoringInteractionEvents()) {
        // The session is kept although nothing is delivered, so the rest of this touch is dropped
        // even if events are allowed again before it ends.
        session_->ignored = true;
        return;
      }
      // Pending layout runs first, so that the hit test works with current frames.
      layoutIfNeeded();
      session_->view = hitTest(touch->location_, &event);
      touch->view_ = session_->view;
      if (!session_->view) return;
      collectRecognizers(*session_);
      for (auto& g : session_->recognizers) {
        auto st = g->state();
        // Clears a final state left over from an earlier touch, except in a recognizer that still
        // waits for another to fail.
        if ((st == GestureRecognizerState::Ended || st == GestureRecognizerState::Failed ||
             st == GestureRecognizerState::Cancelled) && !g->isWaitingForFailure())
          g->reset();
        g->window_ = std::static_pointer_cast<Window>(shared_from_this());
        g->touchesBeganWithEvent(list, &event);
      }
      resolveConflicts(*session_, event);
      if (!session_->viewCancelled) session_->view->touchesBeganWithEvent(list, &event);
      return;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      if (!session_ || session_->ignored || !session_->view) {
        if (touch->phase() == TouchPhase::Ended || touch->phase() == TouchPhase::Cancelled) session_.reset();
        return;
      }
      auto& s = *session_;
      for (auto& g : s.recognizers) {
        auto st = g->state();
        if (st == GestureRecognizerState::Failed || st == GestureRecognizerState::Cancelled) continue;
        // An ended recognizer gets no more touches unless it is still waiting for another one to
        // fail.
        if (st == GestureRecognizerState::Ended && !g->isWaitingForFailure()) continue;
        if (touch->phase() == TouchPhase::Cancelled)
          g->touchesCancelledWithEvent(list, &event);
        else if (touch->phase() == TouchPhase::Ended)
          g->touchesEndedWithEvent(list, &event);
        else
          g->touchesMovedWithEvent(list, &event);
      }
      resolveConflicts(s, event);
      if (!s.viewCancelled) {
        if (touch->phase() == TouchPhase::Cancelled)
          s.view->touchesCancelledWithEvent(list, &event);
        else if (touch->phase() == TouchPhase::Ended)
          s.view->touchesEndedWithEvent(list, &event);
        else
          s.view->touchesMovedWithEvent(list, &event);
      }
      // Done last, because the reference used above points into the session that this destroys.
      if (touch->phase() == TouchPhase::Ended || touch->phase() == TouchPhase::Cancelled) session_.reset();
      return;
    }
  }
}

}  // namespace ui
