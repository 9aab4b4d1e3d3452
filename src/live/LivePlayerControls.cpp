/*
 * Builds the live player's own controls on first use and turns taps into calls to the live
 * delegate. setupView runs the base class's setup, then places the resume button, the top bar and
 * the bar's two item groups. The tap handlers pass the tap to the delegate and afterwards adjust
 * the bar height or hide the resume button. The full-screen button's selected state decides both
 * the bar height and what a double tap does; it is read here but not set here.
 */
#include "live/LivePlayerControls.h"

#include "platform/ui/Image.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorFonts.h"

using namespace ui;

std::shared_ptr<Label> LivePlayerControls::liveLabel() {
  if (!liveLabel_) {
    liveLabel_ = std::make_shared<Label>();
    liveLabel_->setText("LIVE");
    liveLabel_->setTextColor(Color::whiteColor());
    liveLabel_->setTextAlignment(TextAlignment::Center);
    liveLabel_->setFont(ZelvorFonts::livePlayerLabelFont());
    liveLabel_->setUserInteractionEnabled(false);
  }
  return liveLabel_;
}

std::shared_ptr<Button> LivePlayerControls::fullScreenButton() {
  if (!fullScreenButton_) {
    fullScreenButton_ = Button::buttonWithType(ButtonType::Custom);
    fullScreenButton_->setImageForState(Image::imageNamed("MaximizeButtonImage"), ControlStateNormal);
    fullScreenButton_->setImageForState(Image::imageNamed("MinimizeButtonImage"), ControlStateSelected);
    fullScreenButton_->setAccessibilityLabel(std::string("Full screen"));
    fullScreenButton_->setExclusiveTouch(true);
    // The button belongs to this object and keeps the handler, so a strong pointer captured here
    // would form a cycle and neither would be freed.
    std::weak_ptr<LivePlayerControls> weak = self();
    fullScreenButton_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto s = weak.lock()) s->fullScreeButtonTapped(s->fullScreenButton_);
        },
        ControlEventTouchUpInside);
  }
  return fullScreenButton_;
}

std::shared_ptr<Button> LivePlayerControls::resumeButton() {
  if (!resumeButton_) {
    resumeButton_ = Button::buttonWithType(ButtonType::Custom);
    // Starts hidden, and nothing in this class shows it: whoever pauses the stream has to.
    resumeButton_->setHidden(true);
    resumeButton_->setImageForState(Image::imageNamed("PlayButtonImage"), ControlStateNormal);
    resumeButton_->setAccessibilityLabel(std::string("Resume"));
    std::weak_ptr<LivePlayerControls> weak = self();
    resumeButton_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto s = weak.lock()) s->resumeButtonTapped(s->resumeButton_);
        },
        ControlEventTouchUpInside);
  }
  return resumeButton_;
}

QRNVideoPlayerControls::Items& LivePlayerControls::controlsItemsTopLeft() {
  if (!topLeft_)
    topLeft_ = Items{ControlsItem::createItemWithViewWidthMargin(liveLabel(), 80, DeviceUtility::isTablet() ? 20 : 12)};
  return *topLeft_;
}

QRNVideoPlayerControls::Items LivePlayerControls::createControlsItemsTopRight() {
  // The order is part of the contract: the cast item must stay third, since
  // getChromecastButtonIndex() returns 2.
  return {ControlsItem::createItemWithViewWidthMargin(fullScreenButton(), 48, 5),
          ControlsItem::createItemWithViewWidthMargin(ccButton(), 55, 0), chromecastButtonControlsItem(),
          ControlsItem::createItemWithViewWidthMargin(airPlayView(), 55, 0)};
}

void LivePlayerControls::setupView() {
  QRNVideoPlayerControls::setupView();
  placeOverlayViewOverView(overlayView(), controlsContainerView());
  placeItemOnCenterOfViewWithHeightRatio(resumeButton(), controlsContainerView(), 0.25);
  placeItemOnTopOfViewWithHeight(topBar(), controlsContainerView(), kTopBarHeight);
  placeItemsOnBarAligned(controlsItemsTopLeft(), topBar(), ControlsItemAlignment::Left);
  placeItemsOnBarAligned(controlsItemsTopRight(), topBar(), ControlsItemAlignment::Right);
}

void LivePlayerControls::updateConstraints() {
  placeItemsOnBarAligned(controlsItemsTopRight(), topBar(), ControlsItemAlignment::Right);
  QRNVideoPlayerControls::updateConstraints();
}

void LivePlayerControls::fullScreeButtonTapped(const std::shared_ptr<Button>& button) {
  showControlsWithAutoHide(true);
  if (auto d = liveDelegate()) d->playerControlsDidTapFullScreenButton(*this, button);
  // Read after the delegate call, because the delegate may change the selected state during it. A
  // tablet whose button is now selected gets 104, and one just deselected gets 52; a phone gets 52
  // either way.
  topBarHeight_ = DeviceUtility::isTablet() && fullScreenButton()->isSelected() ? kTabletFullScreenTopBarHeight
                                                                                 : kTopBarHeight;
  remakeItemOnTopOfViewWithHeight(topBar(), controlsContainerView(), topBarHeight_);
}

void LivePlayerControls::resumeButtonTapped(const std::shared_ptr<Button>& button) {
  if (auto d = liveDelegate()) d->playerControlsDidTapResumeButton(*this, button);
  // Hidden last, and even without a delegate, so the button ends hidden whatever the delegate did
  // with it.
  resumeButton()->setHidden(true);
}

void LivePlayerControls::doubleTapGestureRecognized() {
  // The base class gets the double tap only in full screen with loading finished. Outside full
  // screen the tap enters it, and while loading in full screen the tap leaves it.
  if (fullScreenButton()->isSelected() && loadingIndicator()->isHidden()) {
    QRNVideoPlayerControls::doubleTapGestureRecognized();
    return;
  }
  fullScreeButtonTapped(fullScreenButton());
}

void LivePlayerControls::hideLoadingIndicator() {
  QRNVideoPlayerControls::hideLoadingIndicator();
  if (auto d = liveDelegate()) d->playerControlsDidHideLoadingIndicator(*this);
}
