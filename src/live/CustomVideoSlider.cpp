/*
 * Lays out the scrubber and turns drags into values. A changed value runs setLayerFrames, which
 * sizes the track, derives the thumb's width and travel, and centres the thumb picture through
 * positionForValue. A drag goes the other way, from a point to a fraction of the width to
 * setUpperValue, which lays out again. Colour and curvature changes only redraw. The tracker
 * layer's highlighted flag links the drag steps: begin sets it, continue moves the thumb only
 * while it is set, and end clears it.
 */
#include "live/CustomVideoSlider.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "shell/ZelvorColors.h"

#include <algorithm>

using namespace ui;

// The layers hold weak references to the slider, so it must already have a shared owner when they
// are made.
std::shared_ptr<CustomVideoSlider> CustomVideoSlider::initWithFrame(const Rect& frame) {
  auto slider = std::make_shared<CustomVideoSlider>(frame);
  Color brand = ZelvorColors::castTrackerColor().value_or(Color::whiteColor());
  slider->trackHighlightColour_ = brand;
  slider->trackColour_ = Color::colorWithWhiteAlpha(0.9, 1);
  slider->trackerColour_ = brand;
  slider->curvatiousness_ = 0;
  slider->maximumValue_ = 100;
  slider->minimumValue_ = 0;
  slider->upperValue_ = 0;
  slider->lowerValue_ = 0;
  slider->trackLayer_ = std::make_shared<CustomSliderTrackLayer>();
  slider->trackLayer_->setSlider(slider);
  slider->layer()->addSublayer(slider->trackLayer_);
  slider->tracker_ = std::make_shared<CustomSliderTracker>();
  slider->tracker_->setSlider(slider);
  slider->layer()->addSublayer(slider->tracker_);
  slider->trackerImage_ = std::make_shared<ImageView>();
  slider->trackerImage_->setImage(Image::imageNamed("zev_v_scrubber_001"));
  if (auto image = slider->trackerImage_->image()) slider->trackerImage_->setFrame({{0, 0}, image->size()});
  // Runs after the picture has its size, because centring the thumb reads that size.
  slider->setLayerFrames();
  slider->addSubview(slider->trackerImage_);
  return slider;
}

// A slider made by the bare constructor has no track layer yet, and the layout uses it unchecked.
void CustomVideoSlider::setFrame(const Rect& frame) {
  Control::setFrame(frame);
  if (trackLayer_) setLayerFrames();
}

// Values are stored as given, without clamping; only updateTrackerPosition keeps the upper value
// inside the range.
#define ZELVOR_RELAYOUT_SETTER(Name, field)  \
  void CustomVideoSlider::set##Name(float v) { \
    if (field == v) return;                  \
    field = v;                               \
    setLayerFrames();                        \
  }
ZELVOR_RELAYOUT_SETTER(MaximumValue, maximumValue_)
ZELVOR_RELAYOUT_SETTER(MinimumValue, minimumValue_)
ZELVOR_RELAYOUT_SETTER(UpperValue, upperValue_)
ZELVOR_RELAYOUT_SETTER(LowerValue, lowerValue_)
#undef ZELVOR_RELAYOUT_SETTER

void CustomVideoSlider::setCurvatiousness(float v) {
  if (curvatiousness_ == v) return;
  curvatiousness_ = v;
  redrawLayers();
}

#define ZELVOR_COLOUR_SETTER(Name, field)            \
  void CustomVideoSlider::set##Name(const Color& c) { \
    if (field == c) return;                         \
    field = c;                                      \
    redrawLayers();                                 \
  }
ZELVOR_COLOUR_SETTER(TrackColour, trackColour_)
ZELVOR_COLOUR_SETTER(TrackHighlightColour, trackHighlightColour_)
ZELVOR_COLOUR_SETTER(TrackerColour, trackerColour_)
#undef ZELVOR_COLOUR_SETTER

float CustomVideoSlider::positionForValue(float value) const {
  float range = maximumValue_ - minimumValue_;
  // An empty range would divide by zero, so the thumb rests at the left end.
  if (range == 0) return trackerWidth_ * 0.5f;
  // In a control 200 wide and 40 high the thumb width is 30 and the travel 170. With a range of 0
  // to 100, value 0 lands at 15, 50 at 100 and 100 at 185, which leaves half a thumb width free at
  // each end.
  return totalTrackLength_ * (value - minimumValue_) / range + trackerWidth_ * 0.5f;
}

// The bounds are sorted first because std::clamp needs the lower one first, and the setters allow
// a minimum above the maximum.
void CustomVideoSlider::updateTrackerPosition(float fraction) {
  // The fraction is scaled by 100 whatever the range, then kept inside it.
  float value = std::clamp(fraction * 100.0f, std::min(minimumValue_, maximumValue_), std::max(minimumValue_, maximumValue_));
  setUpperValue(value);
}

void CustomVideoSlider::redrawLayers() {
  tracker_->setNeedsDisplay();
  trackLayer_->setNeedsDisplay();
  setNeedsDisplay();
}

void CustomVideoSlider::setLayerFrames() {
  ++layerFramePasses_;
  Rect b = bounds();
  // A height of 35 gives an inset of 10 and a track 15 high.
  double inset = b.size.height / 3.5;
  trackLayer_->setFrame({{b.origin.x, b.origin.y + inset}, {b.size.width, std::max(0.0, b.size.height - 2 * inset)}});
  trackLayer_->setNeedsDisplay();
  // Width and travel must be set before centerTracker, which reads both through positionForValue.
  trackerWidth_ = static_cast<float>(b.size.height * 0.5 + 10);
  totalTrackLength_ = static_cast<float>(b.size.width) - trackerWidth_;
  centerTracker();
  tracker_->setNeedsDisplay();
  setNeedsDisplay();
}

// Moves the picture without resizing it: its centre goes to the upper value's position, halfway
// down the track.
void CustomVideoSlider::centerTracker() {
  if (!trackerImage_) return;
  double p = positionForValue(upperValue_);
  Rect track = trackLayer_->frame();
  double y = track.origin.y + track.size.height / 2;
  Size size = trackerImage_->frame().size;
  trackerImage_->setFrame({{p - size.width / 2, y - size.height / 2}, size});
}

void CustomSliderTrackLayer::drawContentInRect(GraphicsContext& context, const Rect& rect) {
  auto slider = slider_.lock();
  if (!slider) return;
  double w = rect.size.width, h = rect.size.height;
  double c = slider->curvatiousness();
  // Curvature 0 gives square corners; 1 gives a radius of half the height, so the ends are half
  // circles.
  auto radius = static_cast<double>(static_cast<float>(h * c * 0.5));
  auto outline = BezierPath::bezierPathWithRoundedRectCornerRadius({rect.origin, rect.size}, radius);
  context.saveGState();
  // The highlight is a plain rectangle up to the thumb's centre; the clip gives it the track's
  // rounded corners.
  context.clipToPath(outline);
  context.setFillColor(slider->trackColour());
  context.fillPath(outline);
  context.setFillColor(slider->trackHighlightColour());
  context.fillRect({rect.origin, {slider->positionForValue(slider->upperValue()), h}});
  auto sheen = BezierPath::bezierPathWithRoundedRectCornerRadius(
      {{rect.origin.x + radius / 2, rect.origin.y + h / 2}, {w - radius, h / 2}}, (h / 2) * c * 0.5);
  context.setFillColor(Color::colorWithWhiteAlpha(1, 0.4));
  context.fillPath(sheen);
  // The clip ends before the strokes, or it would cut off the outer half of each line.
  context.restoreGState();
  // The toolkit draws no blurred shadows: the outline's grey stroke stands for it.
  context.setStrokeColor(Color::grayColor());
  context.setLineWidth(1);
  context.strokePath(outline);
  context.setStrokeColor(Color::blackColor());
  context.setLineWidth(0.5);
  context.strokePath(outline);
}

// Only a point on the thumb picture starts a drag; a press elsewhere on the track does not move
// the thumb.
bool CustomVideoSlider::beginTrackingAtPoint(Point p) {
  if (trackerImage_->frame().containsPoint(p)) {
    tracker_->setHighlighted(true);
    isTracking_ = true;
    tracker_->setNeedsDisplay();
  }
  return tracker_->highlighted();
}

void CustomVideoSlider::continueTrackingAtPoint(Point p) {
  if (tracker_->highlighted()) {
    double width = bounds().size.width;
    // The point is held to the control's width, so dragging past an end stays at that end. At x 50
    // of 200 the fraction is 0.25 and the value 25.
    if (width > 0) updateTrackerPosition(static_cast<float>(std::clamp(p.x, 0.0, width) / width));
  }
  setLayerFrames();
}

// The drag state is cleared before the action is sent, so a handler that asks isTracking gets
// false.
void CustomVideoSlider::endTracking() {
  tracker_->setHighlighted(false);
  isTracking_ = false;
  sendActionsForControlEvents(ControlEventValueChanged);
  tracker_->setNeedsDisplay();
}

bool CustomVideoSlider::beginTrackingWithTouchWithEvent(const Touch& touch, const Event*) {
  return beginTrackingAtPoint(touch.locationInView(this));
}

bool CustomVideoSlider::continueTrackingWithTouchWithEvent(const Touch& touch, const Event*) {
  continueTrackingAtPoint(touch.locationInView(this));
  return true;
}

// The touch is not read, so a null one will do.
void CustomVideoSlider::endTrackingWithTouchWithEvent(const Touch*, const Event*) { endTracking(); }
