/*
 * Plays an optional intro clip and then a looping clip over a still image, and leaves through an
 * optional frame animation once a stop is asked for. The factory builds the player and registers
 * the observers; playback starts when both startAnimating has been called and the item is ready,
 * in either order. A stop during playback only sets a flag, which the time observers and the
 * end-of-item notification read at the next stopping point. All endings meet in
 * handleVideoReachedEnd, which tears the player down once and then runs the exit transition or the
 * stop block.
 */
#include "shell/VideoLoadingView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "shell/Animations.h"
#include "shell/AudioSessionNotificationUtil.h"
#include "shell/SafeObservable.h"
#include "shell/Utilities.h"

namespace {

// The zero range stands for "no clip": a clip that was not given or could not be read, or an intro
// already cut out of the composition.
bool isZeroRange(const media::TimeRange& r) { return r == media::TimeRange::zero(); }

}  // namespace

std::shared_ptr<VideoLoadingView> VideoLoadingView::initWithIntroVideoPathLoopVideoPathFirstFrameImage(
    std::optional<std::string> introVideoPath, std::optional<std::string> loopVideoPath,
    std::shared_ptr<ui::Image> firstFrameImage) {
  auto view = std::make_shared<VideoLoadingView>();
  view->commonInitWithFirstFrameImage(std::move(firstFrameImage));

  std::optional<std::string> introURL, loopURL;
  if (introVideoPath) introURL = media::normalizedMediaURL(*introVideoPath);
  if (loopVideoPath) loopURL = media::normalizedMediaURL(*loopVideoPath);
  // The loop clip alone decides on a composition. An intro without a loop is played directly from
  // its address and is not restarted at its end.
  view->shouldLoopVideo_ = loopURL.has_value();

  if (view->shouldLoopVideo_) {
    view->player_ = view->createCompositionPlayerWithIntroVideoURLLoopVideoURL(introURL, loopURL);
  } else if (introURL) {
    view->player_ = media::Player::playerWithURL(*introURL);
  } else {
    // Nothing to play: the player never becomes ready, and a stop goes straight to the exit.
    view->player_ = std::make_shared<media::Player>();
  }
  // The clip is part of the screen: it never goes to a wireless display.
  view->player_->setAllowsExternalPlayback(false);

  view->videoPlayerView_ = std::make_shared<VideoPlayerView>();
  view->videoPlayerView_->setPlayer(view->player_);
  view->videoPlayerView_->setFillMode(ui::LayerVideoGravity::ResizeAspectFill);
  // The player view stays transparent until playVideo, so the still image shows while the clip
  // loads.
  view->videoPlayerView_->setAlpha(0);
  // Needs player_ to be set already, because the observers attach to its current item.
  view->addObservers();
  view->addSubview(view->videoPlayerView_);
  ui::ConstraintMaker::makeConstraints(view->videoPlayerView_,
                                       [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });

  view->videoBackgroundImageView_ = std::make_shared<ui::ImageView>(view->imageView_->image());
  view->videoBackgroundImageView_->setContentMode(view->imageView_->contentMode());
  view->insertSubviewBelowSubview(view->videoBackgroundImageView_, view->videoPlayerView_);
  ui::ConstraintMaker::makeConstraints(view->videoBackgroundImageView_,
                                       [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
  return view;
}

// The notification centre knows this view by its raw address, so the registration has to go before
// the object does. After a normal ending this call does nothing.
VideoLoadingView::~VideoLoadingView() { removeObservers(); }

void VideoLoadingView::setupExitTransitionWithImagesPatternFpsStartFrameIndex(const std::string& pattern, double fps,
                                                                              int startFrameIndex) {
  auto frames = Utilities::imagesWithPatternStartIndexCacheImage(pattern, startFrameIndex, false);
  // The first frame is taken before the list is moved away below. It also acts as the switch for
  // the exit: when the pattern yields no frames it is null, and handleVideoReachedEnd calls the
  // stop block directly. playVideo reads it too, so the transition should be set up before the
  // animation starts.
  exitTransitionFirstFrameImage_ = frames.empty() ? nullptr : frames.front();
  if (imageView_) Animations::setupAnimationWithImagesFpsRepeatCount(*imageView_, std::move(frames), fps, 1);
}

// --- Composition ---

media::TimeRange VideoLoadingView::insertAssetWithURLNumberOfCopiesToComposition(const std::optional<std::string>& url,
                                                                                 long numberOfCopies,
                                                                                 media::Composition& composition) {
  if (!url || url->empty()) return media::TimeRange::zero();
  auto asset = media::Asset::URLAssetWithURL(*url);
  if (!asset) return media::TimeRange::zero();
  media::MediaTime duration = asset->duration();
  // A clip that cannot be read counts as no clip, so a missing intro leaves a loop-only composition.
  if (!duration.isNumeric() || duration.value <= 0) return media::TimeRange::zero();
  // The range is in the clip's own time and starts at 0. For the intro, inserted first, it is also
  // its place in the composition, which is why it can later be passed to removeTimeRange. The
  // loop's copies lie behind the intro, so of its range only the duration is meaningful there.
  auto range = media::TimeRange::make(media::MediaTime::make(0, duration.timescale), duration);
  platform::Error error;
  // Inserting at the composition's current duration appends. With a 2-second intro and a 4-second
  // loop, the copies of the loop start at 2, 6, 10 and so on.
  if (!composition.insertTimeRangeOfAssetAtTimeError(range, asset, composition.duration(), &error)) {
    return media::TimeRange::zero();
  }
  // The clip appears exactly as many times as asked for (the first copy above included).
  for (long copy = 1; copy < numberOfCopies; ++copy) {
    composition.insertTimeRangeOfAssetAtTimeError(range, asset, composition.duration());
  }
  return range;
}

std::shared_ptr<media::Composition> VideoLoadingView::makeAssetCompositionWithIntroVideoURLLoopVideoURL(
    const std::optional<std::string>& introURL, const std::optional<std::string>& loopURL) {
  auto composition = media::Composition::composition();
  // The intro has to go in first: it must start at time 0 both to play first and to be cut out by
  // its range later.
  introTimeRange_ = insertAssetWithURLNumberOfCopiesToComposition(introURL, 1, *composition);
  loopTimeRange_ = insertAssetWithURLNumberOfCopiesToComposition(loopURL, kLoopCopies, *composition);
  return composition;
}

std::shared_ptr<media::Player> VideoLoadingView::createCompositionPlayerWithIntroVideoURLLoopVideoURL(
    const std::optional<std::string>& introURL, const std::optional<std::string>& loopURL) {
  // The composition is kept as a member because the intro is later removed from it and further
  // player items are made from it.
  loopComposition_ = makeAssetCompositionWithIntroVideoURLLoopVideoURL(introURL, loopURL);
  auto player = media::Player::playerWithPlayerItem(media::PlayerItem::playerItemWithAsset(loopComposition_));
  std::weak_ptr<VideoLoadingView> weak = std::static_pointer_cast<VideoLoadingView>(shared_from_this());
  std::weak_ptr<media::Player> weakPlayer = player;

  if (isZeroRange(introTimeRange_)) {
    // Loop only (the game preloader): every pass is a stopping point.
    if (!isZeroRange(loopTimeRange_)) {
      // The interval is one pass of the loop. With a 4-second clip, a stop asked for at second 5
      // takes effect at second 8, where the picture is back at a loop boundary. A call at the
      // start of playback is harmless, as no stop is pending then.
      loopPeriodicObserver_ =
          player->addPeriodicTimeObserverForIntervalUsingBlock(loopTimeRange_.duration, [weak](media::MediaTime) {
            auto self = weak.lock();
            if (self && self->wasVideoStillPlayingWhenStopAnimationCalled_) self->handleVideoReachedEnd();
          });
    }
    return player;
  }

  // The periodic observer also fires when playback starts; the flag, set a third of a second in, keeps that
  // first call from counting as the end of the intro.
  auto introStarted = std::make_shared<bool>(false);
  // The token exists only after the registration returns, yet the block needs it to remove itself,
  // so both share it through a pointer. The block holds the player weakly, since the player holds
  // the block.
  auto startToken = std::make_shared<media::TimeObserverToken>(0);
  *startToken = player->addBoundaryTimeObserverForTimesUsingBlock(
      {player->currentTime() + media::MediaTime::make(1, 3)}, [introStarted, startToken, weakPlayer] {
        *introStarted = true;
        if (auto p = weakPlayer.lock()) p->removeTimeObserver(*startToken);
      });
  startPeriodicObserver_ = *startToken;
  // With a 5-second intro, the call at 0 is ignored, the flag is set after a third of a second,
  // and the call at second 5 hands over to the loop.
  introPeriodicObserver_ =
      player->addPeriodicTimeObserverForIntervalUsingBlock(introTimeRange_.duration, [weak, introStarted](media::MediaTime) {
        if (!*introStarted) return;
        if (auto self = weak.lock()) self->handleIntroReachedEnd();
      });
  return player;
}

void VideoLoadingView::handleIntroReachedEnd() {
  if (!player_) return;
  // The intro's observer would fire again after another intro length and register a second loop
  // observer, so it is removed before the loop's observer is added.
  player_->removeTimeObserver(introPeriodicObserver_);
  introPeriodicObserver_ = 0;
  std::weak_ptr<VideoLoadingView> weak = std::static_pointer_cast<VideoLoadingView>(shared_from_this());
  auto armed = std::make_shared<bool>(false);
  // First call: arms (or ends the video when a stop came during the intro). Second call: the intro is cut
  // out, so the next item starts with the loop. Every later call is a stopping point.
  loopPeriodicObserver_ =
      player_->addPeriodicTimeObserverForIntervalUsingBlock(loopTimeRange_.duration, [weak, armed](media::MediaTime) {
        auto self = weak.lock();
        if (!self) return;
        if (!isZeroRange(self->introTimeRange_) && *armed) {
          // The range fits because the intro lies at the very start of the composition. Clearing
          // introTimeRange_ afterwards makes this branch run once. A stop pending at this call is
          // not looked at here and waits for a later stopping point.
          if (self->loopComposition_) self->loopComposition_->removeTimeRange(self->introTimeRange_);
          self->introTimeRange_ = media::TimeRange::zero();
          return;
        }
        *armed = true;
        if (self->wasVideoStillPlayingWhenStopAnimationCalled_) self->handleVideoReachedEnd();
      });
}

// --- Observers ---

void VideoLoadingView::addObservers() {
  if (!player_) return;
  observing_ = true;
  std::weak_ptr<VideoLoadingView> weak = std::static_pointer_cast<VideoLoadingView>(shared_from_this());
  auto center = platform::NotificationCenter::defaultCenter();
  observedEndItem_ = player_->currentItem();
  if (observedEndItem_) {
    center->addObserver(this, media::AVPlayerItemDidPlayToEndTimeNotification, observedEndItem_,
                        [weak](const platform::Notification& n) {
                          if (auto self = weak.lock()) self->videoPlayerDidReachEnd(n);
                        });
  }
  observeStatusOfCurrentItem();
  center->addObserver(this, media::AVAudioSessionRouteChangeNotification, media::AudioSession::sharedInstance(),
                      [weak](const platform::Notification& n) {
                        if (auto self = weak.lock()) self->audioRouteDidChange(n);
                      });
  center->addObserver(this, media::AVAudioSessionInterruptionNotification, nullptr,
                      [weak](const platform::Notification& n) {
                        if (auto self = weak.lock()) self->audioSessionInterruptionReceived(n);
                      });
}

// Used for the first item and again after each replacement. The initial option reports the present
// status at once, so an item that is already ready is not missed.
void VideoLoadingView::observeStatusOfCurrentItem() {
  observedStatusItem_ = player_ ? player_->currentItem() : nullptr;
  if (!observedStatusItem_) return;
  std::weak_ptr<VideoLoadingView> weak = std::static_pointer_cast<VideoLoadingView>(shared_from_this());
  statusObservation_ = observedStatusItem_->addObserverForKeyPath(
      "status", media::kObservingNew | media::kObservingInitial,
      [weak](const std::string&, const platform::Value& change) {
        if (auto self = weak.lock()) self->statusChanged(change);
      });
}

// Reached from the ending and again from the destructor; observing_ turns the second call into a
// no-op. It must run while player_ is still set, or the loop's time observer could not be removed
// from it.
void VideoLoadingView::removeObservers() {
  if (!observing_) return;
  observing_ = false;
  platform::NotificationCenter::defaultCenter()->removeObserver(this);
  observedEndItem_.reset();
  if (observedStatusItem_) {
    SafeObservable::removeObserverSafelyForKeyPath(*observedStatusItem_, statusObservation_, "status");
  }
  observedStatusItem_.reset();
  statusObservation_ = 0;
  if (player_ && loopPeriodicObserver_) player_->removeTimeObserver(loopPeriodicObserver_);
  loopPeriodicObserver_ = 0;
}

void VideoLoadingView::statusChanged(const platform::Value& change) {
  const auto* value = platform::find(change, "new");
  // Other statuses are ignored, so a clip that fails to load leaves the still image in place, and
  // a later stop finds the player idle and goes straight to the exit.
  if (!value || !value->is_number() || value->get<long>() != long(media::PlayerItemStatus::ReadyToPlay)) return;
  videoReadyToPlay_ = true;
  // The request stays set after the first start, so a replacement item that becomes ready is
  // played as well.
  if (shouldPlayVideo_) playVideo();
}

// --- Playing and stopping ---

void VideoLoadingView::startAnimating() {
  if (videoReadyToPlay_) {
    playVideo();
  } else {
    shouldPlayVideo_ = true;
  }
}

void VideoLoadingView::playVideo() {
  // A ready report or a start that comes after the ending finds no player and does nothing.
  if (!player_ || !videoPlayerView_) return;
  videoPlayerView_->setAlpha(1);
  player_->play();
  if (exitTransitionFirstFrameImage_) {
    // The exit's first frame lies under the video before the video goes, so the hand-over shows no seam.
    std::weak_ptr<VideoLoadingView> weak = std::static_pointer_cast<VideoLoadingView>(shared_from_this());
    // For the first second the old still remains beneath the video. The view is checked again when
    // the delay is over, since the video may have ended and removed it by then.
    platform::RunLoop::main().postDelayed(1.0, [weak] {
      auto self = weak.lock();
      if (self && self->videoBackgroundImageView_) {
        self->videoBackgroundImageView_->setImage(self->exitTransitionFirstFrameImage_);
      }
    });
  }
}

void VideoLoadingView::stopAnimating(std::function<void()> completion) {
  // The base class takes the completion first, because handleVideoReachedEnd may run within this
  // very call and go on to animationStopBlock_.
  LoadingView::stopAnimating(std::move(completion));
  // A running clip is left to reach its next stopping point. A rate of 0 means there is no such
  // point to wait for, as when the clip never started, so the ending runs at once.
  if (player_ && player_->rate() != 0) {
    wasVideoStillPlayingWhenStopAnimationCalled_ = true;
  } else {
    handleVideoReachedEnd();
  }
}

void VideoLoadingView::videoPlayerDidReachEnd(const platform::Notification&) {
  std::weak_ptr<VideoLoadingView> weak = std::static_pointer_cast<VideoLoadingView>(shared_from_this());
  // The work is put off to the main run loop, so the item is not replaced while its own
  // notification is being delivered. A loop pass may end the video in between, hence the check of
  // videoEnded_.
  platform::RunLoop::main().post([weak] {
    auto self = weak.lock();
    if (!self || self->videoEnded_) return;
    if (self->wasVideoStillPlayingWhenStopAnimationCalled_) {
      self->handleVideoReachedEnd();
    } else if (self->shouldLoopVideo_ && self->player_ && self->loopComposition_) {
      // The status observer must leave the old item first: observeStatusOfCurrentItem overwrites
      // both the item and the token needed to remove it.
      if (self->observedStatusItem_) {
        SafeObservable::removeObserverSafelyForKeyPath(*self->observedStatusItem_, self->statusObservation_, "status");
      }
      // The new item is made from the composition as it is now, so it begins with the loop if the
      // intro has been cut out by then.
      self->player_->replaceCurrentItemWithPlayerItem(media::PlayerItem::playerItemWithAsset(self->loopComposition_));
      self->observeStatusOfCurrentItem();
    }
  });
}

void VideoLoadingView::handleVideoReachedEnd() {
  // The end of the item and a loop pass can both find a stop pending; the video ends once.
  if (videoEnded_) return;
  videoEnded_ = true;
  // The order matters: the observers go while the player still exists, then the player is paused
  // and detached from its view, and only then released. Removing the two video layers leaves
  // imageView_ free to show the exit frames.
  removeObservers();
  if (player_) player_->pause();
  if (videoPlayerView_) {
    videoPlayerView_->setPlayer(nullptr);
    videoPlayerView_->removeFromSuperview();
    videoPlayerView_.reset();
  }
  player_.reset();
  if (videoBackgroundImageView_) {
    videoBackgroundImageView_->removeFromSuperview();
    videoBackgroundImageView_.reset();
  }
  if (exitTransitionFirstFrameImage_) {
    startExitTransition();
  } else if (animationStopBlock_) {
    animationStopBlock_();
  }
}

void VideoLoadingView::startExitTransition() {
  auto label = copyrightMessageLabel_;
  auto logo = mvpdLogoImageView_;
  ui::View::animateWithDurationAnimations(0.4, [label, logo] {
    if (label) label->setAlpha(0);
    if (logo) logo->setAlpha(0);
  });
  if (imageView_) {
    // Without a still image, the old first frame cannot come back once the frames have played
    // through.
    imageView_->setImage(nullptr);
    imageView_->startAnimating();
  }
  if (animationStopBlock_) callAnimationStopBlockAfterExitTransitionEnded();
}

// Checks whether the frames are still running and, if so, looks again after one full animation
// duration. With 1.5 seconds, the checks fall at 0, 1.5 and, if it is still running then, 3. The
// image view is released before the stop block runs. The wait holds this view weakly, so if the
// view goes in the meantime the block is not called.
void VideoLoadingView::callAnimationStopBlockAfterExitTransitionEnded() {
  if (!imageView_ || !imageView_->isAnimating()) {
    releaseImageView();
    if (animationStopBlock_) animationStopBlock_();
    return;
  }
  std::weak_ptr<VideoLoadingView> weak = std::static_pointer_cast<VideoLoadingView>(shared_from_this());
  platform::RunLoop::main().postDelayed(imageView_->animationDuration(), [weak] {
    if (auto self = weak.lock()) self->callAnimationStopBlockAfterExitTransitionEnded();
  });
}

// --- Audio ---

void VideoLoadingView::audioRouteDidChange(const platform::Notification& notification) {
  // Pulled-out headphones pause playback; the clip goes on through the speaker.
  if (AudioSessionNotificationUtil::headphonesUnplugged(notification) && player_) {
    player_->pause();
    player_->play();
  }
}

// The notification's content is not read, so each interruption message gets the same answer:
// playback is paused and started again.
void VideoLoadingView::audioSessionInterruptionReceived(const platform::Notification&) {
  if (!player_) return;
  player_->pause();
  player_->play();
}
