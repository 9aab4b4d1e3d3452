/*
 * Runs the full-screen on-demand video screen, which plays through a local player, an
 * external-display player or the expanded cast controls, depending on the route at the time. The
 * path starts in createVODPlayer, which makes the player and starts the request chain; the chain's
 * replies are then passed to the player held in player_. While a receiver is connected there may
 * be no player, so replies that need one are dropped when player_ is null. Route changes, quality
 * changes, up-next and a lost cast all meet in recreateVODPlayer, with one-shot flags telling the
 * next player whether to resume. Closing sets playerClosing_ before the dismissal, so that late
 * callbacks do not start another video.
 */
#include "playback/AirPlayDetector.h"
#include "playback/VODViewController.h"

#include "cast/ui/ChromecastButton.h"
#include "cast/ui/ChromecastTracker.h"
#include "cast/ui/ChromecastVideoLoader.h"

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

// The screen is built in two steps because the request wrapper takes it as its delegate, and a
// shared pointer to the screen exists only once make_shared has returned. The wrapper must be set
// before the view loads, as createVODPlayer calls it without a check.
std::shared_ptr<VODViewController> VODViewController::initWithTileDataModel(std::shared_ptr<TileDataModel> tile) {
  auto controller = std::make_shared<VODViewController>();
  controller->tileDataModel_ = std::move(tile);
  controller->requestWrapper_ =
      VODPlayerRequestWrapper::initWithTileDataModelDelegate(controller->tileDataModel_, controller);
  // On the external route the stream is asked for with its ads stitched in.
  controller->requestWrapper_->setAirPlayTVOutputQuery(
      [] { return AirPlayDetector::defaultDetector()->isAirPlayTVOutput(); });
  controller->expandedControlsTrackingDelegate_ = std::make_shared<ChromecastTracker>();
  return controller;
}

// Observer tokens are kept in three lists with different lives: observers_ goes when the screen
// disappears, castMenuObservers_ when casting ends, and castObservers_ only here. A normal
// dismissal has already released and cleared the player, so the release here serves a screen
// destroyed without one.
VODViewController::~VODViewController() {
  removeNotifications();
  removeChromecastObservers();
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto token : castObservers_) center->removeObserver(token);
  if (player_) player_->releasePlayer();
}

// --- opening and layout ---

void VODViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  view()->setBackgroundColor(Color::blackColor());
  createVODPlayer();
  addNotifications();
  // The receiver's volume and captions are followed for the screen's whole life.
  auto center = platform::NotificationCenter::defaultCenter();
  // The notification center keeps these blocks until their tokens are removed, and the tokens are
  // removed in the destructor. A strong reference would keep the screen alive, so the destructor
  // would not run.
  std::weak_ptr<VODViewController> weak = self();
  castObservers_.push_back(center->addObserverForName(kChromecastVolumeDidChangeNotification, nullptr,
                                                      [weak](const platform::Notification& n) {
                                                        if (auto s = weak.lock()) s->chromecastVolumeDidChange(n);
                                                      }));
  castObservers_.push_back(center->addObserverForName(kChromecastCCEnabledNotification, nullptr,
                                                      [weak](const platform::Notification& n) {
                                                        if (auto s = weak.lock()) s->chromecastClosedCaptionsDidChange(n);
                                                      }));
}

// Makes the player for the current route and starts its request chain. It does not tear down an
// earlier player: a caller that has one must go through recreateVODPlayer. The resume flags have
// to be set before the call, because they are read and cleared here.
void VODViewController::createVODPlayer() {
  // A connected receiver plays the video: the screen shows the expanded cast controls instead of a player.
  if (ChromecastManager::sharedInstance()->isConnected()) {
    // Only the menu observer is set up at this point, and no geo request is made. The controls
    // themselves are added by viewWillAppear or by the constraint pass, both of which ask again
    // whether a receiver is connected.
    addChromecastObservers();
    return;
  }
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
  // The player is stored before the request chain starts, since the reply handlers reach it
  // through this field and would drop a reply that came while it was still null.
  player_ = player;
  view()->setNeedsLayout();
  requestWrapper_->makeGeoRequest();
}

// Constraint passes can come many times; displayExpandedControls returns at once when the controls
// exist. This pass is also how the controls appear after recreateVODPlayer has found a receiver
// connected.
void VODViewController::updateViewConstraints() {
  ViewController::updateViewConstraints();
  if (ChromecastManager::sharedInstance()->isConnected()) displayExpandedControls();
}

void VODViewController::viewDidLayoutSubviews() { ViewController::viewDidLayoutSubviews(); }

void VODViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  AudioStateManager::sharedManager()->activateExclusiveContent();
  if (auto app = AppDelegate::shared()) {
    app->setIsPlayingContent(true);
    // This flag outlasts the one above it: viewWillDisappear clears the playing flag, while this
    // one stays set until the dismissal has finished. A screen that is merely covered by another
    // still counts as presented.
    app->setIsPresentingVODViewController(true);
  }
  if (auto d = delegate()) d->vodViewControllerWillAppear(self());
  if (ChromecastManager::sharedInstance()->isConnected()) displayExpandedControls();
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
  // A record kept from the previous player wins over the one just received, so a player rebuilt
  // after a route change goes on with the same record. vodPlayerPlayNextVideo clears the kept
  // record when the video changes.
  if (player_) player_->setVideoModel(videoModel_ ? videoModel_ : model);
  vodPlayerVideoDataReady();
}

// Runs for each model reply, with or without a player, so a rebuilt player whose chain returns a
// model again sends another page start.
void VODViewController::vodPlayerVideoDataReady() { trackPageStart(); }

void VODViewController::requestWrapperDidReturnAdManager(VODPlayerRequestWrapper&,
                                                        const std::shared_ptr<AdManager>& manager) {
  // The first manager of a chain is kept and a second report is ignored, so the player is told
  // once. recreateVODPlayer clears the field; without that, the new player would not hear that its
  // manager is ready.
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

// The absence of an end card is passed as nullopt, which stays distinct from a playlist that
// arrived but is empty.
void VODViewController::requestWrapperDidReturnWithNoEndCard(VODPlayerRequestWrapper&) {
  if (player_) player_->populateEndCardPlaylist(std::nullopt);
}

void VODViewController::requestWrapperDidReturnWithErrors(VODPlayerRequestWrapper&, const platform::Error& error) {
  if (player_) player_->triggerPlayerError(error);
}

// Shows the message with a single button that closes the screen. The request chain has stopped
// with nothing to play, so every outcome that still has a player ends in videoPlayerDidClose.
void VODViewController::requestWrapperDidReturnWithErrorMessage(VODPlayerRequestWrapper&, const std::string& message) {
  std::weak_ptr<VODViewController> weak = self();
  auto alert =
      UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
          self(), std::string("Error"), message, std::string("Continue"), std::nullopt, {}, [weak](long) {
            auto s = weak.lock();
            // The dismissal clears player_, so a tap that arrives after the screen has already
            // closed finds no player and does not dismiss a second time.
            if (s && s->player_) s->videoPlayerDidClose(*s->player_);
          });
  // With another alert up nothing is shown and no button will come: the screen must not stay loading, so
  // it closes as the button would have closed it.
  if (!alert && player_) videoPlayerDidClose(*player_);
}

// Reports a refusal by region, with the video id as context, for example "videoId=42" for a video
// whose id is 42. The id is empty when neither a kept record nor tile data exists.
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
  // False means that no alert is up and its button action cannot be relied on, so the screen
  // closes directly, as it does for an error message that could not be shown.
  if (!shown && player_) videoPlayerDidClose(*player_);
}

void VODViewController::requestWrapperDidReturnWithChangeStreamingQualityOption(VODPlayerRequestWrapper&) {
  if (player_) vodPlayerChangeStreamQuality(*player_);
}

// --- closing ---

void VODViewController::onCloseButtonPressed() {
  // Set before the dismissal starts, because the dismissal is animated and callbacks can still
  // arrive during it. playUpNextVideoWithData and the task posted by
  // returnToLocalPlaybackWithAlert check it and then leave the player alone.
  playerClosing_ = true;
  dismiss();
}

void VODViewController::videoPlayerDidClose(QRNVideoPlayerController&) { onCloseButtonPressed(); }

// Dismisses the screen and runs the block when the animation has ended. Without a presenter the
// same completion runs at once, so the block is not lost. On a phone the tab bar is brought back
// before the animation begins.
void VODViewController::dismissWithCompletionBlock(std::function<void()> block) {
  if (!DeviceUtility::isTablet()) {
    if (auto app = AppDelegate::shared()) app->showTabBar();
  }
  std::weak_ptr<VODViewController> weak = self();
  // The teardown needs the screen, but the block does not: it runs even if the screen has been
  // destroyed meanwhile, which matters when it carries an alert the viewer has yet to see.
  auto done = [weak, block] {
    if (auto s = weak.lock()) {
      if (auto app = AppDelegate::shared()) app->setIsPresentingVODViewController(false);
      // The player is released and dropped before the delegate hears of the dismissal, so the
      // delegate can start other playback without this player still being active.
      if (s->player_) s->player_->releasePlayer();
      s->player_.reset();
      if (auto d = s->delegate()) d->vodViewControllerDismissed(s);
    }
    if (block) block();
  };
  // Asked of the presenter: asked of this screen, a dismissal would only take away what this screen presents
  // (the cast menu on its way out when the disconnection closes the screen).
  if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimatedCompletion(true, done);
  else done();
}

// --- quality ---

void VODViewController::vodPlayerChangeStreamQuality(VODPlayerController&) {
  // The field holds the quality screen until qualityViewControllerOnModalClose clears it. Both the
  // player and the request wrapper come here to ask for a quality.
  qualityViewController_ = std::make_shared<QualityViewController>();
  qualityViewController_->setDelegate(std::static_pointer_cast<QualityViewControllerDelegate>(self()));
  presentViewControllerAnimatedCompletion(qualityViewController_, true, nullptr);
}

// The player is rebuilt whenever the quality screen closes, without comparing the old choice with
// the new one. A phone held upright is asked to turn first, so the request to rotate precedes the
// new player's layout.
void VODViewController::qualityViewControllerOnModalClose(QualityViewController&) {
  qualityViewController_.reset();
  rotateScreenIfNeeded();
  recreateVODPlayer();
}

// Acts only on phones in one of the two portrait orientations. A phone that is already in
// landscape, to either side, keeps its orientation.
void VODViewController::rotateScreenIfNeeded() {
  if (DeviceUtility::isTablet()) return;
  auto orientation = Application::sharedApplication()->statusBarOrientation();
  if (orientation == InterfaceOrientation::Portrait || orientation == InterfaceOrientation::PortraitUpsideDown)
    ChangeOrientation::changeToOrientationAskForSupportedOrientationsBefore(*Device::currentDevice(), kLandscapeRight,
                                                                           true);
}

// Replaces whatever plays now with a player for the current route. The order matters: the old
// player is released and its view removed while player_ still points to it, then player and ad
// manager are cleared, and only then is the new one made. It also works with no old player, as
// when a cast that began with the screen is lost.
void VODViewController::recreateVODPlayer() {
  if (player_) {
    player_->releasePlayer();
    player_->view()->removeFromSuperview();
  }
  player_.reset();
  adManager_.reset();
  createVODPlayer();
  // When a receiver is connected, createVODPlayer adds nothing visible. This request leads to
  // updateViewConstraints, which puts up the cast controls.
  view()->setNeedsUpdateConstraints();
  view()->setNeedsLayout();
}

// --- external display ---

void VODViewController::videoPlayerDidChangeAirplayStatus(QRNVideoPlayerController&, bool enabled) {
  recreatePlayerBasedOnAirplayStatus(enabled);
}

// Rebuilds the player after the external route came or went. The two resume flags are set here and
// used by the next createVODPlayer, even if that happens only when the application becomes active
// again.
void VODViewController::recreatePlayerBasedOnAirplayStatus(bool enabled) {
  // Drops a rebuild put off by an earlier route change; the task posted below decides again for
  // this one.
  shouldRecreateVODPlayerOnResume_ = false;
  platform::Log::linef("Airplay changed state. Enabled: %i", enabled ? 1 : 0);
  beingResumed_ = true;
  resumingFromExternalInterruption_ = true;
  std::weak_ptr<VODViewController> weak = self();
  // After the player's current callback has returned.
  platform::RunLoop::main().post([weak, enabled] {
    auto s = weak.lock();
    if (!s) return;
    // The record is saved before recreateVODPlayer discards the player that holds it. Without a
    // player the record kept earlier stays.
    if (s->player_) s->videoModel_ = s->player_->videoModel();
    // Losing the route while the application is not active puts the rebuild off until
    // appDidBecomeActive. Gaining it does not wait: with enabled true the player is rebuilt even
    // in the background, since the picture is on the other display.
    if (!enabled && !s->isApplicationActive()) {
      s->shouldRecreateVODPlayerOnResume_ = true;
      return;
    }
    // The player for the route as it is now: the external route's or the on-demand one.
    s->recreateVODPlayer();
  });
}

void VODViewController::requestWrapperDidReturnWithPingURL(VODPlayerRequestWrapper&, const std::string& url) {
  // The ping URL concerns the external-display player alone. For the on-demand player, or with no
  // player, the cast gives null and the URL is dropped; the ad list below is handled in the same
  // way.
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
  // The kept record belongs to the video that has ended. It has to be gone before the next model
  // reply, or requestWrapperDidReturnVideoModel would give the new player the old video's record.
  videoModel_.reset();
}

// Moves the screen on to the next video. It does nothing once the screen is closing, and closes
// the screen instead when the application is not active, so no new video starts unseen.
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
  // The existing tile object is changed in place rather than replaced, so whoever shares the
  // pointer sees the new video id. The playlist id is overwritten too, with an empty string when
  // the group has none. Without a next id the tile is left as it is.
  if (!nextId.empty() && tileDataModel_) {
    if (!tileDataModel_->videoData()) tileDataModel_->setVideoData(std::make_shared<VideoDataModel>());
    tileDataModel_->videoData()->setVideoId(nextId);
    tileDataModel_->setPlayListId(playlist);
  }
  // A tile with access level 1 is not played here for a user who is not signed in. The screen
  // closes, and unless the brand is 2 the delegate receives the tile, which by now names the next
  // video, to open it by its own route.
  if (tileDataModel_ && tileDataModel_->accessLevel() == 1 && !ServiceCallManager::instance()->isUserAuthenticated()) {
    onCloseButtonPressed();
    if (ServiceCallDM::getBrand() != 2)
      if (auto d = delegate()) d->vodViewControllerShouldOpenNextVideoWithTile(self(), tileDataModel_);
    return;
  }
  // Counts the moves to a next video. Once it is above 0, appDidBecomeActive no longer looks up
  // stored progress for a player that had not started.
  ++videoIndex_;
  recreateVODPlayer();
}

void VODViewController::timeFinishedForVODPlayerController(VODPlayerController&) { requestWrapper_->makePromoRequest(); }

// --- casting ---

namespace {
// Gives an empty string when the tile or its video data is missing. The cast code uses the result
// as the key for stored progress and also as its test for having a video to return to.
std::string videoIdOfTile(const std::shared_ptr<TileDataModel>& tile) {
  return tile && tile->videoData() ? tile->videoData()->videoId() : std::string();
}
}  // namespace

// The time handed over is not used: onPlayManifestReady takes the receiver's starting point from
// the progress stored for the video.
void VODViewController::videoPlayerDidLaunchChromecastAtTime(QRNVideoPlayerController&, const media::MediaTime&) {
  startCastingVideo();
}

// Moves playback to the receiver. The controls go up first, then three requests follow one
// another: the video record, its show list and its play manifest, each sent from the handler of
// the one before. onPlayManifestReady finally loads the media, and a failed request ends in
// onChromecastDataFailed.
void VODViewController::startCastingVideo() {
  // Local playback stops; the released player is kept until a new one replaces it.
  if (player_) player_->releasePlayer();
  // These two values belong to one cast. Left over from an earlier one, the first would make an
  // error close the screen instead of returning to local playback, and the second could be stored
  // as this video's progress.
  castFinished_ = false;
  lastCastContentTime_.reset();
  displayExpandedControls();
  addChromecastObservers();
  chromecastDataModel_ = ChromecastDataModel::init();
  chromecastDataModel_->setChromecastDataModelDelegate(std::static_pointer_cast<ChromecastDataModelDelegate>(self()));
  chromecastDataModel_->setTileDataModel(tileDataModel_);
  const auto& video = tileDataModel_ ? tileDataModel_->videoData() : nullptr;
  chromecastDataModel_->getVideoRequestWithVideoType(videoIdOfTile(tileDataModel_),
                                                     VideoManager::getStringForVideoType(video ? video->videoType() : 0));
}

// First step of the cast chain: takes the record out of the reply and asks for the show list by
// its show id. A reply without a record ends the chain, and the screen closes on the button, or at
// once if the alert could not be shown.
void VODViewController::onVideoReady(const platform::Value& reply) {
  auto record = ChromecastVideoLoader::adoptVideoRecordOfReply(reply);
  if (!record) {
    // One empty reply must not take the whole application down: the viewer is told and the screen closes.
    std::weak_ptr<VODViewController> weak = self();
    auto close = [weak](long) {
      if (auto s = weak.lock()) s->onCloseButtonPressed();
    };
    auto alert =
        UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
            self(), std::string(), std::string("Service does not contain any videos."), std::string("Close"),
            std::nullopt, {}, close);
    if (!alert) onCloseButtonPressed();
    return;
  }
  // The data model is cleared when casting fails or playback returns to this device, so the null
  // check here and in the next two steps stops a chain whose reply comes too late.
  if (chromecastDataModel_) chromecastDataModel_->getShowlistRequest(ChromecastVideoLoader::showIdOfRecord(record));
}

// The show-list reply brings nothing into this method; the record is read back from VideoManager,
// and both the manifest kind and the video id come from it.
void VODViewController::onShowlistReady() {
  const auto& record = VideoManager::instance()->videoOnDemandModel();
  if (chromecastDataModel_)
    chromecastDataModel_->getPlayManifestWithVideoId(ChromecastVideoLoader::playManifestKindForRecord(record),
                                                     ChromecastVideoLoader::videoIdOfRecord(record));
}

// Last step of the chain. The show's title is preferred when it is not empty, then the video's
// own: with show "Harbor" and video "Part 2" the receiver is given "Harbor". With no show title
// and no video data the title stays unset.
void VODViewController::onPlayManifestReady(const platform::Value& reply) {
  if (!chromecastDataModel_) return;
  std::optional<std::string> title;
  if (tileDataModel_ && tileDataModel_->showDataModel() && !tileDataModel_->showDataModel()->title().empty())
    title = tileDataModel_->showDataModel()->title();
  else if (tileDataModel_ && tileDataModel_->videoData())
    title = tileDataModel_->videoData()->videoTitle();
  ChromecastVideoLoader::loadOnReceiver(*chromecastDataModel_, reply, title,
                                        double(AppSettings::getProgressForVideo(videoIdOfTile(tileDataModel_))));
}

// Closes the screen and runs the given action afterwards. The closing flag is set here because
// dismissWithCompletionBlock does not set it itself.
void VODViewController::closeThen(std::function<void()> then) {
  playerClosing_ = true;
  dismissWithCompletionBlock(std::move(then));
}

void VODViewController::onChromecastDataFailed(const platform::Error&, std::function<void()> tell) {
  // Nothing reached the receiver, and while it is connected this screen has no local player to go back to:
  // the screen closes, then the viewer is told why (an alert shown before would go with the screen).
  chromecastDataModel_.reset();
  closeThen(std::move(tell));
}

// Puts up the cast controls once. It is called on appearing, in constraint passes and when casting
// starts, so the check on the first line keeps a second set of controls, and a second tracking
// event, from being made.
void VODViewController::displayExpandedControls() {
  if (chromecastPlayerControls_) return;
  if (expandedControlsTrackingDelegate_) expandedControlsTrackingDelegate_->expandedControlsDidAppear();
  auto controls = ChromecastVODPlayerControls::initWithTileDataModelDataSource(
      tileDataModel_, std::static_pointer_cast<ChromecastVODPlayerControlsDataSource>(self()));
  controls->setDelegate(std::static_pointer_cast<ChromecastVODPlayerControlsDelegate>(self()));
  auto facade = VideoManager::instance();
  // Monitoring is started before the next line, which needs a progress manager to be there. From
  // then on the receiver's reports reach this screen through the delegate.
  facade->startChromecastProgressMonitoringIfNeeded();
  facade->videoProgressManager()->setDelegate(std::static_pointer_cast<ChromecastVideoProgressManagerDelegate>(self()));
  chromecastPlayerControls_ = controls;
  view()->addSubview(controls);
  ConstraintMaker::remakeConstraints(controls, [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
  controls->updateAdCuesMarkTime();
  setupClosedCaptionButton();
  // The controls may be made while this screen is still being presented, before the tab's screen lists it as
  // what it presents: the cast menu of these controls is presented by this screen.
  for (const auto& view : controls->chromecastView()->subviews())
    if (auto button = std::dynamic_pointer_cast<ChromecastButton>(view)) button->setParentViewController(self());
}

// Clearing the field matters as much as removing the view: displayExpandedControls takes a set
// field to mean that controls are on screen, and would not make new ones for a later cast.
void VODViewController::removeExpandedControls() {
  if (!chromecastPlayerControls_) return;
  chromecastPlayerControls_->removeFromSuperview();
  chromecastPlayerControls_.reset();
}

void VODViewController::setupClosedCaptionButton() {
  if (chromecastPlayerControls_) chromecastPlayerControls_->ccButton()->setSelected(AppSettings::getClosedCaptionEnabled());
}

void VODViewController::addChromecastObservers() {
  // Both createVODPlayer and startCastingVideo call this method, so the old observer goes first.
  // Two of them would handle each closing of the menu twice.
  removeChromecastObservers();
  std::weak_ptr<VODViewController> weak = self();
  castMenuObservers_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
      kChromecastMenuDidChangeVisibility, nullptr, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->chromecastMenuVisibilityChangedNotificationReceived(n);
      }));
}

void VODViewController::removeChromecastObservers() {
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto token : castMenuObservers_) center->removeObserver(token);
  castMenuObservers_.clear();
}

// Decides what happens when the cast menu goes away. With no receiver connected the screen closes;
// with one connected it stays, unless the video ended under the menu. A missing or non-boolean
// "visible" value counts as hidden.
void VODViewController::chromecastMenuVisibilityChangedNotificationReceived(const platform::Notification& n) {
  const auto* visible = platform::find(n.userInfo, "visible");
  const bool shown = visible && visible->is_boolean() && visible->get<bool>();
  if (shown) return;
  // An end reported while the menu covered the screen closes it now that the menu has gone.
  if (ChromecastManager::sharedInstance()->isConnected() && !closeAfterCastMenu_) return;
  closeAfterCastMenu_ = false;
  // Removed before the dismissal, so that a further menu notification during the animation does
  // not start another one.
  removeChromecastObservers();
  playerClosing_ = true;
  dismiss();
}

void VODViewController::chromecastVolumeDidChange(const platform::Notification&) {
  if (chromecastPlayerControls_) chromecastPlayerControls_->updateVolume();
}

void VODViewController::chromecastClosedCaptionsDidChange(const platform::Notification& n) {
  const auto* enabled = platform::find(n.userInfo, "enabled");
  // A missing or non-boolean value is ignored here and the controls keep their state, whereas a
  // missing "visible" in the menu handler counts as false.
  if (chromecastPlayerControls_ && enabled && enabled->is_boolean())
    chromecastPlayerControls_->setClosedCaptionEnabled(enabled->get<bool>());
}

void VODViewController::videoPlayerDidTapChromecastButton(QRNVideoPlayerController&, const std::shared_ptr<ui::Button>&) {
  // The cast button opens the cast menu itself; the player has paused for it.
}

// Shows the coach mark over the player's controls. It needs a local player that has controls, and
// a second call while the mark is up does nothing, so the video is not paused twice.
void VODViewController::displayChromecastOverlay() {
  if (chromecastOverlayView_ || !player_) return;
  auto controls = player_->playerControls();
  if (!controls) return;
  // The controls are shown without hiding themselves because the mark is placed by the position of
  // their cast button and becomes their subview. If they hid, the mark would go with them.
  controls->showControlsWithAutoHide(false);
  chromecastOverlayView_ = ChromecastOverlayView::initWithButtonFrame(controls->chromecastButtonPosition());
  chromecastOverlayView_->setDelegate(std::static_pointer_cast<ChromecastOverlayViewDelegate>(self()));
  chromecastOverlayView_->setAccessibilityIdentifier("ChromecastOverlay");
  ChromecastTracker::trackChromecastOverlayDisplayed();
  // The video waits under the coach mark until OK.
  player_->pause();
  controls->addSubview(chromecastOverlayView_);
  ConstraintMaker::makeConstraints(chromecastOverlayView_, [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
  chromecastOverlayView_->setAlpha(0);
  // The animation keeps its own reference, so it still has a view to fade in if the field is
  // cleared by a quick tap on OK.
  auto overlay = chromecastOverlayView_;
  View::animateWithDurationAnimations(0.5, [overlay] { overlay->setAlpha(1); });
}

// Undoes what displayChromecastOverlay set up: the controls are hidden and the paused video plays
// on. Clearing the field allows the mark to be shown again, and the stored flag records that a
// receiver has been seen.
void VODViewController::chromecastOverlayViewDidTapOkButton(ChromecastOverlayView&, ui::Button& okButton) {
  if (player_ && player_->playerControls()) player_->playerControls()->hideControls();
  AppSettings::setHasDetectedChromecast(true);
  ChromecastTracker::trackChromecastOverlayDismissedWithCTA(okButton.titleLabel()->text());
  chromecastOverlayView_.reset();
  if (player_) player_->play();
}

// Expanded cast controls.

std::string VODViewController::currentRatingForChromecastPlayerControls(ChromecastVODPlayerControls&) {
  return tileDataModel_ && tileDataModel_->videoData() ? tileDataModel_->videoData()->rating() : std::string();
}

std::string VODViewController::castingScreenForChromecastPlayerControls(ChromecastVODPlayerControls&) {
  auto device = ChromecastManager::sharedInstance()->currentDevice();
  return device ? device->deviceName() : std::string();
}

double VODViewController::currentVolumeForChromecastPlayerControls(ChromecastVODPlayerControls&) {
  return ChromecastManager::sharedInstance()->deviceVolume();
}

double VODViewController::videoDurationTimeForChromecastPlayerControls(ChromecastVODPlayerControls&) {
  const auto& progress = VideoManager::instance()->videoProgressManager();
  // The duration is 0 until a progress manager exists.
  return progress ? progress->streamDuration() : 0;
}

void VODViewController::chromecastPlayerControlsDidChangeVolumeValue(ChromecastVODPlayerControls&, double value) {
  ChromecastManager::sharedInstance()->setDeviceVolume(value);
}

void VODViewController::chromecastPlayerControlsDidTapPlayPauseButton(ChromecastVODPlayerControls& controls) {
  auto manager = ChromecastManager::sharedInstance();
  // The controls' flag changes only when the receiver reports the new state.
  if (controls.isPlaying()) {
    if (expandedControlsTrackingDelegate_) expandedControlsTrackingDelegate_->expandedControlsDidReceivePauseButtonTap();
    manager->pauseCasting();
  } else {
    if (expandedControlsTrackingDelegate_) expandedControlsTrackingDelegate_->expandedControlsDidReceivePlayButtonTap();
    manager->resumeCasting();
  }
}

void VODViewController::chromecastPlayerControlsDidTapStopButton(ChromecastVODPlayerControls&) {
  if (expandedControlsTrackingDelegate_) expandedControlsTrackingDelegate_->expandedControlsDidReceiveStopButtonTap();
  ChromecastManager::sharedInstance()->stopCasting();
  playerClosing_ = true;
  dismiss();
}

void VODViewController::chromecastPlayerControlsProgressSliderTouchEnded(ChromecastVODPlayerControls&,
                                                                         const std::shared_ptr<QRNSlider>& slider) {
  const auto& progress = VideoManager::instance()->videoProgressManager();
  // Without a progress manager content time cannot be turned into stream time, so the touch is
  // ignored rather than sent to the receiver as a wrong position.
  if (!slider || !progress) return;
  // The slider shows content time; the receiver seeks in the stitched stream.
  ChromecastManager::sharedInstance()->seekToTime(progress->timePassedWithAdsAtTime(static_cast<float>(slider->value())));
}

void VODViewController::playerControlsDidTapCCButton(QRNVideoPlayerControls& controls, const std::shared_ptr<ui::Button>& button) {
  // The callback type is shared with the local player's controls. Comparing addresses lets only
  // the cast controls through, so the receiver's captions do not change on a tap that came from
  // elsewhere.
  if (!chromecastPlayerControls_ || &controls != chromecastPlayerControls_.get() || !button) return;
  auto manager = ChromecastManager::sharedInstance();
  // Read before the change, since the tracking and the button below both depend on the old state.
  // If captions were on, the receiver is told off, the off tap is tracked, the button is
  // deselected and false is stored.
  const bool wasOn = manager->isClosedCaptionEnabled();
  manager->setClosedCaptionEnabled(!wasOn);
  if (expandedControlsTrackingDelegate_) {
    if (wasOn) expandedControlsTrackingDelegate_->expandedControlsDidReceiveCCOffButtonTap();
    else expandedControlsTrackingDelegate_->expandedControlsDidReceiveCCOnButtonTap();
  }
  button->setSelected(!wasOn);
  AppSettings::setClosedCaptionEnabled(button->isSelected());
}

void VODViewController::playerControlsDidTapCloseButton(QRNVideoPlayerControls&) {
  playerClosing_ = true;
  dismiss();
}

// Cast progress.

void VODViewController::chromecastVideoProgressManagerDidUpdateChromecastShowModel(
    ChromecastVideoProgressManager&, const std::shared_ptr<ChromecastShowModel>& model) {
  // Captions go on at the receiver only if the show has them and the viewer's setting asks for
  // them. With the setting on and a show without captions, false is sent but the setting stays
  // true, so the next show that has captions gets them.
  const bool available = model && model->closedCaptionAvailable();
  if (chromecastPlayerControls_) chromecastPlayerControls_->setCCAvailability(available);
  ChromecastManager::sharedInstance()->setClosedCaptionEnabled(available && AppSettings::getClosedCaptionEnabled());
}

void VODViewController::chromecastVideoProgressManagerDidChangeContentMedia(ChromecastVideoProgressManager&,
                                                                            const std::shared_ptr<TileDataModel>& tile) {
  if (chromecastPlayerControls_) chromecastPlayerControls_->updateMediaContentWithTitle(tile);
}

void VODViewController::chromecastVideoProgressManagerDidChangeProgressTime(ChromecastVideoProgressManager&, double t) {
  // Kept even when no controls are up, because returnToLocalPlaybackWithAlert needs the last
  // position to continue on this device.
  lastCastContentTime_ = t;
  if (!chromecastPlayerControls_) return;
  // A report of content time means that content is running, so this also ends the ad or loading
  // display without waiting for a separate event.
  chromecastPlayerControls_->setPlaying(true);
  chromecastPlayerControls_->switchToVODInferface();
  chromecastPlayerControls_->updateProgressSliderWithCurrentTime(t);
}

// Switches to the ad display and its counter but leaves the playing flag as it was. The next
// progress, play or pause report brings the content display back.
void VODViewController::chromecastVideoProgressManagerDidUpdateRemainingAdsFromTotalAds(ChromecastVideoProgressManager&,
                                                                                        long remaining, long total) {
  if (!chromecastPlayerControls_) return;
  chromecastPlayerControls_->switchToAdInterface();
  chromecastPlayerControls_->updateAdCounterLabelWithRemainingAdsFromTotalAds(remaining, total);
}

void VODViewController::chromecastVideoProgressManagerDidStartPlayingVOD(ChromecastVideoProgressManager&) {
  if (!chromecastPlayerControls_) return;
  chromecastPlayerControls_->setPlaying(true);
  chromecastPlayerControls_->switchToVODInferface();
}

void VODViewController::chromecastVideoProgressManagerDidPauseVOD(ChromecastVideoProgressManager&) {
  if (!chromecastPlayerControls_) return;
  chromecastPlayerControls_->setPlaying(false);
  chromecastPlayerControls_->switchToVODInferface();
}

void VODViewController::chromecastVideoProgressManagerDidStartLoadingVOD(ChromecastVideoProgressManager&) {
  if (chromecastPlayerControls_) chromecastPlayerControls_->switchToLoadingInterface();
}

void VODViewController::chromecastVideoProgressManagerDidFinishVOD(ChromecastVideoProgressManager&) {
  // Set before any return, so that an error arriving after the end closes the screen instead of
  // starting the finished video again on this device.
  castFinished_ = true;
  // On a phone the cast menu covers the screen; closing it under the menu would leave the menu over nothing.
  if (!DeviceUtility::isTablet() && ChromecastManager::sharedInstance()->isDiplayingChromecastMenu()) {
    // The closing is only put off: chromecastMenuVisibilityChangedNotificationReceived carries it
    // out when the menu is hidden, even though the receiver is still connected then.
    closeAfterCastMenu_ = true;
    return;
  }
  playerClosing_ = true;
  dismiss();
}

void VODViewController::chromecastVideoProgressManagerDidReceiveErrorCompletionHandler(ChromecastVideoProgressManager&,
                                                                                       std::function<void()> completion) {
  // A video that had played to its end, or a screen without a video to go back to, closes.
  if (castFinished_ || videoIdOfTile(tileDataModel_).empty() || playerClosing_) {
    playerClosing_ = true;
    dismissWithCompletionBlock(std::move(completion));
    return;
  }
  // The completion is passed on in both cases. Here it runs after the local player has been made,
  // above after the dismissal.
  returnToLocalPlaybackWithAlert(std::move(completion));
}

// Goes from a lost cast back to a player on this device. The position is stored first, then the
// cast state is taken down, and last the player is made by a posted task. It expects a tile with a
// video id, which the caller has checked.
void VODViewController::returnToLocalPlaybackWithAlert(std::function<void()> alert) {
  const std::string videoId = videoIdOfTile(tileDataModel_);
  const auto& progress = VideoManager::instance()->videoProgressManager();
  // The receiver's last position in content time: its last progress report here, else the position the
  // progress manager still holds for the media it followed (the start of a video dropped at once).
  std::optional<double> content = lastCastContentTime_;
  // The progress manager may still hold media other than this screen's, so its position counts
  // only if the video ids match. That position includes ads and is converted to content time
  // before use.
  if (!content && progress && progress->mediaData() && progress->mediaData()->videoId() == videoId &&
      progress->streamPosition() > 0)
    content = progress->timeAdjustedWithoutAdsAtTime(static_cast<float>(progress->streamPosition()));
  // Whole seconds are stored with the fraction cut off, so 125.8 becomes 125. With no position, or
  // one at 0, nothing is written and the progress stored before remains in force.
  if (content && *content > 0) AppSettings::setProgressForVideoWithProgress(videoId, static_cast<long>(std::trunc(*content)));
  // The lost cast's closing reports are not for this screen any more.
  if (progress) progress->setDelegate({});
  removeExpandedControls();
  removeChromecastObservers();
  chromecastDataModel_.reset();
  lastCastContentTime_.reset();
  // Read after the write above, so it covers the new position as well as an older one that was
  // left in place.
  beingResumed_ = AppSettings::getProgressForVideo(videoId) > 0;
  std::weak_ptr<VODViewController> weak = self();
  // After the connection has been reported gone, so that the screen makes a local player.
  platform::RunLoop::main().post([weak, alert = std::move(alert)] {
    // The closing flag is checked again when the task runs, as the viewer may have closed the
    // screen since it was posted. The alert is outside that check and runs in either case.
    if (auto s = weak.lock(); s && !s->playerClosing_) s->recreateVODPlayer();
    if (alert) alert();
  });
}

// --- application state ---

void VODViewController::addNotifications() {
  // Clearing the list first makes a repeated call harmless; otherwise each application event would
  // be handled once for every call.
  removeNotifications();
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<VODViewController> weak = self();
  // Binds a member function to a notification through a weak reference. A null sender accepts the
  // notification from any object; only the route change below is limited to one, the shared audio
  // session.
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

// True only in the fully active state. An application that is visible but inactive, for example
// behind a system alert, counts as not active.
bool VODViewController::isApplicationActive() const {
  return Application::sharedApplication()->applicationState() == ApplicationState::Active;
}

void VODViewController::appDidEnterInBackground(const platform::Notification&) {
  double content = player_ ? player_->currentTime() : 0;
  double ad = player_ ? player_->adPlayerCurrentTime() : 0;
  // True when neither content nor an ad has a usable time, meaning that playback had not got
  // going. Content NaN with ad 0 gives true; content NaN with ad 12 gives false, because an ad is
  // playing. Without a player both read as 0, which also gives true.
  playerInInvalidState_ = (std::isnan(content) || content == 0) && (std::isnan(ad) || ad == 0);
  if (player_) player_->appDidEnterInBackground();
  setTimeStampForVideo(platform::Date::now());
}

void VODViewController::appWillResignActive(const platform::Notification&) {
  if (player_) player_->appWillResignActive();
}

// Handles every return to the active state, whether from the background or from a short
// interruption. A pending rebuild comes first, then the limit on the time away, and last the
// player is told to go on.
void VODViewController::appDidBecomeActive(const platform::Notification&) {
  auto stored = getTimeStampForVideo();
  // The date belongs to this return only: left behind, it would close the screen after a later short
  // interruption that never reached the background.
  resetTimeStampForVideo();
  if (shouldRecreateVODPlayerOnResume_ || playerInInvalidState_) {
    // Whether to resume is worked out again only for the first video of the screen. After a route
    // change alone, the flag set by recreatePlayerBasedOnAirplayStatus is still waiting and is
    // left as it is.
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
  // Without a stored date the application did not reach the background and no limit applies. With
  // a limit of 1800 seconds, an absence of 1900 closes the screen, while one of exactly 1800 does
  // not.
  if (stored && limit > 0 && platform::Date::now().secondsSince1970 - stored->secondsSince1970 > limit) {
    dismiss();
    return;
  }
  if (player_) player_->appWillEnterForeground();
}

// Closes the screen after a failed sign-in and then opens the page with more information, if a
// link came with the notification. Waiting for the dismissal keeps that page from being presented
// on a screen that is going away.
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
  // The notification covers every kind of route change; only the unplugging of headphones is
  // passed to the player.
  if (AudioSessionNotificationUtil::headphonesUnplugged(n) && player_) player_->didDisconnectHeadphones();
}

std::optional<platform::Date> VODViewController::getTimeStampForVideo() {
  auto value = AppSettings::valueForKey(kVideoTimeStampKey);
  // Anything that is not a number reads as no date. This covers a date that was not stored as well
  // as the null written by resetTimeStampForVideo.
  if (!value.is_number()) return std::nullopt;
  return platform::Date{value.get<double>()};
}

void VODViewController::setTimeStampForVideo(platform::Date date) {
  // The date is stored as plain seconds since 1970, the form getTimeStampForVideo reads back.
  AppSettings::setObjectForKey(date.secondsSince1970, kVideoTimeStampKey);
}

void VODViewController::resetTimeStampForVideo() { AppSettings::setObjectForKey(nullptr, kVideoTimeStampKey); }

// --- page tracking ---

std::string VODViewController::getOmniPageName() const { return AppSettings::getNetwork() + ":video"; }

// Builds the page event from the tile and the network name; for a network called "abc" the page
// name is "abc:video". The collection name is added only when it is not empty, so an empty value
// is not reported.
void VODViewController::trackPageStart() {
  auto trackable = std::make_shared<Trackable>();
  trackable->addContextForKeyValue("pagetype", std::string("video"));
  trackable->addContextForKeyValue("pagename", getOmniPageName());
  if (tileDataModel_ && !tileDataModel_->collectionName().empty())
    trackable->addContextForKeyValue("collectionname", tileDataModel_->collectionName());
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}
