/*
 * Turns the stream's timed metadata into ad events and delegate calls, and drives playback
 * tracking for the live channel. A metadata change is scanned, split and checked in
 * handleUplynkMetadata, which starts an asset lookup; the answer goes to processAssetAssetInfo, or
 * to lookupFailed for a retry. The last asset id filters repeats and outdated failures, while the
 * previous asset and current programme are compared with the new one to detect changes. A separate
 * repeating timer sends the heartbeat. init must run before playback or control calls, since they
 * use the controls it creates.
 */
#include "live/LivePlayerController.h"

#include "analytics/TrackingManager.h"
#include "platform/foundation/Log.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"
#include "shell/DeepLinkManager.h"

#include <cmath>

namespace {

// Empty pieces are kept, so "a__b" gives "a", "" and "b", and text without an underscore gives one
// part. Callers can therefore rely on the position of a part.
std::vector<std::string> splitAtUnderscores(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find('_', start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

// The timer callbacks hold the player weakly, so it can be destroyed while they are still
// scheduled; they are cancelled here.
LivePlayerController::~LivePlayerController() { stopTimers(); }

void LivePlayerController::init() {
  QRNVideoPlayerController::init();
  livePlayerControls_ = QRNVideoPlayerControls::create<LivePlayerControls>();
  setPlayerControls(livePlayerControls_);
  livePlayerControls_->fullScreenButton()->setSelected(isFullScreen());
  // Needs shared_from_this(), which is why this setup is in init and not in a constructor.
  livePlayerControls_->setDelegate(std::static_pointer_cast<LivePlayerControlsDelegate>(self()));
  QRNVideoPlayerController::setFullScreen(false);
  setAutoPlay(true);
  setAllowExternalPlayback(true);
  currentProgramId_.clear();
  view()->setBackgroundColor(ui::Color::blackColor());
}

std::shared_ptr<UplynkMetadataModel> LivePlayerController::uplynkMetadataModel() {
  if (!uplynkMetadataModel_) uplynkMetadataModel_ = UplynkMetadataModel::init();
  return uplynkMetadataModel_;
}

// --- overrides ---

void LivePlayerController::setContentURL(const std::string& url) {
  QRNVideoPlayerController::setContentURL(url);
  // Monitoring begins with the URL, before playback does; ticks are ignored until isPlaying() is
  // true.
  startPlaybackMonitoring();
}

void LivePlayerController::releasePlayer() {
  // Tracked first, while the base class has not yet released the player.
  trackVideoEvent(static_cast<long>(VideoTrackerEventType::STOPPED));
  // The monitor and a pending lookup retry would otherwise tick on for a player that no longer plays.
  stopTimers();
  QRNVideoPlayerController::releasePlayer();
}

void LivePlayerController::stopTimers() {
  if (monitoringTimer_) monitoringTimer_->invalidate();
  monitoringTimer_.reset();
  if (retryTimer_) retryTimer_->invalidate();
  retryTimer_.reset();
}

// Resuming from the button comes through here as well, so both start events are sent again after a
// pause. The delegate is told last, once the base has been asked to play and the resume button is
// hidden.
void LivePlayerController::play() {
  trackVideoEvent(static_cast<long>(VideoTrackerEventType::STARTED));
  trackVideoEvent(static_cast<long>(VideoTrackerEventType::CONTENTSTARTED));
  QRNVideoPlayerController::play();
  livePlayerControls_->resumeButton()->setHidden(true);
  if (auto d = liveDelegate()) d->livePlayerControllerDidStartPlaying(*this);
}

// In AirPlay mode the whole call is ignored: playback goes on, no button appears and no stop is
// tracked. This covers didDisconnectHeadphones too.
void LivePlayerController::pause() {
  if (livePlayerControls_->airplayMode()) return;
  QRNVideoPlayerController::pause();
  livePlayerControls_->resumeButton()->setHidden(false);
  livePlayerControls_->showControlsWithAutoHide(true);
  trackVideoEvent(static_cast<long>(VideoTrackerEventType::STOPPED));
}

void LivePlayerController::addCommonValuesToTrackable(Trackable& trackable) {
  QRNVideoPlayerController::addCommonValuesToTrackable(trackable);
  trackable.addContextForKeyValue(std::string("pagetype"), std::string("live"));
  trackable.addContextForKeyValue(std::string("module"), std::string("live"));
  trackable.addContextForKeyValue(std::string("contentlock"), std::string("true"));
}

// Only the two start events get these values; heartbeats and stops leave unchanged.
void LivePlayerController::addEventSpecificValuesToTrackable(long event, Trackable& trackable) {
  if (event != static_cast<long>(VideoTrackerEventType::STARTED) &&
      event != static_cast<long>(VideoTrackerEventType::CONTENTSTARTED))
    return;
  if (auto links = DeepLinkManager::sharedManager(); links && links->deepLink())
    trackable.addContextForKeyValue(std::string("deeplink"), links->deepLink());
  trackable.addContextForKeyValue(std::string("videoformattype"), std::string("lf"));
}

// --- controls ---

void LivePlayerController::playerControlsDidTapFullScreenButton(LivePlayerControls&,
                                                                const std::shared_ptr<ui::Button>& button) {
  // This is the state before the tap. With false, the tab bar is disabled, the delegate hears true
  // and the button becomes selected; a second tap reverses all three.
  bool selected = button->isSelected();
  if (auto app = AppDelegate::shared()) app->enableUserInteractionTabBar(selected);
  if (auto d = delegate()) d->videoPlayerDidChangeToFullscreen(*this, !selected);
  button->setSelected(!selected);
}

void LivePlayerController::playerControlsDidTapResumeButton(LivePlayerControls&, const std::shared_ptr<ui::Button>&) {
  play();
}

// When loading ends without playback, the controls are brought up so that the viewer can act.
void LivePlayerController::playerControlsDidHideLoadingIndicator(LivePlayerControls&) {
  if (!isPlaying()) livePlayerControls_->showControlsWithAutoHide(true);
}

void LivePlayerController::updateFullScreenButtonState(bool selected) {
  livePlayerControls_->fullScreenButton()->setSelected(selected);
}

// --- timed metadata ---

void LivePlayerController::playerMetadataDidChange(const platform::Value&) {
  // The change argument is not used: the item's whole current list is read again, so values seen
  // before can return and are filtered out by asset id.
  auto item = playerItem();
  if (!item) return;
  std::vector<platform::Value> values;
  for (const auto& metadata : item->timedMetadata()) values.push_back(metadata.value);
  scanMetadataValues(values);
}

void LivePlayerController::scanMetadataValues(const std::vector<platform::Value>& values) {
  for (const auto& value : values) {
    // get_ref below requires a string, so other value types must be skipped first.
    if (!value.is_string()) continue;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty()) continue;
    auto parts = splitAtUnderscores(text);
    if (parts.size() < 3) continue;
    handleUplynkMetadata(parts);
  }
}

// The lengths 32, 1 and 8 identify an asset value; further parts are ignored, and anything else is
// dropped without touching the state.
void LivePlayerController::handleUplynkMetadata(const std::vector<std::string>& parts) {
  if (parts.size() < 3 || parts[0].size() != 32 || parts[1].size() != 1 || parts[2].size() != 8) return;
  const std::string& assetId = parts[0];
  if (assetId == lastAssetId_) return;
  // Stored before the answer arrives, so repeats of the same value do not start a second lookup in
  // the meantime.
  lastAssetId_ = assetId;
  // Reached when an asset returns after another one whose information never came: what is held
  // still describes it, so no lookup is needed.
  if (curAssetInfo_ && curAssetInfo_->assetID() == assetId) return;
  // A new asset: earlier failures belonged to another one.
  failedLookups_ = 0;
  if (retryTimer_) retryTimer_->invalidate();
  retryTimer_.reset();
  lookUpAsset(assetId);
}

void LivePlayerController::lookUpAsset(const std::string& assetId) {
  std::weak_ptr<LivePlayerController> weak = self();
  // The id is captured by value so that the answer can be matched with its question, even if
  // another asset has come on air since.
  uplynkMetadataModel()->getUplynkAssetOnComplete(assetId, [weak, assetId](std::shared_ptr<UplynkAssetInfo> info) {
    if (auto s = weak.lock()) s->processAssetAssetInfo(assetId, info);
  });
}

// Ad and programme changes are worked out here, from successful answers only. For programme P,
// then an ad, then P again: the ad's start is tracked, then its end when P's information arrives,
// and P causes neither a new authorisation nor a show change because currentProgramId_ still holds
// it.
void LivePlayerController::processAssetAssetInfo(const std::string& assetId,
                                                 const std::shared_ptr<UplynkAssetInfo>& info) {
  if (!info || info->hasError()) {
    lookupFailed(assetId);
    return;
  }
  failedLookups_ = 0;
  curAssetInfo_ = info;
  // An ad's end is only known once the next asset has been looked up. Between two ads, the first
  // is finished before the second is started.
  if (prevAssetInfo_ && prevAssetInfo_->isAd()) trackAdsFinished(prevAssetInfo_);
  if (info->isAd()) {
    trackAdsStarted(info);
  } else {
    std::string rating = info->ratingFromInfo();
    bool movie = info->assetIsMovie();
    if (assetId != currentProgramId_) {
      // An empty stored rating (none yet, or unknown after a failed lookup) always differs.
      needAuthZ_ = currentProgramRating_.empty() || currentProgramRating_ != rating ? true
                                                                                    : isCurrentProgramMovie_ != movie;
    }
    // Must be worked out before currentProgramId_ is overwritten. The first programme has no
    // predecessor and is not reported as a change.
    bool showChanged = !currentProgramId_.empty() && currentProgramId_ != assetId;
    currentProgramId_ = assetId;
    currentProgramRating_ = rating;
    isCurrentProgramMovie_ = movie;
    // The programme fields are already updated, so a delegate that reads them back sees the new
    // programme.
    if (needAuthZ_) {
      if (auto d = liveDelegate()) d->livePlayerControllerNeedsAuthRequestWithRating(*this, currentProgramRating_);
      needAuthZ_ = false;
    }
    if (showChanged) {
      if (auto d = liveDelegate()) d->livePlayerControllerDidChangeShow(*this);
    }
  }
  // Ads are remembered too; otherwise the next call could not tell that one has ended.
  prevAssetInfo_ = curAssetInfo_;
}

void LivePlayerController::lookupFailed(const std::string& assetId) {
  // A newer asset replaced this lookup: its answer does not matter any more.
  if (assetId != lastAssetId_) return;
  // With three attempts, failures one and two each schedule another lookup 2 s later, and the
  // third falls through to giving up.
  if (++failedLookups_ < kLookupAttempts) {
    std::weak_ptr<LivePlayerController> weak = self();
    retryTimer_ = platform::Timer::scheduled(kLookupRetryDelay, false, [weak, assetId](platform::Timer&) {
      auto s = weak.lock();
      // Another asset may have come on air during the delay, in which case the retry is dropped.
      if (s && s->lastAssetId_ == assetId) s->lookUpAsset(assetId);
    });
    return;
  }
  platform::Log::line("Live: no asset information for " + assetId + " after " + std::to_string(kLookupAttempts) +
                      " attempts");
  failedLookups_ = 0;
  // A later metadata value of the same asset may look it up again.
  lastAssetId_.clear();
  // The current programme needs no new request. The second test stops an asset that keeps failing
  // from asking for authorisation after every round of three attempts.
  if (assetId == currentProgramId_ || assetId == authorizedAfterFailure_) return;
  // The asset may be a new programme with another rating that cannot be known: authorise the channel again
  // now, and forget the stored rating so that the next programme whose information arrives is authorised
  // with its own.
  authorizedAfterFailure_ = assetId;
  // Copied before the clear, because the request still goes out with the last known rating, which
  // is empty if there was none.
  std::string rating = currentProgramRating_;
  currentProgramRating_.clear();
  if (auto d = liveDelegate()) d->livePlayerControllerNeedsAuthRequestWithRating(*this, rating);
}

// --- ads ---

void LivePlayerController::trackAdsStarted(const std::shared_ptr<UplynkAssetInfo>& info) {
  auto trackable = std::make_shared<Trackable>();
  trackCommonValuesWithTrackable(info, *trackable);
  TrackingManager::sharedInstance()->trackAdTrackable(AdTrackerEventType::ADSTARTED, trackable);
}

void LivePlayerController::trackAdsFinished(const std::shared_ptr<UplynkAssetInfo>& info) {
  auto trackable = std::make_shared<Trackable>();
  trackCommonValuesWithTrackable(info, *trackable);
  TrackingManager::sharedInstance()->trackAdTrackable(AdTrackerEventType::ADCOMPLETED, trackable);
}

// Shared by the start and end events of an ad; full-screen state and language are read at sending
// time, so the two can differ. info must not be null. Without a video manager the language is
// "en".
void LivePlayerController::trackCommonValuesWithTrackable(const std::shared_ptr<UplynkAssetInfo>& info,
                                                          Trackable& trackable) {
  trackable.addContextForKeyValue(std::string("fullscreen"), std::string(isFullScreen() ? "1" : "0"));
  bool spanish = VideoManager::instance() && VideoManager::instance()->isSpanishVideo();
  trackable.addContextForKeyValue(std::string("language"), std::string(spanish ? "sp" : "en"));
  trackable.addContextForKeyValue(std::string("adid"), info->assetID());
  trackable.addContextForKeyValue(std::string("pagetype"), std::string("live"));
}

// --- monitor ---

void LivePlayerController::startPlaybackMonitoring() {
  // A new URL replaces the running monitor; leaving the old one would give two ticks a second and
  // double the heartbeats.
  if (monitoringTimer_ && monitoringTimer_->isValid()) monitoringTimer_->invalidate();
  std::weak_ptr<LivePlayerController> weak = self();
  monitoringTimer_ = platform::Timer::scheduled(kMonitorInterval, true, [weak](platform::Timer&) {
    if (auto s = weak.lock()) s->monitorVideoPlayback();
  });
}

// The heartbeat follows the playback position, not the clock. A position of 29.9 truncates to 29
// and sends nothing, 30.2 truncates to 30 and sends a ping, and 0.4 gives 0, which is excluded
// although it divides evenly.
void LivePlayerController::monitorVideoPlayback() {
  if (!isPlaying()) return;
  double t = currentTime();
  // Must come before the cast, since converting NaN to an integer is undefined.
  if (std::isnan(t)) return;
  long seconds = static_cast<long>(std::trunc(t));
  if (seconds > 0 && seconds % kPingSeconds == 0) trackVideoEvent(static_cast<long>(VideoTrackerEventType::PING));
}
