/*
 * Runs the video of one slide. Setting a slide attaches the observers and gives the address to a
 * player made on demand; the player's callbacks then keep videoPlaying_ and playCount_ up to date
 * and pass the news to the delegate. Both ways of ending meet in stopVideo, which reads
 * videoPlaying_ to tell an interruption from a finish, so that flag must be right before the call.
 * playCount_ decides whether a refresh replays, and goes back to zero when the cell disappears or
 * is reused.
 */
#include "browse/SlideShowVideoPlayerCell.h"

#include "browse/FeaturedViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Application.h"

using platform::NotificationCenter;
using namespace ui;

SlideShowVideoPlayerCell::SlideShowVideoPlayerCell(const Rect& frame) : SlideShowCollectionViewCell(frame) {}

// The observers are registered under this pointer and must go with the cell. videoPlayer() hands
// out shared ownership, so the player may outlive the cell and is detached from it here.
SlideShowVideoPlayerCell::~SlideShowVideoPlayerCell() {
  NotificationCenter::defaultCenter()->removeObserver(this);
  if (videoPlayer_) videoPlayer_->setDelegate({});
}

// The observers need the cell's owner, which the constructor does not know yet: they are added on the
// first slide.
void SlideShowVideoPlayerCell::observe() {
  // Every new slide comes through here; without the flag a reused cell would handle each
  // notification several times.
  if (observing_) return;
  observing_ = true;
  // The handlers hold the cell weakly, since a strong pointer stored in the notification center
  // would keep it alive and its destructor, which removes them, would never run.
  std::weak_ptr<SlideShowVideoPlayerCell> weak = std::static_pointer_cast<SlideShowVideoPlayerCell>(shared_from_this());
  auto center = NotificationCenter::defaultCenter();
  center->addObserver(this, kApplicationWillResignActiveNotification, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->willResignActive();
  });
  center->addObserver(this, kApplicationDidBecomeActiveNotification, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->didBecomeActive();
  });
  center->addObserver(this, kFeaturedViewControllerWillDisappear, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->featuredViewControllerWillDisappear();
  });
  center->addObserver(this, media::AVAudioSessionInterruptionNotification, nullptr,
                      [weak](const platform::Notification& n) {
                        if (auto self = weak.lock()) self->audioSessionInterruptionReceived(n);
                      });
}

// A getter with side effects: the first call builds the player, makes the cell its delegate and
// puts its view above the picture. Code that must not create a player tests videoPlayer_ instead.
// The cell has to be owned by a shared_ptr, as shared_from_this is used.
std::shared_ptr<SlideshowPlayerController> SlideShowVideoPlayerCell::videoPlayer() {
  if (videoPlayer_) return videoPlayer_;
  videoPlayer_ = SlideshowPlayerController::init();
  videoPlayer_->setDelegate(std::static_pointer_cast<SlideShowVideoPlayerCell>(shared_from_this()));
  videoPlayer_->setAutoPlay(true);
  videoPlayer_->setHideUntilReady(true);
  insertSubviewAboveSubview(videoPlayer_->view(), backgroundImageView());
  videoPlayer_->view()->setFrame(bounds());
  if (style() == SlideShowStyleDetail) hideLabels();
  else if (slideDataModelHasLabelsToShow()) gradientView()->setAlpha(1);
  return videoPlayer_;
}

void SlideShowVideoPlayerCell::setSlideDataModel(std::shared_ptr<SlideDataModel> slide) {
  observe();
  // The base class takes the slide first, because updatePlayerView reads the address back through
  // slideDataModel().
  SlideShowCollectionViewCell::setSlideDataModel(std::move(slide));
  updatePlayerView();
}

void SlideShowVideoPlayerCell::updatePlayerView() {
  videoPlaying_ = false;
  auto player = videoPlayer();
  player->setContentURL(slideDataModel() ? slideDataModel()->slideVideoURL() : std::string());
  // updateCell takes the view out when no replay is due, while the player itself is kept; a new
  // slide has to put it back.
  if (!player->view()->superview()) insertSubviewAboveSubview(player->view(), backgroundImageView());
  std::weak_ptr<View> weakView = player->view();
  View::animateWithDurationAnimations(kFadeDuration, [weakView] {
    if (auto v = weakView.lock()) v->setAlpha(1);
  });
}

// Stops the player in either case, then replays or uncovers the still picture. The player survives
// the removal, so a later slide can use it again.
void SlideShowVideoPlayerCell::updateCell() {
  auto player = videoPlayer();
  player->stop();
  if (shouldReplayVideo()) {
    if (!player->view()->superview()) insertSubviewAboveSubview(player->view(), backgroundImageView());
    player->play();
    ++playCount_;
  } else {
    player->view()->removeFromSuperview();
  }
}

// With a repeat count of 2 and one start counted, refreshes at counts 1 and 2 replay and the one
// at 3 does not. A repeat count of 0 allows none after the first start, since 0 >= 1 is false.
bool SlideShowVideoPlayerCell::shouldReplayVideo() const {
  if (!slideDataModel()) return false;
  if (slideDataModel()->isInfiniteLoopVideo()) return true;
  return slideDataModel()->slideVideoRepeatCount() >= playCount_;
}

void SlideShowVideoPlayerCell::cellDidDisappear() {
  // The test is needed because stopVideo reports a finish when nothing is playing; a video that
  // had already ended would be reported twice.
  if (videoPlaying_) stopVideo();
  playCount_ = 0;
}

void SlideShowVideoPlayerCell::dropPlayer() {
  if (!videoPlayer_) return;
  videoPlayer_->view()->removeFromSuperview();
  // Detached before stop(), so that stopping sends no callback to the cell. The next videoPlayer()
  // call builds a new player.
  videoPlayer_->setDelegate({});
  videoPlayer_->stop();
  videoPlayer_.reset();
}

void SlideShowVideoPlayerCell::stopVideo() {
  // The delegate may let go of the cell or give it another slide during the call, so the cell is
  // kept alive and the slide is held in a local.
  auto keep = shared_from_this();
  auto slide = slideDataModel();
  if (videoPlaying_) {
    dropPlayer();
    // Cleared before the delegate is told, so a call back into cellDidDisappear does not report a
    // second interruption. The finish branch leaves the player in place, and its last picture with
    // it.
    videoPlaying_ = false;
    if (auto d = delegate()) d->slideShowVideoPlayerCellDidInterruptPlayingVideoWithDataModel(*this, slide);
  } else if (auto d = delegate()) {
    d->slideShowVideoPlayerCellDidFinishPlayingVideoWithDataModel(*this, slide);
  }
}

void SlideShowVideoPlayerCell::willResignActive() {
  auto player = videoPlayer();
  if (player->isPlaying()) player->pause();
}

void SlideShowVideoPlayerCell::didBecomeActive() {
  auto player = videoPlayer();
  if (!player->isPlaying()) player->resume();
}

void SlideShowVideoPlayerCell::featuredViewControllerWillDisappear() {
  // Going through videoPlayer() here would create a player merely to stop it.
  if (videoPlayer_) cellDidDisappear();
}

// Only the end of an interruption plays the video again: the system pauses it when one begins, and playing
// it then would fight the interruption.
void SlideShowVideoPlayerCell::audioSessionInterruptionReceived(const platform::Notification& notification) {
  if (!notification.userInfo.is_object()) return;
  long type = notification.userInfo.value(media::AVAudioSessionInterruptionTypeKey, -1L);
  if (type != media::AVAudioSessionInterruptionTypeEnded) return;
  std::weak_ptr<SlideShowVideoPlayerCell> weak = std::static_pointer_cast<SlideShowVideoPlayerCell>(shared_from_this());
  platform::RunLoop::main().postDelayed(kInterruptionResumeDelay, [weak] {
    auto self = weak.lock();
    // During the delay the cell may have been destroyed, reused or stripped of its player, so each
    // is checked again when the task runs.
    if (!self || !self->videoPlayer_ || !self->videoPlayer_->player()) return;
    self->videoPlayer_->player()->pause();
    self->videoPlayer_->player()->play();
  });
}

void SlideShowVideoPlayerCell::prepareForReuse() {
  SlideShowCollectionViewCell::prepareForReuse();
  // Drops the player directly instead of calling stopVideo, so reuse is not reported to the
  // delegate.
  dropPlayer();
  videoPlaying_ = false;
  playCount_ = 0;
}

void SlideShowVideoPlayerCell::layoutSubviews() {
  SlideShowCollectionViewCell::layoutSubviews();
  if (videoPlayer_) videoPlayer_->view()->setFrame(bounds());
}

void SlideShowVideoPlayerCell::videoPlayerHasEnoughBuffer(SlideshowPlayerController& player) { player.play(); }

void SlideShowVideoPlayerCell::videoPlayerDidFailToPlayAsset(SlideshowPlayerController&) {
  if (!slideDataModel()) return;
  auto keep = shared_from_this();
  if (auto d = delegate()) d->slideShowVideoPlayerCellDidFailToPlayVideoWithURL(*this, slideDataModel()->slideVideoURL());
}

void SlideShowVideoPlayerCell::videoPlayerDidStartPlayingItemWithUrl(SlideshowPlayerController&, const std::string& url) {
  // A callback for the address of an earlier slide can arrive after the cell has been given a new
  // one; it must not change the state of the new slide.
  if (!slideDataModel() || url != slideDataModel()->slideVideoURL()) return;
  videoPlaying_ = true;
  ++playCount_;
  auto keep = shared_from_this();
  if (auto d = delegate()) d->slideShowVideoPlayerCellDidStartPlayingVideoWithDataModel(*this, slideDataModel());
}

void SlideShowVideoPlayerCell::videoPlayerDidFinishPlayingItemWithUrl(SlideshowPlayerController&, const std::string& url) {
  if (!slideDataModel() || url != slideDataModel()->slideVideoURL()) return;
  // Cleared at once, so that the stopVideo posted below takes the finish branch. Posting lets the
  // player's callback return before the delegate runs, and the weak pointer covers a cell that is
  // gone by then.
  videoPlaying_ = false;
  std::weak_ptr<SlideShowVideoPlayerCell> weak = std::static_pointer_cast<SlideShowVideoPlayerCell>(shared_from_this());
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->stopVideo();
  });
}
