/*
 * Takes a content URL through to playback: the asset's keys are loaded, a player item is made from
 * it, and the item's status then leads to playback set-up or to an error for the delegate. The
 * views are stacked in one container that moves between the controller's own view and the key
 * window. Callbacks hold the controller weakly, and late ones are turned away by loadGeneration_,
 * pictureSeek_ and released_. Observer tokens are kept per item in itemObservations_, so observers
 * must come off while the player still holds the item they belong to. Most methods need the
 * controller to be owned by a shared_ptr already.
 */
#include "playback/QRNVideoPlayerController.h"

#include "config/AppSettings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Window.h"
#include "shell/AudioSessionNotificationUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Only the addresses of these three matter. They hold the same value, but distinct objects have
// distinct addresses, so the contexts built from them can be told apart.
const char kStatusToken = 0;
const char kMetadataToken = 0;
const char kBufferToken = 0;
}  // namespace

// Compared by address in observeValueForKeyPathOfObjectChangeContext(). Being non-null, they also
// pass its check for a missing context.
const void* const QRNVideoPlayerController::kStatusContext = &kStatusToken;
const void* const QRNVideoPlayerController::kMetadataContext = &kMetadataToken;
const void* const QRNVideoPlayerController::kBufferContext = &kBufferToken;

QRNVideoPlayerController::QRNVideoPlayerController() = default;

// Nothing reached from here may call shared_from_this(): the last owner is gone by now and the
// call would throw. After an explicit releasePlayer() the teardown runs a second time, so its
// steps must cope with members that are already empty.
QRNVideoPlayerController::~QRNVideoPlayerController() {
  // A controller dropped without an explicit teardown still unregisters everything.
  doReleasePlayer();
}

// view_ has to exist before the sizing call, which builds the container and the player view on
// demand; containerView() attaches the container to view_ only if view_ is already set.
void QRNVideoPlayerController::init() {
  view_ = std::make_shared<ui::View>();
  view_->setTranslatesAutoresizingMaskIntoConstraints(false);
  adjustVideoPlayerSizeToView(view_);
  setupRemoteCommands();
  addObservers();
  airplayEnabled_ = isAirplayVideoOutputActive();
  ui::Application::sharedApplication()->beginReceivingRemoteControlEvents();
}

// --- views ---

std::shared_ptr<ui::View> QRNVideoPlayerController::containerView() {
  // Built on first use, and built anew if asked for after a teardown has reset it. Code that must
  // not bring it back tests containerView_ directly, as setPlayer() and handlePlayerItemStatus()
  // do.
  if (!containerView_) {
    containerView_ = std::make_shared<ui::View>();
    containerView_->setBackgroundColor(ui::Color::blackColor());
    if (view_) view_->addSubview(containerView_);
  }
  return containerView_;
}

std::shared_ptr<QRNVideoPlayerView> QRNVideoPlayerController::playerView() {
  if (!playerView_) {
    playerView_ = std::make_shared<QRNVideoPlayerView>();
    playerView_->setFillMode(ui::LayerVideoGravity::ResizeAspect);
    containerView()->addSubview(playerView_);
  }
  return playerView_;
}

void QRNVideoPlayerController::setPlayerControls(std::shared_ptr<QRNVideoPlayerControls> controls) {
  // The old controls leave the screen before the pointer is replaced; passing null therefore just
  // removes them.
  if (playerControls_) playerControls_->removeFromSuperview();
  playerControls_ = std::move(controls);
  if (!playerControls_) return;
  auto self = shared_from_this();
  playerControls_->setDelegate(std::static_pointer_cast<QRNVideoPlayerControlsDelegate>(self));
  playerControls_->setDataSource(std::static_pointer_cast<QRNVideoPlayerControlsDataSource>(self));
  // Placed directly above the player view, so an overlay that is already there stays on top of the
  // controls.
  containerView()->insertSubviewAboveSubview(playerControls_, playerView());
  // Pinned at once: controls are usually given after init, when the child views were last pinned.
  adjustChildViews();
}

void QRNVideoPlayerController::setOverlayView(std::shared_ptr<ui::View> overlay) {
  if (overlayView_) overlayView_->removeFromSuperview();
  overlayView_ = std::move(overlay);
  if (overlayView_) {
    // Inserting above a view requires that view to be a child of the same parent, hence the
    // superview test. The order from the bottom is player view, controls, overlay; without
    // attached controls the overlay sits on the player view.
    if (playerControls_ && playerControls_->superview() == containerView())
      containerView_->insertSubviewAboveSubview(overlayView_, playerControls_);
    else
      containerView()->insertSubviewAboveSubview(overlayView_, playerView());
  }
  adjustChildViews();
}

std::shared_ptr<ui::Image> QRNVideoPlayerController::artworkImage() {
  if (!artworkImage_) artworkImage_ = ui::Image::imageNamed("Artwork");
  return artworkImage_;
}

void QRNVideoPlayerController::setHideUntilReady(bool hide) {
  // Takes effect at once. When hiding, the container stays transparent until
  // handlePlayerItemStatus() sees a ready item and fades it back in.
  containerView()->setAlpha(hide ? 0 : 1);
  hideUntilReady_ = hide;
}

// --- player and item ---

void QRNVideoPlayerController::setPlayer(std::shared_ptr<media::Player> player) {
  // After a teardown the container is gone; the player view only loses its player.
  if (playerView_ || containerView_) playerView()->setPlayer(player);
  // A new player starts hidden again; the ready status of its item brings the container back.
  if (hideUntilReady_ && containerView_) containerView_->setAlpha(0);
  player_ = std::move(player);
  // player_ must be assigned before this, because addPlayerObservers() works on the member. The
  // external playback setting belongs to the player object, so a new player has to be given it
  // again.
  if (player_) {
    addPlayerObservers();
    player_->setAllowsExternalPlayback(allowExternalPlayback_);
  }
}

std::shared_ptr<media::PlayerItem> QRNVideoPlayerController::playerItem() const {
  return player_ ? player_->currentItem() : nullptr;
}

double QRNVideoPlayerController::duration() const {
  auto item = playerItem();
  // NaN means the duration is not known: no item yet, or an indefinite length such as a live
  // stream. NaN compares unequal to everything, itself included, so callers must test with isnan.
  if (!item || !item->duration().isNumeric()) return std::numeric_limits<double>::quiet_NaN();
  return item->duration().seconds();
}

double QRNVideoPlayerController::currentTime() const {
  auto item = playerItem();
  // Zero is returned both at the very start and while the item is not ready, so a zero does not
  // prove that playback is at the beginning.
  if (!item || item->status() != media::PlayerItemStatus::ReadyToPlay) return 0;
  return player_->currentTime().seconds();
}

// An item can come only from an existing player, so the first test also guards the dereference of
// player_.
bool QRNVideoPlayerController::isPlaying() const { return playerItem() && player_->rate() != 0; }

// --- content ---

void QRNVideoPlayerController::setContentURL(const std::string& url) {
  contentURL_ = url;
  auto asset = media::Asset::URLAssetWithURL(url);
  std::vector<std::string> keys{"tracks", "playable"};
  // A newer URL (or a teardown) replaces the generation: the keys of an older load arrive too late to use.
  loadGeneration_ = std::make_shared<bool>(true);
  // loadGeneration_ stays the lasting owner, so replacing or resetting it expires this weak copy;
  // the bool's value is not read. If URL A is still loading when B is set, A's callback finds its
  // generation expired and stops, while B's goes on.
  std::weak_ptr<bool> generation = loadGeneration_;
  std::weak_ptr<QRNVideoPlayerController> weak = weak_from_this();
  // The asset keeps its completion until the keys are in: the completion holds the asset weakly, or an
  // answer that never comes (a load dropped at teardown) would leave the two keeping each other. While the
  // keys load, the loading itself keeps the asset.
  std::weak_ptr<media::Asset> weakAsset = asset;
  asset->loadValuesAsynchronouslyForKeysCompletionHandler(keys, [weak, generation, weakAsset, keys] {
    auto loaded = weakAsset.lock();
    if (!loaded) return;
    // The work moves to the main loop, and the strong pointer keeps the asset alive until it runs
    // there. The generation is tested inside the posted task, so a URL set while the task is
    // waiting still cancels the older load.
    platform::RunLoop::main().post([weak, generation, loaded, keys] {
      auto self = weak.lock();
      if (!self || generation.expired()) return;
      self->updatePlayerWithAssetWithKeys(loaded, keys);
    });
  });
}

void QRNVideoPlayerController::updatePlayerWithAssetWithKeys(const std::shared_ptr<media::Asset>& asset,
                                                             const std::vector<std::string>& keys) {
  // Keeps the controller alive through the error path, where the delegate may drop its last
  // reference.
  auto self = shared_from_this();
  for (const auto& key : keys) {
    // Only an outright failure stops here; a key in another state is left to the isPlayable() test
    // below.
    if (asset->statusOfValueForKeyError(key) == media::KeyValueStatus::Failed) {
      triggerPlayerError(platform::Error::make(kErrorDomain, kAssetErrorCode));
      return;
    }
  }
  if (!asset->isPlayable()) {
    triggerPlayerError(platform::Error::make(kErrorDomain, kAssetErrorCode));
    return;
  }
  auto item = media::PlayerItem::playerItemWithAsset(asset);
  // Watched before the player receives the item, so a status change while it is being attached is
  // not missed. addPlayerObservers() later replaces this observer with one that also asks for the
  // current value.
  observeItemStatus(item, media::kObservingNew | media::kObservingOld);
  // A seek that hid the picture belonged to the item being replaced: its completion goes with it.
  ++pictureSeek_;
  // The raised serial keeps the old seek's completion from showing the view, so it has to be shown
  // here.
  if (playerView_) playerView_->setHidden(false);
  if (player_) {
    if (player_->currentItem() == item) return;
    // Must come before the replacement: removePlayerObservers() finds the item through the player.
    // Called afterwards it would look up the new item, strip the status observer just added and
    // leave the old item's observers in place.
    removePlayerObservers();
    player_->replaceCurrentItemWithPlayerItem(item);
    addPlayerObservers();
    autoStart();
    return;
  }
  // First load: setPlayer() registers the observers itself, so they are not added here.
  setPlayer(media::Player::playerWithPlayerItem(item));
  autoStart();
}

void QRNVideoPlayerController::releasePlayer() {
  // Holds a reference until the teardown is finished, in case a step releases the last outside
  // owner. lock() gives null where shared_from_this() would throw.
  auto keep = weak_from_this().lock();
  doReleasePlayer();
}

void QRNVideoPlayerController::doReleasePlayer() {
  // Expires the generation, so an asset load still under way is ignored when its keys arrive.
  loadGeneration_.reset();
  pausePlayer_ = true;
  if (player_) player_->pause();
  platform::NotificationCenter::defaultCenter()->removeObserver(this);
  // The tokens were just removed along with everything registered for this object. Clearing them,
  // and the end tokens below, stops removePlayerObservers() from handing stale ones to the center
  // and lets it erase the current item's record.
  routeToken_ = interruptionToken_ = 0;
  for (auto& o : itemObservations_) o.end = 0;
  if (containerView_) containerView_->removeFromSuperview();
  containerView_.reset();
  removeRemoteControlHandlers();
  // Needs player_ to be still set, since the current item is found through it. The qualified name
  // selects this class's version whatever a subclass defines.
  QRNVideoPlayerController::removePlayerObservers();
  // removePlayerObservers() dealt with the current item only. Records of other items may remain;
  // those whose item is already destroyed have nothing left to unregister.
  for (auto& o : itemObservations_) {
    if (auto item = o.item.lock()) {
      item->removeObserver(o.status);
      item->removeObserver(o.buffer);
    }
  }
  itemObservations_.clear();
  if (playerView_) playerView_->setPlayer(nullptr);
  player_.reset();
  ui::Application::sharedApplication()->endReceivingRemoteControlEvents();
  removeVideoInfoFromControlCenter();
  // A status task posted before the teardown can still run afterwards; handlePlayerItemStatus()
  // tests this flag and returns.
  released_ = true;
}

// --- transport ---

void QRNVideoPlayerController::play() {
  pausePlayer_ = false;
  if (player_) player_->play();
}

void QRNVideoPlayerController::pause() {
  pausePlayer_ = true;
  if (player_) player_->pause();
}

// Pauses without moving the position; restart() does the rewinding itself.
void QRNVideoPlayerController::stop() {
  pausePlayer_ = true;
  if (player_) player_->pause();
}

void QRNVideoPlayerController::seekToTime(const media::MediaTime& time) {
  if (!player_) return;
  // An invalid time becomes the start of the content instead of being passed on.
  player_->seekToTime(time.isValid() ? time : media::MediaTime::zero());
}

void QRNVideoPlayerController::seekExactlyToTime(const media::MediaTime& time) {
  if (!player_) return;
  // Zero tolerance on both sides asks for the exact time, which can take longer than seekToTime(),
  // where the player may settle on a nearby position.
  player_->seekToTimeToleranceBeforeToleranceAfter(time.isValid() ? time : media::MediaTime::zero(),
                                                   media::MediaTime::zero(), media::MediaTime::zero());
}

// Hides the picture during the seek, so that the frame at the old position is not shown first.
void QRNVideoPlayerController::seekBeforeFirstPicture(const media::MediaTime& time) {
  if (!player_) return;
  auto view = playerView();
  view->setHidden(true);
  // Ties the completion to this seek. With two seeks numbered 1 and 2, the completion of the first
  // finds pictureSeek_ at 2 and leaves the view hidden; the second one shows it.
  unsigned long serial = ++pictureSeek_;
  std::weak_ptr<QRNVideoPlayerController> weak = weak_from_this();
  // Shown again however the seek ends: a seek refused or replaced must not leave the video black.
  player_->seekToTimeCompletionHandler(time.isValid() ? time : media::MediaTime::zero(), [weak, serial](bool) {
    auto self = weak.lock();
    if (!self || self->pictureSeek_ != serial || !self->playerView_) return;
    self->playerView_->setHidden(false);
  });
}

// Playback is requested without waiting for the seek to complete.
void QRNVideoPlayerController::restart() {
  stop();
  seekToTime(media::MediaTime::zero());
  play();
}

void QRNVideoPlayerController::autoStart() {
  if (autoPlay_) play();
}

// --- geometry ---

void QRNVideoPlayerController::setFullscreenAnimated(bool full, bool) {
  auto self = shared_from_this();
  // The delegate is told before fullScreen_ changes and before the container moves, so during the
  // call it still sees the old state.
  if (auto d = delegate()) d->videoPlayerDidChangeToFullscreen(*this, full);
  fullScreen_ = full;
  std::shared_ptr<ui::View> target = view_;
  if (full) {
    // Without a key window the container goes back into view_, even though fullScreen_ is true.
    if (auto window = ui::Application::sharedApplication()->keyWindow()) target = window;
  }
  auto container = containerView();
  container->removeFromSuperview();
  // The container must be inside the target before it is sized, because constraints between two
  // views need a common ancestor.
  target->addSubview(container);
  adjustVideoPlayerSizeToView(target);
}

void QRNVideoPlayerController::adjustVideoPlayerSizeToView(const std::shared_ptr<ui::View>& view) {
  auto container = containerView();
  std::shared_ptr<ui::LayoutConstraint> height;
  // Remaking drops the constraints to the previous parent. The height is a constraint of its own
  // in place of a bottom edge, so containerHeight_ can refer to it.
  ui::ConstraintMaker::remakeConstraints(container, [&](ui::ConstraintMaker& m) {
    m.left().equalTo(ui::LayoutAnchor::left(view));
    m.top().equalTo(ui::LayoutAnchor::top(view));
    m.right().equalTo(ui::LayoutAnchor::right(view));
    height = m.height().equalTo(ui::LayoutAnchor::height(view)).constraint();
  });
  containerHeight_ = height;
  adjustChildViews();
}

void QRNVideoPlayerController::adjustChildViews() {
  auto pin = [](const std::shared_ptr<ui::View>& v) {
    ui::ConstraintMaker::remakeConstraints(v, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
  };
  pin(playerView());
  // Edges are pinned to the superview, so controls or an overlay without one are skipped.
  if (playerControls_ && playerControls_->superview()) pin(playerControls_);
  if (overlayView_ && overlayView_->superview()) pin(overlayView_);
}

// --- observers ---

QRNVideoPlayerController::ItemObservation& QRNVideoPlayerController::recordFor(
    const std::shared_ptr<media::PlayerItem>& item) {
  // Finds the item's record or appends an empty one, which keeps one record per item. Use the
  // returned reference briefly: adding or erasing records may move them.
  auto it = std::find_if(itemObservations_.begin(), itemObservations_.end(),
                         [&](const ItemObservation& o) { return o.item.lock() == item; });
  if (it != itemObservations_.end()) return *it;
  itemObservations_.push_back({item});
  return itemObservations_.back();
}

void QRNVideoPlayerController::observeItemStatus(const std::shared_ptr<media::PlayerItem>& item, unsigned options) {
  auto* it = &recordFor(item);
  // The previous observer goes first, so that repeated calls leave one status observer on the
  // item, not several reports of one change.
  item->removeObserver(it->status);
  std::weak_ptr<QRNVideoPlayerController> weak = weak_from_this();
  // A raw pointer used as an identity. Capturing the shared pointer would let the item's own
  // observer keep the item alive.
  const void* object = item.get();
  it->status = item->addObserverForKeyPath("status", options,
                                           [weak, object](const std::string& keyPath, const platform::Value& change) {
                                             if (auto self = weak.lock())
                                               self->observeValueForKeyPathOfObjectChangeContext(keyPath, object, change,
                                                                                                 kStatusContext);
                                           });
}

// Can be called again for the same player: the notification tokens are tested before registering,
// and the key path observers are replaced.
void QRNVideoPlayerController::addPlayerObservers() {
  if (!player_) return;
  auto center = platform::NotificationCenter::defaultCenter();
  auto session = media::AudioSession::sharedInstance();
  std::weak_ptr<QRNVideoPlayerController> weak = weak_from_this();
  if (!routeToken_)
    routeToken_ = center->addObserver(this, media::AVAudioSessionRouteChangeNotification, session,
                                      [weak](const platform::Notification& n) {
                                        if (auto self = weak.lock()) self->audioRouteDidChanged(n);
                                      });
  if (!interruptionToken_)
    interruptionToken_ = center->addObserver(this, media::AVAudioSessionInterruptionNotification, session,
                                             [weak](const platform::Notification& n) {
                                               if (auto self = weak.lock())
                                                 self->audioSessionInterruptionNotificationReceived(n);
                                             });
  // This observer sits on the player, not the item, and player_ may already be a different one.
  // metadataPlayer_ remembers where the token belongs.
  if (auto old = metadataPlayer_.lock()) old->removeObserver(metadataToken_);
  const void* playerObject = player_.get();
  metadataToken_ = player_->addObserverForKeyPath(
      "currentItem.timedMetadata", 0, [weak, playerObject](const std::string& keyPath, const platform::Value& change) {
        if (auto self = weak.lock())
          self->observeValueForKeyPathOfObjectChangeContext(keyPath, playerObject, change, kMetadataContext);
      });
  metadataPlayer_ = player_;

  auto item = player_->currentItem();
  if (!item) return;
  // One end observer per item: a token that is still set means the item is already being watched.
  if (listenForVideoEndNotification() && !recordFor(item).end) {
    recordFor(item).end = center->addObserver(this, media::AVPlayerItemDidPlayToEndTimeNotification, item,
                                     [weak](const platform::Notification& n) {
                                       if (auto self = weak.lock()) {
                                         auto keep = self;
                                         self->playerItemDidReachEnd(&n);
                                       }
                                     });
  }
  // Added again with the initial option, so that the current status is delivered at once.
  observeItemStatus(item, media::kObservingNew | media::kObservingInitial);
  auto& record = recordFor(item);
  // Replaced, not added to, for the same reason as the status observer.
  item->removeObserver(record.buffer);
  const void* object = item.get();
  record.buffer = item->addObserverForKeyPath(
      "playbackLikelyToKeepUp", media::kObservingNew,
      [weak, object](const std::string& keyPath, const platform::Value& change) {
        if (auto self = weak.lock()) self->observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, kBufferContext);
      });
}

// Acts on the player's current item, so it has to run before the item is replaced or the player is
// dropped. The route and interruption observers go too; with their tokens at zero, the next
// addPlayerObservers() registers them again.
void QRNVideoPlayerController::removePlayerObservers() {
  auto center = platform::NotificationCenter::defaultCenter();
  auto item = playerItem();
  auto it = std::find_if(itemObservations_.begin(), itemObservations_.end(),
                         [&](const ItemObservation& o) { return item && o.item.lock() == item; });
  if (it != itemObservations_.end() && listenForVideoEndNotification() && it->end) {
    center->removeObserver(it->end);
    it->end = 0;
  }
  if (it != itemObservations_.end()) {
    item->removeObserver(it->status);
    it->status = 0;
  }
  if (auto p = metadataPlayer_.lock()) p->removeObserver(metadataToken_);
  metadataToken_ = 0;
  metadataPlayer_.reset();
  if (routeToken_) center->removeObserver(routeToken_);
  if (interruptionToken_) center->removeObserver(interruptionToken_);
  routeToken_ = interruptionToken_ = 0;
  if (it != itemObservations_.end()) {
    item->removeObserver(it->buffer);
    it->buffer = 0;
    // Erased last, as the iterator is used until here. A record that still has an end token is
    // kept, or there would be no way left to remove that observer.
    if (!it->end) itemObservations_.erase(it);
  }
}

void QRNVideoPlayerController::observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, const void*,
                                                                           const platform::Value& change,
                                                                           const void* context) {
  if (context == nullptr) {
    platform::Log::linef("%s - Ignoring context = nil for keyPath = %s", __func__, keyPath.c_str());
    return;
  }
  if (context == kStatusContext) {
    // A change without a new value becomes an empty value, which handlePlayerItemStatus() treats
    // as status 0, unknown.
    platform::Value status = change.is_object() && change.contains("new") ? change["new"] : platform::Value();
    std::weak_ptr<QRNVideoPlayerController> weak = weak_from_this();
    // The notice may arrive on another thread, while the handler touches views and the delegate,
    // so it runs on the main loop.
    platform::RunLoop::main().post([weak, status] {
      if (auto self = weak.lock()) self->handlePlayerItemStatus(status);
    });
  } else if (context == kMetadataContext) {
    playerMetadataDidChange(change);
  } else if (context == kBufferContext) {
    auto item = playerItem();
    // The change is just a prompt to look; the answer is read from the current item, so a change
    // to false reports nothing.
    if (keyPath == "playbackLikelyToKeepUp" && item && item->isPlaybackLikelyToKeepUp()) {
      if (auto d = delegate()) d->videoPlayerHasEnoughBuffer(*this);
    }
  }
}

void QRNVideoPlayerController::handlePlayerItemStatus(const platform::Value& value) {
  if (released_) return;
  // Anything that is not a number counts as 0, so it is logged as unknown and goes no further.
  long status = value.is_number() ? value.get<long>() : 0;
  auto self = shared_from_this();
  switch (status) {
    case 0:
      platform::Log::line("AVPlayerItemStatusUnknown");
      return;
    case 2:
      platform::Log::line("AVPlayerItemStatusFailed");
      // On failure the delegate hears of the failed asset first, then of the error, and then, if
      // it handles that call, that the item has finished.
      if (auto d = delegate()) d->videoPlayerDidFailToPlayAsset(*this);
      triggerPlayerError(platform::Error::make(kErrorDomain, kAssetErrorCode));
      return;
    case 1:
      break;
    default:
      return;
  }
  auto session = media::AudioSession::sharedInstance();
  // The category is set before activation, so the session becomes active as a playback session.
  session->setCategoryError(media::AVAudioSessionCategoryPlayback);
  session->setActiveError(true);
  if (auto item = playerItem()) {
    // The item's duration, known at readiness: reading the asset's would inspect the source on this thread.
    if (item->duration().isValid())
      videoDurationRetrieved();
    else
      triggerPlayerError(platform::Error::make(kDurationErrorDomain, kDurationErrorCode));
  }
  // An error reported above reaches the delegate, which may tear the controller down in response.
  // An invalid duration does not by itself stop the steps below.
  if (released_) return;
  videoStateChanged();
  if (playerControls_) playerControls_->hideLoadingIndicator();
  if (player_) {
    player_->setClosedCaptionDisplayEnabled(AppSettings::getClosedCaptionEnabled());
    // Reads the setting back from the player, so the controls show what is really in force.
    if (playerControls_) playerControls_->setClosedCaptionEnabled(player_->isClosedCaptionDisplayEnabled());
  }
  if (auto d = delegate()) d->videoPlayerDidStartPlayingItemWithUrl(*this, contentURL_);
  if (hideUntilReady_ && containerView_) {
    // The local copy keeps the container alive for the animation even if a teardown resets the
    // member meanwhile.
    auto container = containerView_;
    ui::View::animateWithDurationAnimations(0.4, [container] { container->setAlpha(1); });
  }
}

void QRNVideoPlayerController::audioRouteDidChanged(const platform::Notification& notification) {
  if (AudioSessionNotificationUtil::headphonesUnplugged(notification)) handleHeadphonesUnplugged();
}

void QRNVideoPlayerController::audioSessionInterruptionNotificationReceived(const platform::Notification& notification) {
  // The key may be absent, so the pointer is tested before use. Only the start of an interruption
  // is acted on; its end does not resume playback here.
  const auto* type = platform::find(notification.userInfo, media::AVAudioSessionInterruptionTypeKey);
  if (type && type->is_number() && type->get<long>() == media::AVAudioSessionInterruptionTypeBegan) pause();
}

void QRNVideoPlayerController::playerItemDidReachEnd(const platform::Notification*) {
  auto d = delegate();
  // A delegate that does not handle the call leaves the end observer registered.
  if (!d || !d->respondsToVideoPlayerDidFinishPlayingItemWithUrl()) return;
  auto self = shared_from_this();
  d->videoPlayerDidFinishPlayingItemWithUrl(*this, contentURL_);
  auto item = playerItem();
  for (auto& o : itemObservations_) {
    if (item && o.item.lock() == item && o.end) {
      platform::NotificationCenter::defaultCenter()->removeObserver(o.end);
      // With the token cleared, the finish is not reported again by this observer;
      // addPlayerObservers() can register a new one. After a teardown there is no current item and
      // nothing matches.
      o.end = 0;
    }
  }
}

void QRNVideoPlayerController::triggerPlayerError(const platform::Error& error) {
  auto self = shared_from_this();
  if (auto d = delegate()) d->videoPlayerDidReturnWithError(*this, error);
  // An error also counts as the end of the item, so a delegate waiting for the finish can move on.
  // Null is passed because no notification exists, and the handler does not read it.
  playerItemDidReachEnd(nullptr);
}
