/*
 * Extends the intro player controls with a top-right bar of close, optional CC, Chromecast and
 * AirPlay items, a temporary rating icon, AirPlay-dependent button images and ad tick marks on the
 * progress slider. The base class method runs first in most overrides, and this code then adjusts
 * what it set up. The CC flag decides what goes into a newly built bar, while later changes edit
 * the existing item list in place. A second flag stops timer-driven slider updates during a touch.
 */
#include "playback/VODPlayerControls.h"

#include "platform/ui/Image.h"
#include "shell/DeviceUtility.h"

#include <algorithm>
#include <map>

using namespace ui;

// Creates the icon on first use, hidden, so any caller may be the first; the layout request is
// what gets it a frame from layoutSubviews.
std::shared_ptr<ImageView> VODPlayerControls::ratingIcon() {
  if (!ratingIcon_) {
    ratingIcon_ = std::make_shared<ImageView>();
    ratingIcon_->setHidden(true);
    addSubview(ratingIcon_);
    setNeedsLayout();
  }
  return ratingIcon_;
}

void VODPlayerControls::setupView() {
  IntroPlayerControls::setupView();
  placeItemOnTopOfViewWithHeight(topBar(), controlsContainerView(), DeviceUtility::isTablet() ? 104 : 52);
  placeItemsOnBarAligned(controlsItemsTopRight(), topBar(), ControlsItemAlignment::Right);
  updateAirplayControls();
}

void VODPlayerControls::updateConstraints() {
  placeItemsOnBarAligned(controlsItemsTopRight(), topBar(), ControlsItemAlignment::Right);
  IntroPlayerControls::updateConstraints();
}

QRNVideoPlayerControls::Items VODPlayerControls::createControlsItemsTopRight() {
  Items items;
  // Order matters: close is at 0 and CC, when present, at 1, which setCCAvailability and
  // getChromecastButtonIndex both rely on.
  closeItem_ = ControlsItem::createItemWithViewWidthMargin(closeButton(), 55, 0);
  items.push_back(closeItem_);
  if (ccOptionAvailable_) items.push_back(ccButtonControlsItem());
  items.push_back(chromecastButtonControlsItem());
  airPlayItem_ = ControlsItem::createItemWithViewWidthMargin(airPlayView(), 55, 0);
  items.push_back(airPlayItem_);
  return items;
}

long VODPlayerControls::getChromecastButtonIndex() const {
  auto& items = const_cast<VODPlayerControls*>(this)->controlsItemsTopRight();
  auto cc = const_cast<VODPlayerControls*>(this)->ccButtonControlsItem();
  // With CC listed the order is close 0, CC 1, Chromecast 2; without it Chromecast moves up to 1.
  return std::find(items.begin(), items.end(), cc) != items.end() ? 2 : 1;
}

void VODPlayerControls::setCCAvailability(bool available) {
  // Stored even if the list needs no change, because createControlsItemsTopRight reads it when
  // building the items.
  ccOptionAvailable_ = available;
  auto& items = controlsItemsTopRight();
  auto cc = ccButtonControlsItem();
  bool listed = std::find(items.begin(), items.end(), cc) != items.end();
  // The listed check makes repeated calls harmless: a second call with true adds no duplicate.
  if (available && !listed) addItemToControlsItemArrayAtIndex(cc, items, 1);
  else if (!available && listed) removeItemFromControlsItemArray(cc, items);
}

void VODPlayerControls::setAirplayMode(bool v) {
  IntroPlayerControls::setAirplayMode(v);
  updateAirplayControls();
}

void VODPlayerControls::updateAirplayControls() {
  auto button = playPauseButton();
  if (airplayMode()) {
    button->setImageForState(nullptr, ControlStateNormal);
    button->setImageForState(nullptr, ControlStateSelected);
  } else {
    // The normal state shows pause and the selected state shows play; AirPlay mode clears both.
    button->setImageForState(Image::imageNamed("PauseButtonImage"), ControlStateNormal);
    button->setImageForState(Image::imageNamed("PlayButtonImage"), ControlStateSelected);
  }
  overlayView()->setHidden(airplayMode());
  setNeedsLayout();
}

void VODPlayerControls::setupProgressBar() {
  IntroPlayerControls::setupProgressBar();
  progressSlider()->updateTickMarkPositions();
}

void VODPlayerControls::updateProgressSliderFromTimer() {
  // Skipped between touch began and touch ended, so playback progress doesn't pull the slider from
  // under the user's finger.
  if (autoUpdateSliderEnabled_) updateProgressSlider();
}

void VODPlayerControls::progressSliderTouchBegan() {
  IntroPlayerControls::progressSliderTouchBegan();
  autoUpdateSliderEnabled_ = false;
}

void VODPlayerControls::progressSliderTouchEnded() {
  IntroPlayerControls::progressSliderTouchEnded();
  autoUpdateSliderEnabled_ = true;
}

void VODPlayerControls::layoutSubviews() {
  IntroPlayerControls::layoutSubviews();
  // Tests the field rather than calling ratingIcon(), which would create the view and request
  // another layout from inside layout.
  if (ratingIcon_) {
    double inset = DeviceUtility::isTablet() ? 80 : 40;
    // The inset serves as both origin and size: on a tablet, an 80 by 80 icon at (80, 80).
    ratingIcon_->setFrame({{inset, inset}, {inset, inset}});
  }
}

std::optional<std::string> VODPlayerControls::ratingImageNameForRating(const std::string& rating) {
  static const std::map<std::string, std::string> kImages = {
      {"TV-G", "zev_v_g_rating"},   {"TV-PG", "zev_v_pg_rating"}, {"NR", "zev_v_nr_rating"},
      {"TV-14", "zev_v_tv14_rating"}, {"TV-Y", "zev_v_y_rating"},   {"TV-Y7", "zev_v_y7_rating"},
      {"TV-Y7-FV", "zev_v_y7fv_rating"}};
  auto it = kImages.find(rating);
  if (it == kImages.end()) return std::nullopt;
  return it->second;
}

void VODPlayerControls::changeRatingIconImageForRating(const std::string& rating) {
  auto name = ratingImageNameForRating(rating);
  // A rating missing from the table clears the image, so the previous rating's icon doesn't
  // linger.
  ratingIcon()->setImage(name ? Image::imageNamed(*name) : nullptr);
}

void VODPlayerControls::showRatingIconWithRating(const std::string& rating) {
  changeRatingIconImageForRating(rating);
  ratingIcon()->setHidden(false);
  // Cancels the earlier countdown; otherwise it could hide a newly shown rating too soon.
  if (ratingTimer_) ratingTimer_->invalidate();
  // The weak pointer keeps a pending timer from extending the controls' lifetime; if they are
  // gone, the callback does nothing.
  auto weak = std::weak_ptr<VODPlayerControls>(std::static_pointer_cast<VODPlayerControls>(shared_from_this()));
  ratingTimer_ = platform::Timer::scheduled(kRatingDuration, false, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->hideRatingOverlay();
  });
}

void VODPlayerControls::hideRatingOverlay() { ratingIcon()->setHidden(true); }

void VODPlayerControls::hideAdCueWithTime(long seconds) {
  // Hides every mark whose time equals the given seconds exactly; marks without a tick view are
  // skipped.
  for (const auto& mark : progressSlider()->tickMarksForSlider())
    if (mark.time == seconds && mark.tick) mark.tick->setHidden(true);
}
