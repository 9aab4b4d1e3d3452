/*
 * Replaces the button's hit testing with a check against a rectangle that is computed from the
 * current frame size and the padding on each call. The debug overlay copies that rectangle, so it
 * is set again whenever the padding, the debug flag or the layout changes.
 */
#include "shell/ExpandedButton.h"

std::shared_ptr<ExpandedButton> ExpandedButton::initWithFrame(const ui::Rect& frame) {
  return std::make_shared<ExpandedButton>(frame);
}

ExpandedButton::ExpandedButton(const ui::Rect& frame) : ui::Button(frame) {}

ui::Rect ExpandedButton::hitArea() const {
  auto f = frame();
  // The rectangle is in the button's own coordinates, hence the negative origin. A 40 by 40 frame
  // with 10 on each side gives (-10, -10, 60, 60).
  return ui::Rect(-hitAreaPadding_.left, -hitAreaPadding_.top,
                  f.width() + hitAreaPadding_.left + hitAreaPadding_.right,
                  f.height() + hitAreaPadding_.top + hitAreaPadding_.bottom);
}

void ExpandedButton::setHitAreaPadding(ui::EdgeInsets padding) {
  hitAreaPadding_ = padding;
  drawDebugLayer();
}

void ExpandedButton::setDebugDraw(bool debugDraw) {
  debugDraw_ = debugDraw;
  if (!debugView_) {
    debugView_ = std::make_shared<ui::View>();
    debugView_->setBackgroundColor(ui::Color::colorWithRedGreenBlueAlpha(0, 1, 0, 0.3));
    debugView_->setUserInteractionEnabled(false);
  }
  drawDebugLayer();
  if (debugDraw_) {
    // Index 0 puts the overlay behind the button's other subviews, so they stay readable.
    insertSubviewAtIndex(debugView_, 0);
  } else {
    debugView_->removeFromSuperview();
  }
}

std::shared_ptr<ui::View> ExpandedButton::hitTest(ui::Point point, const ui::Event*) {
  // A hidden or invisible button takes no touches either, whatever its padding.
  if (!isUserInteractionEnabled() || isHidden() || alpha() < 0.01) return nullptr;
  return hitArea().containsPoint(point) ? shared_from_this() : nullptr;
}

bool ExpandedButton::pointInside(ui::Point point, const ui::Event*) const { return hitArea().containsPoint(point); }

void ExpandedButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  drawDebugLayer();
}

void ExpandedButton::drawDebugLayer() {
  if (debugDraw_ && debugView_) debugView_->setFrame(hitArea());
}
