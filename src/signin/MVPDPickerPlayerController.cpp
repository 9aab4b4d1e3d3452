/*
 * Plays the sign-in clip on top of the general player, with either the intro controls or the
 * ordinary ones, and keeps the button, slider and bar in step with playback. setIntroPlayer
 * installs the controls in a later turn of the main loop, so the other methods look them up when
 * needed and skip that part while they are absent. Taps and slider touches come back through the
 * controls' delegate calls, and the end of the clip is passed on to this controller's own
 * delegate.
 */
#include "signin/MVPDPickerPlayerController.h"

#include "config/ServiceCallManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "playback/AirPlayDetector.h"

#include <cmath>

void MVPDPickerPlayerController::init() {
  QRNVideoPlayerController::init();
  introPlayer_ = false;
  setAutoPlay(false);
  // Without a configured address the player stays without content.
  auto url = ServiceCallManager::instance()->AUTH_INTRO_VIDEO();
  if (url && !url->empty()) setContentURL(*url);
  setAllowExternalPlayback(true);
}

bool MVPDPickerPlayerController::isTelevisionOutput() { return AirPlayDetector::defaultDetector()->isAirPlayTVOutput(); }

bool MVPDPickerPlayerController::isApplicationActive() const {
  // A callback in applicationActive_, when set, answers in place of the application's state.
  if (applicationActive_) return applicationActive_();
  return ui::Application::sharedApplication()->applicationState() == ui::ApplicationState::Active;
}

// Null while no controls are installed or the ordinary ones are, so callers must check.
std::shared_ptr<IntroPlayerControls> MVPDPickerPlayerController::introPlayerControls() const {
  return std::dynamic_pointer_cast<IntroPlayerControls>(playerControls());
}

void MVPDPickerPlayerController::setIntroPlayer(bool intro) {
  // The same value still goes through while there are no controls, so a first call with false
  // installs the ordinary ones.
  if (intro == introPlayer_ && playerControls()) return;
  introPlayer_ = intro;
  std::weak_ptr<QRNVideoPlayerController> weak = weakSelf();
  platform::RunLoop::main().post([weak] {
    auto self = std::dynamic_pointer_cast<MVPDPickerPlayerController>(weak.lock());
    if (!self) return;
    // Reads the field when the block runs, not when it was posted: after quick calls with true and
    // then false, both blocks install the ordinary controls.
    if (self->introPlayer_) {
      auto controls = QRNVideoPlayerControls::create<IntroPlayerControls>();
      self->setPlayerControls(controls);
      controls->setDelegate(std::static_pointer_cast<IntroPlayerControlsDelegate>(self));
      controls->setDataSource(std::static_pointer_cast<IntroPlayerControlsDataSource>(self));
    } else {
      self->setPlayerControls(QRNVideoPlayerControls::create<QRNVideoPlayerControls>());
    }
    self->setFullscreenAnimated(false, false);
    if (isTelevisionOutput()) self->addAirplayOverlay();
  });
}

void MVPDPickerPlayerController::play() {
  QRNVideoPlayerController::play();
  if (!introPlayer_) return;
  auto controls = introPlayerControls();
  if (!controls) return;
  // Selected stands for paused: pause() sets it to true.
  controls->playPauseButton()->setSelected(false);
  if (isTelevisionOutput()) {
    // The clip plays on the television: the device keeps the bar to pause it, over the route's overlay.
    if (auto overlay = overlayView()) overlay->setHidden(true);
    controls->setHidden(false);
    controls->showControlsWithAutoHide(true);
  } else {
    controls->setHidden(true);
  }
}

void MVPDPickerPlayerController::pause() {
  QRNVideoPlayerController::pause();
  if (!introPlayer_) return;
  if (auto controls = introPlayerControls()) {
    controls->playPauseButton()->setSelected(true);
  }
}

void MVPDPickerPlayerController::videoDurationRetrieved() {
  QRNVideoPlayerController::videoDurationRetrieved();
  // In the background the clip waits, unless it plays on the television, which goes on showing it.
  if (!isTelevisionOutput() && !isApplicationActive()) pause();
  setupControlsTimeValues();
}

double MVPDPickerPlayerController::progressSliderMaximumValue() const {
  double d = duration();
  // An unknown duration is NaN, which must not reach the slider as its maximum.
  return std::isnan(d) ? 0 : d;
}

void MVPDPickerPlayerController::setupControlsTimeValues() {
  if (!introPlayer_) return;
  auto controls = introPlayerControls();
  if (!controls) return;
  // The maximum is set before updates start, so the first position is measured against the clip's
  // real length.
  controls->progressSlider()->setMaximumValue(progressSliderMaximumValue());
  controls->startUpdatingSliderValues();
}

void MVPDPickerPlayerController::handlePlayPauseButton() {
  if (isPlaying()) pause();
  else play();
}

void MVPDPickerPlayerController::playerControlsDidTapPlayPauseButton(IntroPlayerControls&, const std::shared_ptr<ui::Button>&) {
  handlePlayPauseButton();
}

void MVPDPickerPlayerController::playerControlsProgressSliderTouchBegan(IntroPlayerControls&, const std::shared_ptr<QRNSlider>&) {
  if (isPlaying()) pause();
}

void MVPDPickerPlayerController::playerControlsProgressSliderTouchEnded(IntroPlayerControls&,
                                                                        const std::shared_ptr<QRNSlider>& slider) {
  // The cast drops the fraction, so a slider at 12.8 seeks to second 12.
  seekToTime(media::MediaTime::make(long(slider->value()), 1));
}

void MVPDPickerPlayerController::handleHeadphonesUnplugged() {
  pause();
  play();
}

void MVPDPickerPlayerController::playerItemDidReachEnd(const platform::Notification*) {
  // Holds the controller through the call, since the delegate may release its last other owner
  // while handling the end.
  auto self = shared_from_this();
  if (auto d = std::dynamic_pointer_cast<MVPDPickerPlayerControllerDelegate>(delegate()))
    d->mvpdPickerPlayerControllerDidFinishPlaying(*this);
}
