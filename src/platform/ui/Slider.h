/*
 * Holds the state of a draggable slider and of a display-only progress bar. The slider's tracking
 * overrides pass touches to trackTo, which stores through setValue, so dragging and program
 * changes meet the same clamp. In both classes the plain setter forwards to the animated one,
 * where the limit and the redraw request are.
 */
#pragma once
// A horizontal slider: a value between a minimum and a maximum set by dragging the thumb along the track;
// value-changed events while dragging (continuous) or at the end.

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <memory>

namespace ui {

class Slider : public Control {
 public:
  using Control::Control;
  std::string className() const override { return "Slider"; }
  // Sets the drawn circle's diameter and, by its half, the track's inset, so a change also shifts
  // how touches map to values.
  static constexpr double kThumbSize = 28;

  double value() const { return value_; }
  void setValue(double v) { setValueAnimated(v, false); }
  void setValueAnimated(double v, bool animated);
  double minimumValue() const { return min_; }
  void setMinimumValue(double v);
  double maximumValue() const { return max_; }
  void setMaximumValue(double v);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool v) { continuous_ = v; }
  std::shared_ptr<Image> thumbImage() const { return thumb_; }
  // One image serves all control states: a later call replaces the earlier one whatever state it
  // names.
  void setThumbImageForState(std::shared_ptr<Image> image, unsigned) { thumb_ = std::move(image); setNeedsDisplay(); }
  void setMinimumTrackImageForState(std::shared_ptr<Image> image, unsigned) { minTrack_ = std::move(image); }
  void setMaximumTrackImageForState(std::shared_ptr<Image> image, unsigned) { maxTrack_ = std::move(image); }
  Color minimumTrackTintColor() const { return minTint_; }
  void setMinimumTrackTintColor(const Color& c) { minTint_ = c; }
  Color maximumTrackTintColor() const { return maxTint_; }
  void setMaximumTrackTintColor(const Color& c) { maxTint_ = c; }

  // The track's rectangle and the thumb's for a value.
  Rect trackRectForBounds(const Rect& bounds) const;
  // A square of kThumbSize centred on the value's point; the track should come from
  // trackRectForBounds for the same bounds.
  Rect thumbRectForBoundsTrackRectValue(const Rect& bounds, const Rect& track, double value) const;

  bool beginTrackingWithTouchWithEvent(const Touch& touch, const Event* event) override;
  bool continueTrackingWithTouchWithEvent(const Touch& touch, const Event* event) override;
  void endTrackingWithTouchWithEvent(const Touch* touch, const Event* event) override;
  Size intrinsicContentSize() const override { return {kViewNoIntrinsicMetric, 31}; }
  void drawRect(const Rect& rect, GraphicsContext& context) override;

 protected:
  void describeProperties(std::string& out) const override;

 private:
  void trackTo(const Touch& touch);
  // The setters keep min_ <= value_ <= max_ by clamping the value again whenever a limit moves.
  double value_ = 0, min_ = 0, max_ = 1;
  bool continuous_ = true;
  // Set by trackTo only when not continuous; the end of tracking turns it into a single event and
  // clears it.
  bool changedWhileTracking_ = false;
  // While null, the circle or the tinted part of the track is drawn.
  std::shared_ptr<Image> thumb_, minTrack_, maxTrack_;
  Color minTint_ = Color::fromRgb(0x007aff);
  Color maxTint_ = Color::colorWithWhiteAlpha(0.8, 1);
};

// A thin bar that fills from the left with the progress (0...1).
class ProgressView : public View {
 public:
  using View::View;
  std::string className() const override { return "ProgressView"; }
  double progress() const { return progress_; }
  void setProgress(double p) { setProgressAnimated(p, false); }
  void setProgressAnimated(double p, bool animated);
  Color progressTintColor() const { return progressTint_; }
  void setProgressTintColor(const Color& c) { progressTint_ = c; }
  Color trackTintColor() const { return trackTint_; }
  void setTrackTintColor(const Color& c) { trackTint_ = c; }
  Size intrinsicContentSize() const override { return {kViewNoIntrinsicMetric, 2}; }
  void drawRect(const Rect& rect, GraphicsContext& context) override;

 protected:
  void describeProperties(std::string& out) const override;

 private:
  // Clamped to 0...1 on every set, so the fill cannot be wider than the bar.
  double progress_ = 0;
  Color progressTint_ = Color::fromRgb(0x007aff);
  Color trackTint_ = Color::colorWithWhiteAlpha(0.8, 1);
};

}  // namespace ui
