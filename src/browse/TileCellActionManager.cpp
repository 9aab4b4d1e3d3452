/*
 * Turns a tap on a tile or slide into the screen, sign-in, game, cast or link it stands for. A
 * tile tap first passes a connectivity probe; then the tile is stored in tileDataModel_ and
 * dispatched by type, and the later steps, many of them callbacks, read it from there. Videos
 * check access, then location, then go to the player and perhaps a cast receiver; games add a
 * second probe, a version check and a location request. Two flags, probing_ and tileTapped_, drop
 * further taps meanwhile. The manager must be owned by a shared_ptr, since its callbacks and
 * delegates are made from that ownership.
 */
#include "browse/TileCellActionManager.h"

#include "browse/ShowDetailViewController.h"
#include "cast/progress/ChromecastVideoProgressManager.h"
#include "cast/ui/ChromecastManager.h"
#include "cast/ui/ChromecastVideoLoader.h"
#include "config/AppSettings.h"
#include "config/ContentRecordArchive.h"
#include "config/GeoLocationManager.h"
#include "config/Notifications.h"
#include "config/RMQConfigurationValues.h"
#include "config/ServiceCallManager.h"
#include "config/SlideDataModel.h"
#include "config/TileDataModel.h"
#include "config/ValueReading.h"
#include "games/AppVersionManager.h"
#include "games/GameLoaderViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "playback/VODViewController.h"
#include "playback/VideoManager.h"
#include "radio/RadioPlayer.h"
#include "settings/SettingsWebViewController.h"
#include "shell/AppDelegate.h"
#include "shell/DeepLinkManager.h"
#include "shell/ErrorManager.h"
#include "shell/TabBarController.h"
#include "shell/UniversalAlert.h"
#include "signin/Authentication.h"
#include "signin/ContextMVPDPickerViewController.h"

#include <algorithm>
#include <cctype>

namespace {

// Used when the configuration names no probe host.
constexpr const char* kDefaultProbeHost = "www.example.com";
constexpr long kGeolocationNotAuthorizedCode = -4031;
constexpr const char* kEventName = "TileCellAction";

// Returns the scheme in lower case, or an empty string when there is none: "Web+App:page" gives
// "web+app", while "page", ":page" and "my page:1" give nothing, the last because of its space.
std::string lowerScheme(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme = url.substr(0, colon);
  // A scheme is a letter followed by letters, digits, "+", "-" or ".".
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
  for (char& c : scheme) {
    // The character functions are undefined for negative values, which a plain char may hold for
    // non-ASCII bytes.
    auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
    c = static_cast<char>(std::tolower(u));
  }
  return scheme;
}

}  // namespace

TileCellActionManager::TileCellActionManager() = default;

// A token of 0 means no observer is registered. Observers and timer belong to this object's game
// launch, so they go with it.
TileCellActionManager::~TileCellActionManager() {
  auto center = platform::NotificationCenter::defaultCenter();
  if (geoReadyToken_) center->removeObserver(geoReadyToken_);
  if (geoFailedToken_) center->removeObserver(geoFailedToken_);
  if (gameLaunchTimer_) gameLaunchTimer_->invalidate();
}

std::shared_ptr<TileCellActionManager> TileCellActionManager::initWithNavigationControllerMenuModelType(
    const std::shared_ptr<ui::NavigationController>& navigationController, const std::string& menuModelType) {
  auto manager = initWithNavigationController(navigationController);
  manager->menuModelType_ = menuModelType;
  return manager;
}

std::shared_ptr<TileCellActionManager> TileCellActionManager::initWithNavigationController(
    const std::shared_ptr<ui::NavigationController>& navigationController) {
  auto manager = std::make_shared<TileCellActionManager>();
  manager->navigationController_ = navigationController;
  return manager;
}

// --- Entries ---

void TileCellActionManager::handleTileTap(const std::shared_ptr<TileDataModel>& tile) {
  handleTileTapBypassVideoAuthentication(tile, false);
}

void TileCellActionManager::handleTileTapBypassVideoAuthentication(const std::shared_ptr<TileDataModel>& tile,
                                                                   bool bypass) {
  // The tile is stored only once the probe succeeds, so a tap that fails for want of a network
  // does not replace the tile of an earlier flow.
  if (!tile) return;
  // One tap at a time: a pending game launch or a probe still out drops every later tap, silently.
  if (tileTapped_ || probing_) return;
  std::weak_ptr<TileCellActionManager> weak = weak_from_this();
  // The tile is captured by value: the caller may pass tileDataModel_ itself, as the end of the
  // sign-in does, and that member can change before the reply.
  runProbe([weak, tile, bypass](bool reachable) {
    auto self = weak.lock();
    if (!self) return;
    if (!reachable) {
      self->showConnectionError();
      return;
    }
    self->tileDataModel_ = tile;
    self->dispatchTile(tile, bypass);
  });
}

// A "url" slide carries its own link and follows it at once, without the probe. Any other slide
// becomes a tile and takes the whole tap path.
void TileCellActionManager::handleSlideTap(const std::shared_ptr<SlideDataModel>& slide) {
  if (!slide) return;
  if (slide->linkType() == "url") {
    handleURLTap(slide);
    return;
  }
  handleTileTap(slide->convertToTileDataModel());
}

void TileCellActionManager::handleURLTap(const std::shared_ptr<SlideDataModel>& slide) {
  if (!slide) return;
  followLink(slide->linkTarget(), slide->linkExternal(), slide->linkValue());
}

void TileCellActionManager::handleURLTileTap(const std::shared_ptr<TileDataModel>& tile) {
  if (!tile) return;
  const auto& link = tile->linkDataModel();
  if (!link) {
    // A tile without link data ends in followLink's last branch, since an empty target matches
    // none of the named ones.
    followLink({}, {}, {});
    return;
  }
  followLink(link->target(), link->external(), link->value());
}

// --- The connectivity probe ---

std::string TileCellActionManager::probeHost() {
  // Gives a bare host name. A setting that contains "://" is parsed and only its host kept; a
  // setting without it is used as it stands. A missing or empty setting, or an address with no
  // host, falls back to the default.
  auto config = ServiceCallManager::instance()->config();
  auto setting = RMQConfigurationValues::text(config.get(), FeatureType::info, "connectivityProbe");
  if (!setting || setting->empty()) return kDefaultProbeHost;
  // The setting is a host name or an address whose host is meant.
  if (setting->find("://") != std::string::npos) {
    auto url = platform::Url::fromString(*setting);
    if (url && !url->host().empty()) return url->host();
    return kDefaultProbeHost;
  }
  return *setting;
}

// Asks whether the probe host answers and hands the result to the continuation. Taps are refused
// from here until the reply lowers probing_.
void TileCellActionManager::runProbe(std::function<void(bool reachable)> then) {
  // Raised before the check starts, so that a reply delivered within the call itself still finds
  // the flag to lower.
  probing_ = true;
  std::uint64_t generation = ++probeGeneration_;
  std::weak_ptr<TileCellActionManager> weak = weak_from_this();
  net::Reachability::sharedManager()->checkHostReachable(
      probeHost(), kProbeTimeout, [weak, generation, then = std::move(then)](bool reachable) {
        auto self = weak.lock();
        // Only the newest probe counts. If probe 2 starts while probe 1 is out, the reply of probe
        // 1 carries generation 1 against 2 and is dropped, and probing_ stays up for probe 2.
        if (!self || generation != self->probeGeneration_) return;
        // Lowered before the continuation, not after: a game tap starts its second probe inside
        // it, and clearing the flag afterwards would let taps in while that probe is out.
        self->probing_ = false;
        then(reachable);
      });
}

void TileCellActionManager::showConnectionError() {
  std::string title =
      platform::Bundle::mainBundle()->localizedStringForKeyValueTable("CONNECTION_ERROR", "", "LocalizableErrors");
  UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      navigationController(), title, std::string(), std::string("Close"), std::nullopt, {}, nullptr);
}

// --- Dispatch ---

void TileCellActionManager::dispatchTile(const std::shared_ptr<TileDataModel>& tile, bool bypass) {
  // Expects tileDataModel_ to hold this same tile, because the video, game and show handlers read
  // the member and not the argument. The games and shows tiles only post a notification for their
  // section.
  auto center = platform::NotificationCenter::defaultCenter();
  switch (tile->type()) {
    case TileTypeVideo: handleVideoTapBypassAuth(bypass); break;
    case TileTypeGame: handleGameTap(); break;
    case TileTypeGames: center->post(kDeepLinkLaunchGames); break;
    case TileTypeShow:
    case TileTypeCollection: handleShowTap(); break;
    case TileTypeShows: center->post(kDeepLinkLaunchShows); break;
    case TileTypeLink: handleURLTileTap(tile); break;
    default: break;  // clips, tiles without a kind, view-more tiles and unknown kinds do nothing
  }
}

void TileCellActionManager::handleVideoTapBypassAuth(bool bypass) {
  // Level 0 plays for everyone, and a tile without video data counts as level 0. Level 1 plays
  // once the user is signed in. Other levels lead to sign-in unless the caller asked for the
  // bypass.
  const auto& video = tileDataModel_->videoData();
  unsigned long level = video ? video->accessLevel() : 0;
  bool play = bypass || level == 0 || (level == 1 && ServiceCallManager::instance()->isUserAuthenticated());
  if (play) launchVideo();
  else launchMVPD();
}

void TileCellActionManager::launchVideo() {
  VideoManager::instance()->setIsLiveVideo(false);
  std::string videoId = tileDataModel_->videoData() ? tileDataModel_->videoData()->videoId() : std::string();
  // Location is checked before anything is sent to a receiver or any player opens, so a refused
  // viewer sees only the error.
  if (!GeoLocationManager::instance()->geoLocationAuthorized()) {
    ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoInViewControllerButtonAction(
        kGeolocationNotAuthorizedCode, kEventName, "videoId=" + videoId, navigationController(), nullptr);
    return;
  }
  auto cast = ChromecastManager::sharedInstance();
  if (cast->isConnected()) {
    // The video goes to the receiver; the screen that opens shows the cast controls.
    chromecastDataModel_ = ChromecastDataModel::init();
    // This manager takes the replies of the cast requests. They run as a chain: onVideoReady asks
    // for the show list, onShowlistReady for the play manifest, and onPlayManifestReady loads the
    // stream on the receiver.
    chromecastDataModel_->setChromecastDataModelDelegate(std::static_pointer_cast<ChromecastDataModelDelegate>(shared_from_this()));
    chromecastDataModel_->setTileDataModel(tileDataModel_);
    // When the receiver already plays this video no request goes out and the loading flag is not
    // raised here; the player screen simply opens on top.
    if (!cast->isPlayingVideoWithId(videoId)) {
      auto facade = VideoManager::instance();
      facade->startChromecastProgressMonitoringIfNeeded();
      facade->videoProgressManager()->setChromecastShowModel(nullptr);
      // Raised before the request, so that a quick failure can lower it again, and before
      // launchVODPlayer, which reads it to decide whether to remember the screen.
      cast->setLoadingCastData(true);
      const auto& video = tileDataModel_->videoData();
      chromecastDataModel_->getVideoRequestWithVideoType(videoId,
                                                         VideoManager::getStringForVideoType(video ? video->videoType() : 0));
    }
  }
  launchVODPlayer();
}

void TileCellActionManager::launchVODPlayer() {
  auto screen = VODViewController::initWithTileDataModel(tileDataModel_->copy());
  screen->setDelegate(std::static_pointer_cast<VODViewControllerDelegate>(shared_from_this()));
  std::string videoId = tileDataModel_->videoData() ? tileDataModel_->videoData()->videoId() : std::string();
  // Any saved progress above 0 makes this a resume.
  screen->setBeingResumed(AppSettings::getProgressForVideo(videoId) > 0);
  // The screen is remembered only while cast data is on its way, so that onChromecastDataFailed
  // can close it. Otherwise the old entry is cleared, and a late failure cannot close a screen
  // that has nothing to do with the cast.
  castScreen_ = chromecastDataModel_ && ChromecastManager::sharedInstance()->isLoadingCastData() ? screen : nullptr;
  if (auto nav = navigationController()) nav->presentViewControllerAnimatedCompletion(screen, true, nullptr);
}

void TileCellActionManager::launchMVPD() {
  // Only a game tile reports "games"; videos, and a missing tile, report "allshows".
  const char* origin = tileDataModel_ && tileDataModel_->type() == TileTypeGame ? "games" : "allshows";
  platform::Log::linef("TileCellActionManager: sign-in from \"%s\" asked for", origin);
  std::weak_ptr<TileCellActionManager> weak = weak_from_this();
  auto adobePass = VideoManager::instance()->adobePassController();
  // The sign-in's end comes back here, whichever road it takes, so that the tapped tile plays: the provider
  // picker tells its delegate, but single sign-on ends at the sign-in controller, which tells only the last
  // screen that asked for the report.
  adobePass->setCongratsDelegate(std::static_pointer_cast<CongratsPlayerManagerDelegate>(shared_from_this()));
  // The handler is the classic flow, in which this manager shows the provider picker itself.
  adobePass->presentAuthenticationFlowFromOriginClassicFlowHandler(
      std::string(origin), [weak] {
        auto self = weak.lock();
        if (self) self->presentContextPicker();
      });
}

void TileCellActionManager::presentContextPicker() {
  auto nav = navigationController();
  auto tile = tileDataModel_;
  // The handler runs later, when the tile may have been given up or the navigation controller may
  // be gone; then no picker opens.
  if (!nav || !tile) return;
  auto picker = MVPDPickerViewController::create<ContextMVPDPickerViewController>();
  picker->setDelegate(std::static_pointer_cast<MVPDPickerViewControllerDelegate>(shared_from_this()));
  // The artwork is asked for the tapped content: its link when it has one, else the video or game itself.
  std::string id, type;
  if (const auto& link = tile->linkDataModel(); link && !link->value().empty()) {
    id = link->value();
    type = link->type();
  } else if (const auto& video = tile->videoData()) {
    id = video->videoId();
    type = "video";
  } else if (const auto& game = tile->gameDataModel()) {
    id = game->gameId();
    type = "game";
  }
  if (const auto& video = tile->videoData(); video && !video->videoShowTitle().empty()) picker->setShowTitle(video->videoShowTitle());
  // Without an id only the artwork request is left out; the picker is still shown.
  if (!id.empty()) picker->makePickerDataModelRequestForObjectIdWithLinkType(id, type);
  Authentication::checkProviderAndPresentViewController(nav, picker);
}

void TileCellActionManager::handleGameTap() {
  // The probe runs again for games: the version check and the game itself need the network.
  std::weak_ptr<TileCellActionManager> weak = weak_from_this();
  // Called from the first probe's continuation, when probing_ has just been lowered. This call
  // raises it again at once, so no other tap gets in between.
  runProbe([weak](bool reachable) {
    auto self = weak.lock();
    if (!self) return;
    if (!reachable) {
      self->showConnectionError();
      return;
    }
    self->continueGameTap();
  });
}

// Runs after the second probe. It settles access first, then blocks further taps and starts the
// version check, which leads on to the location request.
void TileCellActionManager::continueGameTap() {
  auto tile = tileDataModel_;
  if (!tile) return;
  // Sign-in is sent off before tileTapped_ is raised. The tap is repeated when the sign-in ends,
  // and with the flag up it would be dropped.
  if (tile->accessLevel() == 1 && !ServiceCallManager::instance()->isUserAuthenticated()) {
    launchMVPD();
    return;
  }
  // From here taps are refused until the location reply arrives, the update branch below lowers
  // the flag, or the timer runs out.
  setTileTapped(true);
  std::weak_ptr<TileCellActionManager> weak = weak_from_this();
  // The first block continues the launch. The second runs when the check leads to an update
  // instead, and frees the taps because no location reply will follow.
  AppVersionManager::sharedManager()->checkAppVersionForGameContinueFlowBlockBeforeUpdateBlock(
      tile->gameDataModel(),
      [weak] {
        if (auto self = weak.lock()) self->makeGeoRequest();
      },
      [weak] {
        if (auto self = weak.lock()) self->setTileTapped(false);
      });
  platform::Value info = platform::Value::object();
  // If the tile cannot be archived the notification still goes out, without the tile, and
  // tileFromNotification then returns null to its receiver.
  if (auto archive = ContentRecordArchive::archivedTile(tile))
    info[kGameTileGroupModelKey] = platform::Value::binary(*archive);
  platform::NotificationCenter::defaultCenter()->post(kGameNotifyFavorites, shared_from_this(), info);
}

std::shared_ptr<TileDataModel> TileCellActionManager::tileFromNotification(const platform::Notification& notification) {
  // The reverse of the archive made in continueGameTap. Anything other than an object holding
  // binary data under the expected key gives null, so receivers must check the result.
  if (!notification.userInfo.is_object()) return nullptr;
  auto it = notification.userInfo.find(kGameTileGroupModelKey);
  if (it == notification.userInfo.end() || !it->is_binary()) return nullptr;
  const auto& bytes = it->get_binary();
  return ContentRecordArchive::unarchivedTile(platform::Bytes(bytes.begin(), bytes.end()));
}

// Keeps the flag and its timer in step. The old timer is always stopped first, so raising the flag
// twice restarts the wait and does not leave an earlier timer to end the new launch too soon.
void TileCellActionManager::setTileTapped(bool v) {
  tileTapped_ = v;
  if (gameLaunchTimer_) gameLaunchTimer_->invalidate();
  gameLaunchTimer_.reset();
  if (!v) return;
  // A geolocation request can end without a reply that reaches us: never keep every later tap blocked.
  std::weak_ptr<TileCellActionManager> weak = weak_from_this();
  gameLaunchTimer_ = platform::Timer::scheduled(
      kGameLaunchTimeout, false,
      [weak](platform::Timer&) {
        auto self = weak.lock();
        // The launch may have ended before the timer fired; then there is nothing to free.
        if (!self || !self->tileTapped_) return;
        platform::Log::line("TileCellActionManager: no geolocation reply for the game launch; taps accepted again");
        // Ends the whole wait, observers included. If only the flag were lowered, a late location
        // reply would open the game after the viewer had moved on.
        self->endGameLaunchWait();
      },
      platform::RunLoopMode::Common);
}

void TileCellActionManager::makeGeoRequest() {
  // The observers are registered before the request is made, so even an immediate reply is heard.
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<TileCellActionManager> weak = weak_from_this();
  // A token that is still set means the observer is in place. A second one would handle the same
  // reply twice and could present the game twice.
  if (!geoReadyToken_)
    geoReadyToken_ = center->addObserverForName(kGeolocationDataReady, nullptr, [weak](const platform::Notification&) {
      if (auto self = weak.lock()) self->onGeoReady();
    });
  if (!geoFailedToken_)
    geoFailedToken_ =
        center->addObserverForName(kGeolocationRequestFailed, nullptr, [weak](const platform::Notification&) {
          if (auto self = weak.lock()) self->onGeoFailed();
        });
  GeoLocationManager::instance()->makeGeoRequest();
}

// Closes one launch: lowers the flag, stops the timer through setTileTapped and removes both
// observers, whichever of them fired. Location replies caused by other features are then no longer
// taken for this game's.
void TileCellActionManager::endGameLaunchWait() {
  setTileTapped(false);
  auto center = platform::NotificationCenter::defaultCenter();
  if (geoReadyToken_) center->removeObserver(geoReadyToken_);
  if (geoFailedToken_) center->removeObserver(geoFailedToken_);
  // Zeroed so that the next makeGeoRequest registers again and the destructor does not remove the
  // same token twice.
  geoReadyToken_ = 0;
  geoFailedToken_ = 0;
}

void TileCellActionManager::onGeoReady() {
  // The wait ends first, so both outcomes below leave the tiles open to taps.
  endGameLaunchWait();
  // Data being ready does not mean the location is allowed; a refused location shows the error
  // with the game's id, or an empty id when the tile has no game data.
  if (GeoLocationManager::instance()->geoLocationAuthorized()) {
    launchGame();
    return;
  }
  std::string gameId;
  if (tileDataModel_ && tileDataModel_->gameDataModel()) gameId = tileDataModel_->gameDataModel()->gameId();
  ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoInViewControllerButtonAction(
      kGeolocationNotAuthorizedCode, kEventName, "gameId=" + gameId, navigationController(), nullptr);
}

void TileCellActionManager::onGeoFailed() {
  // The failed request shows its own alert; the launch ends so that the viewer can tap again.
  endGameLaunchWait();
}

// Opens the loader screen for the stored tile. The game comes from the tile's link value, while
// the game data supplies only the orientation, and only when that is not empty.
void TileCellActionManager::launchGame() {
  RadioPlayer::sharedInstance()->stopRadio();
  auto nav = navigationController();
  auto tile = tileDataModel_;
  if (!nav || !tile) return;
  auto loader = GameLoaderViewController::init();
  loader->setDelegate(std::static_pointer_cast<GameLoaderDelegate>(shared_from_this()));
  if (const auto& game = tile->gameDataModel(); game && !game->orientation().empty())
    loader->setGameOrientation(game->orientation());
  std::string gameId = tile->linkValue();
  std::weak_ptr<GameLoaderViewController> weakLoader = loader;
  // Loading starts in the completion, once the loader screen is presented. The weak pointer keeps
  // this block from holding the screen alive.
  nav->presentViewControllerAnimatedCompletion(loader, false, [weakLoader, gameId] {
    if (auto l = weakLoader.lock()) l->loadGame(gameId);
  });
}

// The page id comes from a different place for each kind: a collection uses the tile's link value,
// a show the id in its show data. With neither, nothing opens and no activity is saved.
void TileCellActionManager::handleShowTap() {
  auto tile = tileDataModel_;
  std::string pageId;
  long contentType = tile->type();
  if (contentType == TileTypeCollection) {
    pageId = tile->linkValue();
  } else if (tile->showDataModel()) {
    pageId = tile->showDataModel()->showId();
  }
  if (pageId.empty()) return;
  auto page = ShowDetailViewController::initWithShowIdTileGroupContentTypeMenuModelType(pageId, contentType, menuModelType_);
  if (auto nav = navigationController()) nav->pushViewControllerAnimated(page, true);
  DeepLinkManager::sharedManager()->saveShowActivityWithTileDataModel(tile);
}

// --- Links ---

bool TileCellActionManager::isSchemeAllowedOutside(const std::string& url) {
  // Web schemes pass in any letter case, since lowerScheme has folded them. Others pass only if
  // they are among the application's own schemes, compared exactly, so a listed scheme matches
  // only in lower case. An address without a scheme is refused.
  std::string scheme = lowerScheme(url);
  if (scheme.empty()) return false;
  if (scheme == "http" || scheme == "https") return true;
  auto own = AppDelegate::applicationURLSchemes();
  return std::find(own.begin(), own.end(), scheme) != own.end();
}

void TileCellActionManager::followLink(const std::string& target, const std::string& external,
                                       const std::string& value) {
  // Target and flag together choose the road: "_app" with "1" leaves the application, "_app" with
  // anything else is a deep link, and "_self" is a deep link whatever the flag says. "_blank"
  // leaves only with "1". All the rest, such as "_blank" without it or an empty target, opens as a
  // web page inside the application. The flag is compared as text, so "true" does not count as
  // external.
  if (target == "_app") {
    if (external == "1") openOutside(value);
    else openAppDeepLink(value);
  } else if (target == "_self") {
    openAppDeepLink(value);
  } else if (target == "_blank" && external == "1") {
    // A way out like the "_app" one: only a web page or this application's own link raises the gate.
    openOutside(value);
  } else {
    openInAppWebPage(value);
  }
}

void TileCellActionManager::openOutside(const std::string& value) {
  // Leaving the application is for grown-ups: through the parental gate like every other way out, and
  // only to web pages or back into this application.
  if (!isSchemeAllowedOutside(value)) {
    platform::Log::line("TileCellActionManager: a link to outside the application with another scheme is refused");
    return;
  }
  openParentExit(value);
}

void TileCellActionManager::openAppDeepLink(const std::string& value) {
  auto app = AppDelegate::shared();
  if (!app) {
    platform::Log::line("TileCellActionManager: no application delegate takes the link");
    return;
  }
  // No scheme check here: unlike openOutside, this road hands the link straight to the application
  // delegate.
  app->openAppDeepLinkWithURL(value);
}

void TileCellActionManager::openParentExit(const std::string& value) {
  auto app = AppDelegate::shared();
  if (!app) {
    platform::Log::line("TileCellActionManager: no application delegate shows the parental gate");
    return;
  }
  app->openParentExitWithURL(value);
}

void TileCellActionManager::openInAppWebPage(const std::string& value) {
  auto presenter = navigationController();
  if (!presenter) return;
  // A link tile's page is not one of the settings pages: it goes untracked.
  SettingsWebViewController::presentWithUrl(presenter, value);
}

// --- Cast request chain ---

void TileCellActionManager::onVideoReady(const platform::Value& reply) {
  // First step of the cast chain. A count of 0 or less ends it with an alert; otherwise the record
  // taken from the reply supplies the show id for the next request.
  const platform::Value* count = reply.is_object() ? ValueReading::path(reply, "count") : nullptr;
  if (ValueReading::integerValue(count) <= 0) {
    // One empty reply must not take the whole application down: the viewer is told and can go on.
    platform::Log::line("TileCellActionManager: Service does not contain any videos.");
    UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
        navigationController(), std::string(), std::string("Service does not contain any videos."),
        std::string("Close"), std::nullopt, {}, nullptr);
    // Every early end of this step lowers the loading flag, or the cast would go on looking as if
    // its data were still coming.
    ChromecastManager::sharedInstance()->setLoadingCastData(false);
    return;
  }
  auto record = ChromecastVideoLoader::adoptVideoRecordOfReply(reply);
  if (!record || !chromecastDataModel_) {
    // The data model is null when the cast was given up while this reply was under way.
    ChromecastManager::sharedInstance()->setLoadingCastData(false);
    return;
  }
  chromecastDataModel_->getShowlistRequest(ChromecastVideoLoader::showIdOfRecord(record));
}

void TileCellActionManager::onShowlistReady() {
  // Second step. The show list itself is not passed in; the record held by VideoManager gives the
  // kind and id for the manifest request.
  const auto& record = VideoManager::instance()->videoOnDemandModel();
  if (chromecastDataModel_)
    chromecastDataModel_->getPlayManifestWithVideoId(ChromecastVideoLoader::playManifestKindForRecord(record),
                                                     ChromecastVideoLoader::videoIdOfRecord(record));
}

void TileCellActionManager::onPlayManifestReady(const platform::Value& playManifest) {
  // Last step. Both objects may have been given up since the request: a failure drops the data
  // model, a closed game drops the tile.
  if (!chromecastDataModel_ || !tileDataModel_) return;
  const auto& video = tileDataModel_->videoData();
  std::optional<std::string> title;
  // The show's title is preferred and the video's own title stands in when it is empty. Without
  // video data the title stays unset, which differs from an empty one.
  if (video) title = !video->videoShowTitle().empty() ? video->videoShowTitle() : video->videoTitle();
  const std::string videoId = video ? video->videoId() : std::string();
  // The saved progress is content time; the loader turns it into the stitched stream's time.
  ChromecastVideoLoader::loadOnReceiver(*chromecastDataModel_, playManifest, title,
                                        double(AppSettings::getProgressForVideo(videoId)));
}

void TileCellActionManager::onChromecastDataFailed(const platform::Error&, std::function<void()> tell) {
  // Nothing goes to the receiver: the cast data is no longer on its way. The screen opened for it would wait on
  // its loading controls for good: it closes, and the viewer is told why once it is gone.
  auto keep = shared_from_this();
  chromecastDataModel_.reset();
  ChromecastManager::sharedInstance()->setLoadingCastData(false);
  // Taken out before the entry is cleared, so the failure is handled once and a second one finds
  // no screen to close.
  auto screen = castScreen_.lock();
  castScreen_.reset();
  // A screen that has left or is already closing is not closed again; the message is then given
  // straight away.
  if (screen && screen->presentingViewController() && !screen->isPlayerClosing()) {
    screen->closeThen(std::move(tell));
    return;
  }
  if (tell) tell();
}

// --- Screens and flows this manager started ---

void TileCellActionManager::vodViewControllerWillAppear(const std::shared_ptr<ui::ViewController>&) {
  // Paired with vodViewControllerDismissed: the radio is paused, not stopped, while the player
  // shows, so that it can go on afterwards.
  RadioPlayer::sharedInstance()->pauseRadioIfNeeded();
}

void TileCellActionManager::vodViewControllerDismissed(const std::shared_ptr<ui::ViewController>&) {
  RadioPlayer::sharedInstance()->playRadioIfNeeded();
}

void TileCellActionManager::vodViewControllerShouldOpenNextVideoWithTile(const std::shared_ptr<ui::ViewController>&,
                                                                         const std::shared_ptr<TileDataModel>& tile) {
  // The next video takes the full path again, with probe, access and location checks, and is
  // dropped like any other tap if a probe or game launch is pending.
  handleTileTap(tile);
}

void TileCellActionManager::gameLoaderViewControllerDidLoadGameWithSuccess(const std::shared_ptr<ui::ViewController>&,
                                                                           bool success) {
  if (!success) {
    // A game that did not load is forgotten, so a later sign-in report does not start it again.
    tileDataModel_.reset();
    return;
  }
  RadioPlayer::sharedInstance()->stopRadio();
  // The loader was given the game of the stored tile: that game is kept as a searchable activity.
  if (tileDataModel_ && tileDataModel_->gameDataModel())
    DeepLinkManager::sharedManager()->saveGameActivityWithGameDataModel(tileDataModel_->gameDataModel());
}

void TileCellActionManager::gameLoaderViewControllerDidCloseGame(const std::shared_ptr<ui::ViewController>& loader) {
  if (loader) loader->dismissViewControllerAnimatedCompletion(false, nullptr);
  // The tab bar is asked back only on devices other than tablets.
  if (ui::Device::currentDevice()->userInterfaceIdiom() != ui::UserInterfaceIdiom::Pad) {
    if (auto app = AppDelegate::shared()) app->showTabBar();
  }
  RadioPlayer::sharedInstance()->playRadioIfNeeded();
  // Cleared last. With no stored tile, didFinishPlayingCongratsVideo returns at once and the
  // closed game is not reopened.
  tileDataModel_.reset();
}

// The sign-in's end repeats the tap that led to it. The stored tile runs through the whole path
// again, and an item of level 1 now opens because the user is authenticated. Without a stored tile
// nothing happens, not even to the radio.
void TileCellActionManager::didFinishPlayingCongratsVideo() {
  if (!tileDataModel_) return;
  RadioPlayer::sharedInstance()->playRadioIfNeeded();
  handleTileTap(tileDataModel_);
}
