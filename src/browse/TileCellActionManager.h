#pragma once
// Where a tap on a tile or a slideshow slide becomes an action: play an on-demand video (here or on the cast
// receiver), start the provider sign-in, launch a game, open a show or collection page, follow a link, or ask
// the tab shell for the games or all-shows section. Every browsing screen owns one manager, made when its
// view loads, and hands it every tile and slide tap; the manager is also the delegate of the screens and
// flows it starts (video screen, game loader, cast request chain, sign-in congratulations clip).
//
// Taps are asynchronous: the connectivity probe runs off the main loop with a short time-out, and the action
// follows its answer. One tap is handled at a time: while a probe is out or a game launch is pending, later
// tile taps are dropped; a pending game launch ends with the version alert's answer (or an alert that could
// not show), the geolocation reply, its failure or a time-out.

#include "cast/core/ChromecastDataModel.h"
#include "games/GameLoaderDelegate.h"
#include "playback/VODViewControllerDelegate.h"
#include "signin/MVPDPickerViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TileDataModel;
class SlideDataModel;
class VODViewController;

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

// A tile of a whole section posts the tab shell's "DeepLinkLaunchGames" or "DeepLinkLaunchShows".
// Posted (object: the manager) when a game tap passed its sign-in rule; userInfo holds the tile under
// kGameTileGroupModelKey, as an archived-tile handle that favourites read with tileFromNotification().
inline constexpr const char* kGameNotifyFavorites = "GameNotifyFavorites";
inline constexpr const char* kGameTileGroupModelKey = "GameTileGroupModel";

class TileCellActionManager : public VODViewControllerDelegate,
                              public MVPDPickerViewControllerDelegate,
                              public GameLoaderDelegate,
                              public ChromecastDataModelDelegate,
                              public std::enable_shared_from_this<TileCellActionManager> {
 public:
  // How long the connectivity probe may take before the tap counts as offline, and how long a game launch
  // may wait for its geolocation reply before later taps are accepted again.
  static constexpr double kProbeTimeout = 3.0;
  static constexpr double kGameLaunchTimeout = 20.0;

  static std::shared_ptr<TileCellActionManager> initWithNavigationControllerMenuModelType(
      const std::shared_ptr<ui::NavigationController>& navigationController, const std::string& menuModelType);
  static std::shared_ptr<TileCellActionManager> initWithNavigationController(
      const std::shared_ptr<ui::NavigationController>& navigationController);
  TileCellActionManager();
  ~TileCellActionManager();
  TileCellActionManager(const TileCellActionManager&) = delete;
  TileCellActionManager& operator=(const TileCellActionManager&) = delete;

  // The entries the screens call.
  void handleTileTap(const std::shared_ptr<TileDataModel>& tile);
  // With bypass a video tile skips the access-level and sign-in rules and goes straight to playing.
  void handleTileTapBypassVideoAuthentication(const std::shared_ptr<TileDataModel>& tile, bool bypass);
  // A slide of link type "url" follows its link at once (no probe, no guard); any other slide is turned
  // into a tile and tapped.
  void handleSlideTap(const std::shared_ptr<SlideDataModel>& slide);
  // The link rules, on a slide's link fields or on a tile's link record.
  void handleURLTap(const std::shared_ptr<SlideDataModel>& slide);
  void handleURLTileTap(const std::shared_ptr<TileDataModel>& tile);

  // Cast request chain replies.
  void onVideoReady(const platform::Value& reply) override;
  void onShowlistReady() override;
  void onPlayManifestReady(const platform::Value& playManifest) override;
  void onChromecastDataFailed(const platform::Error& error, std::function<void()> tell) override;
  // The cast request chain of the last video tap made while a receiver was connected.
  const std::shared_ptr<ChromecastDataModel>& chromecastDataModel() const { return chromecastDataModel_; }
  // Video screen.
  void vodViewControllerWillAppear(const std::shared_ptr<ui::ViewController>& controller) override;
  void vodViewControllerDismissed(const std::shared_ptr<ui::ViewController>& controller) override;
  void vodViewControllerShouldOpenNextVideoWithTile(const std::shared_ptr<ui::ViewController>& controller,
                                                    const std::shared_ptr<TileDataModel>& tile) override;
  // Game loader.
  void gameLoaderViewControllerDidLoadGameWithSuccess(const std::shared_ptr<ui::ViewController>& loader,
                                                      bool success) override;
  void gameLoaderViewControllerDidCloseGame(const std::shared_ptr<ui::ViewController>& loader) override;
  // Sign-in finished (congratulations clip over, or the provider picker closed itself): replays the tap.
  void didFinishPlayingCongratsVideo() override;

  // Held weakly: the screen that owns this manager is itself held by the navigation controller.
  std::shared_ptr<ui::NavigationController> navigationController() const { return navigationController_.lock(); }
  // The on-demand screen opened for the video whose cast requests are under way (its expanded controls wait
  // for the receiver).
  std::shared_ptr<VODViewController> castScreen() const { return castScreen_.lock(); }
  void setNavigationController(const std::shared_ptr<ui::NavigationController>& v) { navigationController_ = v; }
  const std::shared_ptr<TileDataModel>& tileDataModel() const { return tileDataModel_; }
  void setTileDataModel(std::shared_ptr<TileDataModel> v) { tileDataModel_ = std::move(v); }
  // A game launch is pending.
  bool isTileTapped() const { return tileTapped_; }
  void setTileTapped(bool v);
  // A connectivity probe is out for a tap.
  bool isProbing() const { return probing_; }
  const std::string& menuModelType() const { return menuModelType_; }
  void setMenuModelType(std::string v) { menuModelType_ = std::move(v); }

  // The host the connectivity probe asks for: the configuration's setting, else a well-known public host.
  static std::string probeHost();

  // Schemes a link may open outside the application with: http, https and the application's own.
  static bool isSchemeAllowedOutside(const std::string& url);
  // The tile a "GameNotifyFavorites" notification carries.
  static std::shared_ptr<TileDataModel> tileFromNotification(const platform::Notification& notification);

 private:
  // Steps of a tap.
  void runProbe(std::function<void(bool reachable)> then);
  void showConnectionError();
  void dispatchTile(const std::shared_ptr<TileDataModel>& tile, bool bypass);
  void handleVideoTapBypassAuth(bool bypass);
  void handleGameTap();
  void continueGameTap();
  void handleShowTap();
  void launchVideo();
  void launchVODPlayer();
  void launchMVPD();
  void presentContextPicker();
  void launchGame();
  void makeGeoRequest();
  void onGeoReady();
  void onGeoFailed();
  void endGameLaunchWait();
  void followLink(const std::string& target, const std::string& external, const std::string& value);
  void openOutside(const std::string& value);
  void openAppDeepLink(const std::string& value);
  void openParentExit(const std::string& value);
  void openInAppWebPage(const std::string& value);

  std::weak_ptr<ui::NavigationController> navigationController_;
  std::shared_ptr<TileDataModel> tileDataModel_;
  bool tileTapped_ = false;
  bool probing_ = false;
  std::string menuModelType_;
  std::uint64_t probeGeneration_ = 0;
  platform::ObserverToken geoReadyToken_{};
  platform::ObserverToken geoFailedToken_{};
  std::shared_ptr<platform::Timer> gameLaunchTimer_;
  std::shared_ptr<ChromecastDataModel> chromecastDataModel_;
  std::weak_ptr<VODViewController> castScreen_;
};
