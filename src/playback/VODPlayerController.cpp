#include "playback/VODPlayerController.h"

#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Log.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/Application.h"
#include "shell/ErrorManager.h"

#include <cmath>

using Event = VideoTrackerEventType;

namespace {
constexpr const char* kPlayToEnd = "AVPlayerItemDidPlayToEndTimeNotification";
constexpr double kEndedShare = 0.98;

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }
bool boolOf(const platform::Value& change) {
  if (!change.is_object()) return false;
  auto it = change.find("new");
  if (it == change.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  return false;
}
}  // namespace

// --- creation ---

std::shared_ptr<VODPlayerController> VODPlayerController::initWithTileDataModel(std::shared_ptr<TileDataModel> tile) {
  auto player = QRNVideoPlayerController::create<VODPlayerController>();
  player->adoptTile(std::move(tile));
  return player;
}

void VODPlayerController::adoptTile(std::shared_ptr<TileDataModel> tile) {
  tileDataModel_ = std::move(tile);
  if (tileDataModel_ && tileDataModel_->videoData()) videoId_ = tileDataModel_->videoData()->videoId();
}

void VODPlayerController::init() {
  QRNVideoPlayerController::init();
  setAutoPlay(false);
  upNextIsShowing_ = false;
  setAllowExternalPlayback(true);
  endOfVideoDetected_ = false;
  auto controls = createPlayerControls();
  setPlayerControls(controls);
  // The base made itself the controls' delegate; the on-demand controls report to this player's side.
  controls->setDelegate(std::static_pointer_cast<IntroPlayerControlsDelegate>(
      std::static_pointer_cast<VODPlayerController>(shared_from_this())));
  controls->setDataSource(std::static_pointer_cast<IntroPlayerControlsDataSource>(
      std::static_pointer_cast<VODPlayerController>(shared_from_this())));
  createAdPlayer();
  view()->setBackgroundColor(ui::Color::blackColor());
  profileDataModel_ = ProfileDataModel::init();
  trackVideoEndEvent_ = true;
}

std::shared_ptr<VODPlayerControls> VODPlayerController::createPlayerControls() {
  return QRNVideoPlayerControls::create<VODPlayerControls>();
}

std::shared_ptr<VODPlayerControls> VODPlayerController::vodPlayerControls() const {
  return std::dynamic_pointer_cast<VODPlayerControls>(playerControls());
}

std::shared_ptr<VODPlayerControllerDelegate> VODPlayerController::vodDelegate() const {
  return std::dynamic_pointer_cast<VODPlayerControllerDelegate>(delegate());
}

std::shared_ptr<VODPlayerControllerDataSource> VODPlayerController::vodDataSource() const {
  return std::dynamic_pointer_cast<VODPlayerControllerDataSource>(dataSource());
}

bool VODPlayerController::isApplicationActive() const {
  if (applicationActive_) return applicationActive_();
  return ui::Application::sharedApplication()->applicationState() == ui::ApplicationState::Active;
}

bool VODPlayerController::isOverlayVisible() const {
  auto overlay = overlayView();
  return overlay && !overlay->isHidden();
}

void VODPlayerController::setOverlayVisible(bool visible) {
  if (auto overlay = overlayView()) overlay->setHidden(!visible);
}

double VODPlayerController::progressSliderMaximumValue() const { return finiteOrZero(duration()); }

long VODPlayerController::currentTimeMonitoring() const { return long(finiteOrZero(currentTime())); }

void VODPlayerController::uploadProgress(long seconds, bool complete) {
  profileDataModel_->trackVideoProgressWithVideoIdProgressIsComplete(videoId_, seconds, complete);
}

void VODPlayerController::showRatingIcon() {
  std::string rating = videoModel_ && videoModel_->videoData() ? videoModel_->videoData()->rating() : std::string();
  if (auto controls = vodPlayerControls()) controls->showRatingIconWithRating(rating);
}

// --- content ---

void VODPlayerController::setContentURL(const std::string& url) {
  QRNVideoPlayerController::setContentURL(url);
  trackEvent(Event::STARTED);
  // The new item is not in place yet: the seek waits for it (autoStart), or it would move the old one.
  if (resumingFromBackground_) seekWhenLoaded_ = true;
  startPlaybackMonitoring();
}

void VODPlayerController::adManagerIsReady() {
  auto source = vodDataSource();
  if (!source) return;
  setAdPlayerManager(source->adManagerForVODPlayer(*this));
  // A resume that the configuration plays without its pre-roll first goes on from the saved position
  // (autoStart starts it, or has): no break starts here under it, whichever of the two came first. The
  // pre-roll's cue stays locked, so the first monitor tick still plays its break.
  if (skipsPreRollOnResume()) return;
  playPreRollAds();
}

bool VODPlayerController::skipsPreRollOnResume() const {
  return resumingFromSavedPosition_ && !isAirPlayTVOutput() && AppSettings::getProgressForVideo(videoId_) >= 1 &&
         !ServiceCallManager::instance()->getPrerollOnResume();
}

void VODPlayerController::playPreRollAds() {
  currentAdCueModel_ = adCueForSegmentPoint(1.0);
  if (currentAdCueModel_) {
    preRollStarted_ = true;
    playAdGroupForAdCue(currentAdCueModel_);
    return;
  }
  // No pre-roll cue: nothing else would ever start the first playback, so the content starts now, unless
  // it has started already or the pre-roll's break is still playing (its end starts the content).
  if (!adPlayerHasPlayed() && !preRollStarted_) startPlayback();
}

void VODPlayerController::playAdGroupForAdCue(const std::shared_ptr<AdCueModel>& cue) {
  setOverlayVisible(true);
  pause();
  adPlayerPlayGroupForCue(cue);
}

void VODPlayerController::playAdGroupOfType(AdGroupType type) {
  setOverlayVisible(true);
  pause();
  adPlayerPlayGroupOfType(type);
}

void VODPlayerController::startPlayback() {
  showRatingIcon();
  setAdPlayerPlayed(true);
  setOverlayVisible(false);
  // The item may still be loading: it then starts as soon as it is ready.
  if (!player()) setAutoPlay(true);
  startPlaybackMonitoring();
  play();
}

void VODPlayerController::adBreakDidFinish(AdGroupType type) {
  if (currentAdCueModel_) {
    currentAdCueModel_->setLocked(false);
    if (auto controls = vodPlayerControls()) controls->progressSlider()->hideTickMarkAtTime(currentAdCueModel_->timestamp());
    currentAdCueModel_.reset();
  }
  if (type != AdGroupTypePreRoll) {
    trackEvent(Event::SEGMENTSTARTED);
    if (type == AdGroupTypePostRoll) {
      endCardDataModel_ = endCardView()->endCardDataSource()->tileDataModelAtIndex(0);
      playNextWithDelegateUserSelected(endCardDataModel_, false);
      return;
    }
  } else {
    // A pre-roll's break played later (a drag back over its cue) does not start the content a second time.
    bool first = !contentStartReported_;
    if (first) trackContentStart();
    trackEvent(Event::SEGMENTSTARTED);
    timeFinishedPreroll_ = platform::Date::now();
    if (first) tellContentStarted();
  }
  setOverlayVisible(false);
  if (isAirPlayTVOutput()) {
    if (auto controls = playerControls()) controls->showControlsWithAutoHide(true);
  } else {
    showRatingIcon();
  }
  setAdPlayerPlayed(true);
  if (!player()) setAutoPlay(true);
  startPlaybackMonitoring();
  play();
}

void VODPlayerController::trackContentStart() {
  contentStartReported_ = true;
  if (resumePosition_ <= 0) {
    trackVideoEventWithVideoType(static_cast<long>(Event::CONTENTSTARTED), videoModel_ ? videoModel_->videoType() : "");
  } else {
    trackEvent(Event::RESUMEDFROMSTOP);
    resumePosition_ = 0;
  }
}

void VODPlayerController::tellContentStarted() {
  // The screen asks for the end card's tiles now.
  if (auto d = vodDelegate()) d->timeFinishedForVODPlayerController(*this);
}

void VODPlayerController::autoStart() {
  // The item's first frame is decoded at 0: the seek to where playback goes on comes before any picture.
  if (seekWhenLoaded_) {
    seekWhenLoaded_ = false;
    seekBeforeFirstPicture(media::MediaTime::make(long(positionWhenBackgrounded_), 1));
    play();
  }
  if (!isAirPlayTVOutput() && resumingFromSavedPosition_) {
    resumePosition_ = AppSettings::getProgressForVideo(videoId_);
    if (resumePosition_ >= 1) seekBeforeFirstPicture(media::MediaTime::make(resumePosition_, 1));
    shouldTestDurationBetweenAds_ = true;
    bool prerollOnResume = ServiceCallManager::instance()->getPrerollOnResume();
    // Without the pre-roll first the content goes on at once; the pre-roll's cue stays locked, so the first
    // monitor tick finds it as the latest cue before the position and plays its break then.
    if (adPlayerHasManager()) {
      // A pre-roll's break already on screen (nothing was stored to resume from, and the ads came before the
      // stream) starts the content at its end: started now, the content would play under the break.
      bool breakOnScreen = currentAdCueModel_ && isOverlayVisible();
      if (prerollOnResume) playPreRollAds();
      else if (!breakOnScreen) startPlayback();
    } else if (resumingFromAirplayInterruption_ && !adCueOfType(AdGroupTypePreRoll)) {
      startPlayback();
    } else if (prerollOnResume) {
      resumingFromSavedPosition_ = false;
    } else {
      startPlayback();
    }
  }
  QRNVideoPlayerController::autoStart();
}

// --- cues ---

std::shared_ptr<AdCueModel> VODPlayerController::adCueForSegmentPoint(double seconds) const {
  if (!videoModel_) return nullptr;
  const auto& cues = videoModel_->adCues();
  std::shared_ptr<AdCueModel> chosen;
  for (const auto& cue : cues) {
    if (!cue || !(double(cue->timestamp()) < seconds)) continue;
    if (!chosen || cue->timestamp() > chosen->timestamp()) chosen = cue;
  }
  if (!chosen || !chosen->isLocked()) return nullptr;
  if (preRollStarted_ && chosen == cues.front()) return nullptr;
  return chosen;
}

std::shared_ptr<AdCueModel> VODPlayerController::adCueOfType(AdGroupType type) const {
  if (!videoModel_) return nullptr;
  for (const auto& cue : videoModel_->adCues())
    if (cue && cue->type() == type && cue->isLocked()) return cue;
  return nullptr;
}

bool VODPlayerController::shouldMonitoringAdCues() const { return videoModel_ && !videoModel_->adCues().empty(); }

bool VODPlayerController::canMoveIntoAds() const {
  if (!shouldTestDurationBetweenAds_) return true;
  if (!timeFinishedPreroll_) return true;
  return platform::Date::now().secondsSince1970 - timeFinishedPreroll_->secondsSince1970 >
         ServiceCallManager::instance()->minDurationBetweenAds();
}

void VODPlayerController::monitorAdPlaybackCuesWithDurationAndCurrentTime(long duration, long currentTime) {
  if (!(currentTime < duration && currentTime > 0 && shouldMonitoringAdCues())) return;
  auto cue = adCueForSegmentPoint(double(currentTime));
  if (cue && cue->type() != AdGroupTypeEndCard) playAdCue(cue);
}

void VODPlayerController::playAdCue(const std::shared_ptr<AdCueModel>& cue) {
  double noted = currentTime();
  if (canMoveIntoAds()) {
    trackEvent(Event::SEGMENTSTOPPED);
    currentAdCueModel_ = cue;
    playAdGroupForAdCue(cue);
    if (cue->type() == AdGroupTypePostRoll) postRollStarted_ = true;
  }
  if (auto controls = vodPlayerControls()) controls->hideAdCueWithTime(long(finiteOrZero(noted)));
}

// --- the monitor ---

void VODPlayerController::startPlaybackMonitoring() {
  if (monitoringTimer_) monitoringTimer_->invalidate();
  std::weak_ptr<VODPlayerController> weak = weakVOD();
  monitoringTimer_ = platform::Timer::scheduled(
      1.0, true,
      [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->monitorVideoPlayback();
      },
      platform::RunLoopMode::Common);
}

void VODPlayerController::monitorVideoPlayback() {
  if (!isPlaying()) return;
  long d = long(progressSliderMaximumValue());
  long t = currentTimeMonitoring();
  if (d < 1) return;
  // Each step may end the video (the countdown) or release the player; later steps then do nothing.
  auto keep = shared_from_this();
  trackPlaybackProgressIntCurrentTime(d, t);
  monitorSavedProgressAndDuration(t, d);
  monitorAdPlaybackCuesWithDurationAndCurrentTime(d, t + 1);
  // Content that started without a pre-roll's break ending (no pre-roll cue, or a resume whose first tick
  // found a later cue or none) is reported here once, and its end card asked for: otherwise the video would
  // end with no up-next card and close.
  if (!contentStartReported_ && !isOverlayVisible() && isPlaying()) {
    // A player made again when the television route went away goes on with a video that had started: only
    // its end card is asked for again.
    if (resumingFromAirplayInterruption_) contentStartReported_ = true;
    else trackContentStart();
    tellContentStarted();
  }
  monitorUpNextViewIntCurrentTime(d, t + 1);
  if (shouldConsiderVideoHasEnded()) trackVideoEndIfNeeded();
}

bool VODPlayerController::shouldConsiderVideoHasEnded() const {
  double d = duration();
  if (!std::isfinite(d) || d <= 0) return false;
  return finiteOrZero(currentTime()) / d >= kEndedShare;
}

// --- the end ---

void VODPlayerController::playerItemDidReachEnd(const platform::Notification* notification) {
  QRNVideoPlayerController::playerItemDidReachEnd(notification);
  finishVideoPlayback();
}

void VODPlayerController::finishVideoPlayback() {
  if (endOfVideoDetected_) return;
  endOfVideoDetected_ = true;
  trackVideoEndIfNeeded();
  uploadProgress(currentTimeMonitoring(), true);
  if (!postRollStarted_ && !isAirPlayTVOutput()) {
    playAdGroupOfType(AdGroupTypePostRoll);
    return;
  }
  endCardDataModel_ = endCardView()->endCardDataSource()->tileDataModelAtIndex(0);
  playNextWithDelegateUserSelected(endCardDataModel_, false);
}

void VODPlayerController::endOfItemByRate() {
  if (endOfVideoDetected_ || !player()) return;
  auto now = player()->currentTime();
  if (!now.isNumeric()) return;
  long seconds = long(now.value / now.timescale);
  double d = duration();
  if (std::isfinite(d) && seconds >= d - 1) playerItemDidReachEnd(nullptr);
}

// --- transport ---

void VODPlayerController::play() {
  if (!adPlayerHasPlayed() && !isAirPlayTVOutput()) {
    removeVideoInfoFromControlCenter();
    adPlayerPlay();
  } else {
    QRNVideoPlayerController::play();
    uploadProgress(currentTimeMonitoring(), false);
    if (auto controls = vodPlayerControls()) {
      controls->playPauseButton()->setSelected(false);
      controls->setAutoUpdateSliderEnabled(true);
      if (isAirPlayTVOutput()) {
        setOverlayVisible(false);
        controls->showControlsWithAutoHide(true);
      } else {
        controls->hideControls();
      }
    }
  }
  if (videoModel_ && isAirPlayTVOutput())
    setVideoInfoToControlCenterEpisode(videoModel_->showTitle(), videoModel_->epTitle());
}

void VODPlayerController::pause() {
  QRNVideoPlayerController::pause();
  if (auto controls = vodPlayerControls()) controls->playPauseButton()->setSelected(true);
}

void VODPlayerController::handlePlayPauseButton() {
  if (isPlaying()) {
    trackEvent(Event::PAUSED);
    pause();
  } else {
    trackEvent(Event::RESUMEDFROMPAUSE);
    play();
  }
}

// --- controls ---

void VODPlayerController::playerControlsDidTapPlayPauseButton(IntroPlayerControls&, const std::shared_ptr<ui::Button>&) {
  handlePlayPauseButton();
}

void VODPlayerController::playerControlsProgressSliderTouchBegan(IntroPlayerControls&, const std::shared_ptr<QRNSlider>&) {
  if (isPlaying()) {
    pause();
    shouldResumeVideoWhenSliderTouchEnds_ = true;
  } else {
    shouldResumeVideoWhenSliderTouchEnds_ = false;
  }
}

void VODPlayerController::playerControlsProgressSliderTouchEnded(IntroPlayerControls&,
                                                               const std::shared_ptr<QRNSlider>& slider) {
  long target = long(slider->value());
  seekExactlyToTime(media::MediaTime::make(target, 1));
  if (!shouldResumeVideoWhenSliderTouchEnds_) return;
  auto cue = adCueForSegmentPoint(double(target));
  if (cue) {
    monitorUpNextViewIntCurrentTime(long(slider->maximumValue()), target);
    playAdCue(cue);
  } else {
    play();
  }
}

double VODPlayerController::videoDurationTimeForPlayerControls(IntroPlayerControls&) {
  return playerItem() ? duration() : 0;
}

double VODPlayerController::videoCurrentTimeForPlayerControls(IntroPlayerControls&) {
  return playerItem() ? currentTime() : 0;
}

void VODPlayerController::videoDurationRetrieved() {
  QRNVideoPlayerController::videoDurationRetrieved();
  if (!isAirPlayTVOutput() && !isApplicationActive()) pause();
  setupControlsTimeValues();
}

void VODPlayerController::setupControlsTimeValues() {
  auto controls = vodPlayerControls();
  if (!controls) return;
  controls->progressSlider()->setMaximumValue(progressSliderMaximumValue());
  controls->startUpdatingSliderValues();
  if (!videoModel_) return;
  const auto& cues = videoModel_->adCues();
  // Ticks mark breaks: the end card's cue is where the up-next card comes in, not a break, and no break
  // would ever hide its tick.
  for (size_t i = 1; i + 1 < cues.size(); ++i)
    if (cues[i]->type() != AdGroupTypeEndCard) controls->progressSlider()->setTickMarkAtTime(cues[i]->timestamp());
}

// --- observation ---

void VODPlayerController::addPlayerObservers() {
  QRNVideoPlayerController::addPlayerObservers();
  std::weak_ptr<VODPlayerController> weak = weakVOD();
  auto route = [weak](const void* object) {
    return [weak, object](const std::string& keyPath, const platform::Value& change) {
      if (auto self = weak.lock()) self->observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, nullptr);
    };
  };
  if (auto item = playerItem()) {
    bufferItem_ = item;
    bufferToken_ = item->addObserverForKeyPath("playbackBufferEmpty", media::kObservingNew, route(item.get()));
  }
  if (auto p = player()) {
    ratePlayer_ = p;
    rateToken_ = p->addObserverForKeyPath("rate", media::kObservingNew, route(p.get()));
  }
}

void VODPlayerController::removePlayerObservers() {
  QRNVideoPlayerController::removePlayerObservers();
  if (auto item = bufferItem_.lock()) item->removeObserver(bufferToken_);
  if (auto p = ratePlayer_.lock()) p->removeObserver(rateToken_);
  bufferItem_.reset();
  ratePlayer_.reset();
  bufferToken_ = rateToken_ = 0;
  if (!endCardView()->endCardDataSource()->hasTiles()) stopObservingPlayToEnd();
}

void VODPlayerController::observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, const void* object,
                                                                     const platform::Value& change,
                                                                     const void* context) {
  QRNVideoPlayerController::observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, context);
  if (keyPath == "playbackBufferEmpty") {
    // Only a buffer that runs dry starts a buffering spell, and only its refill ends it.
    if (boolOf(change) && !bufferEmpty_) {
      bufferEmpty_ = true;
      trackEvent(Event::BUFFERSTART);
    }
  } else if (keyPath == "playbackLikelyToKeepUp") {
    if (boolOf(change) && bufferEmpty_) {
      bufferEmpty_ = false;
      trackEvent(Event::BUFFERSTOP);
    }
  } else if (keyPath == "rate") {
    const platform::Value* rate = change.is_object() && change.contains("new") ? &change["new"] : nullptr;
    if (rate && rate->is_number() && rate->get<double>() == 0) endOfItemByRate();
  }
}

void VODPlayerController::observePlayToEnd() {
  stopObservingPlayToEnd();
  auto item = playerItem();
  std::weak_ptr<VODPlayerController> weak = weakVOD();
  playToEndToken_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
      kPlayToEnd, item, [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->playerItemDidReachEnd(&n);
      });
}

void VODPlayerController::stopObservingPlayToEnd() {
  if (playToEndToken_) platform::NotificationCenter::defaultCenter()->removeObserver(playToEndToken_);
  playToEndToken_ = 0;
}

// --- application state ---

void VODPlayerController::appWillResignActive() {
  setAutoPlay(false);
  resumingFromBackground_ = false;
  backgroundedOnPause_ = !isOverlayVisible() ? isPaused() : false;
  handleBackgroundState();
}

void VODPlayerController::appDidEnterInBackground() {
  resumingFromBackground_ = true;
  backgroundedOnPause_ = true;
  // Where the content was, so that an address delivered while away resumes there rather than at 0.
  double now = finiteOrZero(currentTime());
  if (now > 0) positionWhenBackgrounded_ = now;
  handleBackgroundState();
}

void VODPlayerController::handleBackgroundState() {
  if (!isOverlayVisible() && !isPaused()) {
    trackEvent(Event::PAUSED);
    pause();
  } else {
    adPlayerPause();
  }
}

void VODPlayerController::appWillEnterForeground() {
  if (resumingFromBackground_) {
    if (!isOverlayVisible()) {
      if (auto controls = playerControls()) controls->showControlsWithAutoHide(true);
    } else {
      adPlayerShowControls();
    }
  } else if (!backgroundedOnPause_) {
    setAutoPlay(true);
    if (!isOverlayVisible()) play();
    else adPlayerPlay();
    backgroundedOnPause_ = false;
  }
  resumingFromBackground_ = false;
}

void VODPlayerController::didDisconnectHeadphones() {
  if (!isOverlayVisible()) {
    pause();
    if (auto controls = playerControls()) controls->showControlsWithAutoHide(true);
  } else {
    adPlayerPause();
    adPlayerShowControls();
  }
}

void VODPlayerController::playerControlsDidChangeChromecastMenuVisibility(QRNVideoPlayerControls&, bool visible) {
  if (visible && isPlaying()) {
    pause();
    resumingFromChromecastMenu_ = true;
  } else if (!visible && resumingFromChromecastMenu_) {
    play();
    resumingFromChromecastMenu_ = false;
  }
}

// --- closing ---

void VODPlayerController::playerControlsDidTapCloseButton(QRNVideoPlayerControls&) {
  // The screen releases the players once it has slid away; a break must not go on in between (a cue reached,
  // an ad that ends or fails would start the next ad and send its beacons for an ad nobody sees).
  adPlayerRelease();
  uploadProgress(currentTimeMonitoring(), false);
  updateVideoCompleteProgress();
  trackEvent(Event::STOPPED);
  if (auto d = vodDelegate()) d->videoPlayerDidClose(*this);
}

void VODPlayerController::videoPlayerDidClose(QRNVideoPlayerController&) {
  adPlayerRelease();
  AppSettings::setLastWatchedTimeStampForVideoTimeStamp(videoId_, platform::Date::now());
  double now = finiteOrZero(currentTime());
  double d = finiteOrZero(duration());
  if ((now > 0 && now < kEndedShare * d) || !adPlayerHasPlayed()) trackEvent(Event::STOPPED);
  if (auto delegate = vodDelegate()) delegate->videoPlayerDidClose(*this);
}

void VODPlayerController::videoPlayerDidTapChromecastButton(QRNVideoPlayerController&,
                                                           const std::shared_ptr<ui::Button>& button) {
  if (auto d = vodDelegate()) d->videoPlayerDidTapChromecastButton(*this, button);
}

void VODPlayerController::releasePlayer() {
  endOfVideoDetected_ = true;
  playerReleased_ = true;
  stopObservingPlayToEnd();
  QRNVideoPlayerController::releasePlayer();
  adPlayerRelease();
  if (monitoringTimer_) monitoringTimer_->invalidate();
  monitoringTimer_.reset();
  if (auto controls = vodPlayerControls()) controls->invalidateTimers();
}

void VODPlayerController::triggerPlayerError(const platform::Error& error) {
  trackVideoError(error);
  std::weak_ptr<VODPlayerController> weak = weakVOD();
  auto close = [weak](long) {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->vodDelegate()) d->videoPlayerDidClose(*self);
  };
  bool shown = ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoButtonAction(
      error.code, "VODPlayer", "videoId=" + videoId_, close);
  // With another alert up nothing is shown and no button will come: the screen must not stay on its
  // loading look, so it closes as the alert's button would have closed it.
  if (!shown) close(0);
}
