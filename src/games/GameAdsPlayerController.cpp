/*
 * Runs a game's ad break as a queue: the service's answer is reduced to the pre-roll group, its
 * playable ads go into adAssets_, and the end of an ad removes the front entry and starts the
 * next. adsInAdGroupCount_ holds the number of non-bumper ads left and decides when the break is
 * over. playing_ is set while a break runs and keeps late end notifications out. The tracker works
 * on the same adAssets_ list, so the order of tracking calls and list changes matters.
 */
#include "games/GameAdsPlayerController.h"

#include "platform/foundation/Log.h"
#include "playback/AirPlayDetector.h"
#include "shell/AppDelegate.h"

namespace {

bool isBumper(const std::shared_ptr<AdObjectModel>& ad) { return ad && ad->placement() == "bumper"; }

}  // namespace

std::shared_ptr<GameAdsPlayerController> GameAdsPlayerController::initWithGameId(const std::string& gameId) {
  return QRNVideoPlayerController::create<GameAdsPlayerController>(gameId);
}

GameAdsPlayerController::~GameAdsPlayerController() { removeAppDelegateObservers(); }

void GameAdsPlayerController::init() {
  QRNVideoPlayerController::init();
  setAllowExternalPlayback(true);
  view()->setBackgroundColor(ui::Color::fromRgb(0x000000));
  dataModel_ = AdDataModel::init();
  dataModel_->setDelegate(std::dynamic_pointer_cast<AdDataModelDelegate>(shared_from_this()));
  dataModel_->setIgnoreErrorAlert(true);
  adManager_ = AdManager::init();
  setAutoPlay(true);
  auto controls = QRNVideoPlayerControls::create<AdPlayerControls>();
  controls->setIsGame(true);
  setPlayerControls(controls);
  // Gets the address of adAssets_, not a copy: the list must stay this member and be changed in
  // place.
  trackVideoAd_ = VideoAdTracker::initWithVideoPlayerAdAssets(shared_from_this(), &adAssets_);
  // Made while the picture already goes to a television: no route change will bring the overlay, so it is
  // added now; later changes of the route add or remove it (wantsWirelessRouteNotifications).
  if (AirPlayDetector::defaultDetector()->isAirPlayTVOutput()) addAirplayOverlay();
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<QRNVideoPlayerController> weak = weakSelf();
  // Holds the player weakly, so the notification centre does not keep it alive; the lock keeps it
  // alive for the length of one handler.
  auto on = [weak](void (GameAdsPlayerController::*handler)()) {
    return [weak, handler](const platform::Notification&) {
      if (auto self = std::static_pointer_cast<GameAdsPlayerController>(weak.lock())) ((*self).*handler)();
    };
  };
  observers_.push_back(center->addObserverForName(kAppWillResignActive, nullptr, on(&GameAdsPlayerController::appWillResignActive)));
  observers_.push_back(center->addObserverForName(kAppDidBecomeActive, nullptr, on(&GameAdsPlayerController::appDidBecomeActive)));
  observers_.push_back(center->addObserverForName(kAppDidEnterBackground, nullptr, on(&GameAdsPlayerController::appDidEnterBackground)));
}

std::shared_ptr<AdPlayerControls> GameAdsPlayerController::adPlayerControls() const {
  return std::dynamic_pointer_cast<AdPlayerControls>(playerControls());
}

std::shared_ptr<GameAdsPlayerControllerDelegate> GameAdsPlayerController::gameDelegate() const {
  return std::dynamic_pointer_cast<GameAdsPlayerControllerDelegate>(delegate());
}

// Runs from both releasePlayer and the destructor; the emptied list makes the second run do
// nothing.
void GameAdsPlayerController::removeAppDelegateObservers() {
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto token : observers_) center->removeObserver(token);
  observers_.clear();
}

// --- request ---

void GameAdsPlayerController::fetchGameAdsData() { dataModel_->makeGameAdRequestFor(gameId_); }

void GameAdsPlayerController::onVideoAdsReady(const std::optional<platform::Value>& adBreaks) {
  // Keeps the player alive to the end of the call, since the host may drop its reference inside a
  // delegate callback.
  auto self = shared_from_this();
  // A missing, non-array or empty answer counts as no ads, so the host still hears back and can go
  // on.
  if (!adBreaks || !adBreaks->is_array() || adBreaks->empty()) {
    didReturnWithNoAds();
    return;
  }
  adManager_->setAllAds(*adBreaks);
  auto preRoll = adManager_->adGroupOfType(AdGroupTypePreRoll);
  if (!preRoll) {
    didReturnWithNoAds();
    return;
  }
  playAdGroup(preRoll);
}

void GameAdsPlayerController::onRequestFailedWithRequestId(const platform::Error&, ServiceRequestId) {
  auto self = shared_from_this();
  didReturnWithNoAds();
}

void GameAdsPlayerController::didReturnWithNoAds() {
  if (auto d = gameDelegate()) d->gameAdsPlayerControllerDidReturnWithNoAds(*this);
}

// --- the break ---

void GameAdsPlayerController::playAdGroup(const std::shared_ptr<AdGroupModel>& group) {
  adsInAdGroupCount_ = 0;
  currentAdGroup_ = group ? adManager_->getAdGroupsForIndex(group->num()) : nullptr;
  // The manager's break at the played break's number; the played break itself when the numbers differ.
  if (!currentAdGroup_ || (group && currentAdGroup_->num() != group->num())) currentAdGroup_ = group;
  trackVideoAd_->setCurrentAdGroup(currentAdGroup_);
  if (group) adManager_->markAdHasStarted(group->num());
  adAssets_.clear();
  if (currentAdGroup_ && currentAdGroup_->ads()) {
    for (const auto& entry : *currentAdGroup_->ads()) {
      if (!entry) continue;
      for (const auto& ad : entry->adsData()) {
        if (!ad || ad->asset().empty()) continue;
        adAssets_.push_back(ad);
        // With a bumper and a pre-roll the list holds 2 ads and the count is 1.
        if (!isBumper(ad)) ++adsInAdGroupCount_;
      }
    }
  }
  // Sent before the empty check, so a break with no playable ad still reports its start and then
  // ends as no ads.
  trackVideoAd_->trackAdsBreakStarted();
  if (adAssets_.empty()) {
    didReturnWithNoAds();
    return;
  }
  if (auto controls = adPlayerControls())
    controls->updateAdCounterLabelWithRemainingAdsFromTotalAds(adsInAdGroupCount_, adsInAdGroupCount_);
  // Set before the host is told, so that a close or release inside the callback can clear it and
  // the check below sees that.
  playing_ = true;
  auto self = shared_from_this();
  if (auto d = gameDelegate()) d->gameAdsPlayerControllerWillStartAds(*this);
  if (!playing_) return;  // the host stopped the ads while it was told
  playAd(adAssets_.front());
}

void GameAdsPlayerController::playAd(const std::shared_ptr<AdObjectModel>& ad) {
  if (!ad) return;
  setFullScreen(false);
  currentAd_ = ad;
  if (auto controls = adPlayerControls()) {
    controls->setHidden(isBumper(ad));
    if (!isBumper(ad)) controls->showControlsWithAutoHide(true);
  }
  platform::Log::line("GameLoaderViewController::playAdWithURL " + ad->asset());
  view()->setAlpha(1);
  trackVideoAd_->trackAdsStarted(ad);
  setContentURL(ad->asset());
  trackVideoAd_->startAdPlaybackMonitoring();
}

void GameAdsPlayerController::removePlayedAd() {
  if (adAssets_.empty()) return;
  adAssets_.erase(adAssets_.begin());
  // Looks at currentAd_, the ad just played, since the front entry is already gone.
  if (!isBumper(currentAd_)) --adsInAdGroupCount_;
}

void GameAdsPlayerController::playerItemDidReachEnd(const platform::Notification*) {
  if (!playing_) return;
  auto self = shared_from_this();
  // Must come before removePlayedAd, or the finished event would describe the next ad in the list.
  trackVideoAd_->trackAdsFinished();
  removePlayedAd();
  // A count of 0 ends the break even with bumpers left: pre-roll then bumper goes from 1 to 0 and
  // stops, two bumpers start at 0 and stop after the first. Bumper then pre-roll stays at 1, so
  // the pre-roll follows.
  if (adsInAdGroupCount_ <= 0 || adAssets_.empty()) {
    playing_ = false;
    trackVideoAd_->stopAdPlaybackMonitoring();
    trackVideoAd_->trackAdsBreakComplete();
    if (currentAdGroup_) adManager_->markAdHasCompleted(currentAdGroup_);
    if (auto d = gameDelegate()) d->gameAdsPlayerControllerDidFinishPlaying(*this);
    return;
  }
  if (auto controls = adPlayerControls()) controls->updateAdCounterLabelWithRemainingAds(adsInAdGroupCount_);
  playAd(adAssets_.front());
}

// --- controls and interruptions ---

void GameAdsPlayerController::playerControlsDidTapCloseButton(QRNVideoPlayerControls&) {
  auto self = shared_from_this();
  // Cleared first, so an end notification that stop() may cause is ignored by
  // playerItemDidReachEnd.
  playing_ = false;
  trackVideoAd_->stopAdPlaybackMonitoring();
  stop();
  if (auto d = gameDelegate()) d->gameAdsPlayerControllerDidStop(*this);
}

void GameAdsPlayerController::playerControlsDidTapPlayButton(QRNVideoPlayerControls&, const std::shared_ptr<ui::Button>&) {
  play();
  if (auto controls = adPlayerControls()) controls->hidePlayButton();
}

void GameAdsPlayerController::pause() {
  QRNVideoPlayerController::pause();
  if (auto controls = adPlayerControls()) {
    controls->displayPlayButton();
    controls->showControlsWithAutoHide(true);
  }
}

void GameAdsPlayerController::handleHeadphonesUnplugged() {
  // The media stops with the route; the play button says how to go on.
  QRNVideoPlayerController::pause();
  // Unlike pause(), this does not call showControlsWithAutoHide.
  if (auto controls = adPlayerControls()) controls->displayPlayButton();
}

void GameAdsPlayerController::appWillResignActive() {
  shouldResumeAd_ = true;
  pause();
}

void GameAdsPlayerController::appDidEnterBackground() {
  // Withdraws the resume that appWillResignActive asked for: a short interruption goes on playing,
  // a trip to the background waits for the play button.
  shouldResumeAd_ = false;
  pause();
}

void GameAdsPlayerController::appDidBecomeActive() {
  if (shouldResumeAd_) {
    if (auto controls = adPlayerControls()) controls->hidePlayButton();
    play();
  } else if (auto controls = adPlayerControls()) {
    controls->displayPlayButton();
  }
  shouldResumeAd_ = false;
}

void GameAdsPlayerController::releasePlayer() {
  removeAppDelegateObservers();
  playing_ = false;
  // The check covers a release before init() has made the tracker.
  if (trackVideoAd_) trackVideoAd_->stopAdPlaybackMonitoring();
  QRNVideoPlayerController::releasePlayer();
}

void GameAdsPlayerController::addCommonValuesToTrackable(Trackable& trackable) {
  QRNVideoPlayerController::addCommonValuesToTrackable(trackable);
  trackable.addContextForKeyValue("noSegNum", "yes");
  trackable.addContextForKeyValue("pagetype", "games");
}
