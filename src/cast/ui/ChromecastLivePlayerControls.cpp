/*
 * Draws the controls shown while a live programme plays on a cast receiver, over a picture of the
 * show. Accessors build their part on first use, so a method can touch a part before setupView has
 * placed it. setupView stacks and constrains the parts; updateMediaInformation then pulls volume,
 * texts and picture from the data source, while showLoadingIndicator and hideLoadingIndicator
 * switch between the loading and casting looks. Taps and slider moves go the other way, out to the
 * delegate. Control handlers and image callbacks hold the controls weakly, so they do nothing once
 * the controls are gone.
 */
#include "cast/ui/ChromecastLivePlayerControls.h"

#include "platform/net/ImageLoader.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <cmath>

using namespace ui;

namespace {

struct Metrics {
  double volumeInset, volumeButton, volumeLength;
};

// On a phone the volume button is 26 square and sits 10 from the right and bottom edges. The
// slider's container starts 10 above it, so it spans 46 to 136 above the bottom edge; on a tablet
// it spans 70 to 220.
Metrics metrics() {
  return DeviceUtility::isTablet() ? Metrics{30, 30, 150} : Metrics{10, 26, 90};
}

std::shared_ptr<Label> detailsLabel(const std::shared_ptr<Font>& font) {
  auto label = std::make_shared<Label>();
  label->setFont(font);
  if (auto color = ZelvorColors::chromecastLiveDetailsColor()) label->setTextColor(*color);
  label->setTextAlignment(TextAlignment::Center);
  return label;
}

}  // namespace

ChromecastLivePlayerControls::~ChromecastLivePlayerControls() {
  // The loader knows the owner by this address, so the load is ended before the address stops
  // being valid.
  net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(this);
}

// --- parts ---

std::shared_ptr<ImageView> ChromecastLivePlayerControls::backgroundImage() {
  if (!backgroundImage_) {
    backgroundImage_ = std::make_shared<ImageView>();
    backgroundImage_->setBackgroundColor(ZelvorColors::expandedControlsBackgroundColor());
    backgroundImage_->setUserInteractionEnabled(false);
  }
  return backgroundImage_;
}

std::shared_ptr<View> ChromecastLivePlayerControls::backgroundImageOpacity() {
  // This layer dims a loaded picture beneath the controls. It starts hidden and is shown only
  // together with a loaded picture; the fallback is displayed undimmed.
  if (!backgroundImageOpacity_) {
    backgroundImageOpacity_ = std::make_shared<View>();
    backgroundImageOpacity_->setBackgroundColor(Color::blackColor());
    backgroundImageOpacity_->setAlpha(0.5);
    backgroundImageOpacity_->setHidden(true);
  }
  return backgroundImageOpacity_;
}

std::shared_ptr<Button> ChromecastLivePlayerControls::stopButton() {
  if (!stopButton_) {
    stopButton_ = Button::buttonWithType(ButtonType::Custom);
    stopButton_->setImageForState(Image::imageNamed("StopButtonImage"), ControlStateNormal);
    stopButton_->setAccessibilityLabel("Stop");
    // A strong pointer here would form a cycle: the controls own the button, and the button keeps
    // the handler. The volume button and the slider follow the same pattern.
    auto weak = weakLive();
    stopButton_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->stopButtonTapped();
        },
        ControlEventTouchUpInside);
  }
  return stopButton_;
}

std::shared_ptr<Label> ChromecastLivePlayerControls::showNameLabel() {
  if (!showNameLabel_) showNameLabel_ = detailsLabel(ZelvorFonts::chromecastLiveShowFont());
  return showNameLabel_;
}

std::shared_ptr<Label> ChromecastLivePlayerControls::showDetailsLabel() {
  if (!showDetailsLabel_) showDetailsLabel_ = detailsLabel(ZelvorFonts::chromecastLiveShowDetailFont());
  return showDetailsLabel_;
}

std::shared_ptr<Label> ChromecastLivePlayerControls::castingLabel() {
  if (!castingLabel_) {
    castingLabel_ = detailsLabel(ZelvorFonts::chromecastLiveCastingFont());
    castingLabel_->setText("Loading");
  }
  return castingLabel_;
}

std::shared_ptr<Label> ChromecastLivePlayerControls::liveLabel() {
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

std::shared_ptr<Button> ChromecastLivePlayerControls::volumeButton() {
  if (!volumeButton_) {
    volumeButton_ = Button::buttonWithType(ButtonType::Custom);
    volumeButton_->setImageForState(Image::imageNamed("VolumeButtonImage"), ControlStateNormal);
    volumeButton_->setAccessibilityLabel("Volume");
    auto weak = weakLive();
    volumeButton_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->volumeButtonTapped();
        },
        ControlEventTouchUpInside);
  }
  return volumeButton_;
}

std::shared_ptr<VolumeSlider> ChromecastLivePlayerControls::volumeSlider() {
  if (!volumeSlider_) {
    volumeSlider_ = VolumeSlider::create();
    volumeSlider_->setMaximumValue(1);
    volumeSlider_->setContinuous(true);
    volumeSlider_->setAccessibilityLabel("Volume slider");
    auto weak = weakLive();
    // Both events lead to one handler: value changes report during a drag and the lift reports the
    // end value, so the delegate can receive the same value twice.
    volumeSlider_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->volumeSliderValueChanged();
        },
        ControlEventValueChanged | ControlEventTouchUpInside);
  }
  return volumeSlider_;
}

std::shared_ptr<View> ChromecastLivePlayerControls::volumeContainerView() {
  if (!volumeContainerView_) {
    volumeContainerView_ = std::make_shared<View>();
    volumeContainerView_->setBackgroundColor(Color::clearColor());
    // Alpha 0 and hidden together make the closed state: the fade-in begins at 0, and
    // volumeButtonTapped reads the hidden flag to choose between opening and closing.
    volumeContainerView_->setAlpha(0);
    volumeContainerView_->setHidden(true);
  }
  return volumeContainerView_;
}

QRNVideoPlayerControls::Items& ChromecastLivePlayerControls::controlsItemsTopLeft() {
  // Built once and kept, since the caller gets a reference to the stored list.
  if (!topLeft_)
    topLeft_ = Items{ControlsItem::createItemWithViewWidthMargin(liveLabel(), 80, DeviceUtility::isTablet() ? 20 : 12)};
  return *topLeft_;
}

QRNVideoPlayerControls::Items ChromecastLivePlayerControls::createControlsItemsTopRight() {
  // The captions stay on the bar whatever the receiver plays; the cast button sits to their left.
  return {ControlsItem::createItemWithViewWidthMargin(ccButton(), 55, 0), chromecastButtonControlsItem()};
}

// --- construction ---

void ChromecastLivePlayerControls::setupView() {
  // Needs a shared owner to exist already, so setupView can't be run from the constructor.
  auto self = std::static_pointer_cast<ChromecastLivePlayerControls>(shared_from_this());
  // The picture first, so that everything else draws over it.
  addSubview(backgroundImage());
  ConstraintMaker::makeConstraints(backgroundImage(), [&](ConstraintMaker& m) { m.edges().equalTo(self); });
  backgroundImage()->addSubview(backgroundImageOpacity());
  ConstraintMaker::makeConstraints(backgroundImageOpacity(),
                                   [&](ConstraintMaker& m) { m.edges().equalTo(backgroundImage()); });

  // The base's set-up ends in showLoadingIndicator, so the controls start in the loading look.
  QRNVideoPlayerControls::setupView();

  placeItemOnTopOfViewWithHeight(topBar(), self, kTopBarHeight);
  placeItemsOnBarAligned(controlsItemsTopRight(), topBar(), ControlsItemAlignment::Right);
  placeItemsOnBarAligned(controlsItemsTopLeft(), topBar(), ControlsItemAlignment::Left);
  setupChromecastButton();

  Metrics k = metrics();
  addSubview(stopButton());
  ConstraintMaker::makeConstraints(stopButton(), [&](ConstraintMaker& m) { m.center().equalTo(self); });

  addSubview(volumeButton());
  ConstraintMaker::makeConstraints(volumeButton(), [&](ConstraintMaker& m) {
    m.right().equalTo(LayoutAnchor::right(self)).offset(-k.volumeInset);
    m.bottom().equalTo(LayoutAnchor::bottom(self)).offset(-k.volumeInset);
    m.width().height().equalTo(k.volumeButton);
  });

  addSubview(volumeContainerView());
  ConstraintMaker::makeConstraints(volumeContainerView(), [&](ConstraintMaker& m) {
    m.centerX().equalTo(LayoutAnchor::centerX(volumeButton()));
    m.bottom().equalTo(LayoutAnchor::top(volumeButton())).offset(-10);
    m.width().equalTo(k.volumeButton);
    m.height().equalTo(k.volumeLength);
  });
  volumeContainerView()->addSubview(volumeSlider());
  // Sized lying down, before the turn below: on a phone 90 wide and 26 high about the container's
  // centre. The quarter turn swaps the sides, so the slider then fills the 26 by 90 container.
  ConstraintMaker::makeConstraints(volumeSlider(), [&](ConstraintMaker& m) {
    m.center().equalTo(volumeContainerView());
    m.width().equalTo(k.volumeLength);
    m.height().equalTo(k.volumeButton);
  });
  // Upright, its minimum at the bottom.
  volumeSlider()->setTransform(AffineTransform::makeRotation(-M_PI / 2));

  addSubview(castingLabel());
  ConstraintMaker::makeConstraints(castingLabel(), [&](ConstraintMaker& m) {
    m.centerX().equalTo(self);
    m.bottom().equalTo(LayoutAnchor::bottom(self)).offset(-k.volumeInset);
  });
  // On a phone the programme texts are there but have no place: the video area is too small for them.
  addSubview(showDetailsLabel());
  addSubview(showNameLabel());
  // On a tablet the texts are chained upwards from the casting label: the details 4 points above
  // it, the show name 4 points above the details. Both labels are added before either is
  // constrained, because the name is tied to the details.
  if (DeviceUtility::isTablet()) {
    ConstraintMaker::makeConstraints(showDetailsLabel(), [&](ConstraintMaker& m) {
      m.centerX().equalTo(self);
      m.bottom().equalTo(LayoutAnchor::top(castingLabel())).offset(-4);
    });
    ConstraintMaker::makeConstraints(showNameLabel(), [&](ConstraintMaker& m) {
      m.centerX().equalTo(self);
      m.bottom().equalTo(LayoutAnchor::top(showDetailsLabel())).offset(-4);
    });
  }
}

// --- refresh ---

std::string ChromecastLivePlayerControls::detailsText(const std::optional<std::string>& episode,
                                                      const std::optional<std::string>& rating) {
  // Null and empty count as the same. "Episode 4" and "PG" give "Episode 4 | PG", an empty rating
  // gives "Episode 4", and two missing halves give an empty string.
  bool hasEpisode = episode && !episode->empty();
  bool hasRating = rating && !rating->empty();
  // A missing half leaves no dangling separator.
  if (hasEpisode && hasRating) return *episode + " | " + *rating;
  if (hasEpisode) return *episode;
  return hasRating ? *rating : std::string();
}

std::string ChromecastLivePlayerControls::castingText() {
  auto source = liveDataSource();
  return "Casting to " + (source ? source->castingScreenForChromecastPlayerControls(*this) : std::string());
}

void ChromecastLivePlayerControls::updateMediaInformation() {
  auto source = liveDataSource();
  // Without a data source everything on screen stays as it was, rather than being blanked.
  if (!source) return;
  // The receiver's volume, shown without being sent back to it.
  volumeSlider()->setValue(source->currentVolumeForChromecastPlayerControls(*this));
  showNameLabel()->setText(source->showNameForChromecastPlayerControls(*this).value_or(""));
  showDetailsLabel()->setText(detailsText(source->episodeDescriptionForChromecastPlayerControls(*this),
                                          source->currentRatingForChromecastPlayerControls(*this)));
  setupBackgroundImage();
  castingLabel()->setText(castingText());
  setNeedsLayout();
}

void ChromecastLivePlayerControls::showFallbackBackground() {
  // The dimming layer is hidden along with the change of picture, because an earlier loaded
  // picture may have left it visible.
  backgroundImage()->setImage(Image::imageNamed(kFallbackBackgroundImage));
  backgroundImageOpacity()->setHidden(true);
}

void ChromecastLivePlayerControls::setupBackgroundImage() {
  auto source = liveDataSource();
  auto address = source ? source->showImageURLForChromecastPlayerControls(*this) : std::nullopt;
  // No address at all leaves the present picture alone; an address that is there but empty is
  // handled below as a failed load.
  if (!address) return;
  // An empty address can name no picture: it is a failed load at once, without a request.
  if (address->empty()) {
    // Ends an earlier load first, so that its late result can't cover the fallback.
    net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(this);
    showFallbackBackground();
    return;
  }
  // Clears the former picture, so it isn't shown for the new programme while the load runs; the
  // view's background colour is seen meanwhile.
  backgroundImage()->setImage(nullptr);
  net::UrlRequest request;
  request.url = *address;
  auto weak = weakLive();
  net::ImageLoader::sharedLoader()->loadImageForOwner(
      this, request,
      [weak](const std::shared_ptr<const platform::Bitmap>& bitmap, const std::optional<platform::HttpUrlResponse>&) {
        auto self = weak.lock();
        if (!self) return;
        // A success callback without a bitmap counts as a failure, so it ends in the same fallback
        // as the error callback.
        if (!bitmap) {
          self->showFallbackBackground();
          return;
        }
        self->backgroundImage()->setImage(std::make_shared<Image>(bitmap, 2));
        self->backgroundImageOpacity()->setHidden(false);
      },
      [weak](const platform::Error&) {
        if (auto self = weak.lock()) self->showFallbackBackground();
      });
}

// --- the two looks ---

void ChromecastLivePlayerControls::showLoadingIndicator() {
  QRNVideoPlayerControls::showLoadingIndicator();
  stopButton()->setHidden(true);
  castingLabel()->setText("Loading");
}

void ChromecastLivePlayerControls::hideLoadingIndicator() {
  QRNVideoPlayerControls::hideLoadingIndicator();
  stopButton()->setHidden(false);
  // Read again each time: a renamed receiver shows on the next call.
  castingLabel()->setText(castingText());
}

// --- volume and stop ---

void ChromecastLivePlayerControls::volumeButtonTapped() {
  // The hidden flag, not alpha, says whether the slider is open. It is set at the end of the
  // closing fade, so the container counts as open until then.
  if (volumeContainerView()->isHidden()) showVolumeSlider();
  else hideVolumeSlider();
}

void ChromecastLivePlayerControls::showVolumeSlider() {
  auto container = volumeContainerView();
  auto weak = weakLive();
  // The delegate hears of the change after the fade, not at the tap. The animation holds the
  // container itself, while the completion holds the controls weakly, so controls that are gone
  // send nothing.
  View::animateWithDurationAnimationsCompletion(
      kVolumeAnimationDuration,
      [container] {
        container->setAlpha(1);
        container->setHidden(false);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->liveDelegate()) d->chromecastPlayerControlsDidChangeVolumeVisibility(*self, true);
      });
}

void ChromecastLivePlayerControls::hideVolumeSlider() {
  auto container = volumeContainerView();
  auto weak = weakLive();
  // Only alpha is animated; hiding waits for the completion, since a hidden container would vanish
  // without a fade. The delegate is told just before the flag is set, so during that call
  // isHidden() is still false.
  View::animateWithDurationAnimationsCompletion(
      kVolumeAnimationDuration, [container] { container->setAlpha(0); },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->liveDelegate()) d->chromecastPlayerControlsDidChangeVolumeVisibility(*self, false);
        self->volumeContainerView()->setHidden(true);
      });
}

void ChromecastLivePlayerControls::volumeSliderValueChanged() {
  // Keeps the controls alive through the delegate call, which may release the last other
  // reference; stopButtonTapped does the same.
  auto keep = shared_from_this();
  if (auto d = liveDelegate()) d->chromecastPlayerControlsDidChangeVolumeValue(*this, volumeSlider()->value());
}

// Only passes the tap on: nothing here changes the casting label or hides the button, so a new
// look depends on a later call.
void ChromecastLivePlayerControls::stopButtonTapped() {
  auto keep = shared_from_this();
  if (auto d = liveDelegate()) d->chromecastPlayerControlsDidTapStopButton(*this);
}
