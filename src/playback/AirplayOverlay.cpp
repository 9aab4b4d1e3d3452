/*
 * Builds the panel shown while a video plays on an external device. A style number picks the
 * picture, sizes, gaps and optional parts; setup() then creates the views and layout() ties them
 * together. Optional views stay null when the style leaves them out, so later methods test for
 * them. Button taps switch the visible button at once and then tell the delegate, while the owner
 * can set the same state through updatePlayPauseButton().
 */
#include "playback/AirplayOverlay.h"

#include "config/ServiceCallDM.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "playback/AirPlayDetector.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

// Copies one row of the table into the fields that setup() and layout() read; it creates no view
// itself.
void AirplayOverlay::applyStyle(long style) {
  struct Style {
    bool playPause, gradient;
    const char* image;
    double airplayGap, airplaySize, routeGap, routeSize, containerBottom;
  };
  static const Style styles[] = {
      {true, false, "Airplay-iPad-AppleTVImage", 28, 30, 7, 23, -27},
      {false, true, "Airplay-iPad-AppleTVLiveImage", 41, 20, 8, 16, 0},
      {true, true, "Airplay-iPhone-AppleTVImage", 14, 19.5, 3, 15, -20},
      {false, true, "Airplay-iPhone-AppleTVImage", 14, 19.5, 3, 15, 0},
      {false, true, "Airplay-iPhone-AppleTVPortraitImage", 6, 15, 3, 12, 0},
  };
  // Styles count from 1 and rows from 0. An unknown style leaves the fields as they were instead
  // of reading outside the table.
  if (style < 1 || style > 5) return;
  const Style& s = styles[style - 1];
  showPlayPauseControl_ = s.playPause;
  showTopGradient_ = s.gradient;
  appleTVImageResource_ = s.image;
  airplayLabelOffset_ = s.airplayGap;
  airplayLabelFontSize_ = s.airplaySize;
  routingLabelOffset_ = s.routeGap;
  routingLabelFontSize_ = s.routeSize;
  controlsContainerBottomOffset_ = s.containerBottom;
}

void AirplayOverlay::setup(long style) {
  // Comes first, because the font sizes, the picture and the choice of optional views below depend
  // on it.
  applyStyle(style);
  if (auto colour = ZelvorColors::airplayOverlayBackgroundColor()) setBackgroundColor(*colour);
  // Needs the overlay to be owned by a shared_ptr already, so setup() cannot be called from a
  // constructor.
  auto self = std::static_pointer_cast<AirplayOverlay>(shared_from_this());
  topSpacer_ = std::make_shared<ui::View>();
  bottomSpacer_ = std::make_shared<ui::View>();
  // The spacers are never seen; they exist only to centre the content vertically in layout().
  for (const auto& spacer : {topSpacer_, bottomSpacer_}) {
    spacer->setAlpha(0);
    addSubview(spacer);
  }
  tv_ = std::make_shared<ui::ImageView>(appleTVImageResource_.empty() ? nullptr : ui::Image::imageNamed(appleTVImageResource_));
  addSubview(tv_);
  airplayLabel_ = std::make_shared<ui::Label>();
  airplayLabel_->setText("Airplay");
  airplayLabel_->setFont(ZelvorFonts::airplayLabelFontWithFontSize(airplayLabelFontSize_));
  airplayLabel_->setTextColor(ui::Color::whiteColor());
  addSubview(airplayLabel_);
  routingLabel_ = std::make_shared<ui::Label>();
  routingLabel_->setFont(ZelvorFonts::routeLabelFontWithFontSize(routingLabelFontSize_));
  routingLabel_->setTextColor(ui::Color::whiteColor());
  routingLabel_->setTextAlignment(ui::TextAlignment::Center);
  addSubview(routingLabel_);
  // Needs routingLabel_ to exist, as updateRoutingLabel() uses it unchecked.
  updateRoutingLabel();
  if (showPlayPauseControl_) {
    controlsContainer_ = std::make_shared<ui::View>();
    addSubview(controlsContainer_);
    bool tablet = DeviceUtility::isTablet();
    // The button handlers hold the overlay weakly: the overlay owns the buttons, so a strong
    // reference would form a cycle and keep it alive.
    std::weak_ptr<AirplayOverlay> weak = self;
    auto button = [&](const char* image, const char* label, void (AirplayOverlay::*action)()) {
      auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
      b->setImageForState(ui::Image::imageNamed(image), ui::ControlStateNormal);
      b->setAccessibilityLabel(label);
      b->addTargetActionForControlEvents(
          this, [weak, action](ui::Control&) { if (auto o = weak.lock()) ((*o).*action)(); }, ui::ControlEventTouchUpInside);
      controlsContainer_->addSubview(b);
      // Both buttons are pinned to the same centre and overlap; their alpha decides which one
      // shows. The button must already be in the container, since the constraint refers to its
      // superview.
      ui::ConstraintMaker::makeConstraints(b, [](ui::ConstraintMaker& m) { m.center().equalToSuperview(); });
      return b;
    };
    playButton_ = button(tablet ? "Airplay-iPad-Play" : "Airplay-iPhone-Play", "Play", &AirplayOverlay::playButtonTapped);
    pauseButton_ = button(tablet ? "Airplay-iPad-Pause" : "Airplay-iPhone-Pause", "Pause", &AirplayOverlay::pauseButtonTapped);
    // The first state is playing, with the pause button visible.
    playButton_->setAlpha(0);
  }
  // The style alone is not enough: without this network code topGradient_ stays null, and layout()
  // and layoutSubviews() pass over it.
  if (showTopGradient_ && ServiceCallDM::getNetworkCode() == std::string("004")) {
    topGradient_ = std::make_shared<ui::View>();
    topGradientLayer_ = std::make_shared<ui::GradientLayer>();
    topGradientLayer_->setColors({ui::Color::fromRgb(0x131313, 1), ui::Color::fromRgb(0x555555, 0)});
    topGradient_->layer()->addSublayer(topGradientLayer_);
    addSubview(topGradient_);
  }
  // Runs last, when the views it relates are all in the tree.
  layout();
}

// Chains top spacer, picture, two labels and bottom spacer from the upper edge to the lower one
// without a gap in the chain.
void AirplayOverlay::layout() {
  auto self = shared_from_this();
  ui::ConstraintMaker::makeConstraints(topSpacer_, [&](ui::ConstraintMaker& m) {
    m.centerX().equalToSuperview();
    m.width().equalTo(0);
    m.top().equalTo(ui::LayoutAnchor::top(self));
  });
  ui::ConstraintMaker::makeConstraints(bottomSpacer_, [&](ui::ConstraintMaker& m) {
    m.centerX().equalToSuperview();
    m.width().equalTo(0);
    m.bottom().equalTo(ui::LayoutAnchor::bottom(self));
    // Equal spacer heights centre the content: in an overlay 400 high with 200 of content, each
    // spacer gets 100.
    m.height().equalTo(topSpacer_);
  });
  ui::ConstraintMaker::makeConstraints(tv_, [&](ui::ConstraintMaker& m) {
    m.centerX().equalToSuperview();
    m.top().equalTo(ui::LayoutAnchor::bottom(topSpacer_));
  });
  ui::ConstraintMaker::makeConstraints(airplayLabel_, [&](ui::ConstraintMaker& m) {
    m.centerX().equalToSuperview();
    m.top().equalTo(ui::LayoutAnchor::bottom(tv_)).offset(airplayLabelOffset_);
  });
  ui::ConstraintMaker::makeConstraints(routingLabel_, [&](ui::ConstraintMaker& m) {
    m.centerX().equalToSuperview();
    m.top().equalTo(ui::LayoutAnchor::bottom(airplayLabel_)).offset(routingLabelOffset_);
    // Closes the chain; without it the spacers would have no tie to the content's height.
    m.bottom().equalTo(ui::LayoutAnchor::top(bottomSpacer_));
  });
  if (controlsContainer_) {
    ui::ConstraintMaker::makeConstraints(controlsContainer_, [&](ui::ConstraintMaker& m) {
      m.left().equalTo(ui::LayoutAnchor::left(tv_)).offset(8);
      m.right().equalTo(ui::LayoutAnchor::right(tv_)).offset(-8);
      m.top().equalTo(ui::LayoutAnchor::top(tv_)).offset(8);
      // A negative offset lifts the lower edge: -27 ends the container 27 above the picture's
      // bottom, and 0 lines them up.
      m.bottom().equalTo(ui::LayoutAnchor::bottom(tv_)).offset(controlsContainerBottomOffset_);
    });
  }
  if (topGradient_) {
    ui::ConstraintMaker::makeConstraints(topGradient_, [&](ui::ConstraintMaker& m) {
      m.top().equalToSuperview();
      m.left().equalToSuperview();
      m.right().equalToSuperview();
      m.height().equalTo(60);
    });
  }
}

void AirplayOverlay::layoutSubviews() {
  ui::View::layoutSubviews();
  // The layer has no constraints of its own, so it takes the gradient view's size again on each
  // layout pass, such as after a resize.
  if (topGradient_ && topGradientLayer_) topGradientLayer_->setFrame(topGradient_->bounds());
}

void AirplayOverlay::updateRoutingLabel() {
  auto name = AirPlayDetector::defaultDetector()->airplayDeviceName();
  // With no device name the quotes stay empty.
  routingLabel_->setText("This Video is playing on \"" + name.value_or("") + "\".");
}

// Shows the action on offer, not the state: while playing, the pause button is visible. It does
// nothing for styles without controls.
void AirplayOverlay::updatePlayPauseButton(bool playing) {
  if (!pauseButton_ || !playButton_) return;
  pauseButton_->setAlpha(playing ? 1 : 0);
  playButton_->setAlpha(playing ? 0 : 1);
}

void AirplayOverlay::hideAirplayControls(bool hide) {
  if (controlsContainer_) controlsContainer_->setHidden(hide);
}

void AirplayOverlay::playButtonTapped() {
  // The button changes before the delegate is told, so the delegate can still correct it from
  // within its callback.
  updatePlayPauseButton(true);
  // Keeps the overlay alive should the delegate release it while handling the tap.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->airplayOverlayDidPlay(*this);
}

void AirplayOverlay::pauseButtonTapped() {
  updatePlayPauseButton(false);
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->airplayOverlayDidPause(*this);
}
