/*
 * Builds the bar's button, labels and slider on first use and keeps them showing the playback
 * position. Time flows from the data source through updateProgressSlider into the slider and both
 * labels, once per timer tick. Touches flow the other way: the slider's and button's events reach
 * handlers that control hiding and pass the event to the delegate. Nothing here plays or seeks.
 * The labels and slider have no frames until setupProgressBar has run, which
 * startUpdatingSliderValues sees to.
 */
#include "playback/IntroPlayerControls.h"

#include "platform/ui/Image.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorFonts.h"

#include <cmath>
#include <cstdio>

using namespace ui;

namespace {
std::string twoFields(double a, double b) {
  char text[32];
  std::snprintf(text, sizeof text, "%02.0f:%02.0f", a, b);
  return text;
}
std::string threeFields(double a, double b, double c) {
  char text[48];
  std::snprintf(text, sizeof text, "%02.0f:%02.0f:%02.0f", a, b, c);
  return text;
}
std::shared_ptr<Label> timeLabel(TextAlignment alignment) {
  auto label = std::make_shared<Label>();
  label->setText("00:00");
  label->setTextColor(Color::whiteColor());
  label->setTextAlignment(alignment);
  label->setUserInteractionEnabled(false);
  label->setFont(ZelvorFonts::vodPlayerTimeLabelFontWithSize(DeviceUtility::isTablet() ? 24 : 20));
  return label;
}
}  // namespace

// The base class stores the delegate under its base type. The interfaces inherit virtually, so
// only a dynamic cast can go back down. The result is null when no delegate is set or it lacks
// this interface, and callers check for that.
std::shared_ptr<IntroPlayerControlsDelegate> IntroPlayerControls::introDelegate() const {
  return std::dynamic_pointer_cast<IntroPlayerControlsDelegate>(delegate());
}

std::shared_ptr<IntroPlayerControlsDataSource> IntroPlayerControls::introDataSource() const {
  return std::dynamic_pointer_cast<IntroPlayerControlsDataSource>(dataSource());
}

std::shared_ptr<Button> IntroPlayerControls::playPauseButton() {
  if (!playPauseButton_) {
    playPauseButton_ = std::make_shared<Button>();
    // The normal state shows the pause picture and the selected state the play picture, so the
    // button has to be selected while playback is paused. A tap does not change the state here.
    playPauseButton_->setImageForState(Image::imageNamed("PauseButtonImage"), ControlStateNormal);
    playPauseButton_->setImageForState(Image::imageNamed("PlayButtonImage"), ControlStateSelected);
    // The action holds the controls weakly, because the controls own the button and a strong
    // reference would keep both alive for good. shared_from_this needs an owning shared pointer,
    // so this getter must not be called from a constructor.
    auto weak = std::weak_ptr<IntroPlayerControls>(std::static_pointer_cast<IntroPlayerControls>(shared_from_this()));
    playPauseButton_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->playPauseButtonTapped();
        },
        ControlEventTouchUpInside);
  }
  return playPauseButton_;
}

std::shared_ptr<Label> IntroPlayerControls::elapsedTimeLabel() {
  if (!elapsedTimeLabel_) elapsedTimeLabel_ = timeLabel(TextAlignment::Left);
  return elapsedTimeLabel_;
}

std::shared_ptr<Label> IntroPlayerControls::remainingTimeLabel() {
  if (!remainingTimeLabel_) remainingTimeLabel_ = timeLabel(TextAlignment::Right);
  return remainingTimeLabel_;
}

std::shared_ptr<QRNSlider> IntroPlayerControls::progressSlider() {
  if (!progressSlider_) {
    progressSlider_ = QRNSlider::create();
    progressSlider_->setUserInteractionEnabled(true);
    auto weak = std::weak_ptr<IntroPlayerControls>(std::static_pointer_cast<IntroPlayerControls>(shared_from_this()));
    progressSlider_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->progressSliderValueChanged();
        },
        ControlEventValueChanged);
    progressSlider_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->progressSliderTouchBegan();
        },
        ControlEventTouchDown);
    // Letting go inside, letting go outside and a cancelled touch all end the drag in the same
    // way. Without all three, a drag could end with the controls still kept from hiding.
    progressSlider_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->progressSliderTouchEnded();
        },
        ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchCancel);
  }
  return progressSlider_;
}

// Only places the views in the tree. The labels and the slider get their frames later in
// layoutSubviews, because their widths depend on the duration.
void IntroPlayerControls::setupView() {
  QRNVideoPlayerControls::setupView();
  auto container = controlsContainerView();
  placeOverlayViewOverView(overlayView(), container);
  placeItemOnCenterOfViewWithHeightRatio(playPauseButton(), container, 0.25);
  placeItemOnBottomOfViewWithHeight(bottomBar(), container, DeviceUtility::isTablet() ? 90 : 60);
  bottomBar()->addSubview(elapsedTimeLabel());
  bottomBar()->addSubview(remainingTimeLabel());
  bottomBar()->addSubview(progressSlider());
}

// An unknown duration may come as NaN or infinity. Both count as 0, as does a missing data source,
// so the labels get the short layout.
double IntroPlayerControls::durationFromDataSource() {
  auto source = introDataSource();
  double d = source ? source->videoDurationTimeForPlayerControls(*this) : 0;
  return std::isfinite(d) ? d : 0;
}

// The limit of 3600 seconds matches the one that decides between two and three fields in the label
// text. Change both together, or "01:00:00" has to fit a label meant for "00:00".
long IntroPlayerControls::getTimerLabelWidth() {
  bool longVideo = durationFromDataSource() >= 3600;
  if (DeviceUtility::isTablet()) return longVideo ? 120 : 80;
  return longVideo ? 100 : 60;
}

long IntroPlayerControls::getTimerLabelPadding() {
  bool longVideo = durationFromDataSource() >= 3600;
  if (DeviceUtility::isTablet()) return longVideo ? 29 : 20;
  return longVideo ? 16 : 12;
}

void IntroPlayerControls::setupProgressBar() {
  // Frames are worked out in layoutSubviews from these widths; remaking means laying out again.
  progressBarWasSet_ = true;
  setNeedsLayout();
  layoutIfNeeded();
}

// Runs on every layout pass, so a duration that has grown past an hour since then takes effect at
// the next one. Before setupProgressBar it leaves the frames alone.
void IntroPlayerControls::layoutSubviews() {
  QRNVideoPlayerControls::layoutSubviews();
  if (!progressBarWasSet_) return;
  auto bar = bottomBar();
  Rect b = bar->bounds();
  double w = double(getTimerLabelWidth()), p = double(getTimerLabelPadding());
  double labelHeight = 30;
  double y = b.origin.y + (b.size.height - labelHeight) / 2;
  // On a phone with a short clip and a bar 375 points wide, the padding is 12 and the width 60.
  // The elapsed label spans 12 to 72, the remaining label 303 to 363, and the slider fills the 231
  // points between them.
  elapsedTimeLabel()->setFrame({{b.origin.x + p, y}, {w, labelHeight}});
  remainingTimeLabel()->setFrame({{b.origin.x + b.size.width - p - w, y}, {w, labelHeight}});
  double sliderHeight = 30;
  progressSlider()->setFrame({{b.origin.x + p + w, b.origin.y + (b.size.height - sliderHeight) / 2},
                              {std::max(0.0, b.size.width - 2 * (p + w)), sliderHeight}});
  progressSlider()->layoutIfNeeded();
}

// Can be called repeatedly: a valid timer is kept, so there is never a second one. After
// invalidateTimers it starts a new one. The timer's action holds the controls weakly and does
// nothing once they are gone.
void IntroPlayerControls::startUpdatingSliderValues() {
  if (!progressBarWasSet_) setupProgressBar();
  if (updateSliderValuesTimer_ && updateSliderValuesTimer_->isValid()) return;
  auto weak = std::weak_ptr<IntroPlayerControls>(std::static_pointer_cast<IntroPlayerControls>(shared_from_this()));
  updateSliderValuesTimer_ = platform::Timer::scheduled(
      kRefreshInterval, true,
      [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->updateProgressSliderFromTimer();
      },
      platform::RunLoopMode::Common);
}

void IntroPlayerControls::invalidateTimers() {
  if (updateSliderValuesTimer_) updateSliderValuesTimer_->invalidate();
  updateSliderValuesTimer_.reset();
}

void IntroPlayerControls::updateProgressSlider() {
  auto source = introDataSource();
  if (!source) return;
  double c = source->videoCurrentTimeForPlayerControls(*this);
  double d = source->videoDurationTimeForPlayerControls(*this);
  if (!std::isfinite(c)) c = 0;
  if (!std::isfinite(d)) d = 0;
  auto slider = progressSlider();
  slider->setMaximumValue(d);
  slider->setValue(c);
  // At the end of the clip, or while the duration is still 0, the labels keep their last text. The
  // slider has been updated by then in either case.
  if (c < d) updateTimeLabelsWithCurrentTimeAndTotalTime(c, d);
}

void IntroPlayerControls::updateTimeLabelsWithCurrentTimeAndTotalTime(double a, double b) {
  // Times are floored before they are split because the "%02.0f" format rounds, and 59.6 seconds
  // would print as 60. The remaining time is floored from the exact difference: at 10.6 of 60.2
  // seconds it is 49, not 60 - 10 = 50.
  double elapsed = std::floor(a), total = std::floor(b);
  double left = std::floor(b - a);
  // The total picks the format for both labels, so they keep the same number of fields throughout
  // a clip. At 65 of 3725 seconds they read "00:01:05" and "01:01:00".
  if (total < 3600) {
    elapsedTimeLabel()->setText(twoFields(std::fmod(std::floor(elapsed / 60), 60), std::fmod(elapsed, 60)));
    remainingTimeLabel()->setText(twoFields(std::fmod(std::floor(left / 60), 60), std::fmod(left, 60)));
  } else {
    elapsedTimeLabel()->setText(
        threeFields(std::floor(elapsed / 3600), std::fmod(std::floor(elapsed / 60), 60), std::fmod(elapsed, 60)));
    remainingTimeLabel()->setText(
        threeFields(std::floor(left / 3600), std::fmod(std::floor(left / 60), 60), std::fmod(left, 60)));
  }
}

void IntroPlayerControls::playPauseButtonTapped() {
  showControlsWithAutoHide(true);
  if (auto d = introDelegate()) d->playerControlsDidTapPlayPauseButton(*this, playPauseButton());
}

// While the thumb moves, the labels follow the slider's own value instead of the data source. The
// delegate is not told of each move, only of the start and end of the touch.
void IntroPlayerControls::progressSliderValueChanged() {
  preventControlsFromHiding();
  auto slider = progressSlider();
  updateTimeLabelsWithCurrentTimeAndTotalTime(slider->value(), slider->maximumValue());
}

void IntroPlayerControls::progressSliderTouchBegan() {
  preventControlsFromHiding();
  if (auto d = introDelegate()) d->playerControlsProgressSliderTouchBegan(*this, progressSlider());
}

void IntroPlayerControls::progressSliderTouchEnded() {
  showControlsWithAutoHide(true);
  if (auto d = introDelegate()) d->playerControlsProgressSliderTouchEnded(*this, progressSlider());
}
