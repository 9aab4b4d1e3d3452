/*
 * Plays an ad break as a queue: creatives that have an address go into adAssets_, and the front
 * one stays there while it plays. The end of a creative or a player error leads to
 * finishCreative(), which either drops the front and starts the next, or closes the break and
 * tells the delegate. Tracking reads the front of the queue, the current group and the overlay's
 * counter at the moment of the call, so events have to go out before that state moves on.
 */
#include "playback/VODAdPlayerController.h"

#include "analytics/TrackingManager.h"
#include "platform/foundation/Bundle.h"
#include "shell/ErrorManager.h"

#include <cmath>

void VODAdPlayerController::init() {
  QRNVideoPlayerController::init();
  setAutoPlay(true);
  view()->setBackgroundColor(ui::Color::fromRgb(0x5b2a86));
  setPlayerControls(QRNVideoPlayerControls::create<AdPlayerControls>());
  setAllowExternalPlayback(true);
  adPlayed_ = false;
}

// Null when the controls are missing or of another kind, which is why callers test the result.
std::shared_ptr<AdPlayerControls> VODAdPlayerController::adPlayerControls() const {
  return std::dynamic_pointer_cast<AdPlayerControls>(playerControls());
}

std::shared_ptr<VODAdPlayerControllerDelegate> VODAdPlayerController::adDelegate() const {
  return std::dynamic_pointer_cast<VODAdPlayerControllerDelegate>(delegate());
}

// --- breaks ---

void VODAdPlayerController::playAdGroupOfType(AdGroupType type) {
  currentAdGroup_ = adManager_ ? adManager_->adGroupOfType(type) : nullptr;
  playCurrentAdGroupWithType(type);
}

// Without a cue there is no group to play, and pre-roll is the kind reported to the delegate.
void VODAdPlayerController::playAdGroupForAdCueModel(const std::shared_ptr<AdCueModel>& cue) {
  currentAdGroup_ = adManager_ && cue ? adManager_->adGroupForAdCue(cue) : nullptr;
  playCurrentAdGroupWithType(cue ? cue->type() : AdGroupTypePreRoll);
}

// The group leaves the manager before anything plays, so that the break is not offered again;
// currentAdGroup_ keeps it alive for tracking and the final mark. `type` is used only when there
// is no group to ask for its kind.
void VODAdPlayerController::playCurrentAdGroupWithType(AdGroupType type) {
  auto self = shared_from_this();
  breakTotal_ = 0;
  lastAdStarted_ = false;
  if (adManager_ && currentAdGroup_) adManager_->removedPlayedAdGroup(currentAdGroup_);
  adAssets_.clear();
  if (currentAdGroup_ && currentAdGroup_->ads()) {
    for (const auto& slot : *currentAdGroup_->ads()) {
      if (!slot) continue;
      for (const auto& creative : slot->adsData()) {
        if (!creative) continue;
        if (creative->asset().empty())
          trackAdEvent(AdTrackerEventType::ADSKIPPED);
        else
          adAssets_.push_back(creative);
      }
    }
  }
  trackAdEvent(AdTrackerEventType::BREAKSTART);
  breakTotal_ = getAdCount();
  if (!adAssets_.empty()) {
    // Set before the first creative starts: finishCreative() ignores an end or error while this is
    // false, so a creative failing at once would otherwise leave the break hanging.
    breakRunning_ = true;
    playNextAd();
    return;
  }
  trackAdEvent(AdTrackerEventType::BREAKCOMPLETE);
  if (auto d = adDelegate())
    d->vodAdPlayerControllerDidFinishPlayingAdGroupOfType(*this, currentAdGroup_ ? currentAdGroup_->adGroupType() : type);
}

// Counts what remains, including the ad now playing, because creatives leave the queue only when
// the next one starts. A bumper and two ads give 2 during the bumper and the first ad, then 1
// during the second.
long VODAdPlayerController::getAdCount() const {
  long n = 0;
  for (const auto& a : adAssets_)
    if (a->placement() != "bumper") ++n;
  return n;
}

void VODAdPlayerController::playNextAd() {
  if (adAssets_.empty()) return;
  auto creative = adAssets_.front();
  // The counter is updated before playAd(), since the start event reads its ad position from the
  // overlay.
  if (auto controls = adPlayerControls()) {
    if (creative->placement() == "bumper")
      controls->adMessageLabel()->setText("");
    else
      controls->updateAdCounterLabelWithRemainingAdsFromTotalAds(getAdCount(), breakTotal_);
    controls->setHidden(false);
    controls->showControlsWithAutoHide(true);
  }
  // Set before playback starts, so that even an immediate failure of the last creative ends the
  // break instead of playing it again.
  if (adAssets_.size() == 1) lastAdStarted_ = true;
  playAd(creative->asset());
}

void VODAdPlayerController::playAd(const std::string& address) {
  trackAdEvent(AdTrackerEventType::ADSTARTED);
  setContentURL(address);
  startAdPlaybackMonitoring();
}

// Runs afresh for each creative: the old timer is stopped so that two never tick together, and the
// quartile flags are cleared. The weak reference keeps the timer from holding the controller
// alive.
void VODAdPlayerController::startAdPlaybackMonitoring() {
  if (monitor_) monitor_->invalidate();
  firstQuartile_ = midPoint_ = thirdQuartile_ = false;
  std::weak_ptr<QRNVideoPlayerController> weak = weakSelf();
  monitor_ = platform::Timer::scheduled(kMonitorInterval, true, [weak](platform::Timer&) {
    if (auto self = std::static_pointer_cast<VODAdPlayerController>(weak.lock())) self->monitorAdPlayback();
  });
}

void VODAdPlayerController::monitorAdPlayback() {
  if (!isPlaying()) return;
  double now = currentTime(), length = duration();
  // Both times are cut to whole seconds. A 4 s creative has its thresholds at 1, 2 and 3; a 2 s
  // one has its last at 1.5, which the cut time passes only at 2, the very end. Non-finite values
  // become 0 because casting them is undefined, and a length under one second yields no quartiles.
  long t = std::isfinite(now) ? static_cast<long>(now) : 0;
  long d = std::isfinite(length) ? static_cast<long>(length) : 0;
  if (d <= 0) return;
  // One event per tick at most, so that thresholds passed together are still sent in order.
  if (t >= 0.25 * d && !firstQuartile_) {
    firstQuartile_ = true;
    trackAdEvent(AdTrackerEventType::ADFIRSTQUARTILE);
  } else if (t >= 0.5 * d && !midPoint_) {
    midPoint_ = true;
    trackAdEvent(AdTrackerEventType::ADMIDPOINT);
  } else if (t >= 0.75 * d && !thirdQuartile_) {
    thirdQuartile_ = true;
    trackAdEvent(AdTrackerEventType::ADTHIRDQUARTILE);
  }
}

// --- end of a creative ---

void VODAdPlayerController::playerItemDidReachEnd(const platform::Notification*) { finishCreative(true); }

void VODAdPlayerController::triggerPlayerError(const platform::Error& error) {
  // Holds the controller for the whole call, as a delegate may drop the last other reference to it
  // while being told.
  auto self = shared_from_this();
  trackAdError(error);
  if (auto d = delegate()) d->videoPlayerDidReturnWithError(*this, error);
  finishCreative(false);
}

void VODAdPlayerController::finishCreative(bool completed) {
  auto self = shared_from_this();
  if (!breakRunning_) return;  // a late end or error after the break was over
  bool more = !adAssets_.empty() && !lastAdStarted_;
  // Sent while the finished creative is still at the front, so the event carries its record and
  // not the next one's.
  if (completed) trackAdEvent(AdTrackerEventType::ADCOMPLETED);
  if (more) {
    if (adAssets_.size() > 1) adAssets_.erase(adAssets_.begin());
    playNextAd();
    return;
  }
  // Needs the last creative still queued: with an empty queue trackAdEvent() attaches no group to
  // this event, and the break's completion beacons would be missing from it.
  trackAdEvent(AdTrackerEventType::BREAKCOMPLETE);
  // Cleared before the delegate is told, so that a new break started from that callback does not
  // have its flag overwritten here.
  breakRunning_ = false;
  if (adAssets_.size() == 1) adAssets_.clear();
  if (monitor_) monitor_->invalidate();
  monitor_.reset();
  removePlayerObservers();
  clearPlayer();
  auto group = currentAdGroup_;
  if (adManager_ && group) adManager_->markAdHasCompleted(group);
  if (auto d = adDelegate())
    d->vodAdPlayerControllerDidFinishPlayingAdGroupOfType(*this, group ? group->adGroupType() : AdGroupTypePreRoll);
}

// --- transport ---

void VODAdPlayerController::play() {
  QRNVideoPlayerController::play();
  if (auto c = adPlayerControls()) c->hidePlayButton();
}

void VODAdPlayerController::pause() {
  QRNVideoPlayerController::pause();
  if (auto c = adPlayerControls()) c->displayPlayButton();
}

void VODAdPlayerController::handleChromecastConnected() {
  if (isPlaying()) pause();
}

void VODAdPlayerController::releasePlayer() {
  if (monitor_) monitor_->invalidate();
  monitor_.reset();
  QRNVideoPlayerController::releasePlayer();
}

void VODAdPlayerController::playerControlsDidTapCloseButton(QRNVideoPlayerControls&) {
  auto self = shared_from_this();
  if (monitor_) monitor_->invalidate();
  if (auto d = delegate()) d->videoPlayerDidClose(*this);
}

// The flag records that the menu did the pausing; an ad that was already paused when the menu
// opened stays paused when it closes.
void VODAdPlayerController::playerControlsDidChangeChromecastMenuVisibility(QRNVideoPlayerControls&, bool visible) {
  if (visible && isPlaying()) {
    pause();
    resumingFromChromecastMenu_ = true;
  } else if (!visible && resumingFromChromecastMenu_) {
    play();
    resumingFromChromecastMenu_ = false;
  }
}

// --- analytics ---

void VODAdPlayerController::addCommonValuesToTrackable(Trackable& trackable) {
  QRNVideoPlayerController::addCommonValuesToTrackable(trackable);
  trackable.addContextForKeyValue("pagetype", "video view");
}

namespace {
platform::Value beacons(const std::vector<std::string>& list) {
  platform::Value out = platform::Value::array();
  for (const auto& b : list) out.push_back(b);
  return out;
}
}  // namespace

platform::Value VODAdPlayerController::adValue(const AdObjectModel& ad) {
  platform::Value v{{"adId", ad.adId()},       {"renditionId", ad.renditionId()}, {"placement", ad.placement()},
                    {"asset", ad.asset()},     {"duration", ad.duration()},       {"pod", ad.pod()},
                    {"pos", ad.pos()}};
  if (auto a = ad.analytics()) {
    v["analytics"] = {{"startBeacons", beacons(a->startBeacons())},
                      {"firstQuartileBeacons", beacons(a->firstQuartileBeacons())},
                      {"midBeacons", beacons(a->midBeacons())},
                      {"thirdQuartileBeacons", beacons(a->thirdQuartileBeacons())},
                      {"completeBeacons", beacons(a->completeBeacons())}};
  }
  return v;
}

platform::Value VODAdPlayerController::adGroupValue(const AdGroupModel& group) {
  platform::Value v{{"num", group.num()}, {"timePosition", group.timePosition()}, {"adGroupType", static_cast<long>(group.adGroupType())}};
  if (auto a = group.analytics())
    v["analytics"] = {{"startBeacons", beacons(a->startBeacons())}, {"completeBeacons", beacons(a->completeBeacons())}};
  return v;
}

// Adds the break's position in whole seconds, so 30.9 becomes "30". A negative position becomes
// "0", since casting it to an unsigned type would be undefined.
void VODAdPlayerController::trackAdPositionAdEvent(Trackable& trackable, AdTrackerEventType event) {
  if ((event == AdTrackerEventType::ADSTARTED || event == AdTrackerEventType::ADCOMPLETED ||
       event == AdTrackerEventType::ADSKIPPED) &&
      currentAdGroup_) {
    double position = currentAdGroup_->timePosition();
    trackable.addContextForKeyValue("cpos", std::to_string(position > 0 ? static_cast<unsigned long>(position) : 0UL));
  }
}

void VODAdPlayerController::trackAdEvent(AdTrackerEventType event) {
  auto trackable = std::make_shared<Trackable>();
  addCommonValuesToTrackable(*trackable);
  trackAdPositionAdEvent(*trackable, event);
  bool perAd = event == AdTrackerEventType::ADSTARTED || event == AdTrackerEventType::ADCOMPLETED ||
               event == AdTrackerEventType::ADSKIPPED;
  bool perBreak = event == AdTrackerEventType::BREAKSTART || event == AdTrackerEventType::BREAKCOMPLETE;
  auto controls = adPlayerControls();
  std::string adPos = controls ? controls->getCurrentAdIndex() : "0";
  // The front of the queue decides the payload: per-ad events add the ids, break events add the
  // group, and quartile events carry the ad's record alone.
  if (!adAssets_.empty()) {
    const auto& ad = *adAssets_.front();
    trackable->contextData["ad"] = adValue(ad);
    if (perAd) {
      trackable->addContextForKeyValue("adPos", adPos);
      trackable->addContextForKeyValue("adid", std::to_string(static_cast<int>(ad.adId())));
      trackable->addContextForKeyValue("adunitid", std::to_string(static_cast<int>(ad.renditionId())));
      trackable->addContextForKeyValue("adsponsor", ad.advertiserInfo().empty() ? "none" : ad.advertiserInfo());
    } else if (perBreak) {
      trackable->addContextForKeyValue("adPos", adPos);
      if (currentAdGroup_) trackable->contextData["adGroup"] = adGroupValue(*currentAdGroup_);
    }
  } else if (currentAdGroup_ && currentAdGroup_->analytics()) {
    if (event == AdTrackerEventType::ADSKIPPED) {
      trackable->addContextForKeyValue("errc", "3005");
      trackable->addContextForKeyValue("errmsg", "no_ad");
    } else if (event == AdTrackerEventType::BREAKSTART) {
      trackable->contextData["adGroup"] = adGroupValue(*currentAdGroup_);
    }
  }
  TrackingManager::sharedInstance()->trackAdTrackable(event, trackable);
}

// A failed creative goes out as ADSKIPPED with the error's own code and without the ad's record.
void VODAdPlayerController::trackAdError(const platform::Error& error) {
  auto trackable = std::make_shared<Trackable>();
  addCommonValuesToTrackable(*trackable);
  trackAdPositionAdEvent(*trackable, AdTrackerEventType::ADSKIPPED);
  std::string code = std::to_string(error.code);
  trackable->addContextForKeyValue("errc", code);
  std::string message = platform::Bundle::mainBundle()->localizedStringForKeyValueTable(code, "", "LocalizableErrors");
  // A text equal to the code means that no message was found, so errmsg is left empty rather than
  // repeating the number.
  trackable->addContextForKeyValue("errmsg", message == code ? "" : message);
  TrackingManager::sharedInstance()->trackAdTrackable(AdTrackerEventType::ADSKIPPED, trackable);
  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(error.code, "VodAd", std::nullopt);
}
