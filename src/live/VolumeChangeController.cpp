/*
 * Holds the output volume at a fixed level and reports departures from it. startCapture readies
 * the audio session, adds an unseen slider, fixes the held level and begins observing. An observed
 * change switches the observation off, writes the level back through the slider, arms a short
 * timer to observe again and tells the delegate. stopCapture ends the observation, the timer and
 * the slider. Resigning active stops the capture but keeps the application observers, which start
 * it again later.
 */
#include "live/VolumeChangeController.h"

#include "platform/media/AudioSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"

namespace {

// The system's volume control: one slider whose moves set the output volume.
std::shared_ptr<ui::View> makeVolumeView() {
  auto view = std::make_shared<ui::View>(ui::Rect{{0, -100}, {10, 0}});
  auto slider = std::make_shared<ui::Slider>();
  slider->setValue(media::AudioSession::sharedInstance()->outputVolume());
  slider->addTargetActionForControlEvents(
      view.get(),
      [](ui::Control& control) {
        auto& s = static_cast<ui::Slider&>(control);
        media::AudioSession::sharedInstance()->setOutputVolume(static_cast<float>(s.value()));
      },
      ui::ControlEventValueChanged);
  view->addSubview(slider);
  return view;
}

}  // namespace

// A paused controller captures nothing but still holds its application observers, so these are
// removed on their own.
VolumeChangeController::~VolumeChangeController() {
  if (capturedVolumeButtons_) stopCapture();
  auto center = platform::NotificationCenter::defaultCenter();
  if (resignToken_) center->removeObserver(resignToken_);
  if (activeToken_) center->removeObserver(activeToken_);
}

void VolumeChangeController::captureVolumeButtons() {
  if (capturedVolumeButtons_) return;
  startCapture(isAppActive_);
}

void VolumeChangeController::startCapture(bool registerApplicationNotifications) {
  auto session = media::AudioSession::sharedInstance();
  session->setCategoryError(media::AVAudioSessionCategoryPlayback);
  session->setActiveError(true);
  volumeView_ = makeVolumeView();
  auto windows = ui::Application::sharedApplication()->windows();
  if (!windows.empty()) windows.front()->addSubview(volumeView_);
  float volume = session->outputVolume();
  // A level of 1 or 0 leaves no room in one direction, so the held level is set 0.05 inside. A
  // press down from 1.0 to 0.9375 is below 0.95: it is reported as down and 0.95 is written back.
  // Until that first change the volume itself stays at the end.
  initialVolume_ = volume == 1.0f ? 0.95f : volume == 0.0f ? 0.05f : volume;
  // Observing begins after the level is set, since the handler compares with it.
  enableVolumeChangeNotifications();
  capturedVolumeButtons_ = true;
  if (registerApplicationNotifications && !resignToken_) {
    auto center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<VolumeChangeController> weak = weak_from_this();
    resignToken_ = center->addObserverForName(kAppWillResignActive, nullptr, [weak](const platform::Notification& n) {
      if (auto s = weak.lock()) s->pauseCapturingVolumeButtons(n);
    });
    activeToken_ = center->addObserverForName(kAppDidBecomeActive, nullptr, [weak](const platform::Notification& n) {
      if (auto s = weak.lock()) s->resumeCapturingVolumeButtons(n);
    });
  }
}

void VolumeChangeController::releaseVolumeButtons() {
  if (!capturedVolumeButtons_) return;
  if (isAppActive_) {
    auto center = platform::NotificationCenter::defaultCenter();
    if (resignToken_) center->removeObserver(resignToken_);
    if (activeToken_) center->removeObserver(activeToken_);
    resignToken_ = activeToken_ = 0;
  }
  stopCapture();
}

void VolumeChangeController::stopCapture() {
  disableVolumeChangeNotifications();
  // A re-enable still pending would observe the volume again for a controller that no longer captures.
  if (reenableTimer_) reenableTimer_->invalidate();
  reenableTimer_.reset();
  if (volumeView_) volumeView_->removeFromSuperview();
  volumeView_.reset();
  capturedVolumeButtons_ = false;
}

void VolumeChangeController::pauseCapturingVolumeButtons(const platform::Notification&) {
  if (!capturedVolumeButtons_) return;
  // Cleared before the release, which would otherwise remove the observer that later resumes the
  // capture.
  isAppActive_ = false;
  releaseVolumeButtons();
}

void VolumeChangeController::resumeCapturingVolumeButtons(const platform::Notification&) {
  if (capturedVolumeButtons_) return;
  // The application observers outlived the pause, so none are added; the level is read anew.
  startCapture(false);
  isAppActive_ = true;
}

void VolumeChangeController::enableVolumeChangeNotifications() {
  if (volumeToken_) return;
  std::weak_ptr<VolumeChangeController> weak = weak_from_this();
  volumeToken_ = media::AudioSession::sharedInstance()->addObserverForKeyPath(
      "outputVolume", media::kObservingNew, [weak](const std::string& keyPath, const platform::Value& change) {
        if (auto s = weak.lock()) s->observeValueForKeyPath(keyPath, change);
      });
}

void VolumeChangeController::disableVolumeChangeNotifications() {
  if (volumeToken_) media::AudioSession::sharedInstance()->removeObserver(volumeToken_);
  volumeToken_ = 0;
}

void VolumeChangeController::setNewVolumeToSlider(float volume) {
  if (!volumeView_) return;
  for (const auto& sub : volumeView_->subviews())
    if (auto slider = std::dynamic_pointer_cast<ui::Slider>(sub)) {
      slider->setValue(volume);
      // The event runs the slider's action, and that is what writes the session's volume.
      slider->sendActionsForControlEvents(ui::ControlEventValueChanged);
    }
}

void VolumeChangeController::observeValueForKeyPath(const std::string& keyPath, const platform::Value& change) {
  if (keyPath != "outputVolume") return;
  // Off before the write-back, which would otherwise be taken for another press. With 0.5 held and
  // a press to 0.5625, 0.5 is restored unseen and up is reported.
  disableVolumeChangeNotifications();
  const platform::Value* value = platform::find(change, "new");
  // Without a numeric value the held level stands in, so neither direction is reported.
  float newVolume = value && value->is_number() ? value->get<float>() : initialVolume_;
  if (media::AudioSession::sharedInstance()->outputVolume() != initialVolume_) setNewVolumeToSlider(initialVolume_);
  std::weak_ptr<VolumeChangeController> weak = weak_from_this();
  if (reenableTimer_) reenableTimer_->invalidate();
  reenableTimer_ = platform::Timer::scheduled(kReenableDelay, false, [weak](platform::Timer&) {
    auto s = weak.lock();
    if (s && s->capturedVolumeButtons_) s->enableVolumeChangeNotifications();
  });
  // Called last, with the timer armed, so a delegate that releases the capture here also cancels
  // the timer.
  auto d = delegate();
  if (!d) return;
  if (newVolume > initialVolume_) d->didChangeVolumeUp();
  else if (newVolume < initialVolume_) d->didChangeVolumeDown();
}
