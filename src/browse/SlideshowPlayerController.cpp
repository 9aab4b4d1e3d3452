/*
 * Plays one slide video at a time, muted, and turns the media layer's events into delegate calls.
 * Setting an address drops the old item with its observers, resets the per-item state, then
 * observes the new item and may start it. Readiness leads to the fade-in and the start report,
 * while the end or a failure leads to the finish report; two flags keep each report to one per
 * item. Player and view outlive the item and are reused for the next address.
 */
#include "browse/SlideshowPlayerController.h"

#include "platform/foundation/Log.h"
#include "platform/media/AudioSession.h"
#include "platform/media/PlayerItem.h"

using platform::NotificationCenter;

SlideshowPlayerController::SlideshowPlayerController() {
  view_ = std::make_shared<VideoPlayerView>();
  // Slides fill their page: the video is cropped rather than boxed.
  view_->setFillMode(ui::LayerVideoGravity::ResizeAspectFill);
}

SlideshowPlayerController::~SlideshowPlayerController() {
  // Observers go first, so that no event of the item arrives during teardown. The view is handed
  // out as a shared pointer and may live on, hence it is detached from the player.
  forgetItem();
  if (routeToken_) NotificationCenter::defaultCenter()->removeObserver(routeToken_);
  if (view_) view_->setPlayer(nullptr);
}

// The route observer is added here and not in the constructor because it needs a weak pointer to
// an object already held by a shared one. An instance made directly does not react to route
// changes.
std::shared_ptr<SlideshowPlayerController> SlideshowPlayerController::init() {
  auto controller = std::make_shared<SlideshowPlayerController>();
  std::weak_ptr<SlideshowPlayerController> weak = controller;
  controller->routeToken_ = NotificationCenter::defaultCenter()->addObserverForName(
      media::AVAudioSessionRouteChangeNotification, nullptr, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        if (!self || !n.userInfo.is_object()) return;
        long reason = n.userInfo.value(media::AVAudioSessionRouteChangeReasonKey, 0L);
        if (reason == media::AVAudioSessionRouteChangeReasonOldDeviceUnavailable && self->isPlaying()) {
          self->handleHeadphonesUnplugged();
        }
      });
  return controller;
}

void SlideshowPlayerController::setContentURL(const std::string& url) {
  // Must come before the flags are reset: a late event of the old item would otherwise count as
  // one of the new item.
  forgetItem();
  contentURL_ = url;
  startReported_ = finishReported_ = false;
  savedTime_ = media::MediaTime::invalid();
  if (url.empty()) {
    // The player and its view are kept with no item, ready for the next address.
    if (player_) player_->replaceCurrentItemWithPlayerItem(nullptr);
    return;
  }
  item_ = media::PlayerItem::playerItemWithURL(url);
  if (!player_) {
    player_ = media::Player::playerWithPlayerItem(item_);
    view_->setPlayer(player_);
  } else {
    player_->replaceCurrentItemWithPlayerItem(item_);
  }
  player_->setMuted(true);
  // Made transparent before observation and playback begin, so no frame shows ahead of the
  // fade-in.
  if (hideUntilReady_) view_->setAlpha(0);
  observeItem();
  if (autoPlay_) play();
}

void SlideshowPlayerController::observeItem() {
  // The controller owns the item, so callbacks holding the controller strongly would form a cycle
  // and neither would be freed.
  std::weak_ptr<SlideshowPlayerController> weak = weak_from_this();
  statusToken_ = item_->addObserverForKeyPath("status", media::kObservingNew, [weak](const std::string&, const platform::Value&) {
    if (auto self = weak.lock()) self->itemStatusChanged();
  });
  bufferToken_ = item_->addObserverForKeyPath(
      "playbackLikelyToKeepUp", media::kObservingNew, [weak](const std::string&, const platform::Value& change) {
        auto self = weak.lock();
        if (!self || !change.is_object()) return;
        const platform::Value* now = platform::find(change, "new");
        if (now && now->is_boolean() && now->get<bool>()) {
          if (auto d = self->delegate()) d->videoPlayerHasEnoughBuffer(*self);
        }
      });
  auto center = NotificationCenter::defaultCenter();
  // Bound to this item, so that the end of another player's video is not taken for this one's.
  endToken_ = center->addObserverForName(media::AVPlayerItemDidPlayToEndTimeNotification, item_,
                                         [weak](const platform::Notification&) {
                                           if (auto self = weak.lock()) self->itemEnded();
                                         });
  failToken_ = center->addObserverForName(media::AVPlayerItemFailedToPlayToEndTimeNotification, item_,
                                          [weak](const platform::Notification&) {
                                            if (auto self = weak.lock()) self->itemFailed();
                                          });
}

// The key-path observers are removed through the item, so this happens before it is released. Zero
// means no token, which lets a second call or one without an item pass harmlessly.
void SlideshowPlayerController::forgetItem() {
  if (item_) {
    item_->removeObserver(statusToken_);
    item_->removeObserver(bufferToken_);
  }
  auto center = NotificationCenter::defaultCenter();
  if (endToken_) center->removeObserver(endToken_);
  if (failToken_) center->removeObserver(failToken_);
  statusToken_ = bufferToken_ = 0;
  endToken_ = failToken_ = 0;
  item_.reset();
}

void SlideshowPlayerController::itemStatusChanged() {
  if (!item_) return;
  if (item_->status() == media::PlayerItemStatus::Failed) return itemFailed();
  if (item_->status() != media::PlayerItemStatus::ReadyToPlay) return;
  fadeIn();
  if (startReported_) return;
  startReported_ = true;
  // Holds the controller through the callback, in which the delegate may drop its last reference.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->videoPlayerDidStartPlayingItemWithUrl(*this, contentURL_);
}

void SlideshowPlayerController::fadeIn() {
  if (!hideUntilReady_ || view_->alpha() == 1) return;
  std::weak_ptr<VideoPlayerView> weakView = view_;
  ui::View::animateWithDurationAnimations(kFadeInDuration, [weakView] {
    if (auto v = weakView.lock()) v->setAlpha(1);
  });
}

void SlideshowPlayerController::itemEnded() {
  if (finishReported_) return;
  finishReported_ = true;
  auto keep = shared_from_this();
  if (auto d = delegate()) d->videoPlayerDidFinishPlayingItemWithUrl(*this, contentURL_);
}

// A failure is reported as such and then as a finish, so a delegate that moves on at the finish
// does so here too. The finish flag also swallows a second failure event for the same item.
void SlideshowPlayerController::itemFailed() {
  if (finishReported_) return;
  platform::Log::line("SlideshowPlayerController: the slide video cannot be played");
  auto keep = shared_from_this();
  if (auto d = delegate()) d->videoPlayerDidFailToPlayAsset(*this);
  itemEnded();
}

void SlideshowPlayerController::play() {
  if (!player_) return;
  player_->play();
  player_->setMuted(true);
}

void SlideshowPlayerController::pause() {
  if (!player_) {
    savedTime_ = media::MediaTime::invalid();
    return;
  }
  player_->pause();
  // Read after pausing, so it is the place where playback stopped.
  savedTime_ = player_->currentTime();
}

void SlideshowPlayerController::resume() {
  if (!player_) return;
  // Without a valid saved time there is no seek, and playback goes on from the player's present
  // position.
  if (savedTime_.isValid()) {
    auto tolerance = media::MediaTime::makeWithSeconds(0.1, 1);
    player_->seekToTimeToleranceBeforeToleranceAfter(savedTime_, tolerance, tolerance);
  }
  player_->play();
}

// Unlike pause, this leaves the saved time untouched.
void SlideshowPlayerController::stop() {
  if (player_) player_->pause();
}

// Called only if the player still has a rate when the route is lost. Pausing also saves the
// playhead; play then continues from there without seeking.
void SlideshowPlayerController::handleHeadphonesUnplugged() {
  pause();
  play();
}
