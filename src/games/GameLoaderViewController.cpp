/*
 * Runs one game from its launch to its close. loadGame starts the ads player, whose callbacks lead
 * either to switchToGame, which asks for the game record, or straight to stopGame. The record
 * arrives in gameDataReady, which sets up the page or fails the launch. Requests to close travel
 * as the kInitStopContent notification to initStopGame, which runs the page's close hook and calls
 * stopGame after a delay. stopGame does its work once, guarded by stopped_. Stored callbacks hold
 * the host weakly, while methods that may cause the owner to let go of it keep a strong reference
 * until they return.
 */
#include "games/GameLoaderViewController.h"

#include "config/Notifications.h"
#include "games/GamePageAddress.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/AudioSessionNotificationUtil.h"
#include "shell/AudioStateManager.h"
#include "shell/ChangeOrientation.h"
#include "shell/ErrorManager.h"
#include "shell/LoadingView.h"
#include "shell/LoadingViewFactory.h"
#include "shell/UniversalAlert.h"

namespace {

constexpr const char* kEventName = "GameLoader";
// Width and height alike; placeCloseButton reads the size back from the button's frame and keeps
// it.
constexpr double kCloseButtonSize = 44;
constexpr double kFadeDuration = 0.4;
// Device orientations to turn to.
constexpr long kDevicePortrait = 1;
constexpr long kDeviceLandscape = 3;

// The match is exact. A missing word, or any other spelling such as "Landscape", does not count as
// landscape.
bool isLandscapeWord(const std::optional<std::string>& o) { return o && *o == "landscape"; }

}  // namespace

// The host must be owned by a shared_ptr before its other methods run, because self() depends on
// it. The close button starts hidden and is shown by setUpGameView once there is a game to close.
std::shared_ptr<GameLoaderViewController> GameLoaderViewController::init() {
  auto host = std::make_shared<GameLoaderViewController>();
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->setFrame({0, 0, kCloseButtonSize, kCloseButtonSize});
  button->setImageForState(ui::Image::imageNamed("zev_gm_btn_close_001"), ui::ControlStateNormal);
  button->setAccessibilityLabel("Close");
  button->setHidden(true);
  // The host owns the button and the button keeps this block, so a strong reference here would
  // form a cycle and the host would never be destroyed.
  std::weak_ptr<GameLoaderViewController> weak = host;
  button->addTargetActionForControlEvents(host.get(), [weak](ui::Control&) {
    if (auto self = weak.lock()) self->onClose();
  }, ui::ControlEventTouchUpInside);
  host->closeButton_ = button;
  host->view()->addSubview(button);
  host->view()->bringSubviewToFront(button);
  return host;
}

// Covers a host dropped without stopGame. stopGame itself cannot be called here: it uses self(),
// and shared_from_this throws once the last owner is gone.
GameLoaderViewController::~GameLoaderViewController() {
  clearTimer();
  cancelLoadTimeout();
  if (stopTimer_) stopTimer_->invalidate();
  stopObservingAppNotifications();
  stopObservingRouteChanges();
  if (adsPlayer_) adsPlayer_->releasePlayer();
}

// shared_from_this yields the base type, hence the cast. It throws std::bad_weak_ptr on an object
// that no shared_ptr owns.
std::shared_ptr<GameLoaderViewController> GameLoaderViewController::self() {
  return std::static_pointer_cast<GameLoaderViewController>(shared_from_this());
}

void GameLoaderViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::blackColor());
}

// --- launch and ads ---

void GameLoaderViewController::loadGame(const std::optional<std::string>& gameId) {
  // Without an id nothing starts and the delegate is not told.
  if (!gameId) return;
  gameId_ = *gameId;
  adsPlayer_ = GameAdsPlayerController::initWithGameId(*gameId);
  // The delegate is set before the fetch, since the player's answer is what moves the launch
  // forward.
  adsPlayer_->setDelegate(std::static_pointer_cast<GameAdsPlayerControllerDelegate>(self()));
  adsPlayer_->fetchGameAdsData();
}

void GameLoaderViewController::gameAdsPlayerControllerDidReturnWithNoAds(GameAdsPlayerController&) { switchToGame(); }

void GameLoaderViewController::gameAdsPlayerControllerWillStartAds(GameAdsPlayerController& player) {
  AudioStateManager::sharedManager()->activateExclusiveContent();
  auto adView = player.view();
  view()->addSubview(adView);
  ui::ConstraintMaker::remakeConstraints(adView, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
  // Applies the new constraints now, so the ad view has its full size before this callback
  // returns.
  view()->layoutIfNeeded();
}

void GameLoaderViewController::gameAdsPlayerControllerDidFinishPlaying(GameAdsPlayerController& player) {
  player.view()->removeFromSuperview();
  switchToGame();
}

void GameLoaderViewController::gameAdsPlayerControllerDidStop(GameAdsPlayerController& player) {
  // stopGame tells the owner to dismiss the host, which may drop the last other reference while
  // this method is still running.
  auto keep = self();
  player.view()->removeFromSuperview();
  releaseAdsPlayer();
  stopGame();
}

void GameLoaderViewController::releaseAdsPlayer() {
  if (!adsPlayer_) return;
  // The member is emptied before the player is released, so a call that comes back here during the
  // release finds nothing and returns.
  auto player = std::move(adsPlayer_);
  adsPlayer_.reset();
  player->view()->removeFromSuperview();
  player->releasePlayer();
}

// Reached both when there are no ads and when they have finished. A valid stopTimer_ means a close
// is already waiting out its delay, so no new game is started under it.
void GameLoaderViewController::switchToGame() {
  auto keep = self();
  releaseAdsPlayer();
  // Closing already (the viewer's "Yes" or a stop from outside): no game is asked for any more.
  if (stopped_ || (stopTimer_ && stopTimer_->isValid())) return;
  showLoadingAnimation();
  if (gameId_.empty()) return;
  removeRuntimeView();
  // The model is created once and reused by later launches; its answer comes back through
  // gameDataReady.
  if (!gamesModel_) {
    gamesModel_ = GamesModel::init();
    gamesModel_->setGameModelDelegate(std::static_pointer_cast<GameModelDelegate>(keep));
  }
  gamesModel_->makeRequestFor(gameId_);
}

// --- loading animation ---

void GameLoaderViewController::showLoadingAnimation() {
  // Game audio stays off while loading; the page's finish report turns it on.
  AudioStateManager::sharedManager()->activateGameConcurrentContentWithAudio(false);
  // Only one loading view is kept on screen, so an earlier one goes before its pointer is
  // overwritten.
  if (loadingView_) loadingView_->removeFromSuperview();
  long orientation = static_cast<long>(ui::Application::sharedApplication()->statusBarOrientation());
  loadingView_ = LoadingViewFactory::createGameLoadingViewWithOrientation(orientation);
  loadingView_->setFrame(view()->bounds());
  loadingView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
  view()->addSubview(loadingView_);
  loadingView_->startAnimating();
}

// Runs in three steps: the animation stops, the view fades out over 0.4 seconds, then it is
// removed. loadingView_ stays set until the last step.
void GameLoaderViewController::dismissLoadingAnimation() {
  auto loading = loadingView_;
  if (!loading) return;
  std::weak_ptr<GameLoaderViewController> weak = self();
  // The view keeps its stop block: the block holds it weakly.
  std::weak_ptr<LoadingView> weakLoading = loading;
  loading->stopAnimating([weak, weakLoading] {
    auto loading = weakLoading.lock();
    if (!loading) return;
    ui::View::animateWithDurationAnimationsCompletion(
        kFadeDuration, [loading] { loading->setAlpha(0); },
        [weak, loading](bool) {
          loading->removeFromSuperview();
          auto me = weak.lock();
          // showLoadingAnimation may have installed a new view during the fade. The comparison
          // makes sure that only the view that faded is forgotten.
          if (me && me->loadingView_ == loading) me->loadingView_.reset();
        });
  });
}

// --- the game record and the game view ---

void GameLoaderViewController::gameDataReady(const std::shared_ptr<GameDataModel>& game) {
  // The record is requested asynchronously and may arrive after the game was closed; it must not
  // bring the game back.
  if (stopped_) return;
  auto keep = self();
  if (game) gameDataModel_ = game;
  gameOrientation_ = game ? std::optional<std::string>(game->orientation()) : std::nullopt;
  // An empty word is stored as no orientation, which supportedInterfaceOrientations reads as
  // "all". Left as an empty string it would lock the screen to portrait.
  if (gameOrientation_ && gameOrientation_->empty()) gameOrientation_.reset();
  platform::Log::line("loading game url: " + (game ? game->gameUrl() : std::string()));
  if (game && !game->gameUrl().empty()) {
    setUpGameView();
    return;
  }
  failLaunch();
}

// The owner hears of the failure first, then stopGame closes the screen. keep holds the host
// through both, as the owner may release it in either callback.
void GameLoaderViewController::failLaunch() {
  auto keep = self();
  clearTimer();
  if (auto d = delegate()) d->gameLoaderViewControllerDidLoadGameWithSuccess(keep, false);
  // The screen closes first and its error shows after, over what lies beneath: shown on this screen, the
  // owner's dismissal would take the alert instead of the screen and leave the viewer on the loading
  // animation with nothing to tap.
  stopGame();
  // gameId_ is still filled here because stopGame clears the record but not the id.
  ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoButtonAction(kGameErrorCode, kEventName, "gameId=" + gameId_,
                                                                            nullptr);
}

// The record's orientation decides; the status bar is asked only when the record has none. The
// fixed coordinate space does not turn with the device and gives portrait bounds, so landscape
// swaps them: 390 by 844 becomes 844 by 390.
ui::Rect GameLoaderViewController::gameFrame() const {
  ui::Rect bounds = ui::Screen::mainScreen()->fixedCoordinateSpaceBounds();
  double w = bounds.size.width, h = bounds.size.height;
  bool landscape;
  if (gameDataModel_ && !gameDataModel_->orientation().empty()) {
    landscape = gameDataModel_->orientation() == "landscape";
  } else {
    auto o = ui::Application::sharedApplication()->statusBarOrientation();
    landscape = o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight;
  }
  if (landscape) std::swap(w, h);
  return {0, 0, w, h};
}

// Puts the button in the top right corner: in a frame 844 wide, a button 44 wide gets x = 800.
void GameLoaderViewController::placeCloseButton(const ui::Rect& frame) {
  ui::Rect b = closeButton_->frame();
  closeButton_->setFrame({frame.size.width - b.size.width, 0, b.size.width, b.size.height});
}

// Needs gameDataModel_ to be set, as it is read without a check. The runtime gets its settings,
// delegate and hook namespace before loadUrl, so they are in place for the page's first report.
void GameLoaderViewController::setUpGameView() {
  auto keep = self();
  removeRuntimeView();
  ui::Rect frame = gameFrame();
  runtime_ = GameRuntimeViewFactory::createWithFrame(frame);
  runtime_->setSettings(platform::Value{{"accelerated_webview", 1}});
  runtime_->setRootViewController(keep);
  runtime_->setDelegate(std::static_pointer_cast<GameRuntimeViewDelegate>(keep));
  runtime_->setHookNamespace(GamePageAddress::hookNamespace());
  // This refers to text inside the record, which stopGame lets go of. It must not be read after
  // failLaunch below.
  const std::string& gameUrl = gameDataModel_->gameUrl();
  std::optional<std::string> address = GamePageAddress::pageUrlWithConfig(gameUrl, gameDataModel_->configUrl());
  platform::Log::line("entered game url: " + gameUrl);
  if (!address || !GamePageAddress::isAllowedGamePage(*address)) {
    // A page from a place the brand does not trust is never loaded: the game cannot start.
    platform::Log::line("GameLoaderViewController: the game's page is not on an allowed host; not loaded");
    // The runtime's view has not been added to the screen yet, so dropping the pointer is enough,
    // and stopGame then finds no runtime to take down.
    runtime_.reset();
    failLaunch();
    return;
  }
  runtime_->loadUrl(*address);
  auto gameView = runtime_->view();
  gameView->setHidden(false);
  // The page goes beneath the close button, which would otherwise be covered and could not be
  // tapped.
  view()->insertSubviewBelowSubview(gameView, closeButton_);
  placeCloseButton(frame);
  closeButton_->setHidden(false);
  // The loading animation stays on top until the page has loaded.
  if (loadingView_) view()->bringSubviewToFront(loadingView_);
  trackGameStart();
  clearTimer();
  startTimer();
  // Success means that the view is set up and the load was asked for. The page may still fail or
  // time out; gameLoaded_ turns true later.
  if (auto d = delegate()) d->gameLoaderViewControllerDidLoadGameWithSuccess(keep, true);
}

void GameLoaderViewController::removeRuntimeView() {
  if (!runtime_) return;
  runtime_->view()->removeFromSuperview();
  runtime_.reset();
}

// --- the page's reports ---

void GameLoaderViewController::gameRuntimeViewDidStartLoad(GameRuntimeView&) {
  // Each start report begins the count of finish reports anew and restarts the time-out.
  counter_ = 0;
  startLoadTimeout();
  platform::Log::line("Game started loading");
}

// The game counts as loaded at the second finish report after a start. The first finds counter_ at
// 0 and only sets it to 1; the next finds 1, marks the game loaded and dismisses the animation. A
// start report in between sets the count back to 0.
void GameLoaderViewController::gameRuntimeViewDidFinishLoadWithRuntimeName(GameRuntimeView&, const std::string&) {
  platform::Log::linef("Game finished loading %i", counter_);
  AudioStateManager::sharedManager()->activateGameConcurrentContentWithAudio(true);
  if (counter_ != 0) {
    // Further finish reports may pass here again; observeRouteChanges returns at once when it is
    // already observing.
    observeRouteChanges();
    gameLoaded_ = true;
    dismissLoadingAnimation();
  } else {
    counter_ = 1;
  }
}

void GameLoaderViewController::gameRuntimeViewDidFailLoadWithErrorAndRuntimeName(GameRuntimeView&, const platform::Error&,
                                                                                 const std::string&) {
  dismissLoadingAnimation();
  platform::Log::line("Game failed to load");
  showLoadFailedAlert();
}

void GameLoaderViewController::gameRuntimeViewDidExit(GameRuntimeView&) {
  stopObservingRouteChanges();
  platform::Log::line("Game did exit");
}

bool GameLoaderViewController::gameRuntimeViewWillReload(GameRuntimeView&) {
  platform::Log::line("Game will reload");
  return true;
}

// Any earlier timer is cancelled first, so a page that starts again gets the full 90 seconds.
void GameLoaderViewController::startLoadTimeout() {
  cancelLoadTimeout();
  std::weak_ptr<GameLoaderViewController> weak = self();
  loadTimeOutTimer_ = platform::Timer::scheduled(
      kLoadTimeout, false,
      [weak](platform::Timer&) {
        auto me = weak.lock();
        // The timer is not cancelled when the page finishes loading, so this check is what keeps
        // it from pausing a game in play.
        if (!me || me->gameLoaded_) return;
        me->pauseGame();
        me->showLoadFailedAlert();
      },
      platform::RunLoopMode::Common);
}

void GameLoaderViewController::cancelLoadTimeout() {
  if (loadTimeOutTimer_) loadTimeOutTimer_->invalidate();
  loadTimeOutTimer_.reset();
}

// The alert's button and the case where no alert could be shown end the same way, with the
// notification that leads to initStopGame.
void GameLoaderViewController::showLoadFailedAlert() {
  bool shown = ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoInViewControllerButtonAction(
      kGameErrorCode, kEventName, "gameId=" + gameId_, self(), [](long) {
        platform::NotificationCenter::defaultCenter()->post(kInitStopContent);
      });
  // Without its alert a game that cannot load would wait for ever behind the loading animation: it closes.
  if (!shown) platform::NotificationCenter::defaultCenter()->post(kInitStopContent);
}

// --- pause, resume, quit ---

void GameLoaderViewController::pauseGame() {
  // gamePaused_ makes repeated calls harmless: the page gets one pause for each resume, however
  // many events ask for it. Without a runtime the flag stays false.
  if (!runtime_ || gamePaused_) return;
  gamePaused_ = true;
  runtime_->pause();
}

void GameLoaderViewController::resumeGame() {
  // Only a game that was paused through pauseGame is resumed.
  if (!runtime_ || !gamePaused_) return;
  gamePaused_ = false;
  runtime_->resume();
}

void GameLoaderViewController::onClose() { showQuitConfirmation(); }

// Pauses the game and asks. Index 0 is the "Yes" button and starts the close; any other index
// resumes play. The alert is returned rather than stored, and only audioRouteDidChange keeps it,
// so a question raised by the close button is not dismissed by a later route change.
std::shared_ptr<UniversalAlert> GameLoaderViewController::showQuitConfirmation() {
  alert_.reset();
  pauseGame();
  std::string title = platform::Bundle::mainBundle()->localizedStringForKeyValueTable("GAME_CLOSING", "", "LocalizableErrors");
  std::weak_ptr<GameLoaderViewController> weak = self();
  auto alert = UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      self(), title, std::string(), std::string("Yes"), std::nullopt, {"No"}, [weak](long index) {
        auto me = weak.lock();
        if (!me) return;
        if (index == 0) {
          // The close takes another two seconds, during which a second tap must not raise the
          // question again. viewDidDisappear enables the button for the next use.
          me->closeButton_->setUserInteractionEnabled(false);
          platform::NotificationCenter::defaultCenter()->post(kInitStopContent);
        } else {
          me->resumeGame();
        }
      });
  // No question on screen means no answer will come: the game must not stay paused behind nothing.
  if (!alert) resumeGame();
  return alert;
}

// Gives the page kStopDelay, two seconds, to act on its close hook before it is taken down. A
// repeated request runs the hook again and restarts the wait: requests at 0 and 1 seconds stop the
// game at 3.
void GameLoaderViewController::initStopGame() {
  if (stopped_) return;
  if (runtime_) runtime_->runCloseHook();
  if (stopTimer_) stopTimer_->invalidate();
  std::weak_ptr<GameLoaderViewController> weak = self();
  stopTimer_ = platform::Timer::scheduled(kStopDelay, false, [weak](platform::Timer&) {
    if (auto me = weak.lock()) me->stopGame();
  });
}

// The final teardown, which goes through once per host. It is reached from the stop timer, from a
// stopped ad, from a failed launch or from outside.
void GameLoaderViewController::stopGame() {
  if (stopped_) return;
  // Set before anything else, so that a callback from the steps below that calls stopGame again
  // returns at once.
  stopped_ = true;
  auto keep = self();
  if (stopTimer_) stopTimer_->invalidate();
  releaseAdsPlayer();
  // The close is tracked while the record is still set and before the play clock is cleared.
  trackGameClose();
  clearTimer();
  cancelLoadTimeout();
  if (runtime_) {
    auto runtime = runtime_;
    runtime->stopLoading();
    runtime->view()->removeFromSuperview();
    runtime->view()->setHidden(true);
    runtime_.reset();
  }
  gameOrientation_.reset();
  gameDataModel_.reset();
  // From here on a further kInitStopContent no longer reaches this host.
  stopObservingAppNotifications();
  // The owner closes this screen by dismissing it: whatever it presents (a question or an alert still up when
  // the game is stopped from outside) goes first, or that would be dismissed in its place.
  if (presentedViewController()) dismissViewControllerAnimatedCompletion(false, nullptr);
  if (auto d = delegate()) {
    closeButton_->setHidden(true);
    d->gameLoaderViewControllerDidCloseGame(keep);
  }
  // Posted after the owner has been told, so its listeners hear of the end once the owner's
  // callback has returned.
  platform::NotificationCenter::defaultCenter()->post(kStopContentComplete);
  if (auto app = AppDelegate::shared()) app->setIsPlayingContent(false);
}

// --- orientation ---

unsigned long GameLoaderViewController::supportedInterfaceOrientations() const {
  // No known orientation allows all of them. Any word other than "landscape" allows portrait only,
  // the same reading gameFrame makes of the record.
  if (!gameOrientation_) return ui::InterfaceOrientationMaskAll;
  if (isLandscapeWord(gameOrientation_)) return ui::InterfaceOrientationMaskLandscape;
  return ui::InterfaceOrientationMaskPortrait;
}

// gameFrame works from the game's orientation, so the page and the button are placed by the same
// rectangle after a turn.
void GameLoaderViewController::didRotateFromInterfaceOrientation() {
  if (!runtime_) return;
  ui::Rect frame = gameFrame();
  placeCloseButton(frame);
  runtime_->view()->setFrame(frame);
}

// --- application state ---

void GameLoaderViewController::appWillResignActive() {
  pauseGame();
  if (gameTimer_) stopTimer();
  if (auto app = AppDelegate::shared()) app->setIsPlayingContent(true);
}

// Old observers are removed first, so a second viewDidAppear does not leave each event handled
// twice.
void GameLoaderViewController::observeAppNotifications() {
  stopObservingAppNotifications();
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<GameLoaderViewController> weak = self();
  // Shared by two notifications that may both arrive for one return to the game. The second
  // resumeGame finds the game no longer paused and does nothing.
  auto resume = [weak](const platform::Notification&) {
    auto me = weak.lock();
    if (!me) return;
    if (me->loadingView_) me->loadingView_->startAnimating();
    me->resumeGame();
    // The play clock restarts only while there is a record, so not during the ads of a first
    // launch.
    if (me->gameDataModel_) me->startTimer();
  };
  appObservers_.push_back(center->addObserverForName(kAppWillResignActive, nullptr, [weak](const platform::Notification&) {
    if (auto me = weak.lock()) me->appWillResignActive();
  }));
  appObservers_.push_back(center->addObserverForName(kAppDidBecomeActive, nullptr, resume));
  appObservers_.push_back(center->addObserverForName(kResumeContent, nullptr, resume));
  appObservers_.push_back(center->addObserverForName(kInitStopContent, nullptr, [weak](const platform::Notification&) {
    if (auto me = weak.lock()) me->initStopGame();
  }));
}

void GameLoaderViewController::stopObservingAppNotifications() {
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto token : appObservers_) center->removeObserver(token);
  appObservers_.clear();
}

void GameLoaderViewController::observeRouteChanges() {
  // A nonzero token means that the observer is already in place; stopObservingRouteChanges sets it
  // back to 0.
  if (routeObserver_) return;
  std::weak_ptr<GameLoaderViewController> weak = self();
  routeObserver_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
      media::AVAudioSessionRouteChangeNotification, nullptr, [weak](const platform::Notification& n) {
        // Route changes can be reported on any thread: handled on the main loop.
        platform::RunLoop::main().postFromAnyThread([weak, n] {
          // The host may be gone by the time the main loop gets here, so the weak pointer is
          // locked only now. The notification is copied into the block because the poster does not
          // wait for it.
          if (auto me = weak.lock()) me->audioRouteDidChange(n);
        });
      });
}

void GameLoaderViewController::stopObservingRouteChanges() {
  if (routeObserver_) platform::NotificationCenter::defaultCenter()->removeObserver(routeObserver_);
  routeObserver_ = 0;
}

// Unplugging the headphones during play pauses the game and asks whether to quit. When another
// route change follows, such as plugging them back in, the kept question is withdrawn and play
// goes on.
void GameLoaderViewController::audioRouteDidChange(const platform::Notification& notification) {
  if (AudioSessionNotificationUtil::headphonesUnplugged(notification) && !gamePaused_) {
    alert_ = showQuitConfirmation();
    return;
  }
  if (alert_) {
    resumeGame();
    alert_->dismiss();
    alert_.reset();
  }
}

// --- view lifecycle ---

void GameLoaderViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // The game's own orientation, once the host is the screen on top (and so may turn); back on leaving.
  auto o = ui::Application::sharedApplication()->statusBarOrientation();
  bool landscapeNow = o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight;
  // Turns only when the game's orientation differs from the screen's. A landscape game on a
  // portrait screen stores 1 in turnedFrom_ and turns to 3; a game without an orientation leaves
  // the screen alone.
  if (gameOrientation_ && isLandscapeWord(gameOrientation_) != landscapeNow) {
    turnedFrom_ = landscapeNow ? kDeviceLandscape : kDevicePortrait;
    // shouldAutorotate returns this flag, so the turn is permitted only for the length of the call
    // below.
    turning_ = true;
    ChangeOrientation::changeToOrientationAskForSupportedOrientationsBefore(
        *ui::Device::currentDevice(), landscapeNow ? kDevicePortrait : kDeviceLandscape, true);
    turning_ = false;
  }
  ui::Application::sharedApplication()->setIdleTimerDisabled(true);
  // A host that has stopped must not start listening again if its view reappears.
  if (!stopped_) observeAppNotifications();
  gameLoaded_ = false;
}

void GameLoaderViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Undoes what viewDidAppear set, so the device may dim and lock again outside the game.
  ui::Application::sharedApplication()->setIdleTimerDisabled(false);
  stopObservingAppNotifications();
  stopObservingRouteChanges();
}

void GameLoaderViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  // Set only if viewDidAppear turned the screen. Resetting it afterwards keeps a later
  // disappearance from turning the screen again.
  if (turnedFrom_) {
    ChangeOrientation::changeToOrientationAskForSupportedOrientationsBefore(*ui::Device::currentDevice(), *turnedFrom_, true);
    turnedFrom_.reset();
  }
  if (loadingView_) {
    // The view is removed directly, without the fade. If a fade is still running, its completion
    // finds loadingView_ changed and leaves it alone.
    loadingView_->removeFromSuperview();
    loadingView_.reset();
  }
  closeButton_->setUserInteractionEnabled(true);
}

void GameLoaderViewController::didReceiveMemoryWarning() { platform::Log::line("<!~~~~~ Received Memory Warning"); }
