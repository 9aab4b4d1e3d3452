/*
 * Draws a twelve-spoke spinner whose position is worked out from the run loop's clock instead of a
 * stored step. Starting and stopping change a flag and the visibility, then ask for a redraw;
 * drawRect reads the flag to choose between the clock and a fixed position.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GraphicsContext.h"

#include <cmath>

namespace ui {

namespace {
Color colorForStyle(ActivityIndicatorViewStyle s) {
  return s == ActivityIndicatorViewStyle::Gray ? Color::grayColor() : Color::whiteColor();
}
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect{0, 0, 0, 0}), style_(style), color_(colorForStyle(style)) {
  Size s = intrinsicContentSize();
  setFrame(Rect{0, 0, s.width, s.height});
  // Matches the initial state, which is stopped with hiding on.
  setHidden(true);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle s) {
  style_ = s;
  // This replaces a colour given earlier through setColor, so a custom colour has to be set after
  // the style.
  color_ = colorForStyle(s);
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool v) {
  hidesWhenStopped_ = v;
  // While animating, the new value is only stored; stopAnimating applies it.
  if (!animating_) setHidden(v);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
  setNeedsDisplay();
}

Size ActivityIndicatorView::intrinsicContentSize() const {
  return style_ == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::drawRect(const Rect&, GraphicsContext& context) {
  constexpr int kSpokes = 12;
  Rect b = bounds();
  double radius = std::min(b.width(), b.height()) / 2;
  if (radius <= 0) return;
  Point c = b.center();
  double t = animating_ ? platform::RunLoop::main().now() : 0;
  // The fraction of the current second picks the leading spoke: at t = 2.25 it is 0.25 * 12 = 3.
  int lead = int(std::floor(std::fmod(t, 1.0) * kSpokes));
  double spokeWidth = radius * 0.18;
  for (int i = 0; i < kSpokes; ++i) {
    // The quarter turn taken off puts spoke 0 straight above the centre.
    double angle = 2 * M_PI * i / kSpokes - M_PI / 2;
    // Adding kSpokes keeps the remainder from going negative: with lead 0, spoke 11 has age 1.
    // Alpha then falls from full at age 0 to 0.3 at age 11.
    int age = (lead - i + kSpokes) % kSpokes;
    Color color = color_;
    color.alpha *= 1.0 - 0.7 * age / double(kSpokes - 1);
    context.setStrokeColor(color);
    context.setLineWidth(spokeWidth);
    BezierPath path;
    path.moveToPoint({c.x + std::cos(angle) * radius * 0.45, c.y + std::sin(angle) * radius * 0.45});
    // Ends half a line width inside the radius, leaving room for the stroke's end.
    path.addLineToPoint({c.x + std::cos(angle) * (radius - spokeWidth / 2), c.y + std::sin(angle) * (radius - spokeWidth / 2)});
    context.strokePath(path);
  }
}

void ActivityIndicatorView::describeProperties(std::string& out) const { out += animating_ ? " animating" : " stopped"; }

}  // namespace ui
