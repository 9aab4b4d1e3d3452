/*
 * Declares the base for touch-driven views, together with the bit masks for its events and its
 * state. A subclass takes part through the tracking hooks, which follow a touch, through the
 * virtual setters, and through stateDidChange, which runs after a flag has really changed. Outside
 * code registers closures for a mask of events, and sendActionsForControlEvents runs those whose
 * mask overlaps what is sent.
 */
#pragma once
// Controls: views that turn touches into target-action events (buttons, sliders).

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

// Each event is one bit, so a registration can cover several at once, such as TouchUpInside |
// TouchCancel.
enum ControlEvents : unsigned long {
  ControlEventTouchDown = 1 << 0,
  ControlEventTouchDownRepeat = 1 << 1,
  ControlEventTouchDragInside = 1 << 2,
  ControlEventTouchDragOutside = 1 << 3,
  ControlEventTouchDragEnter = 1 << 4,
  ControlEventTouchDragExit = 1 << 5,
  ControlEventTouchUpInside = 1 << 6,
  ControlEventTouchUpOutside = 1 << 7,
  ControlEventTouchCancel = 1 << 8,
  ControlEventValueChanged = 1 << 12,
  // Covers bits 0 to 11. ValueChanged is bit 12, so a registration for all touch events does not
  // receive value changes.
  ControlEventAllTouchEvents = 0x0fff,
  ControlEventAllEvents = 0xffffffff,
};

// Flags combine, as in a selected control that is also highlighted. Normal is zero, so test for it
// by equality; a bitwise test against it is never true.
enum ControlState : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1 << 0,
  ControlStateDisabled = 1 << 1,
  ControlStateSelected = 1 << 2,
};

enum class ControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  using View::View;
  std::string className() const override { return "Control"; }

  // target only identifies the registration for removal; it is never dereferenced. An action that needs its
  // target captures it weakly.
  void addTargetActionForControlEvents(const void* target, Action action, unsigned long events);
  // Passing null as the target clears the given events from all registrations.
  void removeTargetActionForControlEvents(const void* target, unsigned long events);
  void sendActionsForControlEvents(unsigned long events);
  unsigned long allControlEvents() const;

  bool isEnabled() const { return enabled_; }
  // The three flag setters do nothing when the value is unchanged, so an override that calls them
  // may repeat a value without causing a new layout.
  virtual void setEnabled(bool v);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool v);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool v);
  unsigned state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  // Control only stores the two alignments and asks for layout; placing content by them is left to
  // subclasses.
  ControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ControlContentHorizontalAlignment a) { hAlign_ = a; setNeedsLayout(); }
  ControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ControlContentVerticalAlignment a) { vAlign_ = a; setNeedsLayout(); }

  // Tracking hooks (custom controls override).
  virtual bool beginTrackingWithTouchWithEvent(const Touch& touch, const Event* event) { return true; }
  // Returning false ends the hook calls for this touch, including the end and cancel hooks, while
  // the drag and touch-up events go on.
  virtual bool continueTrackingWithTouchWithEvent(const Touch& touch, const Event* event) { return true; }
  virtual void endTrackingWithTouchWithEvent(const Touch* touch, const Event* event) {}
  virtual void cancelTrackingWithEvent(const Event* event) {}

  // How far outside its bounds a lifted finger still counts as inside.
  static constexpr double kTouchSlop = 70;

  void touchesBeganWithEvent(const TouchList& touches, const Event* event) override;
  void touchesMovedWithEvent(const TouchList& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchList& touches, const Event* event) override;
  void touchesCancelledWithEvent(const TouchList& touches, const Event* event) override;

 protected:
  // An override should call this version too, or a change of state no longer requests layout and
  // drawing.
  virtual void stateDidChange() { setNeedsLayout(); setNeedsDisplay(); }
  void describeProperties(std::string& out) const override;

 private:
  struct Target {
    const void* target;
    Action action;
    // Never zero while stored: adding refuses an empty mask, and removal erases an entry whose
    // last bit is cleared.
    unsigned long events;
  };
  bool insideWithSlop(Point p) const;
  std::vector<Target> targets_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  // Holds the latest answer of the begin or continue hook.
  bool tracking_ = false;
  // Updated before the events of a touch are sent, so an action that asks gets the current
  // position.
  bool touchInside_ = false;
  ControlContentHorizontalAlignment hAlign_ = ControlContentHorizontalAlignment::Center;
  ControlContentVerticalAlignment vAlign_ = ControlContentVerticalAlignment::Center;
};

}  // namespace ui
