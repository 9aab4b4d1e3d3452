/*
 * Plays an on-demand video as one stream with its ad breaks inside, and converts between stream
 * time, which seeks use, and content time, which the slider, the controls and saved progress use.
 * Once the video model, URL and ad list are set, autoStart() chooses the starting point. Each
 * monitoring tick then hands the stream position to the ad manager, which calls back when a break
 * starts, is skipped or ends. Between those calls timePositionToReturn_ and resumePosition_
 * remember where to go on, with 0 meaning no such point. A stop by the television is latched in
 * videoStopedByAirplay_, which blocks play() until it is cleared.
 */
#include "playback/AirplayVODPlayerController.h"

#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Log.h"
#include "playback/AirPlayDetector.h"

#include <cmath>

namespace {
// NaN and infinity become 0, since a player without a known position can report them and
// converting them to long is undefined.
double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }
}  // namespace

std::shared_ptr<AirplayVODPlayerController> AirplayVODPlayerController::initWithTileDataModel(
    std::shared_ptr<TileDataModel> tile) {
  auto player = QRNVideoPlayerController::create<AirplayVODPlayerController>();
  player->adoptTile(std::move(tile));
  return player;
}

void AirplayVODPlayerController::init() {
  VODPlayerController::init();
  setAirPlayTVOutputQuery([] { return AirPlayDetector::defaultDetector()->isAirPlayTVOutput(); });
  uplynkPingService_ = std::make_shared<UplynkPingService>();
  // The ping callbacks hold the player weakly: the player owns pings_, so a strong pointer kept
  // there would stop it from ever being freed. Once it is gone they answer 0 and false.
  std::weak_ptr<AirplayVODPlayerController> weak =
      std::static_pointer_cast<AirplayVODPlayerController>(shared_from_this());
  pings_ = StreamSessionPings::make(
      StreamSessionPings::sendThrough(uplynkPingService_),
      [weak] {
        auto self = weak.lock();
        return self && self->playerItem() ? self->streamTime() : 0.0;
      },
      [weak] {
        auto self = weak.lock();
        return self && self->isPlaying();
      });
  // The seek bar stays hidden until monitorVideoPlayback() finds the stream playing with a known
  // duration.
  if (auto controls = airplayControls()) controls->hideSeekbar();
}

std::shared_ptr<VODPlayerControls> AirplayVODPlayerController::createPlayerControls() {
  return QRNVideoPlayerControls::create<AirplayVODPlayerControls>();
}

// Gives null when there are no controls or they are of another class, so callers test the result.
std::shared_ptr<AirplayVODPlayerControls> AirplayVODPlayerController::airplayControls() const {
  return std::dynamic_pointer_cast<AirplayVODPlayerControls>(playerControls());
}

double AirplayVODPlayerController::streamTime() const { return finiteOr0(currentTime()); }

// Seeks in whole seconds: 12.9 goes to 12 and a negative value to 0. With 0.0 as the first
// argument of std::max, NaN also ends up as 0.
void AirplayVODPlayerController::seekToStream(double seconds) {
  seekToTime(media::MediaTime::make(long(std::trunc(std::max(0.0, seconds))), 1));
}

void AirplayVODPlayerController::setAdList(const std::vector<std::shared_ptr<AirplayAdBreakModel>>& adList) {
  static const std::vector<std::shared_ptr<AdCueModel>> none;
  // The cues are read from the video model at this call, so the model has to be set first; without
  // one the manager gets an empty list.
  airplayAdManager_ = AirplayAdManager::initWithAdListAdCues(adList, videoModel() ? videoModel()->adCues() : none);
  airplayAdManager_->setDelegate(std::static_pointer_cast<AirplayVODPlayerController>(shared_from_this()));
}

void AirplayVODPlayerController::setContentURL(const std::string& url) {
  setAutoPlay(true);
  VODPlayerController::setContentURL(url);
  // The ads are in the stream: the separate ad player is never used.
  setAdPlayerPlayed(true);
  // This player is made while the route is a television already: no route change will bring the overlay.
  addAirplayOverlay();
  startPlaybackMonitoring();
  // The content's start is reported at autoStart and the end card asked for here: the monitor does neither.
  setContentStartReported();
  if (auto d = vodDelegate()) d->timeFinishedForVODPlayerController(*this);
}

// A resume starts from the stored progress, other starts leave the position alone. With a
// 30-second pre-roll, stored progress of 120 becomes stream time 150. After an interruption by the
// television the branch is taken even with progress 0, but neither the pre-roll nor the start and
// resume events are repeated.
void AirplayVODPlayerController::autoStart() {
  bool interrupted = resumingFromAirplayInterruption();
  if (resumingFromSavedPosition() || interrupted) {
    resumePosition_ = AppSettings::getProgressForVideo(videoId());
    if (resumePosition_ > 0 || interrupted) {
      // The stored progress is content time; the stream has the breaks before it as well.
      resumePosition_ = airplayAdManager_ ? long(airplayAdManager_->streamTimeForContentTime(double(resumePosition_)))
                                          : resumePosition_;
      platform::Log::linef("Resume from %ld", resumePosition_);
      if (!interrupted) trackVideoEvent(long(Event::RESUMEDFROMSTOP));
    }
    if (ServiceCallManager::instance()->getPrerollOnResume() && !interrupted && airplayAdManager_) {
      // resumePosition_ keeps its value here. The start of the break sees it and records no return
      // point, and the end of the break then seeks to it.
      seekToStream(double(airplayAdManager_->prerollStartTime()));
    } else {
      // Without the pre-roll on a resume its cue counts as played, as on the device's own player: otherwise
      // the first tick would take it for a break still to play and go back to it.
      if (resumePosition_ > 0)
        if (auto preroll = adCueOfType(AdGroupTypePreRoll)) preroll->setLocked(false);
      if (airplayAdManager_) airplayAdManager_->unlockAdsBeforeResumePosition();
      seekToStream(double(resumePosition_));
      // The resume point is reached here: no later break returns to it.
      resumePosition_ = 0;
    }
  }
  // Cleared before the base class starts playback, because play() only calls the delegate while
  // this is set.
  videoStopedByAirplay_ = false;
  if (!interrupted) trackVideoEvent(long(Event::CONTENTSTARTED));
  VODPlayerController::autoStart();
  pings_->start();
}

// The base player's requests for ads go to the ad manager, which plays them inside the stream.
// Without an ad list they do nothing.
void AirplayVODPlayerController::playAdGroupOfType(AdGroupType) {
  if (airplayAdManager_) airplayAdManager_->playAd();
}

void AirplayVODPlayerController::playAdGroupForAdCue(const std::shared_ptr<AdCueModel>& cue) {
  if (airplayAdManager_) airplayAdManager_->playAdCueModel(cue);
}

// Cues are not watched during a break, so a cue cannot ask for another break while one is playing.
bool AirplayVODPlayerController::shouldMonitoringAdCues() const {
  return VODPlayerController::shouldMonitoringAdCues() && !(airplayAdManager_ && airplayAdManager_->isAdPlaying());
}

void AirplayVODPlayerController::monitorVideoPlayback() {
  // Holds the player until the tick ends, even if a callback on the way drops the last other
  // reference.
  auto keep = shared_from_this();
  VODPlayerController::monitorVideoPlayback();
  double d = duration(), t = currentTime();
  // Until the duration is finite and positive and the position is finite, there is nothing to
  // compare with the breaks.
  if (!isPlaying() || !(std::isfinite(d) && d > 0) || !std::isfinite(t)) return;
  if (airplayAdManager_) airplayAdManager_->monitoringAdPlaybackWithPosition(t);
  auto controls = airplayControls();
  // The hidden test limits this to the tick that has to bring the bar back, such as the first one
  // after init() hid it.
  if (controls && !(airplayAdManager_ && airplayAdManager_->isAdPlaying()) && controls->bottomBar()->isHidden())
    controls->showSeekbar();
}

void AirplayVODPlayerController::monitorSavedProgressAndDuration(long currentTime, long duration) {
  // Progress is not stored during a break. With the pre-roll first on a resume, content time is
  // near 0, and storing it would overwrite the 120 the viewer had reached.
  if (currentTime <= 0 || (airplayAdManager_ && airplayAdManager_->isAdPlaying())) return;
  VODPlayerController::monitorSavedProgressAndDuration(currentTime, duration);
}

void AirplayVODPlayerController::releasePlayer() {
  // Pings end before the base class takes the player down; pings_ is still null if init() has not
  // run.
  if (pings_) pings_->cancel();
  VODPlayerController::releasePlayer();
}

// The slider runs over content only: a 1290-second stream with 90 seconds of breaks gives 1200. An
// unknown duration gives 0.
double AirplayVODPlayerController::progressSliderMaximumValue() const {
  double d = duration();
  if (!std::isfinite(d)) return 0;
  return airplayAdManager_ ? float(airplayAdManager_->contentTimeForStreamTime(d)) : d;
}

// Cuts to whole content seconds: stream time 150.7 after a 30-second pre-roll gives 120.
long AirplayVODPlayerController::currentTimeMonitoring() const {
  double t = streamTime();
  return long(airplayAdManager_ ? airplayAdManager_->contentTimeForStreamTime(t) : t);
}

double AirplayVODPlayerController::videoCurrentTimeForPlayerControls(IntroPlayerControls&) {
  return playerItem() ? double(currentTimeMonitoring()) : 0;
}

double AirplayVODPlayerController::videoDurationTimeForPlayerControls(IntroPlayerControls&) {
  return playerItem() ? progressSliderMaximumValue() : 0;
}

// After a stop by the television, pressing play only asks the delegate for a new player. The flag
// stays set, so a further press asks again until autoStart() or a slider release clears it.
void AirplayVODPlayerController::play() {
  if (videoStopedByAirplay_) {
    if (auto d = std::dynamic_pointer_cast<AirplayVODPlayerControllerDelegate>(delegate()))
      d->videoPlayerDidStopByAirplay(*this);
    return;
  }
  if (isPlaying() && !isPaused()) return;
  VODPlayerController::play();
}

void AirplayVODPlayerController::handlePlayPauseButton() {
  if (auto o = overlay()) o->updatePlayPauseButton(isPlaying());
  VODPlayerController::handlePlayPauseButton();
}

void AirplayVODPlayerController::playerControlsProgressSliderTouchBegan(IntroPlayerControls&,
                                                                     const std::shared_ptr<QRNSlider>&) {
  // Must be read before pause(), which changes the answer; the release uses it to decide whether
  // to play on.
  shouldResumeVideoWhenSliderTouchEnds_ = isPlaying();
  if (shouldResumeVideoWhenSliderTouchEnds_) pause();
  // A new drag drops any older return point.
  timePositionToReturn_ = 0;
}

void AirplayVODPlayerController::playerControlsProgressSliderTouchEnded(IntroPlayerControls&,
                                                                     const std::shared_ptr<QRNSlider>& slider) {
  // The slider is in content time; the seek goes to its stream time, which is never inside a break.
  double content = slider ? double(slider->value()) : 0;
  double target = std::trunc(airplayAdManager_ ? airplayAdManager_->streamTimeForContentTime(content) : content);
  seekToStream(target);
  // If a break starts at the target, this is already set and the break's start leaves it alone.
  // Content 600 gives stream 630; a break at 630 to 690 plays, and playback then goes on after
  // 690.
  timePositionToReturn_ = target;
  if (airplayAdManager_) airplayAdManager_->setWaitingToSeekToEndOfAdBreak(false);
  // Has to precede play(), which would otherwise call the delegate instead of playing.
  videoStopedByAirplay_ = false;
  pings_->cancel();
  if (shouldResumeVideoWhenSliderTouchEnds_) play();
  // The target is passed in because the seek may not have landed yet, so the current position
  // could still be the old one.
  pings_->seek(target);
}

void AirplayVODPlayerController::observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath,
                                                                          const void* object,
                                                                          const platform::Value& change,
                                                                          const void* context) {
  VODPlayerController::observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, context);
  if (keyPath != "rate") return;
  bool playing = isPlaying();
  if (auto o = overlay()) o->updatePlayPauseButton(playing);
  if (auto controls = vodPlayerControls()) controls->playPauseButton()->setSelected(!playing);
  // The new rate may be absent or not a number; such a change never counts as a stop.
  const platform::Value* rate = change.is_object() && change.contains("new") ? &change["new"] : nullptr;
  bool stopped = rate && rate->is_number() && rate->get<double>() == 0;
  // A rate of 0 is put down to the television only when nothing else explains it: playback had got
  // past 0, the viewer has not paused, and this player is not pausing around an ad seek. An
  // already noted stop is not noted again.
  if (stopped && streamTime() > 0 && !isPaused() && !pausingItself_ && !videoStopedByAirplay_ && !playing) {
    platform::Log::line("VIDEO STOPPED by Airplay");
    videoStopedByAirplay_ = true;
  }
}

// A return point wins over the resume point, and both are used up. With neither set there is no
// seek, and the stream simply runs on from the end of the break.
void AirplayVODPlayerController::seekToResumePositionIfNeeded() {
  double to = timePositionToReturn_ != 0 ? timePositionToReturn_ : double(resumePosition_);
  timePositionToReturn_ = 0;
  if (to == 0) return;
  // A return point inside a break that has played goes on after it.
  if (airplayAdManager_) to = airplayAdManager_->positionPastPlayedBreak(to);
  resumePosition_ = 0;
  seekToStream(to);
}

void AirplayVODPlayerController::airplayAdManagerDidStartAdAtTime(AirplayAdManager&, long time) {
  platform::Log::linef("Time: %f | %ld, AD STARTED PLAYING.", streamTime(), time);
  // The pause around the seek is this player's own: its rate drop is not the television stopping playback.
  pausingItself_ = true;
  if (player()) player()->pause();
  if (auto controls = airplayControls()) controls->hideSeekbar();
  // Where to go on after the break: where the viewer was, unless a resume point waits for this break to
  // end (the pre-roll played first on a resume, from the stream's start).
  if (timePositionToReturn_ == 0 && resumePosition_ == 0) timePositionToReturn_ = streamTime();
  // This seek must come after the return point is taken, or the break's own start would be stored
  // as the place to return to.
  seekToStream(double(time));
  if (player()) player()->play();
  // Lowered only after play(), so that rate changes reported during the pause, the seek and the
  // restart are all covered.
  pausingItself_ = false;
}

void AirplayVODPlayerController::airplayAdManagerDidUpdateRemainingAdsFromTotalOf(AirplayAdManager&, long remaining,
                                                                                long total) {
  if (auto controls = airplayControls()) controls->showAdCounterLabelWithRemainingAdsFromTotalAds(remaining, total);
  // The overlay's play/pause stays hidden during the break; airplayAdManagerDidFinishPlayAd()
  // shows it again.
  if (auto o = overlay()) o->hideAirplayControls(true);
}

void AirplayVODPlayerController::airplayAdManagerDidSkipAdAtTime(AirplayAdManager&, long time) {
  // Only the position moves: a waiting return or resume point is kept.
  seekToStream(double(time));
}

void AirplayVODPlayerController::airplayAdManagerDidFinishPlayAd(AirplayAdManager&) {
  if (auto controls = airplayControls()) {
    controls->hideAdCounter();
    controls->showSeekbar();
  }
  // On a resume that began with the pre-roll, this is the step that takes the viewer from the end
  // of the break to the resume point.
  seekToResumePositionIfNeeded();
  if (auto o = overlay()) o->hideAirplayControls(false);
}
