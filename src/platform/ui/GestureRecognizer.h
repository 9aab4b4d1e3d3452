#pragma once
// Gesture recognisers: they see a view's touches before the view does and turn them into taps, long presses,
// pans and swipes. Timing (multi-tap windows, long-press durations) follows the run loop's clock.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr GestureRecognizerState GestureRecognizerStateRecognized = GestureRecognizerState::Ended;

class GestureRecognizer;

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
  virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                                  GestureRecognizer&) {
    return false;
  }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  // The action gets the recogniser; a target that must not be kept alive is captured weakly by the caller.
  using Action = std::function<void(GestureRecognizer&)>;

  GestureRecognizer() = default;
  explicit GestureRecognizer(Action action);
  virtual ~GestureRecognizer();
  virtual std::string className() const { return "GestureRecognizer"; }

  void addTarget(Action action);
  void removeAllTargets() { actions_.clear(); }

  GestureRecognizerState state() const { return state_; }
  std::shared_ptr<View> view() const { return view_.lock(); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool v) { cancelsTouchesInView_ = v; }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

  // This recogniser only recognises once `other` has failed; if `other` recognises, this one fails.
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

  // Where the gesture is (the centroid of its touches), in the view's coordinates (null: the window's).
  Point locationInView(const View* view) const;
  unsigned long numberOfTouches() const { return touching_ ? 1 : 0; }

  // Touch delivery, by the window.
  virtual void touchesBeganWithEvent(const TouchList& touches, const Event* event);
  virtual void touchesMovedWithEvent(const TouchList& touches, const Event* event);
  virtual void touchesEndedWithEvent(const TouchList& touches, const Event* event);
  virtual void touchesCancelledWithEvent(const TouchList& touches, const Event* event);
  // Back to Possible, dropping timers and pending recognition.
  virtual void reset();
  // Whether the recogniser holds a recognition back until a required recogniser fails.
  bool isWaitingForFailure() const { return waitingToRecognize_; }

 protected:
  // Subclasses move the state; the actions run on Began, Changed, Ended and Cancelled, the dependants learn
  // of failures and recognitions.
  void setState(GestureRecognizerState s);
  // For a discrete gesture: recognise now, or later when the required recognisers have failed.
  void recognizeOrWait();
  Point windowLocation_;
  bool touching_ = false;

 private:
  friend class View;
  friend class Window;
  void requiredDidFail();
  void requiredDidRecognize();
  bool requirementsPending() const;

  std::vector<Action> actions_;
  GestureRecognizerState state_ = GestureRecognizerState::Possible;
  std::weak_ptr<View> view_;
  std::weak_ptr<Window> window_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool waitingToRecognize_ = false;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<GestureRecognizer>> required_;   // must fail before this one recognises
  std::vector<std::weak_ptr<GestureRecognizer>> dependants_; // wait for this one to fail
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "TapGestureRecognizer"; }
  unsigned long numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(unsigned long n) { tapsRequired_ = n ? n : 1; }
  // Longest wait between the taps of a multi-tap, and the largest finger movement of a tap.
  static constexpr double kMultiTapInterval = 0.35;
  static constexpr double kAllowableMovement = 10;

  void touchesBeganWithEvent(const TouchList& touches, const Event* event) override;
  void touchesMovedWithEvent(const TouchList& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchList& touches, const Event* event) override;
  void reset() override;

 private:
  unsigned long tapsRequired_ = 1;
  unsigned long taps_ = 0;
  Point firstLocation_;
  std::shared_ptr<platform::Timer> timer_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "LongPressGestureRecognizer"; }
  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double d) { minimumPressDuration_ = d; }
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double d) { allowableMovement_ = d; }

  void touchesBeganWithEvent(const TouchList& touches, const Event* event) override;
  void touchesMovedWithEvent(const TouchList& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchList& touches, const Event* event) override;
  void reset() override;

 private:
  double minimumPressDuration_ = 0.5;
  double allowableMovement_ = 10;
  Point start_;
  std::shared_ptr<platform::Timer> timer_;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "PanGestureRecognizer"; }
  static constexpr double kHysteresis = 10;
  // Movement since the pan began (or since setTranslationInView), in the view's coordinate scale.
  Point translationInView(const View* view) const;
  void setTranslationInView(Point translation, const View* view);
  // Points per second over the last move.
  Point velocityInView(const View* view) const;

  void touchesBeganWithEvent(const TouchList& touches, const Event* event) override;
  void touchesMovedWithEvent(const TouchList& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchList& touches, const Event* event) override;
  void reset() override;

 private:
  Point start_;
  Point origin_;  // window point the translation is measured from
  Point velocity_;
  double lastTime_ = 0;
};

enum SwipeGestureRecognizerDirection : unsigned {
  SwipeGestureRecognizerDirectionRight = 1 << 0,
  SwipeGestureRecognizerDirectionLeft = 1 << 1,
  SwipeGestureRecognizerDirectionUp = 1 << 2,
  SwipeGestureRecognizerDirectionDown = 1 << 3,
};

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "SwipeGestureRecognizer"; }
  static constexpr double kMinimumDistance = 50;
  unsigned direction() const { return direction_; }
  void setDirection(unsigned d) { direction_ = d; }

  void touchesBeganWithEvent(const TouchList& touches, const Event* event) override;
  void touchesMovedWithEvent(const TouchList& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchList& touches, const Event* event) override;

 private:
  bool matches(Point delta) const;
  unsigned direction_ = SwipeGestureRecognizerDirectionRight;
  Point start_;
};

}  // namespace ui
