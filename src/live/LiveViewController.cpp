/*
 * Runs the live screen: an appearance creates a player and starts a chain of replies that ends in
 * a stream address. After a location check the channel is requested, the sign-in controller
 * authorises it, an entitlement reply brings the session key, and the player gets the address. The
 * same location reply starts the schedule chain, which goes from layout modules to entries to a
 * timer that repeats it when the next programme is due. isGettingScheduleOnly_ and
 * resumingFromBackground_ decide which chain runs. Observers and timers hold the controller
 * weakly, so a late event does not keep it alive.
 */
#include "live/LiveViewController.h"

#include "playback/AirPlayDetector.h"

#include "cast/ui/ChromecastManager.h"
#include "cast/ui/ChromecastTracker.h"
#include "config/AppSettings.h"
#include "config/GeolocationModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "playback/AirPlayDetector.h"
#include "playback/QualityViewController.h"
#include "playback/VideoManager.h"
#include "radio/RadioPlayer.h"
#include "shell/AppDelegate.h"
#include "shell/AudioSessionNotificationUtil.h"
#include "shell/AudioStateManager.h"
#include "shell/DateFormatterUtility.h"
#include "shell/DeviceUtility.h"
#include "shell/ErrorManager.h"
#include "shell/ErrorViewModel.h"
#include "shell/UniversalAlert.h"
#include "signin/AdobePassController.h"
#include "signin/SignInNotifications.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using namespace ui;

namespace {

std::string upper(std::string text) {
  // toupper accepts only values that fit an unsigned char, and a plain char can be negative, hence
  // the cast. The text is handled byte by byte: "News" becomes "NEWS".
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

LiveViewController::~LiveViewController() {
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto token : lastingObservers_) center->removeObserver(token);
  for (auto token : visibleObservers_) center->removeObserver(token);
  // Zero stands for "not registered", the value removeAuthorizationObserver leaves behind.
  for (auto token : {tokenComplete_, tokenFailed_, tokenDismiss_})
    if (token) center->removeObserver(token);
  if (authZTimer_) authZTimer_->invalidate();
  cancelScheduleTimer();
  if (playerController_) playerController_->releasePlayer();
  if (chromecastDataModel_) chromecastDataModel_->setChromecastDataModelDelegate({});
}

// Null when there is no video manager or it has no sign-in controller; the callers test for it.
std::shared_ptr<AdobePassController> LiveViewController::adobePassController() const {
  auto manager = VideoManager::instance();
  return manager ? manager->adobePassController() : nullptr;
}

// Like the two accessors below, this makes its model on first use and sets the delegate at once,
// so no request can go out before someone is there to take the reply.
std::shared_ptr<GeoLocationDataModel> LiveViewController::geoLocationDataModel() {
  if (!geoLocationDataModel_) {
    geoLocationDataModel_ = GeoLocationDataModel::init();
    geoLocationDataModel_->setDelegate(std::static_pointer_cast<GeoLocationDataModelDelegate>(self()));
  }
  return geoLocationDataModel_;
}

std::shared_ptr<ScheduleUIViewDataModel> LiveViewController::scheduleDataModel() {
  if (!scheduleDataModel_) {
    scheduleDataModel_ = ScheduleUIViewDataModel::init();
    scheduleDataModel_->setScheduleViewDelegate(std::static_pointer_cast<ScheduleModelDelegate>(self()));
  }
  return scheduleDataModel_;
}

std::shared_ptr<VideoChannelDataModel> LiveViewController::videoChannelDataModel() {
  if (!videoChannelDataModel_) {
    videoChannelDataModel_ = VideoChannelDataModel::init();
    videoChannelDataModel_->setDelegate(std::static_pointer_cast<VideoChannelDataModelDelegate>(self()));
  }
  return videoChannelDataModel_;
}

// The panel's own visibility is the state. Before viewDidLoad there is no panel, and the answer is
// false.
bool LiveViewController::isDisplayingPlayerError() const {
  return liveView_ && !liveView_->livePlayerErrorView()->isHidden();
}

// --- lifecycle ---

void LiveViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  liveView_ = LiveView::initView();
  // Set before the view joins the tree, so the strip's first question already finds its source.
  liveView_->setDataSource(std::static_pointer_cast<LiveViewDataSource>(self()));
  expandedControlsTrackingDelegate_ = std::make_shared<ChromecastTracker>();
  view()->addSubview(liveView_);
  // Registered once for the screen's life: however often it appears, each notification reaches its handler
  // once.
  std::weak_ptr<LiveViewController> weak = self();
  auto on = [&](const char* name, void (LiveViewController::*handler)(const platform::Notification&)) {
    lastingObservers_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
        name, nullptr, [weak, handler](const platform::Notification& n) {
          if (auto s = weak.lock()) ((*s).*handler)(n);
        }));
  };
  on(kAdobePassLoggedOut, &LiveViewController::adobePassLoggedOut);
  on(kAppDidBecomeActive, &LiveViewController::appDidBecomeActive);
  on(kAppWillResignActive, &LiveViewController::appWillResignActive);
  on(kAppDidEnterBackground, &LiveViewController::appDidEnterInBackground);
}

void LiveViewController::updateViewConstraints() {
  ConstraintMaker::remakeConstraints(liveView_, [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
  // The player's view is pinned only while it sits in the host that isFullScreen_ names. During a
  // move between the two hosts it may still be in the other one, and then its constraints are left
  // alone.
  if (playerController_ && playerController_->view()->superview()) {
    auto host = isFullScreen_ ? fullScreenView() : liveView_->videoContainerView();
    if (playerController_->view()->superview() == host)
      ConstraintMaker::remakeConstraints(playerController_->view(), [&](ConstraintMaker& m) { m.edges().equalTo(host); });
  }
  ViewController::updateViewConstraints();
}

void LiveViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  // An error from the last visit does not outlive it: this visit runs the whole chain again and
  // shows its own.
  liveView_->hidePlayerError();
  addObservers();
  if (VideoManager::instance()->isLiveVideo())
    if (auto app = AppDelegate::shared()) app->setIsPlayingContent(true);
  // The live channel takes the sound: a playing radio yields until the screen goes.
  RadioPlayer::sharedInstance()->pauseRadioIfNeeded();
}

void LiveViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  auto cast = ChromecastManager::sharedInstance();
  // The cast menu came over the screen, or went away again: the player and its stream were kept.
  if (cast->isDiplayingChromecastMenu()) {
    chromecastMenuActive_ = true;
    return;
  }
  // Here the menu has just closed, so the flag becomes false and the player that viewWillDisappear
  // spared goes on. Without the return, createVideoPlayer would tear down the kept stream; the
  // next ordinary appearance passes both tests and makes a new player.
  if (chromecastMenuActive_) {
    chromecastMenuActive_ = cast->isDiplayingChromecastMenu();
    return;
  }
  createVideoPlayer();
  auto app = AppDelegate::shared();
  if (cast->isConnected()) {
    if (app) app->setIsCastingLive(true);
    if (isChromecastCastingLive()) {
      auto controls = liveChromecastPlayerControls();
      controls->setHidden(false);
      controls->hideLoadingIndicator();
      controls->updateMediaInformation();
    } else {
      presentPlayButton();
      shouldPreventDoubleTapOnCastButton_ = false;
    }
    // The receiver has the picture: only the schedule is fetched here.
    isGettingScheduleOnly_ = true;
    setupClosedCaptionButton();
  } else {
    if (app) app->setIsCastingLive(false);
    if (liveChromecastPlayerControls_) liveChromecastPlayerControls_->setHidden(true);
    isGettingScheduleOnly_ = false;
  }
  liveView_->scrollView()->flashScrollIndicators();
  // Left at true, this flag would make the location reply stop before the schedule is fetched.
  resumingFromBackground_ = false;
  // Comes last because the reply reads isGettingScheduleOnly_, which the branches above have just
  // set.
  makeGeoRequest();
}

void LiveViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  removeObservers();
  if (VideoManager::instance()->isLiveVideo())
    if (auto app = AppDelegate::shared()) app->setIsPlayingContent(false);
  RadioPlayer::sharedInstance()->playRadioIfNeeded();
  auto cast = ChromecastManager::sharedInstance();
  // Stored before the early return, since viewDidAppear uses it to tell the closing of the menu
  // from a normal appearance.
  chromecastMenuActive_ = cast->isDiplayingChromecastMenu();
  // The cast menu over the screen keeps the player and its stream.
  if (chromecastMenuActive_) return;
  if (cast->isConnected() && playButton_) {
    playButton_->removeFromSuperview();
    playButton_.reset();
  }
  if (liveChromecastPlayerControls_) liveChromecastPlayerControls_->hideVolumeSlider();
  releaseVideoPlayer();
  if (authZTimer_) authZTimer_->invalidate();
  // Emptied as well as stopped: livePlayerControllerDidStartPlaying starts a new timer only when
  // this pointer is null.
  authZTimer_.reset();
  // A refresh of a schedule nobody sees would only keep asking.
  cancelScheduleTimer();
}

// --- player ---

void LiveViewController::createVideoPlayer() {
  // Has to come before playerEnabled_ is set below, because releaseVideoPlayer turns that flag
  // off.
  if (playerController_) releaseVideoPlayer();
  playerController_ = LivePlayerController::initPlayer();
  playerController_->setDelegate(std::static_pointer_cast<LivePlayerControllerDelegate>(self()));
  playerController_->setAutoPlay(true);
  playerEnabled_ = true;
  auto container = liveView_->videoContainerView();
  container->addSubview(playerController_->view());
  ConstraintMaker::remakeConstraints(playerController_->view(), [&](ConstraintMaker& m) { m.edges().equalTo(container); });
  placeChromecastControls();
  // The tablet's details panel lives inside the player's controls, so every new player has to take
  // it over; adding it to the new host removes it from the old one.
  if (DeviceUtility::isTablet()) {
    auto details = liveView_->showDetailsContainerView();
    auto host = playerController_->livePlayerControls()->controlsContainerView();
    host->addSubview(details);
    ConstraintMaker::remakeConstraints(details, [&](ConstraintMaker& m) { m.edges().equalTo(host); });
  }
  view()->setNeedsUpdateConstraints();
  view()->setNeedsLayout();
}

void LiveViewController::releaseVideoPlayer() {
  // An entitlement reply still under way finds this false and is dropped instead of starting a
  // stream on a screen that gave its player up.
  playerEnabled_ = false;
  // A dropped play button leaves the video container too: a later one is made afresh, and a stale one would
  // stay stacked under the new player.
  if (playButton_) playButton_->removeFromSuperview();
  playButton_.reset();
  if (!playerController_) return;
  // The delegate goes first, so that nothing the player reports while it is being shut down comes
  // back to this screen.
  playerController_->setDelegate(std::weak_ptr<QRNVideoPlayerControllerDelegate>());
  playerController_->setAutoPlay(false);
  playerController_->releasePlayer();
  playerController_->view()->removeFromSuperview();
  playerController_.reset();
}

void LiveViewController::reloadLiveStream() {
  releaseVideoPlayer();
  createVideoPlayer();
  liveView_->scrollView()->flashScrollIndicators();
  reloadChannelAndSchedule();
}

// Asks for the full chain, though a connected receiver still keeps the channel request from going
// out in the location reply.
void LiveViewController::reloadChannelAndSchedule() {
  isGettingScheduleOnly_ = false;
  makeGeoRequest();
}

// --- the live road ---

void LiveViewController::makeGeoRequest() { geoLocationDataModel()->makeGeoRequest(); }

bool LiveViewController::geoLocationDataModelDataReadyWithAuthorization(GeoLocationDataModel&, bool authorized) {
  if (!authorized) {
    showGeoLocationError();
    return true;
  }
  // While a receiver is connected the channel is not fetched here: the receiver gets its own stream.
  if (!ChromecastManager::sharedInstance()->isConnected() && !isGettingScheduleOnly_)
    videoChannelDataModel()->makeChannelsRequest();
  // On the way back from the background the channel alone is asked for. The flag is spent here, so
  // the next location reply refreshes the schedule again.
  if (resumingFromBackground_) {
    resumingFromBackground_ = false;
    return true;
  }
  showDidChange();
  return true;
}

void LiveViewController::geoLocationDataModelDidReturnWithError(GeoLocationDataModel&, const platform::Error&) {
  showGeoLocationError();
}

bool LiveViewController::videoChannelDataModelDidReturnWithChannel(VideoChannelDataModel&, const platform::Value& reply) {
  // Registered before the check starts, because its answer arrives as a notification and may come
  // before the call returns.
  addAuthorizationObservers();
  // Kept for later: the entitlement reply builds the stream address from it, and a change of
  // rating is authorised against it.
  channelData_ = reply;
  // Tells onAdobePassAuthorized to go on to the entitlement request; a mere rating check sets it
  // to false.
  shouldFetchVideoData_ = true;
  // Before any schedule reply the rating is unknown: the sign-in controller then uses its default.
  if (auto auth = adobePassController())
    auth->checkAuthorizationForLiveWithDataAndRating(
        reply, liveTVRating_.empty() ? std::nullopt : std::optional<std::string>(liveTVRating_));
  else
    platform::Log::line("LiveViewController: no sign-in controller; the channel cannot be authorised");
  return true;
}

// Listens for the three possible answers. Each handler drops only its own registration, so those
// for the other answers may still be in place when the next check begins.
void LiveViewController::addAuthorizationObservers() {
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<LiveViewController> weak = self();
  // One observation per name: a second authorisation before the first answer keeps the one in place.
  if (!tokenComplete_)
    tokenComplete_ = center->addObserverForName(kAdobePassTokenComplete, nullptr, [weak](const platform::Notification& n) {
      if (auto s = weak.lock()) s->onAdobePassAuthorized(n);
    });
  if (!tokenFailed_)
    tokenFailed_ = center->addObserverForName(kAdobePassTokenFailed, nullptr, [weak](const platform::Notification& n) {
      if (auto s = weak.lock()) s->onAdobePassFailed(n);
    });
  if (!tokenDismiss_)
    tokenDismiss_ = center->addObserverForName(kAdobePassDismissVOD, nullptr, [weak](const platform::Notification& n) {
      if (auto s = weak.lock()) s->adobeAuthFailed(n);
    });
}

// The token is taken by reference and set to zero, so that addAuthorizationObservers can register
// again and the destructor does not remove it twice.
void LiveViewController::removeAuthorizationObserver(platform::ObserverToken& token) {
  if (token) platform::NotificationCenter::defaultCenter()->removeObserver(token);
  token = 0;
}

void LiveViewController::onAdobePassAuthorized(const platform::Notification&) {
  // After a rating check during playback the flag is false: the stream already has its address and
  // runs on, and only the observer is removed.
  if (shouldFetchVideoData_) videoChannelDataModel()->makeAuthEntitlementRequestForLive();
  removeAuthorizationObserver(tokenComplete_);
}

void LiveViewController::onAdobePassFailed(const platform::Notification&) {
  if (playerController_) playerController_->stop();
  removeAuthorizationObserver(tokenFailed_);
}

// The sign-in was dismissed, so there will be no stream: the error covers the video and the player
// is given up, which also makes a late entitlement reply harmless.
void LiveViewController::adobeAuthFailed(const platform::Notification&) {
  showEntitlementError();
  releaseVideoPlayer();
  removeAuthorizationObserver(tokenDismiss_);
}

// The address is the "$" text of the asset, joined to the session key by a question mark:
// "live.m3u8" and "k=1" give "live.m3u8?k=1". The result is nullopt when the path is missing, the
// asset list is empty, or the text is absent, empty or not a string.
std::optional<std::string> LiveViewController::streamURLForChannelSessionKey(const platform::Value& channel,
                                                                             const std::string& sessionKey) {
  const platform::Value* asset = platform::findPath(channel, "channels.channel.assets.asset");
  if (!asset) return std::nullopt;
  // A channel with several assets names its stream first.
  if (asset->is_array()) {
    if (asset->empty()) return std::nullopt;
    asset = &(*asset)[0];
  }
  const platform::Value* text = platform::find(*asset, "$");
  if (!text || !text->is_string() || text->get_ref<const std::string&>().empty()) return std::nullopt;
  return text->get<std::string>() + "?" + sessionKey;
}

void LiveViewController::videoChannelDataModelDidReturnWithEntitlement(
    VideoChannelDataModel&, const std::shared_ptr<EntitlementModel>& entitlement) {
  // The player may have been released while the request was under way; there is then nothing to
  // give an address to.
  if (!playerEnabled_ || !playerController_) return;
  std::string key = entitlement && entitlement->uplynk() ? entitlement->uplynk()->sessionKey() : std::string();
  auto url = streamURLForChannelSessionKey(channelData_, key);
  if (!url) {
    platform::Log::line("LiveViewController: the channel names no stream");
    showEntitlementError();
    return;
  }
  // Autoplay was switched on in createVideoPlayer, so no separate play call follows.
  playerController_->setContentURL(*url);
}

void LiveViewController::videoChannelDataModelDidReturnWithEntitlementErrorCodeAndMessage(VideoChannelDataModel&,
                                                                                          const std::string& code,
                                                                                          const std::string&) {
  long value = 0;
  try {
    // stol throws on text that does not start with a number and on values out of range, and both
    // become 0. "403" gives 403, "denied" gives 0, and the error is shown either way.
    value = std::stol(code);
  } catch (const std::exception&) {
    value = 0;
  }
  showEntitlementErrorWithCode(value);
}

void LiveViewController::videoChannelDataModelDidTryStreamOverCellular(VideoChannelDataModel&) {
  launchWiFiQualityOffErrorDialog();
}

void LiveViewController::onRequestFailedWithRequestId(const platform::Error&, ServiceRequestId requestId) {
  // Only the channel and entitlement requests lead to the stream; a failure of another request
  // leaves the panel over the video alone.
  if (requestId != RequestId::kChannels && requestId != RequestId::kEntitlement) return;
  // A stream that still plays (a later run of the road failed) is left alone; the request base has already
  // shown its alert and recorded the error event.
  if (playerIsPlaying()) return;
  showEntitlementErrorWithMessage(errorMessage(kEntitlementErrorCode));
}

// --- player events ---

void LiveViewController::livePlayerControllerDidStartPlaying(LivePlayerController&) {
  AudioStateManager::sharedManager()->activateExclusiveContent();
  // One repeating timer serves the whole visit, however often playback starts again. Each tick
  // repeats the chain from the location check, so the right to watch is tested anew while the
  // stream runs.
  if (!authZTimer_) {
    std::weak_ptr<LiveViewController> weak = self();
    authZTimer_ = platform::Timer::scheduled(kReauthorizationInterval, true, [weak](platform::Timer&) {
      if (auto s = weak.lock()) s->makeGeoRequest();
    });
  }
  liveView_->hidePlayerError();
}

// A programme with another rating needs a new check but no new address. Success leaves the stream
// as it is, while a refusal stops the player through onAdobePassFailed.
void LiveViewController::livePlayerControllerNeedsAuthRequestWithRating(LivePlayerController&,
                                                                       const std::string& rating) {
  addAuthorizationObservers();
  shouldFetchVideoData_ = false;
  if (auto auth = adobePassController())
    auth->checkAuthorizationForLiveWithDataAndRating(channelData_,
                                                     rating.empty() ? std::nullopt : std::optional<std::string>(rating));
}

void LiveViewController::livePlayerControllerDidChangeShow(LivePlayerController&) { showDidChange(); }

void LiveViewController::videoPlayerDidFailToPlayAsset(QRNVideoPlayerController&) { showEntitlementError(); }


// --- schedule ---

void LiveViewController::showDidChange() { scheduleDataModel()->getLayoutData(); }

void LiveViewController::layoutDataReady(const platform::Value& modules) {
  bool found = false;
  if (modules.is_array()) {
    for (const auto& module : modules) {
      const platform::Value* type = platform::find(module, "type");
      if (!type || !type->is_string() || type->get_ref<const std::string&>() != "schedule") continue;
      const platform::Value* id = platform::find(module, "id");
      // An id may come as text or as a number, and dump turns 42 into "42". A module whose id is
      // missing or of another kind is skipped and does not count as found.
      std::string moduleId = id && id->is_string() ? id->get<std::string>()
                             : id && id->is_number() ? id->dump()
                                                     : std::string();
      if (moduleId.empty()) continue;
      found = true;
      // One request per schedule module; as scheduleModuleDataReady replaces the entries as a
      // whole, the last reply that holds entries is the one shown.
      scheduleDataModel()->getModuleDataForIdWithType(moduleId, "schedule");
    }
  }
  if (found) liveView_->hideScheduleError();
  else liveView_->showScheduleError();
}

// Seconds since 1970, the unit nextAirTimeDelay compares air times in. Nothing comes back when no
// location reply is stored or it cannot be read.
std::optional<double> LiveViewController::storedServerTime() {
  auto stored = AppSettings::getGeoLocationData();
  if (!stored) return std::nullopt;
  auto model = GeolocationModel::initWithDictionary(*stored);
  if (!model) return std::nullopt;
  return DateFormatterUtility::dateFromEMString(model->timestamp);
}

// Seconds until the first later entry that has not yet begun; entry 0 is passed over as the one on
// air. At server time 1000.7, air times 900, 990 and 1600.2 give 1600 - 1000 = 600. If they have
// all passed, the last one counts: 900 and 990 give -10, which scheduleTimerDelay takes as a stale
// schedule.
double LiveViewController::nextAirTimeDelay(const std::vector<std::shared_ptr<ScheduleTileData>>& entries,
                                            double serverTime) {
  double next = 0;
  for (size_t i = 1; i < entries.size(); ++i) {
    std::optional<platform::Date> air = entries[i] ? entries[i]->airTimeDate() : std::nullopt;
    double t = air ? air->secondsSince1970 : 0;
    next = t;
    if (air && t >= serverTime) break;
  }
  return std::floor(next) - std::floor(serverTime);
}

// Zero or less means that no coming programme is known, and the stale delay applies. A short
// positive wait is raised to the minimum, so that refreshes do not follow each other too closely.
double LiveViewController::scheduleTimerDelay(double delay) {
  if (delay <= 0) return kStaleScheduleDelay;
  return std::max(delay, kMinimumScheduleDelay);
}

void LiveViewController::scheduleModuleDataReady(const std::vector<std::shared_ptr<ScheduleTileData>>& entries) {
  // An empty reply changes nothing: the earlier entries and texts stay, and so does a timer that
  // is still waiting.
  if (entries.empty()) return;
  double serverTime = storedServerTime().value_or(0);
  currentScheduleIndex_ = 0;
  currentScheduleObject_ = entries.front();
  double delay = nextAirTimeDelay(entries, serverTime);
  // Entries first, so the programme texts and the strip read the same reply.
  scheduleItems_ = entries;
  updateShowDescription();
  // Used by the next channel authorisation, which passes no rating while this is empty.
  liveTVRating_ = currentScheduleObject_ ? currentScheduleObject_->tvRating() : std::string();
  cancelScheduleTimer();
  std::weak_ptr<LiveViewController> weak = self();
  // Fires once. showDidChange then fetches the schedule again, and its reply comes back to this
  // method and sets the next timer, so the refresh keeps itself going while the screen is up.
  scheduleTimer_ = platform::Timer::scheduled(scheduleTimerDelay(delay), false, [weak](platform::Timer&) {
    if (auto s = weak.lock()) s->showDidChange();
  });
  // The strip reads its entries through the data source, so scheduleItems_ has to hold the new
  // ones before this call.
  liveView_->liveScheduleView()->reloadData();
  liveView_->liveScheduleView()->flashScrollIndicators();
}

void LiveViewController::cancelScheduleTimer() {
  // Stopped as well as dropped, so a waiting refresh cannot fire once the screen has gone or a
  // newer timer has taken its place.
  if (scheduleTimer_) scheduleTimer_->invalidate();
  scheduleTimer_.reset();
}

void LiveViewController::scheduleModuleError() { liveView_->showScheduleError(); }

void LiveViewController::updateShowDescription() {
  // Done before the null test, so the cast controls are brought up to date even when there is no
  // current entry.
  if (liveChromecastPlayerControls_) liveChromecastPlayerControls_->updateMediaInformation();
  const auto& show = currentScheduleObject_;
  if (!show) return;
  liveView_->showNameLabel()->setText(upper(show->showTitle()));
  liveView_->episodeNameLabel()->setText(DeviceUtility::isTablet() ? upper(show->episodeTitle()) : show->episodeTitle());
  liveView_->ratingLabel()->setText(show->tvRating());
  liveView_->showDescriptionLabel()->setText(show->descriptionText());
  // On a television route the system's now-playing panel is what the viewer reads the programme from.
  if (playerController_ && AirPlayDetector::defaultDetector()->isAirPlayTVOutput())
    playerController_->setVideoInfoToControlCenterEpisode(show->showTitle(), show->episodeTitle());
  // The new texts may take a different number of lines.
  liveView_->setNeedsLayout();
}

// --- application state ---

void LiveViewController::addObservers() {
  // Clearing first makes a repeated call harmless: without it, two appearances in a row would have
  // each event handled twice.
  removeObservers();
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<LiveViewController> weak = self();
  visibleObservers_.push_back(center->addObserverForName(
      media::AVAudioSessionRouteChangeNotification, nullptr, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->audioRouteDidChange(n);
      }));
  visibleObservers_.push_back(center->addObserverForName(
      kApplicationDidChangeStatusBarOrientationNotification, nullptr, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->orientationChanged(n);
      }));
  auto on = [&](const char* name, void (LiveViewController::*handler)(const platform::Notification&)) {
    visibleObservers_.push_back(center->addObserverForName(name, nullptr, [weak, handler](const platform::Notification& n) {
      if (auto s = weak.lock()) ((*s).*handler)(n);
    }));
  };
  on(kChromecastMediaStateDidChangeNotification, &LiveViewController::chromecastMediaStateDidChange);
  on(kChromecastVolumeDidChangeNotification, &LiveViewController::chromecastVolumeDidChange);
  on(kChromecastCCEnabledNotification, &LiveViewController::chromecastClosedCaptionsDidChange);
}

void LiveViewController::removeObservers() {
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto token : visibleObservers_) center->removeObserver(token);
  visibleObservers_.clear();
}

// When this is true, the three handlers for leaving and returning to the app do nothing, so the
// picture on the other device plays on.
bool LiveViewController::isApplicationStateIgnored() const {
  // Video on an external display, or on a cast receiver, follows its own controls.
  if (ChromecastManager::sharedInstance()->isChromecastCasting()) return true;
  auto player = playerController_ ? playerController_->player() : nullptr;
  return player && player->isExternalPlaybackActive();
}

// A short interruption only resigns and becomes active again: the flag is set here and
// appDidBecomeActive resumes playback. If the app really goes to the background,
// appDidEnterInBackground follows, clears this flag and sets resumingFromBackground_ instead.
void LiveViewController::appWillResignActive(const platform::Notification&) {
  if (isApplicationStateIgnored()) return;
  shouldResumePlaying_ = true;
  if (playerController_) playerController_->pause();
}

void LiveViewController::appDidEnterInBackground(const platform::Notification&) {
  if (isApplicationStateIgnored()) return;
  resumingFromBackground_ = true;
  shouldResumePlaying_ = false;
  if (playerController_) playerController_->pause();
}

void LiveViewController::appDidBecomeActive(const platform::Notification&) {
  if (isApplicationStateIgnored()) return;
  if (shouldResumePlaying_) {
    if (playerController_) playerController_->play();
    return;
  }
  // After a stay in the background the stream does not start by itself: the viewer gets a resume
  // button, and the channel is asked for and authorised again.
  if (playerController_) playerController_->livePlayerControls()->resumeButton()->setHidden(false);
  if (resumingFromBackground_) reloadChannelAndSchedule();
}

void LiveViewController::audioRouteDidChange(const platform::Notification& n) {
  if (AudioSessionNotificationUtil::headphonesUnplugged(n) && playerController_)
    playerController_->didDisconnectHeadphones();
}

void LiveViewController::adobePassLoggedOut(const platform::Notification&) { setFullScreen(false); }

// --- errors ---

std::string LiveViewController::errorMessage(long code) const { return ErrorViewModel::initWithCode(code).message; }

void LiveViewController::showGeoLocationError() {
  // The location check also runs during playback, from the reauthorisation timer; a stream that
  // still plays is not covered by an error.
  if (playerIsPlaying()) return;
  if (isFullScreen_) {
    if (playerController_) playerController_->setFullScreen(false);
    std::weak_ptr<LiveViewController> weak = self();
    // The alert waits until the screen has had time to leave full screen. The controller may go in
    // the meantime, hence the weak pointer.
    platform::RunLoop::main().postDelayed(1, [weak] {
      if (auto s = weak.lock())
        ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoInViewControllerButtonAction(
            kGeolocationErrorCode, kErrorEventName, std::nullopt, s, nullptr);
    });
  } else {
    // Outside full screen the panel below tells the viewer, so the error is only reported and no
    // alert comes up.
    ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(kGeolocationErrorCode, kErrorEventName, std::nullopt);
  }
  liveView_->showPlayerErrorWithMessage(errorMessage(kGeolocationErrorCode));
}

// Reports the error event and then shows the message. A caller whose event is already recorded
// uses showEntitlementErrorWithMessage directly, so that it is not counted twice.
void LiveViewController::showEntitlementErrorWithCode(long code) {
  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(code, kErrorEventName, std::nullopt);
  showEntitlementErrorWithMessage(errorMessage(code));
}

void LiveViewController::showEntitlementErrorWithMessage(const std::string& message) {
  // The panel lies over the video's place in the live view, so a tablet leaves full screen first
  // for it to be seen.
  if (isFullScreen_ && DeviceUtility::isTablet()) changeOrientationToFullscreen(false);
  liveView_->showPlayerErrorWithMessage(message);
}

void LiveViewController::launchWiFiQualityOffErrorDialog() {
  if (playerIsPlaying()) return;
  std::string message = platform::Bundle::mainBundle()->localizedStringForKeyValueTable("STREAMING_ON_WIFI_ONLY", "",
                                                                                       "LocalizableErrors");
  // A string missing from the table comes back as its own key; an empty message is shown rather
  // than that key.
  if (message == "STREAMING_ON_WIFI_ONLY") message.clear();
  std::weak_ptr<LiveViewController> weak = self();
  // The path of a refusal, used by the alert's buttons and when no alert could be shown. In full
  // screen an alert comes in addition to the panel.
  auto declined = [weak] {
    auto s = weak.lock();
    if (!s) return;
    if (s->isFullScreen_)
      ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoInViewControllerButtonAction(
          kEntitlementErrorCode, kErrorEventName, std::nullopt, s, nullptr);
    s->liveView_->showPlayerErrorWithMessage(s->errorMessage(kEntitlementErrorCode));
  };
  auto alert =
      UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
          self(), std::string("Streaming on Wi-fi only"), message, std::string("No, thanks"),
          std::string("Go to Settings"), {}, [weak, declined](long index) {
            auto s = weak.lock();
            if (!s) return;
            // Index 1 is "Go to Settings", which opens the quality page and leaves the error panel
            // as it is; any other button counts as a refusal.
            if (index == 1) {
              if (auto nav = s->navigationController())
                nav->pushViewControllerAnimated(std::make_shared<QualityViewController>(), true);
              else platform::Log::line("LiveViewController: no navigation controller to show the quality page in");
              return;
            }
            declined();
          });
  // With another alert up nothing is shown and no button will come: the screen must not stay loading, so it
  // shows the refusal as "No, thanks" would.
  if (!alert) declined();
}

void LiveViewController::trackVideoError(const platform::Error& error) {
  if (playerController_) playerController_->trackVideoError(error);
}
