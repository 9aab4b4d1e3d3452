/*
 * Plays the congratulations clip in a player that the manager creates, holds and releases. A
 * request is posted to the main loop, where a new player takes the place of any earlier one and
 * its init prepares the full-screen view, the audio and the clip. At the end of the clip the
 * player reports to the manager, which lets it go and then tells its own delegate. Until then the
 * player also listens for the application becoming active, and plays on when it does.
 */
#include "signin/CongratsPlayerManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "playback/AirPlayDetector.h"
#include "radio/RadioPlayer.h"
#include "shell/AppDelegate.h"
#include "shell/AudioStateManager.h"
#include "shell/ZelvorColors.h"

// Covers a player that is let go before its clip has ended.
CongratsPlayerController::~CongratsPlayerController() { removeNotifications(); }

namespace {
// One value for the whole process, made on first use; it stays in force until it is set back to
// nullopt.
std::optional<std::string>& testClipUrl() {
  static std::optional<std::string> url;
  return url;
}
}  // namespace

void CongratsPlayerController::setClipUrlForTesting(std::optional<std::string> url) { testClipUrl() = std::move(url); }

std::string CongratsPlayerController::congratsClipUrl() {
  if (testClipUrl()) return *testClipUrl();
  auto path = platform::Bundle::mainBundle()->pathForResourceOfType("congratsVid", "mp4");
  return path ? "file://" + *path : std::string();
}

void CongratsPlayerController::init() {
  QRNVideoPlayerController::init();
  setAllowExternalPlayback(true);
  if (auto colour = ZelvorColors::defaultBrandColor()) playerView()->setBackgroundColor(*colour);
  view()->setAlpha(1);
  // Read out while it plays (and found by the scripts of taps).
  containerView()->setIsAccessibilityElement(true);
  containerView()->setAccessibilityLabel("Congratulations");
  auto controls = QRNVideoPlayerControls::create<QRNVideoPlayerControls>();
  setPlayerControls(controls);
  controls->setHidden(true);
  if (!isFullScreen()) setFullscreenAnimated(true, false);
  AudioStateManager::sharedManager()->activateConcurrentContentWithAudio(true);
  RadioPlayer::sharedInstance()->pauseRadioIfNeeded();
  // On the television the device shows the route's overlay, and the bar to pause the clip there.
  if (AirPlayDetector::defaultDetector()->isAirPlayTVOutput()) {
    addAirplayOverlay();
    controls->setHidden(false);
  }
  setAutoPlay(true);
  addNotifications();
  std::string url = congratsClipUrl();
  if (url.empty()) platform::Log::line("CongratsPlayerController: the bundle has no congratulations clip");
  // The URL is handed over last, when autoplay, the controls and the observer are ready.
  setContentURL(url);
}

void CongratsPlayerController::addNotifications() {
  // A token other than 0 means the observer is already registered, so a second call adds no other.
  if (becameActive_) return;
  // A strong capture would let the notification center keep the player alive, and the destructor
  // that unregisters it would not run.
  std::weak_ptr<QRNVideoPlayerController> weak = weakSelf();
  becameActive_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
      kAppDidBecomeActive, nullptr, [weak](const platform::Notification&) {
        if (auto self = std::dynamic_pointer_cast<CongratsPlayerController>(weak.lock())) self->appDidBecomeActive();
      });
}

void CongratsPlayerController::removeNotifications() {
  if (becameActive_) platform::NotificationCenter::defaultCenter()->removeObserver(becameActive_);
  // Clearing the token makes a further call harmless, as when the destructor follows the end of
  // the clip.
  becameActive_ = 0;
}

void CongratsPlayerController::appDidBecomeActive() { play(); }

void CongratsPlayerController::handleHeadphonesUnplugged() {
  pause();
  play();
}

void CongratsPlayerController::playerItemDidReachEnd(const platform::Notification*) {
  // Done before the report, so that a return to the application cannot start the finished clip
  // again.
  removeNotifications();
  // The manager drops its reference during the callback, perhaps the last one; this copy keeps the
  // player alive until the method returns.
  auto self = shared_from_this();
  if (auto d = std::dynamic_pointer_cast<CongratsPlayerControllerDelegate>(delegate()))
    d->congratsPlayerControllerDidFinishPlaying(*this);
}

void CongratsPlayerManager::showCongratulationsVideo() {
  std::weak_ptr<CongratsPlayerManager> weak = weak_from_this();
  // Two quick requests post two turns: the second releases the first one's player and puts its own
  // in place. A manager destroyed before its turn shows nothing.
  platform::RunLoop::main().post([weak] {
    auto self = weak.lock();
    if (!self) return;
    // A clip still playing is let go first: its views leave the window.
    if (self->player_) self->player_->releasePlayer();
    self->player_ = QRNVideoPlayerController::create<CongratsPlayerController>();
    self->player_->setDelegate(std::static_pointer_cast<CongratsPlayerControllerDelegate>(self));
  });
}

void CongratsPlayerManager::congratsPlayerControllerDidFinishPlaying(CongratsPlayerController& player) {
  // Only the showing this manager holds ends it; a replaced player's late report is ignored.
  if (player_.get() != &player) return;
  auto keep = player_;
  keep->releasePlayer();
  // Cleared before the delegate is told, so a delegate that looks at the manager finds no player;
  // the local copy keeps it alive meanwhile.
  player_.reset();
  if (auto d = delegate()) d->didFinishPlayingCongratsVideo();
}
