// The on-demand player's side of its ad break player: the ad player's view is this player's overlay, so a
// visible overlay means a break is on screen.

#include "playback/VODPlayerController.h"

// Must run once a shared pointer already owns this player, since shared_from_this() fails before
// that, so not from a constructor. The end of each break comes back through the delegate to
// adBreakDidFinish, and the ad view becomes the overlay whose visibility marks a running break.
void VODPlayerController::createAdPlayer() {
  adPlayer_ = QRNVideoPlayerController::create<VODAdPlayerController>();
  adPlayer_->setDelegate(std::static_pointer_cast<VODAdPlayerControllerDelegate>(
      std::static_pointer_cast<VODPlayerController>(shared_from_this())));
  setOverlayView(adPlayer_->view());
}

// False both before the ad player exists and while it exists without having played, so callers
// need no null check of their own.
bool VODPlayerController::adPlayerHasPlayed() const { return adPlayer_ && adPlayer_->hasAdPlayed(); }
void VODPlayerController::setAdPlayerPlayed(bool played) {
  if (adPlayer_) adPlayer_->setAdPlayed(played);
}
void VODPlayerController::setAdPlayerManager(const std::shared_ptr<AdManager>& manager) {
  if (adPlayer_) adPlayer_->setAdManager(manager);
}
bool VODPlayerController::adPlayerHasManager() const { return adPlayer_ && adPlayer_->adManager(); }
// A borrowed pointer, null without an ad player or without a manager. Use it at once and don't
// store it: it owns nothing and dangles when the manager goes away.
const AdManager* VODPlayerController::adPlayerManager() const { return adPlayer_ ? adPlayer_->adManager().get() : nullptr; }
void VODPlayerController::adPlayerPlay() {
  if (adPlayer_) adPlayer_->play();
}
void VODPlayerController::adPlayerPause() {
  if (adPlayer_) adPlayer_->pause();
}
void VODPlayerController::adPlayerShowControls() {
  if (adPlayer_ && adPlayer_->playerControls()) adPlayer_->playerControls()->showControlsWithAutoHide(true);
}
double VODPlayerController::adPlayerCurrentTime() const { return adPlayer_ ? adPlayer_->currentTime() : 0; }
void VODPlayerController::adPlayerRelease() {
  if (adPlayer_) adPlayer_->releasePlayer();
}
void VODPlayerController::adPlayerPlayGroupForCue(const std::shared_ptr<AdCueModel>& cue) {
  if (adPlayer_) adPlayer_->playAdGroupForAdCueModel(cue);
}
void VODPlayerController::adPlayerPlayGroupOfType(AdGroupType type) {
  if (adPlayer_) adPlayer_->playAdGroupOfType(type);
}
