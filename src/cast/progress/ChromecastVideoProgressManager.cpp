/*
 * Follows the playback of cast media through notifications and runs a one-second tick that moves
 * the stream position on between receiver reports. A tick checks the ad breaks, stores the content
 * time as the video's progress and informs the delegate. The handlers write mediaData_,
 * connectionState_ and playerState_, which the tick and the helpers read, so the order of the
 * assignments in the handlers matters. Finishing, loading or disconnecting drops the media, the ad
 * controller and the show model, and later statuses build them again.
 */
#include "cast/progress/ChromecastVideoProgressManager.h"

#include "cast/ui/ChromecastManager.h"
#include "config/AppSettings.h"
#include "favorites/FavoritesManager.h"
#include "playback/VideoManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "shell/ErrorManager.h"
#include "shell/UniversalAlert.h"

#include <cmath>

std::shared_ptr<ChromecastVideoProgressManager> ChromecastVideoProgressManager::init() {
  auto m = std::make_shared<ChromecastVideoProgressManager>();
  // Registration has to follow make_shared: in a constructor weak_from_this() is still empty, and
  // the handlers would never find their object.
  m->addNofiticationCenter();
  return m;
}

ChromecastVideoProgressManager::~ChromecastVideoProgressManager() {
  auto center = platform::NotificationCenter::defaultCenter();
  // The expanded-controls observer captures nothing, so it would go on opening controls after the
  // manager is gone if it stayed registered.
  for (auto t : observers_) center->removeObserver(t);
  if (auto t = updateTimer_.lock()) t->invalidate();
}

void ChromecastVideoProgressManager::addNofiticationCenter() {
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<ChromecastVideoProgressManager> weak = weak_from_this();
  // The helper captures locals by reference and must not outlive this function; the stored
  // callback copies weak and handler instead. Its lock() keeps the manager alive while the handler
  // runs and makes a late delivery do nothing.
  auto on = [&](const char* name, void (ChromecastVideoProgressManager::*handler)(const platform::Notification&)) {
    observers_.push_back(center->addObserverForName(name, nullptr, [weak, handler](const platform::Notification& n) {
      if (auto self = weak.lock()) ((*self).*handler)(n);
    }));
  };
  on(kChromecastDidChangeStateNotification, &ChromecastVideoProgressManager::chromecastConnectionStateChangeNotificationReceived);
  on(kChromecastDidChangePlayerStateNotification, &ChromecastVideoProgressManager::chromecastPlayerStateDidChangeNotificationReceived);
  on(kChromecastErrorDetectedNotification, &ChromecastVideoProgressManager::chromecastErrorNotificationReceived);
  observers_.push_back(center->addObserverForName(kChromecastExpandedControlNotification, nullptr,
                                                  [](const platform::Notification&) {
                                                    VideoManager::instance()->openExpandedControlsIfNeeded();
                                                  }));
}

// Installs a new ad controller from the reply, then converts with it: after a break from 0 to 30,
// content 70 starts at stream 100. A reply without "playmanifest" gives a controller without
// groups, which returns the content time unchanged.
double ChromecastVideoProgressManager::startingCastTimeForVODatTimePlayManifest(double content, const platform::Value& reply) {
  auto* pm = reply.is_object() ? platform::find(reply, "playmanifest") : nullptr;
  chromecastAdController_ = chromecastAdControllerWithPlaymanifestData(pm ? *pm : platform::Value());
  return chromecastAdController_->timePassedWithAdsAtTime(static_cast<float>(content));
}

double ChromecastVideoProgressManager::timeAdjustedWithoutAdsAtTime(float stream) const {
  return chromecastAdController_ ? chromecastAdController_->adjustedVideoPosition(stream) : stream;
}

double ChromecastVideoProgressManager::timePassedWithAdsAtTime(float content) const {
  return chromecastAdController_ ? chromecastAdController_->timePassedWithAdsAtTime(content) : content;
}

// Nullopt means either no controller yet or a manifest without an ad list; an empty vector means a
// list without usable breaks.
std::optional<std::vector<std::shared_ptr<PlaymanifestAdGroupModel>>> ChromecastVideoProgressManager::adCueList() const {
  if (!chromecastAdController_) return std::nullopt;
  return chromecastAdController_->adGroupList();
}

std::shared_ptr<ChromecastVideoAdController> ChromecastVideoProgressManager::chromecastAdControllerWithPlaymanifestData(
    const platform::Value& pm) {
  auto c = ChromecastVideoAdController::initWithPlaymanifestData(pm);
  // The manager owns the controller, so the way back is weak; an owning pointer would keep both
  // alive for good.
  c->setDelegate(weak_from_this());
  return c;
}

// --- notifications ---------------------------------------------------------------------------------------

void ChromecastVideoProgressManager::chromecastPlayerStateDidChangeNotificationReceived(const platform::Notification& n) {
  // Finishing and releasing call out to the delegate, which may drop the last other reference to
  // the manager.
  auto self = shared_from_this();
  auto* state = platform::find(n.userInfo, kChromecastPlayerState);
  // A missing or non-numeric state reads as 0, which is ChromecastPlayerStateIdle.
  const ChromecastPlayerState s = state && state->is_number() ? state->get<long>() : 0;
  auto payload = chromecastPayload(n);
  std::shared_ptr<ChromecastMedia> m = payload ? payload->media : nullptr;
  if (m) {
    // Compares with the previous media, so it must run before mediaData_ is replaced below.
    if (mediaData_ && mediaData_->videoId() != m->videoId()) setChromecastShowModel(nullptr);
    // Statuses keep arriving for the same video; the flag and the held model keep them from
    // starting a second request. The flag is set before the request goes out, since setting it
    // afterwards would overwrite the reset done by a reply that arrives during the call.
    if (m->mediaType == 0 && !isRequestingShowModel_ && !chromecastShowModel_) {
      chromecastShowModel_ = ChromecastShowModel::init();
      chromecastShowModel_->setDelegate(weak_from_this());
      isRequestingShowModel_ = true;
      chromecastShowModel_->requestVideoDataWithVideoId(m->videoId().value_or(""));
    }
  }
  if (!(m && m->mediaType == 0) && m && m->mediaType == 1) {
    setChromecastShowModel(nullptr);
    VideoManager::instance()->setTileDataModel(nullptr);
  }
  // Stored before the state is handled, even when null. The Finished notification posted by
  // finishProgressMonitoring carries no media, so the nested run of this handler clears mediaData_
  // here and finishProgressMonitoring returns at once instead of posting again.
  mediaData_ = m;
  playerStateDidChangeChromecastMedia(s, m);
}

// Acts on the change from the recorded state p to s. playerState_ is written last because the
// helpers called in the switch read the old value: with Idle stored first, going from Playing to
// Idle while connected would make stopProgressMonitor skip the finish callback.
void ChromecastVideoProgressManager::playerStateDidChangeChromecastMedia(ChromecastPlayerState s,
                                                                         const std::shared_ptr<ChromecastMedia>& m) {
  const ChromecastPlayerState p = playerState_;
  auto d = delegate_.lock();
  switch (s) {
    case ChromecastPlayerStateIdle:
    case ChromecastPlayerStateStopped:
      // A repeated Idle or Stopped does nothing. On a real stop the delegate hears of it before
      // the release, while the media and the show model are still held.
      if (p != ChromecastPlayerStateIdle && p != ChromecastPlayerStateStopped &&
          connectionState_ == ChromecastConnectionStateConnected) {
        stopProgressMonitor();
        releaseProgressMonitor();
      }
      break;
    case ChromecastPlayerStatePlaying:
      // Playing right after Finished is ignored, so a late status cannot restart the tick; another
      // state, such as LoadingMedia, must be recorded first.
      if (p != ChromecastPlayerStateFinished) {
        // A new controller forgets which breaks were watched, so it is built only after buffering
        // or when there is none.
        if (p == ChromecastPlayerStateBuffering || !chromecastAdController_) setupChromecastVideoAdControllerWithMedia(m);
        startMonitoringToMedia(m);
      }
      break;
    case ChromecastPlayerStatePaused:
      // Takes over the receiver's position before saving, so the stored progress is not the tick's
      // estimate. The new controller reports no ad playing, so a pause inside a break still saves,
      // at the content time of the break's start.
      setupChromecastVideoAdControllerWithMedia(m);
      monitorSavedProgress(static_cast<float>(streamPosition_));
      isMonitoringProgressStarted_ = false;
      stopTick();
      updateMediaTypeToLiveStream(false);
      if (d) d->chromecastVideoProgressManagerDidPauseVOD(*this);
      break;
    case ChromecastPlayerStateResumed:
      if (p == ChromecastPlayerStatePaused) startMonitoringToMedia(m);
      break;
    case ChromecastPlayerStateFinished:
      // Must come before the release, which clears the mediaData_ it takes the video id from.
      finishProgressMonitoring();
      releaseProgressMonitor();
      break;
    case ChromecastPlayerStateLoadingMedia:
      releaseProgressMonitor();
      if (d) d->chromecastVideoProgressManagerDidStartLoadingVOD(*this);
      break;
    default:
      break;
  }
  // Unknown is not recorded, so Paused, Unknown, Resumed still counts as a resume after a pause.
  if (s != ChromecastPlayerStateUnknown) playerState_ = s;
}

void ChromecastVideoProgressManager::setupChromecastVideoAdControllerWithMedia(const std::shared_ptr<ChromecastMedia>& m) {
  if (!m) return;
  auto* pm = platform::find(m->playmanifestData, "playmanifest");
  // Media without a manifest gets a controller too; it leaves times unchanged, and because it is
  // not null, repeated Playing statuses do not build another.
  chromecastAdController_ = chromecastAdControllerWithPlaymanifestData(pm ? *pm : platform::Value());
  streamPosition_ = m->streamPosition;
  streamDuration_ = m->streamDuration;
}

void ChromecastVideoProgressManager::startMonitoringToMedia(const std::shared_ptr<ChromecastMedia>& m) {
  if (!isMonitoringProgressStarted_) {
    // The duration only grows here: with 1800 held, a report of 1500 is ignored.
    if (m && m->streamDuration > streamDuration_) streamDuration_ = m->streamDuration;
    startTick();
    isMonitoringProgressStarted_ = true;
  }
  // Runs on repeated Playing statuses as well and so corrects the drift of the tick; a reported 0
  // does not throw the position back.
  if (m && m->streamPosition > 0) streamPosition_ = m->streamPosition;
}

void ChromecastVideoProgressManager::startTick() {
  stopTick();
  std::weak_ptr<ChromecastVideoProgressManager> weak = weak_from_this();
  updateTimer_ = platform::Timer::scheduled(1.0, true, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->monitoringProgress();
  });
}

void ChromecastVideoProgressManager::stopTick() {
  // updateTimer_ does not own the timer, so dropping the pointer without invalidating would leave
  // it firing.
  if (auto t = updateTimer_.lock()) t->invalidate();
  updateTimer_.reset();
}

void ChromecastVideoProgressManager::monitoringProgress() {
  auto self = shared_from_this();
  streamPosition_ += 1.0;
  // Clears the live flag before the ad check, which sets it again inside a break; in the other
  // order ads would lose the flag. The ad check in turn precedes the save, which asks
  // isAdPlaying().
  updateMediaTypeToLiveStream(false);
  if (chromecastAdController_) chromecastAdController_->monitoringAdPlaybackAtTime(streamPosition_);
  saveProgressToFavoritesAtPosition(streamPosition_);
  monitorSavedProgress(static_cast<float>(streamPosition_));
  const long position = static_cast<long>(std::trunc(streamPosition_));
  const long duration = static_cast<long>(std::trunc(streamDuration_));
  // Compares whole seconds, so position 1800 ends a video of 1800.6. Media of type 1 does not end
  // by position.
  if (position >= 1 && position >= duration && mediaData_ && mediaData_->mediaType != 1) finishProgressMonitoring();
}

// Stores progress in content seconds and reports it. While buffering it reports loading instead,
// and during an ad it does nothing, so the stored value stays where the content stopped. Stream
// 100.7 after a break from 0 to 30 is cut to 100 and stored as 70.
void ChromecastVideoProgressManager::monitorSavedProgress(float t) {
  auto d = delegate_.lock();
  if (playerState_ == ChromecastPlayerStateBuffering) {
    if (d) d->chromecastVideoProgressManagerDidStartLoadingVOD(*this);
    return;
  }
  if (!(streamPosition_ > 0)) return;
  if (chromecastAdController_ && chromecastAdController_->isAdPlaying()) return;
  const double whole = std::trunc(t);
  const double c = chromecastAdController_ ? chromecastAdController_->adjustedVideoPosition(whole) : whole;
  if (mediaData_ && mediaData_->videoId())
    AppSettings::setProgressForVideoWithProgress(*mediaData_->videoId(), static_cast<long>(std::trunc(c)));
  if (d) {
    d->chromecastVideoProgressManagerDidChangeContentMedia(*this, chromecastShowModel_ ? chromecastShowModel_->tileData() : nullptr);
    d->chromecastVideoProgressManagerDidChangeProgressTime(*this, c);
  }
}

void ChromecastVideoProgressManager::saveProgressToFavoritesAtPosition(double position) {
  const double a = chromecastAdController_ ? chromecastAdController_->adjustedVideoPosition(position) : position;
  // Thins the ticks to content seconds divisible by 5: after a 30-second break at the start,
  // stream 100 is content 70 and passes, while 101 is content 71 and returns.
  if (static_cast<long>(std::trunc(a)) % 5 != 0) return;
  // The favourites store coalesces these pulses into one write of its document.
  platform::NotificationCenter::defaultCenter()->post(kSaveProgressToFavorites, shared_from_this());
  if (mediaData_ && mediaData_->videoId())
    AppSettings::setLastWatchedTimeStampForVideoTimeStamp(*mediaData_->videoId(), platform::Date::now());
}

void ChromecastVideoProgressManager::updateMediaTypeToLiveStream(bool live) {
  if (mediaData_) {
    // Media of a type other than 0 counts as live whatever the argument; for type 0 the caller
    // decides, and passes true during ads.
    mediaData_->liveStream = mediaData_->mediaType != 0 ? true : live;
    ChromecastManager::sharedInstance()->updateMediaContentTo(mediaData_);
  }
  if (!ChromecastManager::sharedInstance()->isLoadingCastData()) {
    if (auto d = delegate_.lock())
      d->chromecastVideoProgressManagerDidChangeContentMedia(*this, chromecastShowModel_ ? chromecastShowModel_->tileData() : nullptr);
  }
}

void ChromecastVideoProgressManager::finishProgressMonitoring() {
  // Makes a second finish of the same media harmless and ends the recursion started by the post
  // below.
  if (!mediaData_) return;
  // The video has ended, so its progress returns to 0 instead of staying at the last second.
  if (auto id = mediaData_->videoId()) AppSettings::setProgressForVideoWithProgress(*id, 0);
  if (auto d = delegate_.lock()) {
    d->chromecastVideoProgressManagerDidFinishVOD(*this);
    releaseProgressMonitor();
  }
  // Also reaches this manager's own handler, which records Finished in playerState_; when the tick
  // ends the video, this is how that state gets set.
  postChromecastNotification(kChromecastDidChangePlayerStateNotification,
                             {{{kChromecastPlayerState, ChromecastPlayerStateFinished}}});
}

void ChromecastVideoProgressManager::stopProgressMonitor() {
  // Loading and Idle have no playback to finish, but a disconnect is reported even from those.
  const bool send = (playerState_ != ChromecastPlayerStateLoadingMedia && playerState_ != ChromecastPlayerStateIdle) ||
                    connectionState_ == ChromecastConnectionStateDisconnected;
  if (!send) return;
  if (auto d = delegate_.lock()) d->chromecastVideoProgressManagerDidFinishVOD(*this);
}

// Drops what belongs to the current media and may run twice in a row. playerState_ and
// connectionState_ stay, because the next status is compared with them.
void ChromecastVideoProgressManager::releaseProgressMonitor() {
  stopTick();
  isMonitoringProgressStarted_ = false;
  isAdPlaying_ = false;
  chromecastAdController_.reset();
  mediaData_.reset();
  setChromecastShowModel(nullptr);
  VideoManager::instance()->setTileDataModel(nullptr);
}

void ChromecastVideoProgressManager::chromecastConnectionStateChangeNotificationReceived(const platform::Notification& n) {
  auto* state = platform::find(n.userInfo, kChromecastState);
  // Set before stopProgressMonitor runs, which tests for Disconnected. A missing state reads as 0,
  // ChromecastConnectionStateConnected.
  connectionState_ = state && state->is_number() ? state->get<long>() : 0;
  if (connectionState_ == ChromecastConnectionStateDisconnected) {
    auto self = shared_from_this();
    stopProgressMonitor();
    releaseProgressMonitor();
  }
}

void ChromecastVideoProgressManager::chromecastErrorNotificationReceived(const platform::Notification& n) {
  auto payload = chromecastPayload(n);
  const long code = payload && payload->error ? payload->error->code : 0;
  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(code, "ChromecastVideoProgressManager",
                                                                mediaData_ ? mediaData_->videoId() : std::nullopt);
  // Captures nothing, so the delegate may run it later, even after the manager is gone; without a
  // delegate the alert appears right away.
  auto completion = [] {
    const std::string message =
        platform::Bundle::mainBundle()->localizedStringForKeyValueTable("CHROMECAST_CONNECTION_ERROR", "", "LocalizableErrors");
    UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
        std::nullopt, message, std::string("OK"), std::nullopt, {}, nullptr);
  };
  if (auto d = delegate_.lock())
    d->chromecastVideoProgressManagerDidReceiveErrorCompletionHandler(*this, completion);
  else
    completion();
}

void ChromecastVideoProgressManager::chromecastVideoAdControllerDidStartAdAtTime(ChromecastVideoAdController&, double) {
  updateMediaTypeToLiveStream(true);
  if (auto d = delegate_.lock()) d->chromecastVideoProgressManagerDidStartPlayingAd(*this);
}

void ChromecastVideoProgressManager::chromecastVideoAdControllerDidUpdateRemainingAdsFromTotalOf(ChromecastVideoAdController&,
                                                                                                 long remaining, long total) {
  isAdPlaying_ = true;
  if (auto d = delegate_.lock()) d->chromecastVideoProgressManagerDidUpdateRemainingAdsFromTotalAds(*this, remaining, total);
}

void ChromecastVideoProgressManager::chromecastVideoAdControllerDidFinishPlayAd(ChromecastVideoAdController&) {
  updateMediaTypeToLiveStream(false);
  // This call comes on every tick outside a break; the flag lets only the first one after an ad
  // report the return to the video.
  if (isAdPlaying_) {
    if (auto d = delegate_.lock()) d->chromecastVideoProgressManagerDidStartPlayingVOD(*this);
    isAdPlaying_ = false;
  }
}

// A failure from a model that has since been replaced is ignored, so it cannot discard the current
// video's request.
void ChromecastVideoProgressManager::chromecastShowModelDidFail(ChromecastShowModel& model) {
  // A failed request leaves no record: the next status of the video asks again.
  if (&model != chromecastShowModel_.get()) return;
  auto self = shared_from_this();
  setChromecastShowModel(nullptr);
}

void ChromecastVideoProgressManager::chromecastShowModelDidReceiveData(ChromecastShowModel& model) {
  isRequestingShowModel_ = false;
  auto shared = model.shared_from_this();
  chromecastShowModel_ = shared;
  if (auto d = delegate_.lock()) d->chromecastVideoProgressManagerDidUpdateChromecastShowModel(*this, shared);
  VideoManager::instance()->setTileDataModel(shared->tileData());
  // A live timer means playback is being monitored; without one the controls are not opened for a
  // late reply.
  if (updateTimer_.lock()) VideoManager::instance()->openExpandedControlsIfNeeded();
}
