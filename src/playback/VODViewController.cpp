#include "playback/AirPlayDetector.h"
#include "playback/VODViewController.h"

#include "analytics/TrackingManager.h"
#include "config/AppSettings.h"
#include "config/ServiceCallDM.h"
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/AudioSessionNotificationUtil.h"
#include "shell/AudioStateManager.h"
#include "shell/ChangeOrientation.h"
#include "shell/DeviceUtility.h"
#include "shell/ErrorManager.h"
#include "shell/UniversalAlert.h"
#include "playback/VideoManager.h"

#include <cmath>

using namespace ui;

namespace {
constexpr long kGeolocationErrorCode = 1002;
constexpr long kLandscapeRight = 3;
}  // namespace

std::shared_ptr<VODViewController> VODViewController::initWithTileDataModel(std::shared_ptr<TileDataModel> tile) {
  auto controller = std::make_shared<VODViewController>();
  controller->tileDataModel_ = std::move(tile);
  controller->requestWrapper_ =
      VODPlayerRequestWrapper::initWithTileDataModelDelegate(controller->tileDataModel_, controller);
  // On the external route the stream is asked for with its ads stitched in.
  controller->requestWrapper_->setAirPlayTVOutputQuery(
      [] { return AirPlayDetector::defaultDetector()->isAirPlayTVOutput(); });
  return controller;
}

VODViewController::~VODViewController() {
  removeNotifications();
  if (player_) player_->releasePlayer();
}

// --- opening and layout ---

void VODViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  view()->setBackgroundColor(Color::blackColor());
  createVODPlayer();
  addNotifications();
}

void VODViewController::createVODPlayer() {
  // With casting not built no cast session is ever connected: the external route's player or the on-demand one.
  std::shared_ptr<VODPlayerController> player;
  if (AirPlayDetector::defaultDetector()->isAirPlayTVOutput())
    player = AirplayVODPlayerController::initWithTileDataModel(tileDataModel_);
  else
    player = VODPlayerController::initWithTileDataModel(tileDataModel_);
  player->setResumingFromAirplayInterruption(resumingFromExternalInterruption_);
  // The interruption belongs to the player it was passed to; a later player (quality change, up-next) is
  // a fresh start.
  resumingFromExternalInterruption_ = false;
  view()->addSubview(player->view());
  // The player's view fills the screen.
  ui::ConstraintMaker::remakeConstraints(player->view(), [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
  player->setResumingFromSavedPosition(beingResumed_);
  beingResumed_ = false;
  player->setDelegate(std::static_pointer_cast<VODPlayerControllerDelegate>(self()));
  player->setDataSource(std::static_pointer_cast<VODPlayerControllerDataSource>(self()));
  player_ = player;
  view()->setNeedsLayout();
  requestWrapper_->makeGeoRequest();
}

void VODViewController::updateViewConstraints() { ViewController::updateViewConstraints(); }

void VODViewController::viewDidLayoutSubviews() { ViewController::viewDidLayoutSubviews(); }

void VODViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  AudioStateManager::sharedManager()->activateExclusiveContent();
  if (auto app = AppDelegate::shared()) {
    app->setIsPlayingContent(true);
    app->setIsPresentingVODViewController(true);
  }
  if (auto d = delegate()) d->vodViewControllerWillAppear(self());
}

void VODViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  removeNotifications();
  if (auto app = AppDelegate::shared()) app->setIsPlayingContent(false);
}

// --- results of the request chain ---

void VODViewController::requestWrapperDidReturnVideoURL(VODPlayerRequestWrapper&, const std::string& url) {
  if (player_) player_->setContentURL(url);
}

void VODViewController::requestWrapperDidReturnVideoModel(VODPlayerRequestWrapper&,
                                                          const std::shared_ptr<VideoModel>& model) {
  if (player_) player_->setVideoModel(videoModel_ ? videoModel_ : model);
  vodPlayerVideoDataReady();
}

void VODViewController::vodPlayerVideoDataReady() { trackPageStart(); }

void VODViewController::requestWrapperDidReturnAdManager(VODPlayerRequestWrapper&,
                                                        const std::shared_ptr<AdManager>& manager) {
  if (adManager_) return;
  adManager_ = manager;
  if (player_) player_->adManagerIsReady();
}

void VODViewController::requestWrapperDidReturnWithCCAvailability(VODPlayerRequestWrapper&, bool available) {
  if (!player_) return;
  if (auto controls = player_->vodPlayerControls()) controls->setCCAvailability(available);
}

void VODViewController::requestWrapperDidReturnWithEndCardPlaylist(
    VODPlayerRequestWrapper&, const std::vector<std::shared_ptr<EndCardDataModel>>& playlist) {
  if (player_) player_->populateEndCardPlaylist(playlist);
}

void VODViewController::requestWrapperDidReturnWithNoEndCard(VODPlayerRequestWrapper&) {
  if (player_) player_->populateEndCardPlaylist(std::nullopt);
}

void VODViewController::requestWrapperDidReturnWithErrors(VODPlayerRequestWrapper&, const platform::Error& error) {
  if (player_) player_->triggerPlayerError(error);
}

void VODViewController::requestWrapperDidReturnWithErrorMessage(VODPlayerRequestWrapper&, const std::string& message) {
  std::weak_ptr<VODViewController> weak = self();
  auto alert =
      UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
          self(), std::string("Error"), message, std::string("Continue"), std::nullopt, {}, [weak](long) {
            auto s = weak.lock();
            if (s && s->player_) s->videoPlayerDidClose(*s->player_);
          });
  // With another alert up nothing is shown and no button will come: the screen must not stay loading, so
  // it closes as the button would have closed it.
  if (!alert && player_) videoPlayerDidClose(*player_);
}

void VODViewController::requestWrapperDidReturnWithGeoError(VODPlayerRequestWrapper&) {
  std::weak_ptr<VODViewController> weak = self();
  // Without a kept record the tile's own video id says which video was refused.
  std::string videoId = videoModel_ ? videoModel_->videoId()
                                    : (tileDataModel_ && tileDataModel_->videoData() ? tileDataModel_->videoData()->videoId()
                                                                                     : std::string());
  bool shown = ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoButtonAction(
      kGeolocationErrorCode, "VOD", "videoId=" + videoId, [weak](long) {
        auto s = weak.lock();
        if (s && s->player_) s->videoPlayerDidClose(*s->player_);
      });
  if (!shown && player_) videoPlayerDidClose(*player_);
}

void VODViewController::requestWrapperDidReturnWithChangeStreamingQualityOption(VODPlayerRequestWrapper&) {
  if (player_) vodPlayerChangeStreamQuality(*player_);
}

// --- closing ---

void VODViewController::onCloseButtonPressed() {
  playerClosing_ = true;
  dismiss();
}

void VODViewController::videoPlayerDidClose(QRNVideoPlayerController&) { onCloseButtonPressed(); }

void VODViewController::dismissWithCompletionBlock(std::function<void()> block) {
  if (!DeviceUtility::isTablet()) {
    if (auto app = AppDelegate::shared()) app->showTabBar();
  }
  std::weak_ptr<VODViewController> weak = self();
  auto done = [weak, block] {
    if (auto s = weak.lock()) {
      if (auto app = AppDelegate::shared()) app->setIsPresentingVODViewController(false);
      if (s->player_) s->player_->releasePlayer();
      s->player_.reset();
      if (auto d = s->delegate()) d->vodViewControllerDismissed(s);
    }
    if (block) block();
  };
  if (presentingViewController()) dismissViewControllerAnimatedCompletion(true, done);
  else done();
}

// --- quality ---

void VODViewController::vodPlayerChangeStreamQuality(VODPlayerController&) {
  qualityViewController_ = std::make_shared<QualityViewController>();
  qualityViewController_->setDelegate(std::static_pointer_cast<QualityViewControllerDelegate>(self()));
  presentViewControllerAnimatedCompletion(qualityViewController_, true, nullptr);
}

void VODViewController::qualityViewControllerOnModalClose(QualityViewController&) {
  qualityViewController_.reset();
  rotateScreenIfNeeded();
  recreateVODPlayer();
}

void VODViewController::rotateScreenIfNeeded() {
  if (DeviceUtility::isTablet()) return;
  auto orientation = Application::sharedApplication()->statusBarOrientation();
  if (orientation == InterfaceOrientation::Portrait || orientation == InterfaceOrientation::PortraitUpsideDown)
    ChangeOrientation::changeToOrientationAskForSupportedOrientationsBefore(*Device::currentDevice(), kLandscapeRight,
                                                                           true);
}

void VODViewController::recreateVODPlayer() {
  if (player_) {
    player_->releasePlayer();
    player_->view()->removeFromSuperview();
  }
  player_.reset();
  adManager_.reset();
  createVODPlayer();
  view()->setNeedsUpdateConstraints();
  view()->setNeedsLayout();
}

// --- external display ---

void VODViewController::videoPlayerDidChangeAirplayStatus(QRNVideoPlayerController&, bool enabled) {
  recreatePlayerBasedOnAirplayStatus(enabled);
}

void VODViewController::recreatePlayerBasedOnAirplayStatus(bool enabled) {
  shouldRecreateVODPlayerOnResume_ = false;
  platform::Log::linef("Airplay changed state. Enabled: %i", enabled ? 1 : 0);
  beingResumed_ = true;
  resumingFromExternalInterruption_ = true;
  std::weak_ptr<VODViewController> weak = self();
  // After the player's current callback has returned.
  platform::RunLoop::main().post([weak, enabled] {
    auto s = weak.lock();
    if (!s) return;
    if (s->player_) s->videoModel_ = s->player_->videoModel();
    if (!enabled && !s->isApplicationActive()) {
      s->shouldRecreateVODPlayerOnResume_ = true;
      return;
    }
    // The player for the route as it is now: the external route's or the on-demand one.
    s->recreateVODPlayer();
  });
}

void VODViewController::requestWrapperDidReturnWithPingURL(VODPlayerRequestWrapper&, const std::string& url) {
  if (auto p = std::dynamic_pointer_cast<AirplayVODPlayerController>(player_)) p->uplynkPingService()->setPingURL(url);
}

void VODViewController::requestWrapperDidReturnWithAdList(
    VODPlayerRequestWrapper&, const std::vector<std::shared_ptr<AirplayAdBreakModel>>& adBreaks) {
  if (auto p = std::dynamic_pointer_cast<AirplayVODPlayerController>(player_)) p->setAdList(adBreaks);
}

void VODViewController::videoPlayerDidStopByAirplay(QRNVideoPlayerController&) {
  // The television stopped the video: start again from the stored progress for the route as it is now.
  recreatePlayerBasedOnAirplayStatus(AirPlayDetector::defaultDetector()->isAirPlayTVOutput());
}

// --- up-next ---

void VODViewController::vodPlayerPlayNextVideo(VODPlayerController&, const std::shared_ptr<EndCardDataModel>& next) {
  playUpNextVideoWithData(next);
  videoModel_.reset();
}

void VODViewController::playUpNextVideoWithData(const std::shared_ptr<EndCardDataModel>& data) {
  if (playerClosing_) return;
  if (!isApplicationActive()) {
    onCloseButtonPressed();
    return;
  }
  const auto& tile = data ? data->endCardTile() : nullptr;
  std::string nextId = tile && tile->video && tile->video->id ? *tile->video->id : std::string();
  std::string playlist = data && data->tileGroup() && data->tileGroup()->playlistID ? *data->tileGroup()->playlistID
                                                                                    : std::string();
  if (!nextId.empty() && tileDataModel_) {
    if (!tileDataModel_->videoData()) tileDataModel_->setVideoData(std::make_shared<VideoDataModel>());
    tileDataModel_->videoData()->setVideoId(nextId);
    tileDataModel_->setPlayListId(playlist);
  }
  if (tileDataModel_ && tileDataModel_->accessLevel() == 1 && !ServiceCallManager::instance()->isUserAuthenticated()) {
    onCloseButtonPressed();
    if (ServiceCallDM::getBrand() != 2)
      if (auto d = delegate()) d->vodViewControllerShouldOpenNextVideoWithTile(self(), tileDataModel_);
    return;
  }
  ++videoIndex_;
  recreateVODPlayer();
}

void VODViewController::timeFinishedForVODPlayerController(VODPlayerController&) { requestWrapper_->makePromoRequest(); }

// --- casting (not built) ---

void VODViewController::videoPlayerDidLaunchChromecastAtTime(QRNVideoPlayerController&, const media::MediaTime&) {
  platform::Log::line("VODViewController: casting is not available yet; the video keeps playing here");
}

void VODViewController::videoPlayerDidTapChromecastButton(QRNVideoPlayerController&, const std::shared_ptr<ui::Button>&) {
  platform::Log::line("VODViewController: casting is not available yet");
  UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      self(), std::string("Not available yet"), std::string("Casting is not available yet."), std::string("Close"),
      std::nullopt, {}, nullptr);
}

void VODViewController::displayChromecastOverlay() {
  platform::Log::line("VODViewController: the cast coach mark is not available yet");
}

// --- application state ---

void VODViewController::addNotifications() {
  removeNotifications();
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<VODViewController> weak = self();
  auto on = [&](const char* name, void (VODViewController::*handler)(const platform::Notification&),
                std::shared_ptr<const void> sender = nullptr) {
    observers_.push_back(center->addObserverForName(name, sender, [weak, handler](const platform::Notification& n) {
      if (auto s = weak.lock()) ((*s).*handler)(n);
    }));
  };
  on(kAppDidEnterBackground, &VODViewController::appDidEnterInBackground);
  on(kAppWillEnterForeground, &VODViewController::appWillEnterForeground);
  on(kAppDidBecomeActive, &VODViewController::appDidBecomeActive);
  on(kAppWillResignActive, &VODViewController::appWillResignActive);
  on(kAdobePassDismissVOD, &VODViewController::authenticationErrorMessageDismissed);
  on(media::AVAudioSessionRouteChangeNotification, &VODViewController::audioRouteDidChange,
     media::AudioSession::sharedInstance());
  on(kInitStopContent, &VODViewController::initStopContent);
}

void VODViewController::removeNotifications() {
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto token : observers_) center->removeObserver(token);
  observers_.clear();
}

bool VODViewController::isApplicationActive() const {
  return Application::sharedApplication()->applicationState() == ApplicationState::Active;
}

void VODViewController::appDidEnterInBackground(const platform::Notification&) {
  double content = player_ ? player_->currentTime() : 0;
  double ad = player_ ? player_->adPlayerCurrentTime() : 0;
  playerInInvalidState_ = (std::isnan(content) || content == 0) && (std::isnan(ad) || ad == 0);
  if (player_) player_->appDidEnterInBackground();
  setTimeStampForVideo(platform::Date::now());
}

void VODViewController::appWillResignActive(const platform::Notification&) {
  if (player_) player_->appWillResignActive();
}

void VODViewController::appDidBecomeActive(const platform::Notification&) {
  auto stored = getTimeStampForVideo();
  // The date belongs to this return only: left behind, it would close the screen after a later short
  // interruption that never reached the background.
  resetTimeStampForVideo();
  if (shouldRecreateVODPlayerOnResume_ || playerInInvalidState_) {
    if (playerInInvalidState_ && videoIndex_ == 0) {
      std::string videoId = tileDataModel_ && tileDataModel_->videoData() ? tileDataModel_->videoData()->videoId() : "";
      beingResumed_ = AppSettings::getProgressForVideo(videoId) > 0;
    }
    recreateVODPlayer();
    shouldRecreateVODPlayerOnResume_ = false;
    playerInInvalidState_ = false;
  }
  // A limit that is not configured (read as 0) sets no limit.
  double limit = ServiceCallManager::instance()->getAdPauseMaxDuration();
  if (stored && limit > 0 && platform::Date::now().secondsSince1970 - stored->secondsSince1970 > limit) {
    dismiss();
    return;
  }
  if (player_) player_->appWillEnterForeground();
}

void VODViewController::authenticationErrorMessageDismissed(const platform::Notification& n) {
  std::optional<std::string> moreInfo;
  if (n.userInfo.is_object()) {
    auto it = n.userInfo.find(kAdobePassFailureMoreInfoURLKey);
    if (it != n.userInfo.end() && it->is_string()) moreInfo = it->get<std::string>();
  }
  dismissWithCompletionBlock([moreInfo] {
    if (!moreInfo) return;
    if (auto app = AppDelegate::shared()) app->openParentExitWithURL(moreInfo);
  });
}

void VODViewController::audioRouteDidChange(const platform::Notification& n) {
  if (AudioSessionNotificationUtil::headphonesUnplugged(n) && player_) player_->didDisconnectHeadphones();
}

std::optional<platform::Date> VODViewController::getTimeStampForVideo() {
  auto value = AppSettings::valueForKey(kVideoTimeStampKey);
  if (!value.is_number()) return std::nullopt;
  return platform::Date{value.get<double>()};
}

void VODViewController::setTimeStampForVideo(platform::Date date) {
  AppSettings::setObjectForKey(date.secondsSince1970, kVideoTimeStampKey);
}

void VODViewController::resetTimeStampForVideo() { AppSettings::setObjectForKey(nullptr, kVideoTimeStampKey); }

// --- page tracking ---

std::string VODViewController::getOmniPageName() const { return AppSettings::getNetwork() + ":video"; }

void VODViewController::trackPageStart() {
  auto trackable = std::make_shared<Trackable>();
  trackable->addContextForKeyValue("pagetype", std::string("video"));
  trackable->addContextForKeyValue("pagename", getOmniPageName());
  if (tileDataModel_ && !tileDataModel_->collectionName().empty())
    trackable->addContextForKeyValue("collectionname", tileDataModel_->collectionName());
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}
