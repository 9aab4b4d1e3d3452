/*
 * Builds and runs the on-screen controls for a video playing on a cast receiver. The factory lays
 * out the views and fills them from a tile; from then on a mode (loading, ad or content) decides
 * which of them are visible. Volume, duration, rating and screen name are asked of the data
 * source, while taps and drags are handed to the delegate, which has to act on them. View getters
 * build their view on the first call and return the same one later, so layout and updates can ask
 * for them in any order. A drag on the progress slider suspends position updates until the touch
 * ends.
 */
#include "cast/ui/ChromecastVODPlayerControls.h"

#include "cast/progress/ChromecastVideoProgressManager.h"
#include "cast/ui/ChromecastLivePlayerControls.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ConstraintMaker.h"
#include "playback/AdPlayerControls.h"
#include "playback/VideoManager.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

using namespace ui;

namespace {
// Formats two or three numbers as text. A two-field format leaves the third argument unused, which
// printf permits. Callers pass floored values because "%02.0f" rounds: 59.7 seconds would
// otherwise print as 60.
std::string clock(const char* format, double a, double b, double c = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}
// Together these split a count of seconds into clock fields: 3725 gives hour 1, minute 2 and
// second 5. Minutes wrap at 60, so the two-field clock is only right below an hour.
double minutesOf(double x) { return std::floor(std::fmod(x / 60, 60)); }
double secondsOf(double x) { return std::floor(std::fmod(x, 60)); }
double hoursOf(double x) { return std::floor(x / 3600); }

// Starts hidden, because a time means nothing until the content interface is shown.
std::shared_ptr<Label> timeLabel(TextAlignment alignment) {
  auto label = std::make_shared<Label>();
  label->setFont(ZelvorFonts::vodPlayerTimeLabelFontWithSize(DeviceUtility::isTablet() ? 24 : 20));
  label->setTextColor(Color::whiteColor());
  label->setText("00:00");
  label->setTextAlignment(alignment);
  label->setUserInteractionEnabled(false);
  label->setHidden(true);
  return label;
}

std::shared_ptr<Label> detailLabel(std::shared_ptr<Font> font) {
  auto label = std::make_shared<Label>();
  label->setFont(std::move(font));
  label->setTextColor(ZelvorColors::chromecastLiveDetailsColor().value_or(Color::whiteColor()));
  label->setTextAlignment(TextAlignment::Center);
  return label;
}

// The button shows only a picture, so the accessibility label is its sole text.
std::shared_ptr<Button> imageButton(const char* image, const char* accessibility) {
  auto button = Button::buttonWithType(ButtonType::Custom);
  button->setImageForState(Image::imageNamed(image), ControlStateNormal);
  button->setAccessibilityLabel(accessibility);
  return button;
}

// Gives the layout a usable size even when the named picture cannot be found.
Size imageSize(const char* name, Size fallback) {
  auto image = Image::imageNamed(name);
  return image ? image->size() : fallback;
}
}  // namespace

std::shared_ptr<ChromecastVODPlayerControls> ChromecastVODPlayerControls::initWithTileDataModelDataSource(
    std::shared_ptr<TileDataModel> tile, std::weak_ptr<ChromecastVODPlayerControlsDataSource> dataSource) {
  // The object must be owned by a shared_ptr before setupView runs, since that method calls
  // shared_from_this. The data source also has to come first: the layout asks it for the duration,
  // and filling the views asks it for volume and rating.
  auto controls = std::make_shared<ChromecastVODPlayerControls>();
  controls->setDataSource(std::move(dataSource));
  controls->setupView();
  controls->updateMediaContentWithTitle(tile);
  // setupView leaves the mode at Loading. Resetting it keeps the loading look on screen but lets
  // the next switch, even one to Loading, run in full instead of returning early.
  controls->currentControlsMode_ = ChromecastControlsModeNone;
  controls->autoUpdateSliderEnabled_ = true;
  return controls;
}

// --- parts ---

std::shared_ptr<ImageView> ChromecastVODPlayerControls::backgroundImage() {
  if (!backgroundImage_) {
    backgroundImage_ = std::make_shared<ImageView>();
    backgroundImage_->setBackgroundColor(ZelvorColors::expandedControlsBackgroundColor().value_or(Color::blackColor()));
    backgroundImage_->setClipsToBounds(true);
  }
  return backgroundImage_;
}

std::shared_ptr<View> ChromecastVODPlayerControls::backgroundImageOpacity() {
  if (!backgroundImageOpacity_) {
    backgroundImageOpacity_ = std::make_shared<View>();
    backgroundImageOpacity_->setBackgroundColor(Color::blackColor().colorWithAlphaComponent(0.5));
    backgroundImageOpacity_->setHidden(true);  // until a picture has loaded
  }
  return backgroundImageOpacity_;
}

std::shared_ptr<Button> ChromecastVODPlayerControls::playPauseButton() {
  if (!playPauseButton_) {
    playPauseButton_ = imageButton("PauseButtonImage", "Pause");
    playPauseButton_->setHidden(true);
    // The controls own the button and the button owns its handler, so a strong pointer in the
    // handler would keep both alive for good. Locking it inside the handler also holds the
    // controls while the delegate runs. The other handlers follow the same pattern.
    auto weak = weakControls();
    playPauseButton_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          auto self = weak.lock();
          if (!self) return;
          if (auto d = self->castDelegate()) d->chromecastPlayerControlsDidTapPlayPauseButton(*self);
        },
        ControlEventTouchUpInside);
  }
  return playPauseButton_;
}

std::shared_ptr<Button> ChromecastVODPlayerControls::stopButton() {
  if (!stopButton_) {
    stopButton_ = imageButton("StopButtonImage", "Stop");
    // Shown by the ad interface only; in content mode the play and pause button takes the same
    // place.
    stopButton_->setHidden(true);
    auto weak = weakControls();
    stopButton_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          auto self = weak.lock();
          if (!self) return;
          if (auto d = self->castDelegate()) d->chromecastPlayerControlsDidTapStopButton(*self);
        },
        ControlEventTouchUpInside);
  }
  return stopButton_;
}

std::shared_ptr<Label> ChromecastVODPlayerControls::showNameLabel() {
  if (!showNameLabel_) showNameLabel_ = detailLabel(ZelvorFonts::chromecastLiveShowFont());
  return showNameLabel_;
}

std::shared_ptr<Label> ChromecastVODPlayerControls::showDetailsLabel() {
  if (!showDetailsLabel_) showDetailsLabel_ = detailLabel(ZelvorFonts::chromecastLiveShowDetailFont());
  return showDetailsLabel_;
}

std::shared_ptr<Label> ChromecastVODPlayerControls::castingLabel() {
  if (!castingLabel_) {
    castingLabel_ = detailLabel(ZelvorFonts::chromecastLiveCastingFont());
    castingLabel_->setText("Loading");
  }
  return castingLabel_;
}

std::shared_ptr<Button> ChromecastVODPlayerControls::volumeButton() {
  if (!volumeButton_) {
    volumeButton_ = imageButton("VolumeButtonImage", "Volume");
    auto weak = weakControls();
    volumeButton_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->volumeButtonTapped();
        },
        ControlEventTouchUpInside);
  }
  return volumeButton_;
}

std::shared_ptr<View> ChromecastVODPlayerControls::volumeContainerView() {
  if (!volumeContainerView_) {
    volumeContainerView_ = std::make_shared<View>();
    // Alpha and the hidden flag start out together: the animations fade the alpha, while
    // volumeButtonTapped reads the flag to tell whether the slider is open.
    volumeContainerView_->setAlpha(0);
    volumeContainerView_->setHidden(true);
  }
  return volumeContainerView_;
}

std::shared_ptr<VolumeSlider> ChromecastVODPlayerControls::volumeSlider() {
  if (!volumeSlider_) {
    volumeSlider_ = VolumeSlider::create();
    volumeSlider_->setMaximumValue(1);
    volumeSlider_->setContinuous(true);
    auto weak = weakControls();
    volumeSlider_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->volumeSliderChanged();
        },
        ControlEventValueChanged | ControlEventTouchUpInside);
  }
  return volumeSlider_;
}

std::shared_ptr<View> ChromecastVODPlayerControls::progressBarContainer() {
  if (!progressBarContainer_) {
    progressBarContainer_ = std::make_shared<View>();
    // Serves as a frame to align the time labels and the slider against. They are its siblings,
    // not its children, so hiding this view does not hide them.
    progressBarContainer_->setUserInteractionEnabled(false);
  }
  return progressBarContainer_;
}

std::shared_ptr<QRNSlider> ChromecastVODPlayerControls::progressSlider() {
  if (!progressSlider_) {
    progressSlider_ = QRNSlider::create();
    progressSlider_->setHidden(true);
    progressSlider_->setUserInteractionEnabled(true);
    auto weak = weakControls();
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
    // Lifting the finger outside the slider and a cancelled touch count as the end too. Without
    // them autoUpdateSliderEnabled_ would stay false and the slider would stop following playback.
    progressSlider_->addTargetActionForControlEvents(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->progressSliderTouchEnded();
        },
        ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchCancel);
  }
  return progressSlider_;
}

std::shared_ptr<Label> ChromecastVODPlayerControls::elapsedTimeLabel() {
  if (!elapsedTimeLabel_) elapsedTimeLabel_ = timeLabel(TextAlignment::Center);
  return elapsedTimeLabel_;
}

std::shared_ptr<Label> ChromecastVODPlayerControls::remainingTimeLabel() {
  if (!remainingTimeLabel_) remainingTimeLabel_ = timeLabel(TextAlignment::Left);
  return remainingTimeLabel_;
}

std::shared_ptr<Label> ChromecastVODPlayerControls::adMessageLabel() {
  if (!adMessageLabel_) {
    const bool tablet = DeviceUtility::isTablet();
    adMessageLabel_ = std::make_shared<Label>();
    adMessageLabel_->setFont(Font::fontWithNameSize("AvenirNextCondensed-DemiBold", tablet ? 28 : 18));
    adMessageLabel_->setAdjustsFontSizeToFitWidth(true);
    adMessageLabel_->setTextColor(Color::whiteColor());
    adMessageLabel_->setShadowColor(Color::blackColor());
    adMessageLabel_->setShadowOffset({-0.5, 1});
    adMessageLabel_->setTextAlignment(TextAlignment::Left);
    adMessageLabel_->setUserInteractionEnabled(false);
    adMessageLabel_->setHidden(true);
    // The language is picked when the label is first built, and the text is still the unfilled
    // format. updateAdCounterLabelWithRemainingAdsFromTotalAds picks the language again and puts
    // the numbers in.
    const char* key = VideoManager::instance()->isSpanishVideo() ? "VideoPlayer_AdMessage_es" : "VideoPlayer_AdMessage_en";
    adMessageLabel_->setText(platform::Bundle::mainBundle()->localizedStringForKeyValueTable(key, "", ""));
  }
  return adMessageLabel_;
}

std::shared_ptr<ControlsItem> ChromecastVODPlayerControls::ccControlItem() {
  // Kept as one object because setCCAvailability finds the item in the bar's list by pointer; a
  // fresh item would not be recognized as already listed.
  if (!ccControlItem_) ccControlItem_ = ControlsItem::createItemWithViewWidthMargin(ccButton(), 55, 0);
  return ccControlItem_;
}

// --- building ---

QRNVideoPlayerControls::Items ChromecastVODPlayerControls::createControlsItemsTopRight() {
  // The order matters: close button, then captions, then cast button. setCCAvailability inserts
  // the captions item at index 1 and relies on the close button being at 0.
  Items items;
  items.push_back(ControlsItem::createItemWithViewWidthMargin(closeButton(), 55, 0));
  auto cc = ccControlItem();
  // Captions are offered only for a cast video whose record says it has them.
  bool captions = false;
  // The record is reached through several links that may be null; a break anywhere in the chain
  // leaves captions off.
  if (auto progress = VideoManager::instance()->videoProgressManager())
    if (auto show = progress->chromecastShowModel())
      if (auto tile = show->tileData())
        if (auto video = tile->videoData()) captions = video->closedCaptionsEnabled();
  if (captions) items.push_back(cc);
  items.push_back(chromecastButtonControlsItem());
  return items;
}

// Picks the room for a time label and its margin. An hour or more needs "00:00:00" instead of
// "00:00", so on a phone the space on either side of the slider grows from 77 (65 + 12) to 116
// (100 + 16). Exactly 3600 counts as long, in step with the test in
// updateTimeLabelsWithCurrentTimeAndTotalTime.
ChromecastVODPlayerControls::RowMetrics ChromecastVODPlayerControls::rowMetricsForDuration(double seconds, bool tablet) {
  // A duration that is not a number gets the wide labels, as an hour or more does.
  if (seconds < 3600) return tablet ? RowMetrics{80, 20} : RowMetrics{65, 12};
  return tablet ? RowMetrics{120, 29} : RowMetrics{100, 16};
}

void ChromecastVODPlayerControls::setupView() {
  // Needs an existing shared_ptr owner, so this cannot be called from a constructor.
  auto self = std::static_pointer_cast<ChromecastVODPlayerControls>(shared_from_this());
  const bool tablet = DeviceUtility::isTablet();
  // Goes in before the base class adds its views, so the picture and its shade lie beneath the
  // controls.
  addSubview(backgroundImage());
  backgroundImage()->addSubview(backgroundImageOpacity());
  // On a tablet the picture stops 96 short of the top and bottom edges, and the black background
  // set further down fills those bands. The bottom offset is negated because positive offsets
  // point downwards.
  const double inset = tablet ? 96 : 0;
  ConstraintMaker::remakeConstraints(backgroundImage(), [&](ConstraintMaker& m) {
    m.left().right().equalTo(self);
    m.top().equalTo(LayoutAnchor::top(self)).offset(inset);
    m.bottom().equalTo(LayoutAnchor::bottom(self)).offset(-inset);
  });
  ConstraintMaker::remakeConstraints(backgroundImageOpacity(), [](ConstraintMaker& m) { m.edges().equalToSuperview(); });

  QRNVideoPlayerControls::setupView();
  placeItemOnTopOfViewWithHeight(topBar(), self, 52);
  placeItemsOnBarAligned(controlsItemsTopRight(), topBar(), ControlsItemAlignment::Right);
  setupChromecastButton();
  setBackgroundColor(Color::blackColor());
  placeViews();
  // Comes last, once the views are placed. It hides both the ad and the content views, leaving the
  // loading indicator and the text labels.
  switchToLoadingInterface();
}

void ChromecastVODPlayerControls::placeViews() {
  auto self = std::static_pointer_cast<ChromecastVODPlayerControls>(shared_from_this());
  const bool tablet = DeviceUtility::isTablet();

  // Both buttons share the center of the screen. That works because the mode switches leave at
  // most one of them visible.
  for (const auto& button : {playPauseButton(), stopButton()}) {
    addSubview(button);
    // stopButton_ can be compared directly, since building the loop's list has just created it.
    // The play and pause button takes the size of the pause picture and keeps it when setPlaying
    // swaps the image.
    const Size size = imageSize(button == stopButton_ ? "StopButtonImage" : "PauseButtonImage", {60, 60});
    ConstraintMaker::remakeConstraints(button, [&](ConstraintMaker& m) {
      m.center().equalTo(self);
      m.size().equalTo(size);
    });
  }

  const double volumeSide = tablet ? 30 : 26, volumeEdge = tablet ? 30 : 15;
  addSubview(volumeButton());
  ConstraintMaker::remakeConstraints(volumeButton(), [&](ConstraintMaker& m) {
    m.right().equalTo(LayoutAnchor::right(self)).offset(-volumeEdge);
    m.bottom().equalTo(LayoutAnchor::bottom(self)).offset(-volumeEdge);
    m.size().equalTo(Size{volumeSide, volumeSide});
  });
  const double containerHeight = tablet ? 150 : 90;
  addSubview(volumeContainerView());
  ConstraintMaker::remakeConstraints(volumeContainerView(), [&](ConstraintMaker& m) {
    m.centerX().equalTo(LayoutAnchor::centerX(volumeButton()));
    m.bottom().equalTo(LayoutAnchor::top(volumeButton())).offset(-10);
    m.size().equalTo(Size{volumeSide, containerHeight});
  });
  // Laid out lying down, then turned upright with its minimum at the bottom.
  volumeContainerView()->addSubview(volumeSlider());
  // Width and height are swapped against the container: on a phone the slider is 90 by 26 before
  // the quarter turn and 26 by 90 after it, which fills the container when both share a center.
  ConstraintMaker::remakeConstraints(volumeSlider(), [&](ConstraintMaker& m) {
    m.center().equalToSuperview();
    m.size().equalTo(Size{containerHeight, volumeSide});
  });
  volumeSlider()->setTransform(AffineTransform::makeRotation(-std::numbers::pi / 2));

  addSubview(progressBarContainer());
  // Ends where the volume button begins, so the button has to be placed before this. The labels
  // and the slider below take their edges from this bar.
  ConstraintMaker::remakeConstraints(progressBarContainer(), [&](ConstraintMaker& m) {
    m.left().equalTo(LayoutAnchor::left(self));
    m.right().equalTo(LayoutAnchor::left(volumeButton()));
    m.bottom().equalTo(LayoutAnchor::bottom(self));
    m.height().equalTo(tablet ? 90 : 60);
  });
  // Without a data source the duration stays 0, which selects the narrow labels.
  double duration = 0;
  if (auto source = castDataSource()) duration = source->videoDurationTimeForChromecastPlayerControls(*this);
  const RowMetrics row = rowMetricsForDuration(duration, tablet);
  auto bar = progressBarContainer();
  addSubview(elapsedTimeLabel());
  ConstraintMaker::remakeConstraints(elapsedTimeLabel(), [&](ConstraintMaker& m) {
    m.left().equalTo(LayoutAnchor::left(bar)).offset(row.inset);
    m.centerY().equalTo(LayoutAnchor::centerY(bar));
  });
  addSubview(remainingTimeLabel());
  ConstraintMaker::remakeConstraints(remainingTimeLabel(), [&](ConstraintMaker& m) {
    m.right().equalTo(LayoutAnchor::right(bar)).offset(-row.inset);
    m.centerY().equalTo(LayoutAnchor::centerY(bar));
  });
  addSubview(progressSlider());
  // The time labels have no width constraint of their own; the slider keeps their space free by
  // starting after the margin plus the label width, and by stopping as far from the other end.
  ConstraintMaker::remakeConstraints(progressSlider(), [&](ConstraintMaker& m) {
    m.left().equalTo(LayoutAnchor::left(bar)).offset(row.inset + row.labelWidth);
    m.right().equalTo(LayoutAnchor::right(bar)).offset(-(row.inset + row.labelWidth));
    m.centerY().equalTo(LayoutAnchor::centerY(bar));
  });

  // The three text lines are stacked from the bottom up, with each of the upper two hanging on the
  // one below it. They are therefore added in reverse reading order, so that the view a constraint
  // refers to is already in place.
  addSubview(castingLabel());
  ConstraintMaker::remakeConstraints(castingLabel(), [&](ConstraintMaker& m) {
    m.centerX().equalTo(LayoutAnchor::centerX(self));
    m.bottom().equalTo(LayoutAnchor::bottom(self)).offset(tablet ? -118 : -50);
  });
  addSubview(showDetailsLabel());
  ConstraintMaker::remakeConstraints(showDetailsLabel(), [&](ConstraintMaker& m) {
    m.centerX().equalTo(LayoutAnchor::centerX(self));
    m.bottom().equalTo(LayoutAnchor::top(castingLabel())).offset(tablet ? -3 : 0);
  });
  addSubview(showNameLabel());
  ConstraintMaker::remakeConstraints(showNameLabel(), [&](ConstraintMaker& m) {
    m.centerX().equalTo(LayoutAnchor::centerX(self));
    m.bottom().equalTo(LayoutAnchor::top(showDetailsLabel())).offset(tablet ? -3 : 0);
  });

  // Uses the same bottom strip as the time labels and the progress slider. The ad and content
  // interfaces take turns, so the message and the playback row are not left visible together.
  const double adInset = tablet ? 32 : 16;
  addSubview(adMessageLabel());
  ConstraintMaker::remakeConstraints(adMessageLabel(), [&](ConstraintMaker& m) {
    m.left().equalTo(LayoutAnchor::left(self)).offset(adInset);
    m.right().equalTo(LayoutAnchor::right(volumeButton())).offset(-adInset);
    m.bottom().equalTo(LayoutAnchor::bottom(self)).offset(-adInset);
  });
}

// --- filling ---

void ChromecastVODPlayerControls::setupViewData() {
  // Reads tileDataModel_, so the caller has to store the new tile first. Without a data source the
  // volume slider keeps its value and the rating counts as empty.
  auto source = castDataSource();
  if (source) volumeSlider()->setValue(source->currentVolumeForChromecastPlayerControls(*this));
  const auto& show = tileDataModel_ ? tileDataModel_->showDataModel() : nullptr;
  // A missing show clears the label, so the previous video's name does not stay on screen.
  showNameLabel()->setText(show ? show->title() : std::string());
  const std::string rating = source ? source->currentRatingForChromecastPlayerControls(*this) : std::string();
  const auto& video = tileDataModel_ ? tileDataModel_->videoData() : nullptr;
  // "episode | rating", or whichever half there is (no dangling separator), as on the live controls.
  showDetailsLabel()->setText(
      tileDataModel_ ? ChromecastLivePlayerControls::detailsText(video ? std::optional(video->videoTitle()) : std::nullopt, rating)
                     : std::string());
  setupBackgroundImage();
}

void ChromecastVODPlayerControls::setupBackgroundImage() {
  const auto& images = tileDataModel_ ? tileDataModel_->images() : nullptr;
  if (!images || images->empty() || !images->front()) return;
  net::UrlRequest request;
  request.url = images->front()->imageURL();
  // The picture arrives later, perhaps after the controls are gone, so both callbacks hold only a
  // weak pointer and do nothing once it has expired.
  auto weak = weakControls();
  net::ImageLoader::sharedLoader()->loadImageForOwner(
      backgroundImage().get(), request,
      [weak](const std::shared_ptr<const platform::Bitmap>& bitmap, const std::optional<platform::HttpUrlResponse>&) {
        auto self = weak.lock();
        // A load that succeeds without a bitmap changes nothing. Otherwise the shade is revealed
        // along with the picture, to keep the text over it readable, and a failed load removes
        // both again.
        if (!self || !bitmap) return;
        self->backgroundImage()->setImage(std::make_shared<Image>(bitmap, 2));
        self->backgroundImage()->setContentMode(ViewContentMode::ScaleAspectFill);
        self->backgroundImageOpacity()->setHidden(false);
      },
      [weak](const platform::Error&) {
        auto self = weak.lock();
        if (!self) return;
        self->backgroundImage()->setImage(nullptr);
        self->backgroundImageOpacity()->setHidden(true);
      });
}

// --- interfaces ---

std::optional<std::string> ChromecastVODPlayerControls::castingLabelText() {
  // Derives the text from the current mode, so a switch must store the new mode before asking. A
  // receiver called "Den TV" gives "Casting to Den TV" for ads and content alike; in a mode
  // without a text the callers fall back to an empty string.
  switch (currentControlsMode_) {
    case ChromecastControlsModeAd:
    case ChromecastControlsModeContent: {
      auto source = castDataSource();
      return "Casting to " + (source ? source->castingScreenForChromecastPlayerControls(*this) : std::string());
    }
    case ChromecastControlsModeLoading:
      return std::string("Loading");
    default:
      return std::nullopt;
  }
}

void ChromecastVODPlayerControls::setAdInterfaceVisibility(bool visible) {
  // Changes visibility only. Keeping the mode in step, and hiding the opposite set of views, is up
  // to the switch methods.
  adMessageLabel()->setHidden(!visible);
  stopButton()->setHidden(!visible);
}

void ChromecastVODPlayerControls::setVODInterfaceVisibility(bool visible) {
  progressSlider()->setHidden(!visible);
  elapsedTimeLabel()->setHidden(!visible);
  remainingTimeLabel()->setHidden(!visible);
  playPauseButton()->setHidden(!visible);
}

void ChromecastVODPlayerControls::switchToLoadingInterface() {
  // A repeated request for the current mode does nothing, which makes the switches cheap to call
  // on every status update. The mode is stored next because castingLabelText reads it.
  if (currentControlsMode_ == ChromecastControlsModeLoading) return;
  currentControlsMode_ = ChromecastControlsModeLoading;
  castingLabel()->setText(castingLabelText().value_or(""));
  showLoadingIndicator();
  setAdInterfaceVisibility(false);
  setVODInterfaceVisibility(false);
}

void ChromecastVODPlayerControls::switchToAdInterface() {
  if (currentControlsMode_ == ChromecastControlsModeAd) return;
  currentControlsMode_ = ChromecastControlsModeAd;
  setAdInterfaceVisibility(true);
  setVODInterfaceVisibility(false);
  hideLoadingIndicator();
  // Asks for the screen name at the moment of the switch; a name that changes while the mode stays
  // the same is not picked up here.
  castingLabel()->setText(castingLabelText().value_or(""));
}

void ChromecastVODPlayerControls::switchToVODInferface() {
  if (currentControlsMode_ == ChromecastControlsModeContent) return;
  currentControlsMode_ = ChromecastControlsModeContent;
  setAdInterfaceVisibility(false);
  setVODInterfaceVisibility(true);
  hideLoadingIndicator();
  castingLabel()->setText(castingLabelText().value_or(""));
  // The duration and the ad cues are read again on entering content mode, so the marks reflect
  // what is known now and not only what was known when the tile was set.
  updateAdCuesMarkTime();
}

void ChromecastVODPlayerControls::setPlaying(bool playing) {
  // The button shows what a tap will do, not the present state: during playback it offers "Pause".
  // Picture and accessibility label change together so that they agree. The player itself is not
  // touched.
  playing_ = playing;
  playPauseButton()->setImageForState(Image::imageNamed(playing ? "PauseButtonImage" : "PlayButtonImage"),
                                      ControlStateNormal);
  playPauseButton()->setAccessibilityLabel(playing ? "Pause" : "Play");
}

// --- position ---

void ChromecastVODPlayerControls::updateProgressSliderWithCurrentTime(double t) {
  // While the user drags the slider, incoming positions are ignored; otherwise the thumb would
  // jump back under the finger.
  if (!autoUpdateSliderEnabled_) return;
  double total = 0;
  if (tileDataModel_ && tileDataModel_->videoData()) {
    const std::string& text = tileDataModel_->videoData()->durationValue();
    char* end = nullptr;
    // The duration is text in milliseconds: "1800000" becomes 1800 seconds. If no number can be
    // read, strtof leaves end at the start of the text and the total stays 0.
    const float ms = std::strtof(text.c_str(), &end);
    if (end != text.c_str()) total = ms / 1000.0f;
  }
  // strtof also accepts "inf" and "nan", and neither can serve as the end of a slider.
  if (!std::isfinite(total)) total = 0;
  auto slider = progressSlider();
  // The range is set before the value, so a new position is not measured against the previous
  // video's length.
  slider->setMaximumValue(total);
  slider->setValue(std::isfinite(t) ? t : 0);
  // A position at or past the total, or one that is not a number, fails this test and the labels
  // keep their last text. This also prevents a negative remaining time.
  if (total > t) updateTimeLabelsWithCurrentTimeAndTotalTime(t, total);
}

void ChromecastVODPlayerControls::updateTimeLabelsWithCurrentTimeAndTotalTime(double current, double total) {
  // A negative position counts as the start: -5 of 1800 shows 00:00 and 30:00. The current time is
  // expected not to exceed the total, as the remainder is not limited.
  const double e = std::max(current, 0.0);
  const double r = total - e;
  // The total picks the format for both labels, so they keep their width during playback: 65 of
  // 5400 seconds shows 00:01:05 and 01:28:55. Both sides are rounded down, so with fractions they
  // can add up to a second less than the total.
  if (total >= 3600) {
    elapsedTimeLabel()->setText(clock("%02.0f:%02.0f:%02.0f", hoursOf(e), minutesOf(e), secondsOf(e)));
    remainingTimeLabel()->setText(clock("%02.0f:%02.0f:%02.0f", hoursOf(r), minutesOf(r), secondsOf(r)));
  } else {
    elapsedTimeLabel()->setText(clock("%02.0f:%02.0f", minutesOf(e), secondsOf(e)));
    remainingTimeLabel()->setText(clock("%02.0f:%02.0f", minutesOf(r), secondsOf(r)));
  }
}

void ChromecastVODPlayerControls::progressSliderValueChanged() {
  auto slider = progressSlider();
  // Goes straight to the labels, past the autoUpdateSliderEnabled_ check, so the times follow the
  // finger during a drag. The delegate hears only of the beginning and the end.
  updateTimeLabelsWithCurrentTimeAndTotalTime(slider->value(), slider->maximumValue());
}

void ChromecastVODPlayerControls::progressSliderTouchBegan() {
  if (auto d = castDelegate()) d->chromecastPlayerControlsProgressSliderTouchBegan(*this, progressSlider());
  autoUpdateSliderEnabled_ = false;
}

void ChromecastVODPlayerControls::progressSliderTouchEnded() {
  // The delegate is called before updates resume, so it can read the chosen position from the
  // slider without a playback update overwriting it first.
  if (auto d = castDelegate()) d->chromecastPlayerControlsProgressSliderTouchEnded(*this, progressSlider());
  autoUpdateSliderEnabled_ = true;
}

// --- ads ---

void ChromecastVODPlayerControls::updateAdCounterLabelWithRemainingAdsFromTotalAds(long remaining, long total) {
  totalAdsPrivate_ = total;
  // The remaining count includes the ad now playing, so it is at least 1 here: 3 remaining of 3 is
  // ad 1, and 1 remaining of 3 is ad 3.
  currentAdIndexPrivate_ = total - remaining + 1;
  // Chosen anew on each call, because the label outlives a single video and the next one may be in
  // the other language.
  const char* key = VideoManager::instance()->isSpanishVideo() ? "VideoPlayer_AdMessage_es" : "VideoPlayer_AdMessage_en";
  const std::string format = platform::Bundle::mainBundle()->localizedStringForKeyValueTable(key, "", "");
  adMessageLabel()->setText(AdPlayerControls::fillCounter(format, currentAdIndexPrivate_, totalAdsPrivate_));
}

void ChromecastVODPlayerControls::updateAdCuesMarkTime() {
  auto source = castDataSource();
  auto slider = progressSlider();
  // The marks are placed by time, so the slider needs its full length before they are set. Without
  // a data source the length is 0.
  slider->setMaximumValue(source ? static_cast<float>(source->videoDurationTimeForChromecastPlayerControls(*this)) : 0);
  auto progress = VideoManager::instance()->videoProgressManager();
  if (!progress) return;
  auto groups = progress->adCueList();
  if (!groups) return;
  for (const auto& group : *groups) {
    // A pre-roll has no place on the content's slider.
    if (!group || !(group->startTime > 0)) continue;
    // The slider covers the content alone, so a cue's start time is converted before use. The
    // fraction is then dropped: a converted time of 600.9 puts the mark at 600.
    const double content = progress->timeAdjustedWithoutAdsAtTime(static_cast<float>(group->startTime));
    slider->setTickMarkAtTime(static_cast<long>(std::trunc(content)));
  }
}

// --- media, captions, volume ---

void ChromecastVODPlayerControls::updateMediaContentWithTitle(const std::shared_ptr<TileDataModel>& tile) {
  if (!tile) return;
  auto idOf = [](const std::shared_ptr<TileDataModel>& t) -> std::optional<std::string> {
    if (!t || !t->videoData()) return std::nullopt;
    return t->videoData()->videoId();
  };
  // The same video again leaves the views as they are. Two tiles without video data both have no
  // id and therefore count as the same, but the first tile gets through because nothing is stored
  // yet.
  if (tileDataModel_ && idOf(tileDataModel_) == idOf(tile)) return;
  // Stored before the calls below, which read the tile from this member.
  tileDataModel_ = tile;
  setupViewData();
  updateAdCuesMarkTime();
  progressBarContainer()->setHidden(true);
  // A new video starts with the volume slider closed, and the next tap on the volume button opens
  // it.
  volumeContainerView()->setHidden(true);
}

void ChromecastVODPlayerControls::setCCAvailability(bool available) {
  // A reference to the bar's own list, so the insertion or removal below changes what the bar
  // holds.
  auto& items = controlsItemsTopRight();
  auto cc = ccControlItem();
  const bool listed = std::find(items.begin(), items.end(), cc) != items.end();
  if (listed && !available)
    removeItemFromControlsItemArray(cc, items);
  else if (!listed && available)
    addItemToControlsItemArrayAtIndex(cc, items, 1);
  else
    return;
  // Reached only when the list has changed; the bar has to be laid out again to close or open the
  // gap.
  placeItemsOnBarAligned(items, topBar(), ControlsItemAlignment::Right);
}

void ChromecastVODPlayerControls::updateVolume() {
  // Brings the slider in line with a volume that changed elsewhere. Without a data source it stays
  // where it is.
  if (auto source = castDataSource()) volumeSlider()->setValue(source->currentVolumeForChromecastPlayerControls(*this));
}

void ChromecastVODPlayerControls::volumeButtonTapped() {
  // The hidden flag turns true only when the fade-out has finished, so a tap during the fade
  // starts hiding again.
  if (volumeContainerView()->isHidden())
    showVolumeSlider();
  else
    hideVolumeSlider();
}

void ChromecastVODPlayerControls::showVolumeSlider() {
  // The animation captures the container and not the controls, so it can finish even if the
  // controls are released meanwhile.
  auto container = volumeContainerView();
  View::animateWithDurationAnimations(kVolumeAnimationDuration, [container] {
    container->setAlpha(1);
    container->setHidden(false);
  });
}

void ChromecastVODPlayerControls::hideVolumeSlider() {
  auto container = volumeContainerView();
  // The container is hidden only after the fade, since hiding it at once would cut the animation
  // off. The completion ignores its argument and hides the view even if the animation was
  // interrupted.
  View::animateWithDurationAnimationsCompletion(
      kVolumeAnimationDuration, [container] { container->setAlpha(0); },
      [container](bool) { container->setHidden(true); });
}

void ChromecastVODPlayerControls::volumeSliderChanged() {
  // Passes on the value without applying it; with no delegate set, moving the slider has no effect
  // on the volume.
  if (auto d = castDelegate()) d->chromecastPlayerControlsDidChangeVolumeValue(*this, volumeSlider()->value());
}
