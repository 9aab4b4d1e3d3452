#include "cast/ui/VolumeSlider.h"

#include "config/ServiceCallDM.h"
#include "platform/foundation/Bitmap.h"


namespace {
std::shared_ptr<ui::Image> emptyImage() { return std::make_shared<ui::Image>(std::make_shared<platform::Bitmap>(), 1); }

std::shared_ptr<ui::ImageView> trackView(const char* name) {
  auto view = std::make_shared<ui::ImageView>(ui::Image::imageNamed(name));
  view->setBackgroundColor(ui::Color::clearColor());
  view->setContentMode(ui::ViewContentMode::ScaleAspectFit);
  view->setUserInteractionEnabled(false);
  return view;
}
}  // namespace

std::shared_ptr<VolumeSlider> VolumeSlider::create() {
  auto slider = std::make_shared<VolumeSlider>();
  slider->init();
  return slider;
}

void VolumeSlider::init() {
  setContinuous(true);
  // The slider's own track draws nothing: the two image views below are the track.
  setMaximumTrackImageForState(emptyImage(), ui::ControlStateNormal);
  setMinimumTrackImageForState(emptyImage(), ui::ControlStateNormal);
  setThumbImageForState(ui::Image::imageNamed("VolumeHandleImage"), ui::ControlStateNormal);
  setUserInteractionEnabled(true);
  std::weak_ptr<VolumeSlider> weak = std::static_pointer_cast<VolumeSlider>(shared_from_this());
  addTargetActionForControlEvents(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->progressSliderValueChanged();
      },
      ui::ControlEventValueChanged);
  createTrackerViews();
}

void VolumeSlider::createTrackerViews() {
  if (maximumTrackView_) maximumTrackView_->removeFromSuperview();
  if (clipperView_) clipperView_->removeFromSuperview();
  if (thumbView_) thumbView_->removeFromSuperview();
  placed_ = false;
  // The track views are placed by the slider itself, in its own bounds (layoutSubviews): the controls turn the
  // slider upright, and constraints are solved in the untransformed space of the whole tree, which would put
  // them beside the turned slider.
  maximumTrackView_ = trackView("VolumeTrackImage");
  addSubview(maximumTrackView_);

  clipperView_ = std::make_shared<ui::View>();
  clipperView_->setClipsToBounds(true);
  clipperView_->setUserInteractionEnabled(false);
  addSubview(clipperView_);

  // The filled image keeps the whole track's length and is cut by the clipper, not squeezed into it.
  minimumTrackView_ = trackView("VolumeTrackLoadedImage");
  clipperView_->addSubview(minimumTrackView_);

  // The handle is a subview too, so that it stays above both tracks.
  thumbView_ = std::make_shared<ui::ImageView>(thumbImage());
  thumbView_->setUserInteractionEnabled(false);
  addSubview(thumbView_);
}

void VolumeSlider::setValue(double value) {
  ui::Slider::setValue(value);
  updateProgressSliderTrackViews();
}

double VolumeSlider::progressSliderLoadedTrackWidthRatio() const {
  double range = maximumValue() - minimumValue();
  double r = value() / (range > 0 ? range : 1);
  // The filled part runs from k of the track at the minimum to 1 - k at the maximum, so that it ends under
  // the handle; the brand whose handle is wider pulls it further in.
  double k = ServiceCallDM::getBrand() == 1 ? 0.09 : 0.01;
  return r + 2 * k * (0.5 - r);
}

void VolumeSlider::updateProgressSliderTrackViews() {
  if (!clipperView_) return;
  placed_ = true;
  placeTrackViews();
  setNeedsLayout();
}

void VolumeSlider::placeTrackViews() {
  // In the slider's own bounds: its length is the bounds' width also when the controls turn it upright.
  ui::Rect b = bounds();
  maximumTrackView_->setFrame(b);
  if (!placed_) return;
  // The clipper starts at the track's start, as wide as the value's share, 30 high about the slider's middle;
  // the filled image inside it keeps the whole track's length and is cut, not squeezed.
  clipperView_->setFrame(ui::Rect(b.x(), b.y() + b.height() / 2 - 15, b.width() * progressSliderLoadedTrackWidthRatio(), 30));
  minimumTrackView_->setFrame(ui::Rect(0, 0, b.width(), 30));
}

void VolumeSlider::layoutSubviews() {
  ui::Slider::layoutSubviews();
  // The filled width is a share of the slider's width: a new size (the controls size it after creating it)
  // needs the clipper placed again.
  placeTrackViews();
  if (thumbView_) {
    ui::Rect track = trackRectForBounds(bounds());
    ui::Rect thumb = thumbRectForBoundsTrackRectValue(bounds(), track, value());
    if (thumbView_->image()) {
      ui::Size s = thumbView_->image()->size();
      thumb = ui::Rect(thumb.midX() - s.width / 2, thumb.midY() - s.height / 2, s.width, s.height);
    }
    thumbView_->setFrame(thumb);
  }
}
