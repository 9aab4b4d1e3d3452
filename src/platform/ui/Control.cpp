/*
 * Keeps a list of registered actions and fires them as touches pass through the control. A touch
 * that begins starts tracking, highlights the control and sends touch-down; moves report dragging
 * inside or outside; an end or a cancel clears the tracking and sends the closing event. The
 * tracking hooks run before the event of the same step, so actions see what the hooks have
 * changed.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Event.h"

#include <algorithm>

namespace ui {

void Control::addTargetActionForControlEvents(const void* target, Action action, unsigned long events) {
  // Registrations are not merged: adding the same target twice makes its action run twice.
  if (!action || !events) return;
  targets_.push_back({target, std::move(action), events});
}

// A null target matches every registration. Only the given bits are cleared: one made for
// touch-down and touch-up-inside (0x41) keeps 0x01 after 0x40 is removed, and is erased once no
// bit is left.
void Control::removeTargetActionForControlEvents(const void* target, unsigned long events) {
  for (auto& t : targets_)
    if (!target || t.target == target) t.events &= ~events;
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](auto& t) { return t.events == 0; }),
                 targets_.end());
}

unsigned long Control::allControlEvents() const {
  unsigned long all = 0;
  for (auto& t : targets_) all |= t.events;
  return all;
}

// The control must be owned by a shared_ptr, or shared_from_this throws.
void Control::sendActionsForControlEvents(unsigned long events) {
  // Keep the control alive and work on a copy: an action may remove targets or the control itself.
  auto keep = shared_from_this();
  auto list = targets_;
  // Actions run in the order they were added, once each even if several bits match. One removed by
  // an earlier action in this round still runs, as the copy holds it.
  for (auto& t : list)
    if (t.events & events) t.action(*this);
}

void Control::setEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  // The flag is cleared directly, so that stateDidChange runs once for both changes.
  if (!v) highlighted_ = false;
  stateDidChange();
}

void Control::setSelected(bool v) {
  if (v == selected_) return;
  selected_ = v;
  stateDidChange();
}

void Control::setHighlighted(bool v) {
  if (v == highlighted_) return;
  highlighted_ = v;
  stateDidChange();
}

unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

bool Control::insideWithSlop(Point p) const {
  // A negative inset enlarges the rectangle: a width of 100 accepts x from -70 up to 170.
  return bounds().insetBy(-kTouchSlop, -kTouchSlop).containsPoint(p);
}

void Control::touchesBeganWithEvent(const TouchList& touches, const Event* event) {
  if (!enabled_ || touches.empty()) return;
  auto keep = shared_from_this();
  touchInside_ = true;
  // Only the first touch is followed. If the hook declines, the other hooks are skipped but the
  // events are still sent.
  tracking_ = beginTrackingWithTouchWithEvent(*touches.front(), event);
  setHighlighted(true);
  sendActionsForControlEvents(ControlEventTouchDown);
}

void Control::touchesMovedWithEvent(const TouchList& touches, const Event* event) {
  if (!enabled_ || touches.empty()) return;
  auto keep = shared_from_this();
  bool inside = insideWithSlop(touches.front()->locationInView(this));
  bool was = touchInside_;
  touchInside_ = inside;
  setHighlighted(inside);
  if (tracking_) tracking_ = continueTrackingWithTouchWithEvent(*touches.front(), event);
  // Crossing the border sends enter or exit first, then the drag event for the new side.
  if (inside != was) sendActionsForControlEvents(inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit);
  sendActionsForControlEvents(inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside);
}

void Control::touchesEndedWithEvent(const TouchList& touches, const Event* event) {
  if (!enabled_ || touches.empty()) return;
  auto keep = shared_from_this();
  bool inside = insideWithSlop(touches.front()->locationInView(this));
  touchInside_ = inside;
  if (tracking_) endTrackingWithTouchWithEvent(touches.front().get(), event);
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

// There is no check of enabled_, so a control disabled during a touch is still reset here.
void Control::touchesCancelledWithEvent(const TouchList&, const Event* event) {
  auto keep = shared_from_this();
  if (tracking_) cancelTrackingWithEvent(event);
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(ControlEventTouchCancel);
}

void Control::describeProperties(std::string& out) const {
  if (!enabled_) out += " disabled";
  if (selected_) out += " selected";
  if (highlighted_) out += " highlighted";
}

}  // namespace ui
