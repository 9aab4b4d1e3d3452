/*
 * Scrolls its subviews by moving the origin of its own bounds, which serves as the content offset.
 * Drags, animations, flings and direct jumps all end in setBounds, which asks for layout, places
 * the indicators and tells the delegate. A pan recogniser feeds the begin, drag and end methods;
 * when the finger lifts, the view stays, settles on a page or an edge, or decelerates. One
 * repeating timer drives whichever motion is current, and starting a motion stops the one before.
 * During a drag the main run loop is in Tracking mode, and a flag pairs each entry with one exit.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Motions read the run loop's clock instead of the system time, so their progress agrees with the
// timers that drive them.
double clockNow() { return platform::RunLoop::main().now(); }

// Starts fast and slows towards the end: at half the time, 1 - 0.5^3 = 0.875 of the way is done.
// It suits a settle, which takes over from a moving finger.
double easeOut(double t) { return 1 - std::pow(1 - t, 3); }
// Slow at both ends, for scrolls started by the program. The halves meet at t = 0.5, where both
// give 0.5; a quarter of the time covers 4 * 0.25^3 = 0.0625 of the way.
double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }

// Indicator geometry: thickness, gap to the edges, shortest length.
constexpr double kIndicatorThickness = 3;
// Used twice: as the distance from the edge the bar runs along, and as the space kept free at each
// end of its track.
constexpr double kIndicatorInset = 3;
// Keeps the bar visible for very long content, except where the track itself is shorter than this.
constexpr double kIndicatorMinimumLength = 36;
// A fling faster than this (points per second) turns the page even when it moved less than half a page.
constexpr double kPagingFlickVelocity = 200;
// Dragged past an edge, the content follows the finger at this share of its movement.
constexpr double kRubberBandFactor = 0.5;

}  // namespace

// Lets the pan start only when the finger moves mostly along an axis this view scrolls.
struct ScrollView::PanDelegate : GestureRecognizerDelegate {
  std::weak_ptr<ScrollView> view;  // weak: the view owns its recogniser and this delegate
  // With both axes scrollable any direction may start the pan. With one, a movement mainly along
  // the other is refused, which leaves it to other recognisers: in a view that scrolls only
  // vertically, a translation of (10, 3) is refused and (3, 10) accepted. An exact diagonal
  // passes.
  bool gestureRecognizerShouldBegin(GestureRecognizer& g) override {
    auto v = view.lock();
    if (!v) return false;
    Point t = static_cast<PanGestureRecognizer&>(g).translationInView(nullptr);
    bool horizontal = v->canScrollHorizontally(), vertical = v->canScrollVertically();
    // A view whose content fits, and which has no forced bounce, does not take the pan at all.
    if (!horizontal && !vertical) return false;
    if (!horizontal && std::fabs(t.x) > std::fabs(t.y)) return false;
    if (!vertical && std::fabs(t.y) > std::fabs(t.x)) return false;
    return true;
  }
};

ScrollView::ScrollView() : ScrollView(Rect()) {}

// Content usually reaches beyond the frame, so it has to be cut off there.
ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() {
  // The timer callbacks hold weak references and would do nothing by now, but the repeating one
  // would go on firing.
  if (motionTimer_) motionTimer_->invalidate();
  if (indicatorTimer_) indicatorTimer_->invalidate();
  // A view destroyed under the finger must not leave the run loop in Tracking mode for ever.
  leaveTracking();
}

// --- Content ---

void ScrollView::setContentSize(Size size) {
  // An equal size changes nothing. With a new one the offset stays where it is, even if the limits
  // have moved; just the indicators are placed again.
  if (size == contentSize_) return;
  contentSize_ = size;
  layoutIndicators();
}

void ScrollView::setContentOffset(Point offset) {
  // A jump during a drag or a motion carries the gesture along: the finger keeps its hold and a settle or
  // animation keeps its distance to go (a carousel that wraps its offset in scrollViewDidScroll relies on it).
  Point delta = offset - contentOffset();
  // Suppose a drag began at 100, has reached 130, and the offset jumps to 430. The start moves by
  // 300 to 400, and the next finger movement goes on from 430 instead of falling back to 130.
  if (dragging_) dragStartOffset_ = dragStartOffset_ + delta;
  // Deceleration needs no shift, because each tick starts from the current offset and not from a
  // stored one.
  if (motion_ == Motion::Animating || motion_ == Motion::Settling) {
    motionFrom_ = motionFrom_ + delta;
    motionTo_ = motionTo_ + delta;
  }
  setBounds(Rect(offset, bounds().size));
}

void ScrollView::setContentOffsetAnimated(Point offset, bool animated) {
  if (!animated) {
    // Has to come first: setContentOffset shifts a running animation along with the jump, and the
    // animation would then carry on from the new place.
    stopMotion();
    setContentOffset(offset);
    return;
  }
  // Already there, so no animation runs and the delegate gets no end-of-animation call.
  if (offset == contentOffset()) {
    stopMotion();
    return;
  }
  // Shown for the length of the animation; finishMotion hides them again.
  showIndicators(true);
  startTransition(offset, kScrollAnimationDuration, Motion::Animating);
}

void ScrollView::setContentInset(EdgeInsets insets) {
  // A change of inset moves the limits of the offset but not the offset itself.
  if (insets == contentInset_) return;
  contentInset_ = insets;
  setNeedsLayout();
  layoutIndicators();
}

// Insets let the content be pulled clear of the edge, so the smallest offset is negative: a top
// inset of 20 gives y = -20.
Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
  Point lo = minimumContentOffset();
  Size view = bounds().size;
  // For content 1000 high with a bottom inset of 50 in a view 400 high, the limit is 650. When the
  // content is smaller than the view, the difference falls below the minimum and the minimum is
  // taken, so the range is empty but not reversed.
  return {std::max(lo.x, contentSize_.width + contentInset_.right - view.width),
          std::max(lo.y, contentSize_.height + contentInset_.bottom - view.height)};
}

void ScrollView::scrollRectToVisibleAnimated(const Rect& rect, bool animated) {
  Rect visible = bounds();
  Point target = visible.origin;
  // Moves just as far as needed: first the far edge is brought in, then the near one. The near
  // edge is checked last and wins when the rectangle is larger than the view: with 0 to 400
  // visible and a rectangle from 300 to 900, the first check gives 500 and the second 300.
  if (rect.maxX() > visible.maxX()) target.x = rect.maxX() - visible.width();
  if (rect.minX() < target.x) target.x = rect.minX();
  if (rect.maxY() > visible.maxY()) target.y = rect.maxY() - visible.height();
  if (rect.minY() < target.y) target.y = rect.minY();
  // Clamped because a rectangle near the end of the content could otherwise ask for an offset past
  // the limit.
  setContentOffsetAnimated(clampedOffset(target), animated);
}

Point ScrollView::clampedOffset(Point p) const {
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  // std::clamp requires the lower bound not to exceed the upper, which maximumContentOffset
  // guarantees.
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

bool ScrollView::canScrollHorizontally() const {
  // The forced bounce makes an axis draggable even when its content fits; the drag then moves by
  // rubber band alone.
  return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollVertically() const {
  return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

// --- Behaviour ---

void ScrollView::setScrollEnabled(bool v) {
  scrollEnabled_ = v;
  // The recogniser may not exist yet. ensurePanRecognizer applies the stored flag when it creates
  // one.
  if (pan_) pan_->setEnabled(v);
  // Switching scrolling off under the finger ends the drag, so the run loop leaves Tracking mode
  // and an offset past an edge springs back.
  if (!v && dragging_) cancelDragging();
}

// --- Offset changes ---

void ScrollView::setBounds(const Rect& b) {
  // Read before the base class changes it, because the comparison below decides whether this was a
  // scroll or just a new size.
  Point old = bounds().origin;
  View::setBounds(b);
  // A change of size alone is not a scroll, so the delegate is not told.
  if (bounds().origin == old) return;
  // Content placement depends on the offset, not only on the size.
  setNeedsLayout();
  layoutIndicators();
  contentOffsetDidChange();
  // The delegate comes last, when the new offset and the bars are in place. It may set the offset
  // again, which enters this method once more; that ends when the offset no longer changes.
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

// --- Touches ---

bool ScrollView::stopFlingForTouch() {
  // Just a free-running fling is caught by a touch. An animation or a settle towards a page or an
  // edge goes on until a drag begins.
  touchStoppedFling_ = motion_ == Motion::Decelerating;
  if (touchStoppedFling_) {
    stopMotion();
    scheduleIndicatorHide(0);
  }
  return touchStoppedFling_;
}

void ScrollView::touchesBeganWithEvent(const TouchList& touches, const Event* event) {
  // The touch that stops a fling is used up by that and does not go on to the base class.
  if (stopFlingForTouch()) return;
  View::touchesBeganWithEvent(touches, event);
}

// --- Dragging ---

std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer() {
  // Created on demand, so a caller can adjust the recogniser before the view joins a tree. The
  // result is null while no shared_ptr owns the view.
  ensurePanRecognizer();
  return pan_;
}

void ScrollView::didMoveToSuperview() {
  View::didMoveToSuperview();
  // A view that becomes a subview is held by a shared_ptr, so this is the place where a recogniser
  // that could not be made earlier gets its chance.
  ensurePanRecognizer();
}

void ScrollView::ensurePanRecognizer() {
  // May be called any number of times; one recogniser is made and added.
  if (pan_) return;
  auto self = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
  if (!self) return;  // not owned by a shared_ptr yet; installed when it joins a tree
  std::weak_ptr<ScrollView> weak = self;
  // The recogniser lives in this view's list, so its action must not own the view.
  pan_ = std::make_shared<PanGestureRecognizer>([weak, base = Point{}](GestureRecognizer& g) mutable {
    auto view = weak.lock();
    if (!view) return;
    auto& pan = static_cast<PanGestureRecognizer&>(g);
    // Measured from where the touch began. The mutable base in the closure lasts from one call to
    // the next and holds the part that was used up before the pan was recognised.
    Point t = pan.translationInView(nullptr);
    switch (pan.state()) {
      case GestureRecognizerState::Began:
        // The pan starts after some movement; the content starts moving from there, without a jump.
        base = t;
        view->beginDragging();
        break;
      case GestureRecognizerState::Changed:
        view->dragWithTranslation(t - base);
        break;
      case GestureRecognizerState::Ended:
        // The last movement is applied before the end is handled, so the choice of page or edge
        // uses the finger's final position.
        view->dragWithTranslation(t - base);
        view->endDraggingWithVelocity(pan.velocityInView(nullptr));
        break;
      case GestureRecognizerState::Cancelled:
      case GestureRecognizerState::Failed:
        view->cancelDragging();
        break;
      case GestureRecognizerState::Possible:
        break;
    }
  });
  // setScrollEnabled may have been called before there was a recogniser to pass the value to.
  pan_->setEnabled(scrollEnabled_);
  panDelegate_ = std::make_shared<PanDelegate>();
  // Without this pointer the delegate could not reach the view and would refuse each pan.
  panDelegate_->view = weak;
  pan_->setDelegate(panDelegate_);
  addGestureRecognizer(pan_);
}

void ScrollView::beginDragging() {
  // A second begin during a drag would overwrite the start offset and lose the distance already
  // covered.
  if (!scrollEnabled_ || dragging_) return;
  // A motion still running would move the content away under the finger. It has to stop before the
  // start offset is read.
  stopMotion();
  tracking_ = true;
  dragging_ = true;
  dragStartOffset_ = contentOffset();
  // The flag makes sure the mode is entered once for each drag, since leaveTracking leaves it just
  // once.
  if (!inTrackingMode_) {
    platform::RunLoop::main().enterMode(platform::RunLoopMode::Tracking);
    inTrackingMode_ = true;
  }
  showIndicators(true);
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

Point ScrollView::rubberBandedOffset(Point p) const {
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  // Past a limit the content follows at half speed: with a maximum of 600, a proposed 700 becomes
  // 650. Without bouncing it stops at 600.
  auto axis = [this](double v, double min, double max) {
    if (v < min) return bounces_ ? min + (v - min) * kRubberBandFactor : min;
    if (v > max) return bounces_ ? max + (v - max) * kRubberBandFactor : max;
    return v;
  };
  return {axis(p.x, lo.x, hi.x), axis(p.y, lo.y, hi.y)};
}

void ScrollView::dragWithTranslation(Point translation) {
  if (!dragging_) return;
  // Worked out from the start of the drag each time and not from the last offset, so the halving
  // past an edge is not applied again and again.
  Point proposed = dragStartOffset_;
  // The offset grows as the finger moves left or up: a translation of -50 adds 50. An axis that
  // cannot scroll keeps its start value.
  if (canScrollHorizontally()) proposed.x -= translation.x;
  if (canScrollVertically()) proposed.y -= translation.y;
  // Goes to setBounds directly, because setContentOffset would also shift dragStartOffset_ and the
  // same movement would count twice.
  setBounds(Rect(rubberBandedOffset(proposed), bounds().size));
}

Point ScrollView::pageTarget(Point velocity) const {
  Size page = bounds().size;
  Point off = contentOffset();
  // Takes the content's velocity, not the finger's. With pages of 320 and a drag from 320 to 500,
  // a slow release rounds 1.56 to page 2, at 640. A fast one backwards takes the page before,
  // ceil(1.56) - 1 = 1, at 320.
  auto axis = [](double offset, double start, double pageLength, double v) {
    // A view without size has no pages, and this avoids the division by zero.
    if (pageLength <= 0) return offset;
    double startPage = std::round(start / pageLength);
    double page = std::round(offset / pageLength);
    if (v > kPagingFlickVelocity) page = std::floor(offset / pageLength) + 1;
    if (v < -kPagingFlickVelocity) page = std::ceil(offset / pageLength) - 1;
    // One drag turns at most one page.
    page = std::clamp(page, startPage - 1, startPage + 1);
    return page * pageLength;
  };
  Point target{axis(off.x, dragStartOffset_.x, page.width, velocity.x),
               axis(off.y, dragStartOffset_.y, page.height, velocity.y)};
  // An axis that does not scroll must not be snapped to a multiple of the page.
  if (!canScrollHorizontally()) target.x = off.x;
  if (!canScrollVertically()) target.y = off.y;
  // The last page may be short: for content 900 wide and pages of 320, page 2 would start at 640
  // but is held at 580.
  return clampedOffset(target);
}

void ScrollView::endDraggingWithVelocity(Point fingerVelocity) {
  if (!dragging_) return;
  // The drag is closed completely before the delegate is called or a motion begins, so both see a
  // view that is no longer being dragged.
  dragging_ = false;
  tracking_ = false;
  leaveTracking();
  // The content moves against the finger.
  Point v{canScrollHorizontally() ? -fingerVelocity.x : 0, canScrollVertically() ? -fingerVelocity.y : 0};
  Point off = contentOffset();
  Point target;
  if (pagingEnabled_) {
    target = pageTarget(v);
  } else {
    // If clamping changes the offset, the content was pulled past an edge and has to spring back,
    // however fast the finger was. A fling starts only from inside the limits.
    target = clampedOffset(off);
    if (target == off && std::hypot(v.x, v.y) > kMinimumVelocity) {
      if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
      startDeceleration(v);
      return;
    }
  }
  // The content is already where it belongs, so no motion starts and the delegate hears nothing
  // about deceleration.
  if (target == off) {
    scheduleIndicatorHide(0);
    return;
  }
  // Settling on a page or an edge is reported as deceleration too, and finishMotion sends the
  // matching end call.
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
  startTransition(target, pagingEnabled_ ? kScrollAnimationDuration : kBounceDuration, Motion::Settling);
}

void ScrollView::cancelDragging() {
  // No velocity means no fling, but content left past an edge or between two pages is still moved
  // into place.
  if (dragging_) endDraggingWithVelocity({});
  tracking_ = false;
  // Has no effect after a normal end, since the flag is already cleared; it covers a cancel that
  // arrives when no drag is open.
  leaveTracking();
}

void ScrollView::leaveTracking() {
  if (!inTrackingMode_) return;
  // Cleared first, so a second call cannot leave a mode that this view did not enter.
  inTrackingMode_ = false;
  platform::RunLoop::main().leaveMode();
}

// --- Motion ---

void ScrollView::stopMotion() {
  // Stops silently. The delegate's end calls come from finishMotion, so a motion that is cut short
  // does not send them.
  if (motionTimer_) motionTimer_->invalidate();
  motionTimer_.reset();
  motion_ = Motion::None;
}

void ScrollView::startTransition(Point target, double duration, Motion kind) {
  // Ensures that there is one motion and one timer at a time.
  stopMotion();
  motion_ = kind;
  motionFrom_ = contentOffset();
  motionTo_ = target;
  // Two clocks start here: animations and settles measure from motionStart_, while deceleration
  // measures from one tick to the next with lastTick_.
  motionStart_ = lastTick_ = clockNow();
  motionDuration_ = duration;
  // The timer must not keep the view alive; once the view is gone the callback does nothing.
  std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
  // Common mode: the motion goes on whatever mode the run loop is in.
  motionTimer_ = platform::Timer::scheduled(
      kFrameInterval, true,
      [weak](platform::Timer&) {
        if (auto v = weak.lock()) v->tick();
      },
      platform::RunLoopMode::Common);
}

void ScrollView::startDeceleration(Point velocity) {
  // Borrows the timer and the clock values from startTransition. The target and the duration of 0
  // are not used, because tick handles deceleration from the velocity alone.
  startTransition(contentOffset(), 0, Motion::Decelerating);
  velocity_ = velocity;
}

void ScrollView::tick() {
  double now = clockNow();
  // This copy is compared after each move. A different timer means that the delegate started
  // another motion, and the rest of this tick must not touch it.
  auto timer = motionTimer_;  // a delegate that scrolls from didScroll replaces or stops the motion
  Motion kind = motion_;
  if (kind == Motion::None) return;
  // Returns whether the motion is still the one this tick began with; on false the caller has to
  // return at once.
  auto moveTo = [this, &timer](Point p) {
    setBounds(Rect(p, bounds().size));
    return motionTimer_ == timer && motion_ != Motion::None;
  };
  if (kind == Motion::Animating || kind == Motion::Settling) {
    // A duration of 0 counts as finished, which also avoids dividing by it. The clamp covers a
    // tick that comes after the planned end.
    double t = motionDuration_ > 0 ? std::clamp((now - motionStart_) / motionDuration_, 0.0, 1.0) : 1.0;
    double e = kind == Motion::Animating ? easeInOut(t) : easeOut(t);
    Point p{interpolate(motionFrom_.x, motionTo_.x, e), interpolate(motionFrom_.y, motionTo_.y, e)};
    // Lands on the target itself and not on a value that interpolation may have rounded.
    if (t >= 1) p = motionTo_;
    if (!moveTo(p)) return;
    // The kind is passed on because finishMotion resets motion_ before it chooses the delegate
    // call.
    if (t >= 1) finishMotion(kind);
    return;
  }
  // Decelerating: the speed falls by the rate every millisecond.
  double dt = now - lastTick_;
  lastTick_ = now;
  // No time has passed since the last tick, so there is nothing to move.
  if (dt <= 0) return;
  // Uses real elapsed time, so a late tick covers more ground and the speed does not depend on the
  // frame rate.
  Point p = contentOffset() + velocity_ * dt;
  // With a rate of 0.998, for example, a tick of 10 ms leaves 0.998^10, about 98 percent of the
  // speed.
  velocity_ = velocity_ * std::pow(decelerationRate_, dt * 1000);
  Point clamped = clampedOffset(p);
  // Without bouncing, the axis that met its limit stops there and the other goes on. Setting p to
  // the clamped point also keeps the spring-back below from starting.
  if (clamped != p && !bounces_) {
    if (clamped.x != p.x) velocity_.x = 0;
    if (clamped.y != p.y) velocity_.y = 0;
    p = clamped;
  }
  if (!moveTo(p)) return;
  if (clamped != p) {
    // Ran past an edge: spring back to it, still as part of the deceleration.
    startTransition(clamped, kBounceDuration, Motion::Settling);
    return;
  }
  // The speed shrinks by a factor and would not reach zero by itself, so a lower bound ends the
  // fling.
  if (std::hypot(velocity_.x, velocity_.y) < kMinimumVelocity) finishMotion(Motion::Decelerating);
}

void ScrollView::finishMotion(Motion kind) {
  // Stopped before the delegate is called, so a new motion that the delegate starts from its
  // callback is not cancelled here.
  stopMotion();
  scheduleIndicatorHide(0);
  if (auto d = delegate()) {
    // The other two kinds, a fling and a settle, share the end-of-deceleration call.
    if (kind == Motion::Animating)
      d->scrollViewDidEndScrollingAnimation(*this);
    else
      d->scrollViewDidEndDecelerating(*this);
  }
}

// --- Indicators ---

void ScrollView::setShowsHorizontalScrollIndicator(bool v) {
  showsHorizontalIndicator_ = v;
  layoutIndicators();
}

void ScrollView::setShowsVerticalScrollIndicator(bool v) {
  showsVerticalIndicator_ = v;
  layoutIndicators();
}

void ScrollView::setScrollIndicatorInsets(EdgeInsets insets) {
  indicatorInsets_ = insets;
  layoutIndicators();
}

void ScrollView::flashScrollIndicators() {
  // Showing cancels an earlier pending hide, so a second flash gets its full time.
  showIndicators(true);
  scheduleIndicatorHide(kIndicatorFlashDuration);
}

bool ScrollView::isHorizontalScrollIndicatorVisible() const {
  // The bars do not exist until they are first shown, so a missing one counts as not visible.
  return horizontalIndicator_ && !horizontalIndicator_->isHidden();
}

bool ScrollView::isVerticalScrollIndicatorVisible() const {
  return verticalIndicator_ && !verticalIndicator_->isHidden();
}

void ScrollView::showIndicators(bool show) {
  // A hide left over from before must not take away bars that are being shown again.
  if (indicatorTimer_) indicatorTimer_->invalidate();
  indicatorTimer_.reset();
  indicatorsShown_ = show;
  // Both bars are made together on the first show. That is why the other methods test just the
  // horizontal one before using either.
  if (show && !horizontalIndicator_) {
    for (auto* slot : {&horizontalIndicator_, &verticalIndicator_}) {
      auto bar = std::make_shared<View>();
      // Otherwise a bar would catch touches meant for the content underneath it.
      bar->setUserInteractionEnabled(false);
      bar->setBackgroundColor(Color::blackColor().colorWithAlphaComponent(0.35));
      *slot = bar;
      // The member has to be set before this call: addSubview leads to didAddSubview, which
      // recognises the bars by comparing with the members.
      addSubview(bar);
    }
  }
  layoutIndicators();
}

void ScrollView::scheduleIndicatorHide(double after) {
  if (!indicatorsShown_) return;
  // Zero means at once, without a timer; the ends of drags and motions use this.
  if (after <= 0) {
    showIndicators(false);
    return;
  }
  if (indicatorTimer_) indicatorTimer_->invalidate();
  std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
  indicatorTimer_ = platform::Timer::scheduled(
      after, false,
      [weak](platform::Timer&) {
        auto v = weak.lock();
        // Looks again when the time is up, because a drag or a motion may be under way. Its own
        // end hides the bars then.
        if (v && !v->dragging_ && v->motion_ == Motion::None) v->showIndicators(false);
      },
      platform::RunLoopMode::Common);
}

void ScrollView::layoutIndicators() {
  if (!horizontalIndicator_) return;
  Rect b = bounds();
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  // Needs a real range to scroll. An axis that is draggable just through the forced bounce gets no
  // bar.
  bool showH = indicatorsShown_ && showsHorizontalIndicator_ && hi.x > lo.x;
  bool showV = indicatorsShown_ && showsVerticalIndicator_ && hi.y > lo.y;
  horizontalIndicator_->setHidden(!showH);
  verticalIndicator_->setHidden(!showV);
  // Length in proportion to the visible share of the content; position in proportion to the offset.
  auto place = [](double viewLength, double contentLength, double offset, double min, double max) {
    // For a view 400 long and content 1600 long, the track is 394 and the bar a quarter of it,
    // 98.5. Halfway through the range it starts at 3 + 0.5 * (394 - 98.5) = 150.75.
    double track = std::max(0.0, viewLength - 2 * kIndicatorInset);
    double length = contentLength > 0 ? track * std::min(1.0, viewLength / contentLength) : track;
    // The minimum length is applied first and the track last, so in a very small view the bar
    // shrinks and does not stick out.
    length = std::min(track, std::max(length, kIndicatorMinimumLength));
    // Clamped so that the bar rests at the end of its track while the content is pulled past an
    // edge.
    double share = max > min ? std::clamp((offset - min) / (max - min), 0.0, 1.0) : 0;
    return std::pair{kIndicatorInset + share * (track - length), length};
  };
  const EdgeInsets& in = indicatorInsets_;
  if (showH) {
    auto [pos, len] = place(b.width() - in.left - in.right, contentSize_.width, b.x(), lo.x, hi.x);
    // The bars are subviews and would scroll with the content. Adding the bounds origin cancels
    // that, which is why they are placed again on each change of offset.
    horizontalIndicator_->setFrame(Rect(b.x() + in.left + pos,
                                        b.y() + b.height() - in.bottom - kIndicatorInset - kIndicatorThickness, len,
                                        kIndicatorThickness));
  }
  if (showV) {
    auto [pos, len] = place(b.height() - in.top - in.bottom, contentSize_.height, b.y(), lo.y, hi.y);
    verticalIndicator_->setFrame(Rect(b.x() + b.width() - in.right - kIndicatorInset - kIndicatorThickness,
                                      b.y() + in.top + pos, kIndicatorThickness, len));
  }
}

void ScrollView::bringScrollIndicatorsToFront() {
  // With no bars made yet there is nothing to raise; when the horizontal one exists, so does the
  // vertical.
  if (!horizontalIndicator_) return;
  bringSubviewToFront(horizontalIndicator_);
  bringSubviewToFront(verticalIndicator_);
}

// Content added later would cover the bars, so they are raised again. The bars themselves are left
// out, because the vertical one does not exist yet while the horizontal one is being added.
void ScrollView::didAddSubview(View& subview) {
  View::didAddSubview(subview);
  // The indicators stay in front of the content.
  if (horizontalIndicator_ && &subview != horizontalIndicator_.get() && &subview != verticalIndicator_.get()) {
    bringSubviewToFront(horizontalIndicator_);
    bringSubviewToFront(verticalIndicator_);
  }
}

}  // namespace ui
