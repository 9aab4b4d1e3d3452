#pragma once
// A view whose content is larger than itself. The content offset is the origin of the bounds, so the renderer
// and hit testing shift the subviews by it without knowing about scrolling.
//
// Motion: a drag (the view's pan recogniser, or the drag steps below for scripts) moves the offset with the
// finger; past an edge the offset moves at half speed when the view bounces and stops at the edge when it does
// not. While the finger is down the main run loop is in Tracking mode, so Default-mode timers wait until the
// drag ends. After the drag, the view settles: a page boundary when paging, the nearest edge when it was
// dragged past one, or a deceleration that loses speed over time. Every motion step runs from a Common-mode
// timer and reads the run loop's clock, so a test's manual clock drives it frame by frame.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <memory>

namespace ui {

class ScrollView;
class PanGestureRecognizer;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  // After every change of the content offset, however it came.
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  // The drag ended with the view still moving (a fling, a bounce back or a page settling).
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  // An animated setContentOffsetAnimated (or scroll to an item) reached its target.
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

// Multipliers of the speed per millisecond of deceleration.
inline constexpr double kScrollViewDecelerationRateNormal = 0.998;
inline constexpr double kScrollViewDecelerationRateFast = 0.99;

class ScrollView : public View {
 public:
  ScrollView();
  explicit ScrollView(const Rect& frame);
  ~ScrollView() override;
  static std::shared_ptr<ScrollView> initWithFrame(const Rect& frame) { return std::make_shared<ScrollView>(frame); }
  std::string className() const override { return "ScrollView"; }

  // Frame time of the motion timers (60 frames a second), the length of animated scrolls and bounces, and how
  // long flashed indicators stay.
  static constexpr double kFrameInterval = 1.0 / 60;
  static constexpr double kScrollAnimationDuration = 0.3;
  static constexpr double kBounceDuration = 0.4;
  static constexpr double kIndicatorFlashDuration = 1.0;
  // Below this speed (points per second) a fling stops.
  static constexpr double kMinimumVelocity = 10;

  // --- Content ---
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  // Moves the content at once. A drag, deceleration or animation in progress goes on from the new offset
  // (an animation or settle shifted by the same distance, so it still ends on the equivalent page).
  void setContentOffset(Point offset);
  // With animation: the offset moves over kScrollAnimationDuration and scrollViewDidEndScrollingAnimation
  // follows. Without: stops any motion (without its end messages) and moves at once.
  void setContentOffsetAnimated(Point offset, bool animated);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets insets);
  // The offsets at rest: the content's top-left minus the insets, and its bottom-right plus the insets less
  // the view's size (never less than the minimum).
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  // Moves the least distance that shows the rectangle (content coordinates) whole, when it fits.
  void scrollRectToVisibleAnimated(const Rect& rect, bool animated);

  // --- Behaviour ---
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool v);
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool v) { pagingEnabled_ = v; }
  bool bounces() const { return bounces_; }
  void setBounces(bool v) { bounces_ = v; }
  // Lets a drag move (and bounce) along an axis even when the content does not exceed the view along it.
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool v) { alwaysBounceVertical_ = v; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool v) { alwaysBounceHorizontal_ = v; }
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate) { decelerationRate_ = rate; }

  // --- Indicators ---
  bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
  void setShowsHorizontalScrollIndicator(bool v);
  bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
  void setShowsVerticalScrollIndicator(bool v);
  // Insets of the indicators' tracks from the view's edges.
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(EdgeInsets insets);
  // Shows the enabled indicators of the scrollable axes for kIndicatorFlashDuration.
  void flashScrollIndicators();
  // Whether an indicator is on screen now (while moving, or flashed).
  bool isHorizontalScrollIndicatorVisible() const;
  bool isVerticalScrollIndicatorVisible() const;

  // --- State ---
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return motion_ == Motion::Decelerating || motion_ == Motion::Settling; }
  // The recogniser that drags the content; installed on first use (the view must be owned by a shared_ptr).
  // It only starts along an axis the view can scroll, so a sideways row inside a vertical list leaves
  // vertical drags to the list.
  std::shared_ptr<PanGestureRecognizer> panGestureRecognizer();

  // --- Drag steps (what the pan recogniser calls; scripts may call them directly) ---
  void beginDragging();
  // translation: the finger's movement since beginDragging, in points.
  void dragWithTranslation(Point translation);
  // velocity: the finger's speed at release, in points per second.
  void endDraggingWithVelocity(Point velocity);
  // The finger was taken away without a release (cancelled touches): settles as a release at rest.
  void cancelDragging();

  // The offset is the bounds' origin: a change of it is a scroll.
  void setBounds(const Rect& bounds) override;
  // A finger put down on a fling stops it (bounces and page settles go on).
  void touchesBeganWithEvent(const TouchList& touches, const Event* event) override;
  void didAddSubview(View& subview) override;
  void didMoveToSuperview() override;

 protected:
  // Called after every change of the offset, before the delegate hears of it (subclasses lay out their content
  // there).
  virtual void contentOffsetDidChange() {}
  // Subclasses that reorder their subviews put the indicators back in front with this.
  void bringScrollIndicatorsToFront();
  // For subclasses that take touches themselves: stops a fling under a new touch; true when it did, so that the
  // touch that stopped the content selects nothing. touchStoppedFling tells it for the current touch.
  bool stopFlingForTouch();
  bool touchStoppedFling() const { return touchStoppedFling_; }

 private:
  enum class Motion { None, Decelerating, Settling, Animating };

  bool canScrollHorizontally() const;
  bool canScrollVertically() const;
  Point clampedOffset(Point offset) const;
  Point rubberBandedOffset(Point proposed) const;
  Point pageTarget(Point velocity) const;
  void startTransition(Point target, double duration, Motion kind);
  void startDeceleration(Point velocity);
  void stopMotion();
  void tick();
  void finishMotion(Motion kind);
  void leaveTracking();
  void showIndicators(bool show);
  void scheduleIndicatorHide(double after);
  void layoutIndicators();
  void ensurePanRecognizer();

  Size contentSize_;
  EdgeInsets contentInset_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  double decelerationRate_ = kScrollViewDecelerationRateNormal;
  bool showsHorizontalIndicator_ = true;
  bool showsVerticalIndicator_ = true;
  std::weak_ptr<ScrollViewDelegate> delegate_;

  bool tracking_ = false;
  bool inTrackingMode_ = false;
  bool dragging_ = false;
  Point dragStartOffset_;

  Motion motion_ = Motion::None;
  std::shared_ptr<platform::Timer> motionTimer_;
  double motionStart_ = 0;
  double lastTick_ = 0;
  double motionDuration_ = 0;
  Point motionFrom_;
  Point motionTo_;
  Point velocity_;  // content points per second, while decelerating
  bool touchStoppedFling_ = false;

  std::shared_ptr<View> horizontalIndicator_;
  std::shared_ptr<View> verticalIndicator_;
  bool indicatorsShown_ = false;
  EdgeInsets indicatorInsets_;
  std::shared_ptr<platform::Timer> indicatorTimer_;

  std::shared_ptr<PanGestureRecognizer> pan_;
  struct PanDelegate;
  std::shared_ptr<PanDelegate> panDelegate_;
};

}  // namespace ui
