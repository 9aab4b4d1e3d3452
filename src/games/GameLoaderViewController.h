#pragma once
// The full-screen screen on which one HTML5 game is played: the game's pre-roll ads, the brand's game loading
// animation, the game record, then the game page in the game runtime under a close button. It guards the
// page's load with a time-out, pauses and resumes the game with the application, asks before closing, lets
// the page run its close hook before it stops, and tells its owner when the game has loaded and closed. Its
// play-time clock and analytics are in GameLoaderViewControllerTracking.cpp.
//
// Every timer runs on the run loop's clock.

#include "games/GameAdsPlayerController.h"
#include "games/GameLoaderDelegate.h"
#include "games/GameRuntimeView.h"
#include "games/GamesModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class LoadingView;
class Trackable;
class UniversalAlert;


class GameLoaderViewController : public ui::ViewController,
                                 public GameModelDelegate,
                                 public GameRuntimeViewDelegate,
                                 public GameAdsPlayerControllerDelegate {
 public:
  static constexpr double kLoadTimeout = 90.0;
  static constexpr double kStopDelay = 2.0;
  static constexpr double kPingInterval = 5.0;
  static constexpr long kGameErrorCode = 4100;

  static std::shared_ptr<GameLoaderViewController> init();
  ~GameLoaderViewController() override;
  std::string className() const override { return "GameLoaderViewController"; }

  std::shared_ptr<GameLoaderDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GameLoaderDelegate> d) { delegate_ = std::move(d); }
  const std::optional<std::string>& gameOrientation() const { return gameOrientation_; }
  void setGameOrientation(std::optional<std::string> v) { gameOrientation_ = std::move(v); }

  void loadGame(const std::optional<std::string>& gameId);
  void stopGame();
  void initStopGame();
  void onClose();
  // The quit question; null when another alert is up (the game is resumed then: nothing would bring it back).
  std::shared_ptr<UniversalAlert> showQuitConfirmation();
  void pauseGame();
  void resumeGame();
  void appWillResignActive();
  void audioRouteDidChange(const platform::Notification& notification);

  // Orientation.
  unsigned long supportedInterfaceOrientations() const override;
  // Only while the host turns to the game's own orientation: afterwards it stays as it is.
  bool shouldAutorotate() const override { return turning_; }
  ui::Rect gameFrame() const;
  void didRotateFromInterfaceOrientation();

  // View lifecycle.
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;

  // GameModelDelegate.
  void gameDataReady(const std::shared_ptr<GameDataModel>& game) override;
  // GameRuntimeViewDelegate.
  void gameRuntimeViewDidStartLoad(GameRuntimeView&) override;
  void gameRuntimeViewDidFinishLoadWithRuntimeName(GameRuntimeView&, const std::string&) override;
  void gameRuntimeViewDidFailLoadWithErrorAndRuntimeName(GameRuntimeView&, const platform::Error&, const std::string&) override;
  void gameRuntimeViewDidExit(GameRuntimeView&) override;
  bool gameRuntimeViewWillReload(GameRuntimeView&) override;
  // GameAdsPlayerControllerDelegate.
  void gameAdsPlayerControllerDidReturnWithNoAds(GameAdsPlayerController&) override;
  void gameAdsPlayerControllerWillStartAds(GameAdsPlayerController&) override;
  void gameAdsPlayerControllerDidFinishPlaying(GameAdsPlayerController&) override;
  void gameAdsPlayerControllerDidStop(GameAdsPlayerController&) override;

  // Play time and tracking (GameLoaderViewControllerTracking.cpp).
  void startTimer();
  void stopTimer();
  void clearTimer();
  void fireGamePing();
  void trackGameStart();
  void trackGameClose();
  void trackGamePing();
  void addTrackingParamsToTrackable(Trackable& trackable) const;
  void trackClickForLinkForEventWithTrackable(const std::optional<std::string>& linkName,
                                              const std::optional<std::string>& eventName,
                                              const std::shared_ptr<Trackable>& trackable);
  std::optional<std::string> getGameTitleForAnalytics() const;
  // Seconds of play in steps of the ping timer.
  int gameDuration() const;

  // State, for the owner and tests.
  const std::shared_ptr<GameDataModel>& gameDataModel() const { return gameDataModel_; }
  const std::shared_ptr<GameRuntimeView>& gameRuntimeView() const { return runtime_; }
  const std::shared_ptr<GameAdsPlayerController>& gameAdsPlayerController() const { return adsPlayer_; }
  const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<LoadingView>& loadingView() const { return loadingView_; }
  const std::shared_ptr<GamesModel>& gamesModel() const { return gamesModel_; }
  const std::string& gameId() const { return gameId_; }
  bool isGameLoaded() const { return gameLoaded_; }
  bool isGamePaused() const { return gamePaused_; }
  int counter() const { return counter_; }
  int secondsSinceGameStart() const { return secondsSinceGameStart_; }
  int gameTimerCounter() const { return gameTimerCounter_; }
  bool isTimerRunning() const { return gameTimer_ && gameTimer_->isValid(); }
  const std::shared_ptr<UniversalAlert>& alert() const { return alert_; }

 private:
  std::shared_ptr<GameLoaderViewController> self();
  void switchToGame();
  void releaseAdsPlayer();
  void showLoadingAnimation();
  void dismissLoadingAnimation();
  void setUpGameView();
  void removeRuntimeView();
  void startLoadTimeout();
  void cancelLoadTimeout();
  void showLoadFailedAlert();
  // The game cannot start (no record, no page, or a page from an untrusted place): the screen closes and
  // error 4100 shows.
  void failLaunch();
  void placeCloseButton(const ui::Rect& frame);
  void observeAppNotifications();
  void stopObservingAppNotifications();
  void observeRouteChanges();
  void stopObservingRouteChanges();

  std::weak_ptr<GameLoaderDelegate> delegate_;
  std::optional<std::string> gameOrientation_;
  std::string gameId_;
  std::shared_ptr<GameRuntimeView> runtime_;
  std::shared_ptr<GamesModel> gamesModel_;
  std::shared_ptr<ui::Button> closeButton_;
  std::shared_ptr<LoadingView> loadingView_;
  std::shared_ptr<GameAdsPlayerController> adsPlayer_;
  std::shared_ptr<GameDataModel> gameDataModel_;
  std::shared_ptr<UniversalAlert> alert_;
  std::shared_ptr<platform::Timer> loadTimeOutTimer_;
  std::shared_ptr<platform::Timer> gameTimer_;
  std::shared_ptr<platform::Timer> stopTimer_;
  int counter_ = 0;
  bool gameLoaded_ = false;
  bool gamePaused_ = false;
  bool stopped_ = false;
  int secondsSinceGameStart_ = 0;
  int gameTimerCounter_ = 0;
  std::vector<platform::ObserverToken> appObservers_;
  platform::ObserverToken routeObserver_ = 0;
  std::optional<long> turnedFrom_;
  bool turning_ = false;  // the device orientation the game turned the screen from
};
