#include "playback/QRNSlider.h"

#include "config/ServiceCallDM.h"
#include "platform/foundation/Bitmap.h"
#include "platform/ui/ConstraintMaker.h"

#include <algorithm>

namespace {
std::shared_ptr<ui::Image> emptyImage() { return std::make_shared<ui::Image>(std::make_shared<platform::Bitmap>(), 1); }
}  // namespace

std::shared_ptr<QRNSlider> QRNSlider::create() {
  auto slider = std::make_shared<QRNSlider>();
  slider->init();
  return slider;
}

void QRNSlider::init() {
  setContinuous(true);
  setMaximumTrackImageForState(emptyImage(), ui::ControlStateNormal);
  setMinimumTrackImageForState(emptyImage(), ui::ControlStateNormal);
  auto handle = ui::Image::imageNamed("HandleImage");
  setThumbImageForState(handle, ui::ControlStateNormal);
  trackWidth_ = handle ? handle->size().width : 0;
  setUserInteractionEnabled(true);
  std::weak_ptr<QRNSlider> weak = std::static_pointer_cast<QRNSlider>(shared_from_this());
  addTargetActionForControlEvents(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->progressSliderValueChanged();
      },
      ui::ControlEventValueChanged);
  createTrackerViews();
  tickMarks_.clear();
}

void QRNSlider::createTrackerViews() {
  auto self = shared_from_this();
  maximumTrackView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("SliderTrackImage"));
  maximumTrackView_->setBackgroundColor(ui::Color::clearColor());
  maximumTrackView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
  maximumTrackView_->setUserInteractionEnabled(false);
  addSubview(maximumTrackView_);
  ui::ConstraintMaker::makeConstraints(maximumTrackView_, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });

  clipperView_ = std::make_shared<ui::View>();
  clipperView_->setClipsToBounds(true);
  clipperView_->setUserInteractionEnabled(false);
  addSubview(clipperView_);

  minimumTrackView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("SliderTrackLoadedImage"));
  minimumTrackView_->setBackgroundColor(ui::Color::clearColor());
  minimumTrackView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
  minimumTrackView_->setUserInteractionEnabled(false);
  clipperView_->addSubview(minimumTrackView_);
  ui::ConstraintMaker::makeConstraints(minimumTrackView_, [&](ui::ConstraintMaker& m) {
    m.top().left().bottom().equalToSuperview();
    m.right().equalTo(ui::LayoutAnchor::right(self));
  });

  // The thumb is a subview too, so that it stays above the tracks and the ticks.
  thumbView_ = std::make_shared<ui::ImageView>(thumbImage());
  thumbView_->setUserInteractionEnabled(false);
  addSubview(thumbView_);
  updateProgressSliderTrackViews();
}

void QRNSlider::setValue(double value) {
  ui::Slider::setValue(value);
  updateProgressSliderTrackViews();
}

double QRNSlider::progressSliderLoadedTrackWidthRatio() const {
  double range = maximumValue() - minimumValue();
  double r = value() / (range > 0 ? range : 1);
  // The loaded track is pulled toward the middle so that it ends under the thumb: 2% of the width at the
  // ends (10% for the brand whose handle is wider), exactly half way at the middle.
  double k = ServiceCallDM::getBrand() == 1 ? 0.1 : 0.02;
  return r + 2 * k * (0.5 - r);
}

void QRNSlider::updateProgressSliderTrackViews() {
  if (!clipperView_) return;
  auto self = shared_from_this();
  double width = frame().size.width * progressSliderLoadedTrackWidthRatio();
  ui::ConstraintMaker::remakeConstraints(clipperView_, [&](ui::ConstraintMaker& m) {
    m.left().equalTo(ui::LayoutAnchor::left(maximumTrackView_));
    m.width().equalTo(width);
    m.centerY().equalTo(self);
    m.height().equalTo(30);
  });
  setNeedsLayout();
}

void QRNSlider::layoutSubviews() {
  ui::Slider::layoutSubviews();
  // A new width changes the loaded track's length (it is a share of the width).
  if (clipperView_ && std::abs(clipperView_->frame().size.width - frame().size.width * progressSliderLoadedTrackWidthRatio()) > 0.5)
    updateProgressSliderTrackViews();
  placeThumb();
}

void QRNSlider::placeThumb() {
  if (!thumbView_) return;
  ui::Size size = thumbView_->image() ? thumbView_->image()->size() : ui::Size{kThumbSize, kThumbSize};
  double w = bounds().size.width, max = maximumValue();
  double t = max > 0 ? std::clamp(value() / max, 0.0, 1.0) : 0;
  double centerX = trackWidth_ / 2 + t * std::max(0.0, w - trackWidth_);
  thumbView_->setFrame(ui::Rect(centerX - size.width / 2, (bounds().size.height - size.height) / 2, size.width, size.height));
}

void QRNSlider::setTickMarkAtTime(long t) {
  for (const auto& mark : tickMarks_)
    if (mark.time == t) return;
  auto image = ui::Image::imageNamed("AdBreakImage");
  auto tick = std::make_shared<ui::ImageView>(image);
  double w = image ? image->size().width : 0;
  double W = frame().size.width, T = trackWidth_, M = maximumValue();
  // Centred where the thumb's centre is at value t; integer steps as the bar has always placed them.
  long a = M != 0 ? static_cast<long>(t * (W - T) / M) : 0;
  long b = static_cast<long>(a - w / 2);
  long x = static_cast<long>(T / 2 + b);
  if (M <= 0 || x < 1 || x + w >= W) return;
  insertSubviewAboveSubview(tick, clipperView_);
  tickMarks_.push_back({tick, t});
  auto self = shared_from_this();
  ui::ConstraintMaker::makeConstraints(tick, [&](ui::ConstraintMaker& m) {
    m.left().equalTo(ui::LayoutAnchor::left(self)).offset(static_cast<double>(x));
    m.centerY().equalTo(self);
  });
}

void QRNSlider::hideTickMarkAtTime(long t) {
  for (auto& mark : tickMarks_)
    if (mark.time == t) mark.tick->setHidden(true);
}

void QRNSlider::updateTickMarkPositions() {
  auto copy = std::move(tickMarks_);
  tickMarks_.clear();
  // The old views go before the new ones are placed, or every update would leave a stale copy behind.
  for (auto& mark : copy) mark.tick->removeFromSuperview();
  for (auto& mark : copy) {
    bool hidden = mark.tick->isHidden();
    setTickMarkAtTime(mark.time);
    // A tick hidden because its break has played stays hidden where it is placed again.
    if (hidden && !tickMarks_.empty() && tickMarks_.back().time == mark.time) tickMarks_.back().tick->setHidden(true);
  }
}
