/*
 * Builds and drives the overlay shown over an ad: the message with its counter, the play button
 * and the top bar. Views are created on first use and start hidden; setupView places them,
 * hideLoadingIndicator reveals the message, and the counter update rewrites its text. Taps on the
 * play button go to the delegate, after which the controls hide. Game mode changes the message
 * texts and leaves out the cast button.
 */
#include "playback/AdPlayerControls.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "playback/VideoManager.h"
#include "shell/DeviceUtility.h"

namespace {
std::string localized(const std::string& key) {
  return platform::Bundle::mainBundle()->localizedStringForKeyValueTable(key, "", "");
}
}  // namespace

// Creates the label on the first call and adds it to this view; later calls return the same label.
// The language chosen here holds only until the counter is updated, which picks the text again for
// the current video.
std::shared_ptr<ui::Label> AdPlayerControls::adMessageLabel() {
  if (!adMessageLabel_) {
    bool tablet = DeviceUtility::isTablet();
    adMessageLabel_ = std::make_shared<ui::Label>();
    adMessageLabel_->setFont(ui::Font::fontWithNameSize("AvenirNextCondensed-DemiBold", tablet ? 28 : 18));
    adMessageLabel_->setAdjustsFontSizeToFitWidth(true);
    adMessageLabel_->setText(localized(VideoManager::instance()->isSpanishVideo() ? "VideoPlayer_AdMessage_es"
                                                                                 : "VideoPlayer_AdMessage_en"));
    adMessageLabel_->setTextColor(ui::Color::whiteColor());
    adMessageLabel_->setTextAlignment(ui::TextAlignment::Left);
    adMessageLabel_->setShadowColor(ui::Color::blackColor());
    adMessageLabel_->setShadowOffset({-0.5, 1});
    adMessageLabel_->setUserInteractionEnabled(false);
    adMessageLabel_->setHidden(true);
    addSubview(adMessageLabel_);
  }
  return adMessageLabel_;
}

std::shared_ptr<ui::View> AdPlayerControls::adMessagePaddingView() {
  if (!adMessagePaddingView_) adMessagePaddingView_ = std::make_shared<ui::View>();
  return adMessagePaddingView_;
}

std::shared_ptr<ui::Button> AdPlayerControls::playButton() {
  if (!playButton_) {
    playButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    playButton_->setImageForState(ui::Image::imageNamed("PlayButtonImage"), ui::ControlStateNormal);
    playButton_->setAccessibilityLabel("Play");
    // The button is owned by these controls, so a strong pointer in its handler would form a cycle
    // and neither would be freed. Taking it from shared_from_this() also means the controls must
    // already be held by a shared_ptr when this is first called.
    std::weak_ptr<AdPlayerControls> weak = std::static_pointer_cast<AdPlayerControls>(shared_from_this());
    playButton_->addTargetActionForControlEvents(
        this,
        [weak](ui::Control& sender) {
          if (auto self = weak.lock()) self->playButtonTapped(std::static_pointer_cast<ui::Button>(sender.shared_from_this()));
        },
        ui::ControlEventTouchUpInside);
    playButton_->setHidden(true);
  }
  return playButton_;
}

// The base class sets up first, since the bar and the buttons are placed in its container.
// topBarPlaced_ is set only once the bar is in place, which lets updateConstraints work on it.
void AdPlayerControls::setupView() {
  QRNVideoPlayerControls::setupView();
  auto container = controlsContainerView();
  placeItemOnTopOfViewWithHeight(topBar(), container, DeviceUtility::isTablet() ? 104 : 52);
  placeItemOnCenterOfViewWithHeightRatio(playButton(), container, 0.25);
  placeItemsOnBarAligned(controlsItemsTopRight(), topBar(), ControlsItemAlignment::Right);
  topBarPlaced_ = true;
  layoutAdMessageLabel();
}

void AdPlayerControls::updateConstraints() {
  // A constraint pass can come before setupView has placed the bar; the flag keeps the items from
  // being laid out on it too early.
  if (topBarPlaced_) placeItemsOnBarAligned(controlsItemsTopRight(), topBar(), ControlsItemAlignment::Right);
  QRNVideoPlayerControls::updateConstraints();
}

QRNVideoPlayerControls::Items AdPlayerControls::createControlsItemsTopRight() {
  // The order is tied to getChromecastButtonIndex(), which returns 1: the cast button has to stay
  // second, after the close button.
  return {ControlsItem::createItemWithViewWidthMargin(closeButton(), 55, 0), chromecastButtonControlsItem()};
}

bool AdPlayerControls::shouldSetupChromecastButton() const {
  return !isGame_ && QRNVideoPlayerControls::shouldSetupChromecastButton();
}

void AdPlayerControls::hideLoadingIndicator() {
  QRNVideoPlayerControls::hideLoadingIndicator();
  // The message stays hidden while the ad loads and appears together with the end of the loading
  // indicator.
  adMessageLabel()->setHidden(false);
}

void AdPlayerControls::layoutAdMessageLabel() {
  double inset = DeviceUtility::isTablet() ? 32 : 16;
  auto self = shared_from_this();
  // The right and bottom offsets are negative because they move inwards from those edges. Remaking
  // replaces the label's earlier constraints, so a repeated call does not pile up a second set.
  ui::ConstraintMaker::remakeConstraints(adMessageLabel(), [&](ui::ConstraintMaker& m) {
    m.left().equalTo(ui::LayoutAnchor::left(self)).offset(inset);
    m.bottom().equalTo(ui::LayoutAnchor::bottom(self)).offset(-inset);
    m.right().equalTo(ui::LayoutAnchor::right(self)).offset(-inset);
  });
}

void AdPlayerControls::playButtonTapped(const std::shared_ptr<ui::Button>& button) {
  // Holds the controls until the end of the method: the delegate may let go of them during the
  // call, and hideControls() still runs afterwards. A delegate of another type is passed over, but
  // the controls hide all the same.
  auto keep = shared_from_this();
  if (auto d = std::dynamic_pointer_cast<AdPlayerControlsDelegate>(delegate()))
    d->playerControlsDidTapPlayButton(*this, button);
  hideControls();
}

std::string AdPlayerControls::fillCounter(const std::string& format, long current, long total) {
  // Filled by hand rather than by printf: the format is a resource, and only its first two "%d" count.
  std::string out = format;
  size_t at = 0;
  for (long value : {current, total}) {
    // "Ad %d of %d" with 2 and 12 becomes "Ad 2 of 12". The search goes on behind the inserted
    // number, and a format with fewer than two places simply drops the values left over.
    at = out.find("%d", at);
    if (at == std::string::npos) break;
    std::string text = std::to_string(value);
    out.replace(at, 2, text);
    at += text.size();
  }
  return out;
}

void AdPlayerControls::updateAdCounterLabelWithRemainingAdsFromTotalAds(long remaining, long total) {
  totalAds_ = total;
  // The remaining count includes the ad now playing: of 3 ads, 3 remaining gives number 1 and 1
  // remaining gives number 3. The total is stored so that the one-argument form can reuse it.
  currentAd_ = total - remaining + 1;
  bool spanish = VideoManager::instance()->isSpanishVideo();
  std::string key = isGame_ ? (spanish ? "GameLoader_AdMessage_es" : "GameLoader_AdMessage_en")
                            : (spanish ? "VideoPlayer_AdMessage_es" : "VideoPlayer_AdMessage_en");
  adMessageLabel()->setText(fillCounter(localized(key), currentAd_, totalAds_));
}
