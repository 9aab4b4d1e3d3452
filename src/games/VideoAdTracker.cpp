/*
 * Builds a new Trackable for each ad event, fills it from the front of the shared ad list and the
 * current ad group, and hands it to the shared TrackingManager. Break and ad events go out when a
 * caller invokes the matching method; quartile events come from a repeating timer that polls the
 * player's clock. The three quartile flags are the only progress kept between ticks, and starting
 * the monitor clears them, so it has to be started again for each ad that is to report its
 * quartiles.
 */
#include "games/VideoAdTracker.h"

#include "platform/foundation/Log.h"
#include "playback/AdPlayerControls.h"
#include "playback/QRNVideoPlayerController.h"
#include "playback/VODAdPlayerController.h"

#include <cmath>

// The list is kept as a raw pointer and read at each event, so it must outlive the tracker, and
// changes the player makes to it show in the next event.
std::shared_ptr<VideoAdTracker> VideoAdTracker::initWithVideoPlayerAdAssets(
    const std::shared_ptr<QRNVideoPlayerController>& player, const AdList* adAssets) {
  auto tracker = std::make_shared<VideoAdTracker>();
  tracker->videoPlayer_ = player;
  tracker->adAssets_ = adAssets;
  return tracker;
}

VideoAdTracker::~VideoAdTracker() { stopAdPlaybackMonitoring(); }

// Null stands for no list, an empty list or an empty first entry; the events then go out without
// ad data. The pointer is borrowed from the list, so use it at once and do not store it.
const AdObjectModel* VideoAdTracker::firstAd() const {
  if (!adAssets_ || adAssets_->empty() || !adAssets_->front()) return nullptr;
  return adAssets_->front().get();
}

std::shared_ptr<Trackable> VideoAdTracker::baseTrackable() const {
  auto t = std::make_shared<Trackable>();
  t->addContextForKeyValue("noSegNum", "yes");
  t->addContextForKeyValue("pagetype", "games");
  return t;
}

// Falls back to "0" when the player is gone or its controls are not ad controls.
std::string VideoAdTracker::adPos() const {
  auto player = videoPlayer_.lock();
  auto controls = player ? std::dynamic_pointer_cast<AdPlayerControls>(player->playerControls()) : nullptr;
  return controls ? controls->getCurrentAdIndex() : "0";
}

void VideoAdTracker::addAd(Trackable& t, const AdObjectModel& ad) const {
  t.contextData["ad"] = VODAdPlayerController::adValue(ad);
  t.addContextForKeyValue("adid", std::to_string(ad.adId()));
  t.addContextForKeyValue("adunitid", std::to_string(ad.renditionId()));
  t.addContextForKeyValue("adsponsor", ad.advertiserInfo().empty() ? "none" : ad.advertiserInfo());
}

// With an ad in the list the break carries the ad, its pod number (0 without a group) and the
// group if there is one. With no ad, a group is sent only if it has analytics; otherwise the event
// goes out with the base values alone.
void VideoAdTracker::trackAdsBreakStarted() {
  platform::Log::line("trackAdsBreakStarted");
  auto t = baseTrackable();
  if (const AdObjectModel* ad = firstAd()) {
    if (currentAdGroup_) t->contextData["adGroup"] = VODAdPlayerController::adGroupValue(*currentAdGroup_);
    t->contextData["ad"] = VODAdPlayerController::adValue(*ad);
    t->addContextForKeyValue("adPodNumber", std::to_string(currentAdGroup_ ? currentAdGroup_->num() : 0));
  } else if (currentAdGroup_ && currentAdGroup_->analytics()) {
    t->contextData["adGroup"] = VODAdPlayerController::adGroupValue(*currentAdGroup_);
  }
  TrackingManager::sharedInstance()->trackAdTrackable(AdTrackerEventType::BREAKSTART, t);
}

// Describes the ad passed in, not the front of the list; a null ad still sends the event, with its
// position only.
void VideoAdTracker::trackAdsStarted(const std::shared_ptr<AdObjectModel>& ad) {
  platform::Log::line("trackAdsStarted");
  auto t = baseTrackable();
  t->addContextForKeyValue("adPos", adPos());
  if (ad) addAd(*t, *ad);
  TrackingManager::sharedInstance()->trackAdTrackable(AdTrackerEventType::ADSTARTED, t);
}

// Reads the finished ad from the front of the list, so call it before that ad is removed;
// afterwards the next ad would be reported, or none.
void VideoAdTracker::trackAdsFinished() {
  platform::Log::line("trackAdsFinished");
  auto t = baseTrackable();
  if (const AdObjectModel* ad = firstAd()) {
    t->addContextForKeyValue("adPos", adPos());
    addAd(*t, *ad);
  }
  TrackingManager::sharedInstance()->trackAdTrackable(AdTrackerEventType::ADCOMPLETED, t);
}

void VideoAdTracker::trackAdsBreakComplete() {
  platform::Log::line("trackAdsBreakComplete");
  auto t = baseTrackable();
  t->addContextForKeyValue("adPodNumber", std::to_string(currentAdGroup_ ? currentAdGroup_->num() : 0));
  if (const AdObjectModel* ad = firstAd()) t->contextData["ad"] = VODAdPlayerController::adValue(*ad);
  // The break goes with its end whether or not ads were left unplayed: its complete beacons are fired from it,
  // and after a normal end, with nothing left in the list, it would otherwise never be.
  if (currentAdGroup_) t->contextData["adGroup"] = VODAdPlayerController::adGroupValue(*currentAdGroup_);
  TrackingManager::sharedInstance()->trackAdTrackable(AdTrackerEventType::BREAKCOMPLETE, t);
}

// Stopping first keeps a second call from leaving two timers running.
void VideoAdTracker::startAdPlaybackMonitoring() {
  stopAdPlaybackMonitoring();
  firstQuartile_ = midPoint_ = thirdQuartile_ = false;
  // The timer holds the tracker weakly: the player owns it and may let it go at any tick.
  std::weak_ptr<VideoAdTracker> weak = weak_from_this();
  monitor_ = platform::Timer::scheduled(kMonitorInterval, true, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->monitorAdPlayback();
  });
}

void VideoAdTracker::stopAdPlaybackMonitoring() {
  if (monitor_) monitor_->invalidate();
  monitor_.reset();
}

// Works in whole seconds: for a 30 second ad the marks are 7.5, 15 and 22.5, so they are met at 8,
// 15 and 23. After a jump to 25, three ticks send the three events in turn, provided the ad is
// still playing.
void VideoAdTracker::monitorAdPlayback() {
  auto player = videoPlayer_.lock();
  if (!player || !player->isPlaying()) return;
  double now = player->currentTime(), length = player->duration();
  // Converting NaN or infinity to an integer is undefined, so such times count as 0.
  long t = std::isfinite(now) ? static_cast<long>(now) : 0;
  long d = std::isfinite(length) ? static_cast<long>(length) : 0;
  // A length of 0 would make every mark 0 and fire the quartiles at once.
  if (d <= 0) return;
  // One event per tick, so that quartiles passed together still go out in order.
  if (t >= 0.25 * d && !firstQuartile_) {
    platform::Log::line("Ad Progress - First Quartile");
    firstQuartile_ = true;
    trackAdEvent(AdTrackerEventType::ADFIRSTQUARTILE);
  } else if (t >= 0.5 * d && !midPoint_) {
    platform::Log::line("Ad Progress - Mid Point");
    midPoint_ = true;
    trackAdEvent(AdTrackerEventType::ADMIDPOINT);
  } else if (t >= 0.75 * d && !thirdQuartile_) {
    platform::Log::line("Ad Progress - Third Quartile");
    thirdQuartile_ = true;
    trackAdEvent(AdTrackerEventType::ADTHIRDQUARTILE);
  }
}

void VideoAdTracker::addCommonValuesToTrackable(Trackable& trackable) {
  if (auto player = videoPlayer_.lock()) player->addCommonValuesToTrackable(trackable);
  trackable.addContextForKeyValue("noSegNum", "yes");
  trackable.addContextForKeyValue("pagetype", "games");
}

// Quartile events take the player's common values too, which the break and ad events leave out.
void VideoAdTracker::trackAdEvent(AdTrackerEventType event) {
  auto t = std::make_shared<Trackable>();
  addCommonValuesToTrackable(*t);
  if (const AdObjectModel* ad = firstAd()) t->contextData["ad"] = VODAdPlayerController::adValue(*ad);
  TrackingManager::sharedInstance()->trackAdTrackable(event, t);
}
