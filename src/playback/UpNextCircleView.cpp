/*
 * Draws a countdown as a filled disc inside a two-coloured ring, with the seconds left in a label
 * at the centre. updateTimeLabelWithTotal sets the text and passes the elapsed share to
 * setPercentDone, which asks for a redraw only when the share changes; drawRect then works from
 * that stored share.
 */
#include "playback/UpNextCircleView.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <cmath>
#include <cstdio>

using namespace ui;

namespace {
constexpr double kCenterRadius = 25;
constexpr double kRingRadius = 26.25;
constexpr double kRingWidth = 5;
}  // namespace

UpNextCircleView::UpNextCircleView() {
  setBackgroundColor(Color::clearColor());
  setOpaque(false);
}

// Made on first use, by an update or by layout, whichever comes first, so both must go through
// this getter and not the field.
std::shared_ptr<Label> UpNextCircleView::counterLabel() {
  if (!counterLabel_) {
    counterLabel_ = std::make_shared<Label>();
    counterLabel_->setTextColor(Color::whiteColor());
    counterLabel_->setFont(ZelvorFonts::upNextCountdownLabelFont());
    counterLabel_->setTextAlignment(TextAlignment::Center);
    counterLabel_->setText("01");
    addSubview(counterLabel_);
  }
  return counterLabel_;
}

// A stroke lies half on each side of its path: 26.25 + 2.5 = 28.75.
double UpNextCircleView::outerRadius() { return kRingRadius + kRingWidth / 2; }

void UpNextCircleView::setPercentDone(double percent) {
  if (percent < 0 || percent == percentDone_) return;
  percentDone_ = percent;
  setNeedsDisplay();
}

void UpNextCircleView::updateTimeLabelWithTotal(long timeLeft, long totalTime) {
  char text[32];
  std::snprintf(text, sizeof text, "%02li", timeLeft);
  // With 4 of 10 seconds left the label reads "04" and the share is 6 / 10 = 0.6.
  counterLabel()->setText(text);
  // A countdown of no length has nothing to run: the ring stays where it is.
  if (totalTime != 0) setPercentDone(double(totalTime - timeLeft) / double(totalTime));
}

void UpNextCircleView::layoutSubviews() {
  auto label = counterLabel();
  // Sized to its text first, since the centring below uses that size.
  label->sizeToFit();
  Rect b = bounds();
  Size s = label->frame().size;
  label->setFrame({{b.origin.x + (b.size.width - s.width) / 2, b.origin.y + (b.size.height - s.height) / 2}, s});
}

void UpNextCircleView::drawRect(const Rect& rect, GraphicsContext& context) {
  Rect b = bounds();
  Point center{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
  if (auto centerColor = ZelvorColors::upNextCircleCenterColor()) {
    context.setFillColor(*centerColor);
    context.fillPath(BezierPath::bezierPathWithArcCenterRadiusStartAngleEndAngleClockwise(center, kCenterRadius, 0,
                                                                                         2 * M_PI, true));
  }
  context.setLineWidth(kRingWidth);
  const double top = -M_PI / 2;
  // Angles start at three o'clock, so a quarter turn is taken off to begin at the top. A share of
  // 0.25 ends at angle 0, the right-hand side.
  const double done = percentDone_ * 2 * M_PI + top;
  if (auto start = ZelvorColors::upNextCircleRingStartColor()) {
    context.setStrokeColor(*start);
    // The part still to run goes from the current point on to the top; the second arc covers the
    // elapsed part, from the top to that point.
    context.strokePath(
        BezierPath::bezierPathWithArcCenterRadiusStartAngleEndAngleClockwise(center, kRingRadius, done, top, true));
  }
  if (auto end = ZelvorColors::upNextCircleRingEndColor()) {
    context.setStrokeColor(*end);
    context.strokePath(
        BezierPath::bezierPathWithArcCenterRadiusStartAngleEndAngleClockwise(center, kRingRadius, top, done, true));
  }
}
