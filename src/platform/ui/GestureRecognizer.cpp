/*
 * Turns touch events into tap, long press, pan and swipe gestures, each a small state machine that
 * leaves Possible when its gesture is recognised or fails. The base class records the first
 * touch's window position, and the subclasses call it before judging distance or time. Outcomes go
 * through setState(), which runs the actions and then tells dependent recognisers. Tap and swipe
 * finish through recognizeOrWait(), while long press and pan ask the delegate themselves and
 * report Began, Changed and Ended. reset() returns to Possible silently, so it comes before the
 * setState() call that reports an outcome.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
double now() { return platform::RunLoop::main().now(); }

// A one-shot Common-mode timer that calls back into the recogniser only while it lives.
std::shared_ptr<platform::Timer> after(double seconds, std::weak_ptr<GestureRecognizer> weak,
                                       std::function<void(GestureRecognizer&)> fn) {
  // The recogniser keeps the returned timer, so a strong pointer in this closure would form a
  // cycle. The caller calls the timer off by invalidating it.
  auto t = platform::Timer::make(now() + seconds, 0, false, [weak, fn](platform::Timer&) {
    if (auto g = weak.lock()) fn(*g);
  });
  platform::RunLoop::main().addTimer(t, platform::RunLoopMode::Common);
  return t;
}
}  // namespace

GestureRecognizer::GestureRecognizer(Action action) { addTarget(std::move(action)); }
GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action) {
  if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool v) {
  enabled_ = v;
  if (!v) {
    // Read before reset(), which puts the state back to Possible. A gesture in progress reports
    // Cancelled to its actions; an idle one is reset without a word.
    bool active = state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed;
    reset();
    if (active) setState(GestureRecognizerState::Cancelled);
  }
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
  if (!other || other.get() == this) return;
  required_.push_back(other);
  other->dependants_.push_back(weak_from_this());
}

Point GestureRecognizer::locationInView(const View* view) const {
  return view ? view->convertPointFromView(windowLocation_, nullptr) : windowLocation_;
}

// Runs the actions unless the new state is Failed or Possible, then informs dependants: Failed may
// release one that waits, while Began or Ended makes one still Possible fail. The recogniser must
// be owned by a shared_ptr, since shared_from_this() throws otherwise.
void GestureRecognizer::setState(GestureRecognizerState s) {
  state_ = s;
  // An action may drop the last outside reference to this recogniser; the local one keeps it alive
  // until the dependants have been told.
  auto keep = shared_from_this();
  if (s != GestureRecognizerState::Failed && s != GestureRecognizerState::Possible) {
    auto list = actions_;
    for (auto& a : list) a(*this);
  }
  auto deps = dependants_;
  for (auto& w : deps) {
    auto d = w.lock();
    if (!d) continue;
    if (s == GestureRecognizerState::Failed)
      d->requiredDidFail();
    else if (s == GestureRecognizerState::Began || s == GestureRecognizerState::Ended)
      d->requiredDidRecognize();
  }
}

// A required recogniser blocks this one only while it exists, is enabled and is still Possible;
// one that has failed or been destroyed no longer counts.
bool GestureRecognizer::requirementsPending() const {
  for (auto& w : required_)
    if (auto r = w.lock(); r && r->state_ == GestureRecognizerState::Possible && r->enabled_) return true;
  return false;
}

void GestureRecognizer::recognizeOrWait() {
  if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
    setState(GestureRecognizerState::Failed);
    return;
  }
  if (requirementsPending()) {
    // The state stays Possible while waiting, which lets requiredDidRecognize() still turn this
    // into a failure.
    waitingToRecognize_ = true;
    return;
  }
  setState(GestureRecognizerState::Ended);
}

// The recogniser that failed has already stored Failed when this runs, so it no longer counts as
// pending. With two required recognisers still Possible, the first failure leaves this one waiting
// and the second ends it.
void GestureRecognizer::requiredDidFail() {
  if (!waitingToRecognize_ || requirementsPending()) return;
  waitingToRecognize_ = false;
  setState(GestureRecognizerState::Ended);
}

// A recogniser that has already begun or finished is left alone. reset() comes first because it
// writes Possible, which would overwrite Failed.
void GestureRecognizer::requiredDidRecognize() {
  if (state_ != GestureRecognizerState::Possible) return;
  reset();
  setState(GestureRecognizerState::Failed);
}

void GestureRecognizer::reset() {
  state_ = GestureRecognizerState::Possible;
  waitingToRecognize_ = false;
  touching_ = false;
}

void GestureRecognizer::touchesBeganWithEvent(const TouchList& touches, const Event*) {
  if (touches.empty()) return;
  touching_ = true;
  windowLocation_ = touches.front()->locationInView(nullptr);
}
void GestureRecognizer::touchesMovedWithEvent(const TouchList& touches, const Event*) {
  if (!touches.empty()) windowLocation_ = touches.front()->locationInView(nullptr);
}
void GestureRecognizer::touchesEndedWithEvent(const TouchList& touches, const Event*) {
  if (!touches.empty()) windowLocation_ = touches.front()->locationInView(nullptr);
  touching_ = false;
}
void GestureRecognizer::touchesCancelledWithEvent(const TouchList&, const Event*) {
  touching_ = false;
  bool active = state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed;
  reset();
  setState(active ? GestureRecognizerState::Cancelled : GestureRecognizerState::Failed);
}

// --- Tap ---

void TapGestureRecognizer::reset() {
  GestureRecognizer::reset();
  taps_ = 0;
  // Without this, the wait from an earlier tap could fire and fail a later sequence.
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void TapGestureRecognizer::touchesBeganWithEvent(const TouchList& touches, const Event* event) {
  GestureRecognizer::touchesBeganWithEvent(touches, event);
  if (state() != GestureRecognizerState::Possible || isWaitingForFailure()) return;
  // The next tap has arrived, so the multi-tap timeout is off. Later taps may land up to four
  // times kAllowableMovement from the first.
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (taps_ == 0)
    firstLocation_ = windowLocation_;
  else if (distance(firstLocation_, windowLocation_) > kAllowableMovement * 4) {
    reset();
    setState(GestureRecognizerState::Failed);
  }
}

void TapGestureRecognizer::touchesMovedWithEvent(const TouchList& touches, const Event* event) {
  GestureRecognizer::touchesMovedWithEvent(touches, event);
  if (state() != GestureRecognizerState::Possible || isWaitingForFailure()) return;
  if (distance(firstLocation_, windowLocation_) > kAllowableMovement) {
    reset();
    setState(GestureRecognizerState::Failed);
  }
}

void TapGestureRecognizer::touchesEndedWithEvent(const TouchList& touches, const Event* event) {
  GestureRecognizer::touchesEndedWithEvent(touches, event);
  if (state() != GestureRecognizerState::Possible || isWaitingForFailure()) return;
  // With two taps required, the first lift makes the count 1 and starts the timer; the second
  // makes it 2 and goes to recognizeOrWait().
  ++taps_;
  if (taps_ >= tapsRequired_) {
    recognizeOrWait();
    return;
  }
  // Wait for the next tap; none in time means this was not our gesture.
  timer_ = after(kMultiTapInterval, weak_from_this(), [](GestureRecognizer& g) {
    g.reset();
    static_cast<TapGestureRecognizer&>(g).setState(GestureRecognizerState::Failed);
  });
}

// --- Long press ---

void LongPressGestureRecognizer::reset() {
  GestureRecognizer::reset();
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void LongPressGestureRecognizer::touchesBeganWithEvent(const TouchList& touches, const Event* event) {
  GestureRecognizer::touchesBeganWithEvent(touches, event);
  if (state() != GestureRecognizerState::Possible) return;
  start_ = windowLocation_;
  // The press is recognised by the timer, not by a touch event: Began comes after
  // minimumPressDuration_ with the finger still down. Lifting or straying beforehand cancels the
  // timer.
  timer_ = after(minimumPressDuration_, weak_from_this(), [](GestureRecognizer& g) {
    auto& self = static_cast<LongPressGestureRecognizer&>(g);
    self.timer_.reset();
    if (self.state() != GestureRecognizerState::Possible) return;
    if (auto d = self.delegate(); d && !d->gestureRecognizerShouldBegin(self)) {
      self.setState(GestureRecognizerState::Failed);
      return;
    }
    self.setState(GestureRecognizerState::Began);
  });
}

void LongPressGestureRecognizer::touchesMovedWithEvent(const TouchList& touches, const Event* event) {
  GestureRecognizer::touchesMovedWithEvent(touches, event);
  auto st = state();
  if (st == GestureRecognizerState::Possible && distance(start_, windowLocation_) > allowableMovement_) {
    reset();
    setState(GestureRecognizerState::Failed);
  } else if (st == GestureRecognizerState::Began || st == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEndedWithEvent(const TouchList& touches, const Event* event) {
  GestureRecognizer::touchesEndedWithEvent(touches, event);
  auto st = state();
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (st == GestureRecognizerState::Began || st == GestureRecognizerState::Changed)
    setState(GestureRecognizerState::Ended);
  else if (st == GestureRecognizerState::Possible)
    setState(GestureRecognizerState::Failed);
}

// --- Pan ---

void PanGestureRecognizer::reset() {
  GestureRecognizer::reset();
  velocity_ = {};
}

Point PanGestureRecognizer::translationInView(const View* view) const {
  Point d = windowLocation_ - origin_;
  if (!view) return d;
  // Converting both points and subtracting cancels the view's offset, leaving the effect of its
  // scale or rotation.
  Point a = view->convertPointFromView(origin_, nullptr), b = view->convertPointFromView(windowLocation_, nullptr);
  return b - a;
}

void PanGestureRecognizer::setTranslationInView(Point translation, const View* view) {
  (void)view;
  // Moves the reference point instead of storing a translation: at window position (50, 0),
  // setting (0, 0) puts origin_ there, and a move to (60, 0) then reads as (10, 0) in the window.
  // start_, used for the hysteresis test, is untouched.
  origin_ = windowLocation_ - translation;
}

Point PanGestureRecognizer::velocityInView(const View*) const { return velocity_; }

void PanGestureRecognizer::touchesBeganWithEvent(const TouchList& touches, const Event* event) {
  GestureRecognizer::touchesBeganWithEvent(touches, event);
  start_ = origin_ = windowLocation_;
  lastTime_ = now();
}

void PanGestureRecognizer::touchesMovedWithEvent(const TouchList& touches, const Event* event) {
  Point before = windowLocation_;
  GestureRecognizer::touchesMovedWithEvent(touches, event);
  double t = now(), dt = t - lastTime_;
  // Points per second in window coordinates: 5 points in 0.01 s give 500. Events with no time
  // between them keep the previous velocity, which avoids dividing by zero.
  if (dt > 0) velocity_ = (windowLocation_ - before) * (1 / dt);
  lastTime_ = t;
  auto st = state();
  if (st == GestureRecognizerState::Possible && distance(start_, windowLocation_) >= kHysteresis) {
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
      setState(GestureRecognizerState::Failed);
      return;
    }
    setState(GestureRecognizerState::Began);
  } else if (st == GestureRecognizerState::Began || st == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Changed);
  }
}

void PanGestureRecognizer::touchesEndedWithEvent(const TouchList& touches, const Event* event) {
  GestureRecognizer::touchesEndedWithEvent(touches, event);
  auto st = state();
  // No velocity is computed on lifting, so the Ended actions read the one from the last move.
  if (st == GestureRecognizerState::Began || st == GestureRecognizerState::Changed)
    setState(GestureRecognizerState::Ended);
  else if (st == GestureRecognizerState::Possible)
    setState(GestureRecognizerState::Failed);
}

// --- Swipe ---

bool SwipeGestureRecognizer::matches(Point d) const {
  // One axis must be more than twice the other: (50, 20) is horizontal, while (50, 25) is neither
  // and does not match.
  bool horizontal = std::fabs(d.x) > std::fabs(d.y) * 2, vertical = std::fabs(d.y) > std::fabs(d.x) * 2;
  if (horizontal && std::fabs(d.x) >= kMinimumDistance) {
    return (direction_ & (d.x > 0 ? SwipeGestureRecognizerDirectionRight : SwipeGestureRecognizerDirectionLeft)) != 0;
  }
  if (vertical && std::fabs(d.y) >= kMinimumDistance) {
    return (direction_ & (d.y > 0 ? SwipeGestureRecognizerDirectionDown : SwipeGestureRecognizerDirectionUp)) != 0;
  }
  return false;
}

void SwipeGestureRecognizer::touchesBeganWithEvent(const TouchList& touches, const Event* event) {
  GestureRecognizer::touchesBeganWithEvent(touches, event);
  start_ = windowLocation_;
}

void SwipeGestureRecognizer::touchesMovedWithEvent(const TouchList& touches, const Event* event) {
  GestureRecognizer::touchesMovedWithEvent(touches, event);
  // Recognises as soon as the travel is long enough, without waiting for the finger to lift.
  if (state() == GestureRecognizerState::Possible && matches(windowLocation_ - start_)) recognizeOrWait();
}

void SwipeGestureRecognizer::touchesEndedWithEvent(const TouchList& touches, const Event* event) {
  GestureRecognizer::touchesEndedWithEvent(touches, event);
  if (state() != GestureRecognizerState::Possible || isWaitingForFailure()) return;
  if (matches(windowLocation_ - start_))
    recognizeOrWait();
  else
    setState(GestureRecognizerState::Failed);
}

}  // namespace ui
