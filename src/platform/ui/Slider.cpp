/*
 * Keeps a slider's value inside its range, maps touches on the track to values, and draws the
 * track and thumb. Touches pass through trackTo, which sends value-changed at once or leaves a
 * mark for the end of tracking. Tracking and drawing share trackRectForBounds, so the thumb is
 * drawn where the touch was mapped. The progress bar at the end clamps and redraws in the same
 * way.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cstdio>

namespace ui {

void Slider::setValueAnimated(double v, bool) {
  // std::clamp needs a low bound that is not above the high one; the inner max guarantees it.
  value_ = std::clamp(v, min_, std::max(min_, max_));
  setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
  min_ = v;
  // The new minimum pushes the maximum up: 0...1 with a minimum of 5 becomes 5...5, and setValue
  // then moves the value to 5.
  if (max_ < min_) max_ = min_;
  setValue(value_);
}

void Slider::setMaximumValue(double v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  setValue(value_);
}

Rect Slider::trackRectForBounds(const Rect& b) const {
  // Half a thumb stays free at each end, so the thumb never leaves the bounds: a width of 128
  // gives a track from 14 to 114.
  double inset = kThumbSize / 2;
  return Rect(b.minX() + inset, b.midY() - 1, std::max(0.0, b.width() - 2 * inset), 2);
}

Rect Slider::thumbRectForBoundsTrackRectValue(const Rect& b, const Rect& track, double v) const {
  // An empty range puts the thumb at the left end instead of dividing by zero.
  double t = max_ > min_ ? (v - min_) / (max_ - min_) : 0;
  double x = track.minX() + t * track.width();
  return Rect(x - kThumbSize / 2, b.midY() - kThumbSize / 2, kThumbSize, kThumbSize);
}

void Slider::trackTo(const Touch& touch) {
  Rect track = trackRectForBounds(bounds());
  double x = touch.locationInView(this).x;
  // On that track a touch at 39 gives 0.25; touches beyond the ends count as 0 or 1.
  double t = track.width() > 0 ? std::clamp((x - track.minX()) / track.width(), 0.0, 1.0) : 0;
  double v = min_ + t * (max_ - min_);
  if (v == value_) return;
  setValue(v);
  if (continuous_)
    sendActionsForControlEvents(ControlEventValueChanged);
  else
    changedWhileTracking_ = true;
}

bool Slider::beginTrackingWithTouchWithEvent(const Touch& touch, const Event*) {
  // Cleared before trackTo, which may set it for this very touch.
  changedWhileTracking_ = false;
  trackTo(touch);
  return true;
}

bool Slider::continueTrackingWithTouchWithEvent(const Touch& touch, const Event*) {
  trackTo(touch);
  return true;
}

void Slider::endTrackingWithTouchWithEvent(const Touch*, const Event*) {
  if (changedWhileTracking_) sendActionsForControlEvents(ControlEventValueChanged);
  changedWhileTracking_ = false;
}

void Slider::drawRect(const Rect&, GraphicsContext& ctx) {
  Rect b = bounds();
  Rect track = trackRectForBounds(b);
  Rect thumb = thumbRectForBoundsTrackRectValue(b, track, value_);
  // The two track colours meet under the thumb's centre.
  double split = thumb.midX();
  if (!minTrack_) {
    ctx.setFillColor(minTint_);
    ctx.fillRect(Rect(track.minX(), track.minY(), split - track.minX(), track.height()));
  }
  if (!maxTrack_) {
    ctx.setFillColor(maxTint_);
    ctx.fillRect(Rect(split, track.minY(), track.maxX() - split, track.height()));
  }
  if (thumb_ && thumb_->bitmap()) {
    Size s = thumb_->size();
    ctx.drawBitmapInRect(*thumb_->bitmap(), Rect(thumb.midX() - s.width / 2, thumb.midY() - s.height / 2, s.width, s.height));
  } else {
    ctx.setFillColor(Color::whiteColor());
    ctx.fillPath(BezierPath::bezierPathWithOvalInRect(thumb));
    ctx.setStrokeColor(Color::colorWithWhiteAlpha(0.75, 1));
    ctx.setLineWidth(0.5);
    ctx.strokePath(BezierPath::bezierPathWithOvalInRect(thumb));
  }
}

void Slider::describeProperties(std::string& out) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, " value=%g [%g %g]", value_, min_, max_);
  out += buf;
}

void ProgressView::setProgressAnimated(double p, bool) {
  progress_ = std::clamp(p, 0.0, 1.0);
  setNeedsDisplay();
}

void ProgressView::drawRect(const Rect&, GraphicsContext& ctx) {
  Rect b = bounds();
  ctx.setFillColor(trackTint_);
  ctx.fillRect(b);
  ctx.setFillColor(progressTint_);
  ctx.fillRect(Rect(b.minX(), b.minY(), b.width() * progress_, b.height()));
}

void ProgressView::describeProperties(std::string& out) const {
  char buf[32];
  std::snprintf(buf, sizeof buf, " progress=%g", progress_);
  out += buf;
}

}  // namespace ui
