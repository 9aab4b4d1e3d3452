/*
 * Runs the application from launch to its first screen and shows the screens that can interrupt
 * it. Launch stores an incoming link, then startupApp arms a time limit, requests the
 * configuration and puts the main container into a new window. The start ends in setMainView, a
 * mode screen or an error screen, and each of these paths stops the timer. A maintenance or update
 * mode that arrives while content plays waits in startMode_ and startModeMsg_; once free to show,
 * it goes through presentModeScreen, which retries on the run loop until the root presents
 * nothing. A kept loadingError_ makes the next become-active start again.
 */
#include "shell/AppDelegate.h"

#include "analytics/Trackable.h"
#include "analytics/TrackingManager.h"
#include "cast/ui/ChromecastManager.h"
#include "config/AppSettings.h"
#include "config/GeoLocationManager.h"
#include "config/Notifications.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/Monitoring.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MediaFramework.h"
#include "platform/net/NetworkActivityIndicatorManager.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "playback/VideoManager.h"
#include "shell/AudioStateManager.h"
#include "shell/DeepLinkManager.h"
#include "shell/DeviceUtility.h"
#include "shell/ErrorManager.h"
#include "shell/ErrorViewModel.h"
#include "shell/UniversalAlert.h"

namespace {
struct StartupSettings {
  double timeLimit = AppDelegate::kDefaultStartupTimeLimit;
};
std::shared_ptr<StartupSettings> startupSettings() { return platform::Singletons::get<StartupSettings>(); }

// A user activity in launch options: {"activityType": text, "title": text, "userInfo": {...}}.
std::shared_ptr<ui::UserActivity> userActivityFromValue(const platform::Value& v) {
  const platform::Value* type = platform::find(v, "activityType");
  const platform::Value* info = platform::find(v, "userInfo");
  // Both the type text and the userInfo object are required; a missing title does not reject the
  // activity.
  if (!type || !type->is_string() || !info || !info->is_object()) return nullptr;
  auto activity = std::make_shared<ui::UserActivity>();
  activity->activityType = type->get<std::string>();
  activity->title = platform::stringOr(v, "title");
  activity->userInfo = *info;
  return activity;
}
}  // namespace

double AppDelegate::startupTimeLimit() { return startupSettings()->timeLimit; }
// The limit is read when a start arms its timer, so a new value applies from the next start and
// leaves a running timer as it is.
void AppDelegate::setStartupTimeLimit(double seconds) { startupSettings()->timeLimit = seconds; }

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
  // The timer and observer callbacks hold only weak references, so they never keep this object
  // alive; their registrations still have to be taken back here.
  if (startupTimer_) startupTimer_->invalidate();
  auto center = platform::NotificationCenter::defaultCenter();
  if (parsingErrorToken_) center->removeObserver(*parsingErrorToken_);
  if (stopContentToken_) center->removeObserver(*stopContentToken_);
}

std::shared_ptr<AppDelegate> AppDelegate::shared() {
  // Null when there is no delegate or it is of another type, so callers have to check the result.
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::sharedApplication()->delegate());
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application&, const platform::Value& launchOptions) {
  net::Reachability::sharedManager()->startMonitoring();
  platform::Log::line("AppDelegate::didFinishLaunchingWithOptions - start");
  // Browsing screens mix with whatever else plays until a player takes the session.
  AudioStateManager::sharedManager()->activateConcurrentContentWithAudio(false);
  auto links = DeepLinkManager::sharedManager();
  links->saveLiveActivity();
  // A launch link waits (cold boot) until the first screen has loaded.
  const platform::Value* url = platform::find(launchOptions, ui::kApplicationLaunchOptionsURLKey);
  const platform::Value* activities = platform::find(launchOptions, ui::kApplicationLaunchOptionsUserActivityDictionaryKey);
  // A URL given as text wins: the activities are then not looked at, even when the URL turns out
  // not to be a link into the application.
  if (url && url->is_string()) {
    if (auto link = applicationLinkResourceSpecifier(url->get<std::string>()))
      links->setDeepLinkColdBootHandleIt(*link, true, false);
    else
      platform::Log::line("AppDelegate: the launch URL is not a link into the application; ignored");
  } else if (activities && activities->is_object()) {
    // Only the first entry that converts to an activity is used; malformed entries before it are
    // skipped.
    for (const auto& [key, entry] : activities->items()) {
      if (auto activity = userActivityFromValue(entry)) {
        links->setDeepLinkFromUserActivityColdBootHandleIt(activity, true, false);
        break;
      }
    }
  }
  // Comes after the launch link is stored, because the start sequence leads to setMainView, whose
  // launch tracking reads that link.
  startupApp();
  // The splash clip should not pay for loading the media framework: load it off the main loop while start-up
  // waits for its replies. What a first stream play adds comes once the first screen is up.
  media::startFramework();
  platform::Log::line("AppDelegate::didFinishLaunchingWithOptions - end");
  return true;
}

void AppDelegate::armStartupTimeLimit() {
  // A restart may find an earlier timer still running; without this, the old one could fire in the
  // middle of the new start.
  endStartupTimeLimit();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  // One shot. While startupTimer_ is set, isStartupPending() answers true, so each end of a start
  // has to clear it.
  startupTimer_ = platform::Timer::scheduled(startupTimeLimit(), false, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->startupTimeLimitPassed();
  });
}

void AppDelegate::endStartupTimeLimit() {
  if (startupTimer_) startupTimer_->invalidate();
  startupTimer_ = nullptr;
}

void AppDelegate::startupTimeLimitPassed() {
  startupTimer_ = nullptr;
  platform::Log::line("AppDelegate: the start did not finish in time");
  // The same timeout code picks the text on the screen and goes into the report. This path does
  // not ask startingUp_, unlike errors that come in through
  // setErrorWithCodeMessageEventNameAdditionalContextInfo.
  const long code = platform::kUrlErrorTimedOut;
  showStartupErrorWithMessage(ErrorViewModel::initWithCode(code).message);
  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(code, "ServiceResponse", "startup time limit");
}

// Called at launch and again from applicationDidBecomeActive when an error screen is kept, so each
// step has to bear being repeated.
void AppDelegate::startupApp() {
  startingUp_ = true;
  // Armed before any of the work below, so the limit covers the whole sequence, including the wait
  // for the configuration.
  armStartupTimeLimit();
  // Clearing this also stops the next become-active from starting up yet again.
  if (loadingError_) {
    if (loadingError_->isViewLoaded()) loadingError_->view()->removeFromSuperview();
    loadingError_ = nullptr;
  }
  auto token = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("NewRelicAppID");
  // A missing or non-text entry in the bundle becomes an empty token.
  clients::Monitoring::shared()->startWithApplicationToken(token.is_string() ? token.get<std::string>() : "");
  // Observed once: the start sequence runs again after a start-up failure and must not stack observers.
  if (!parsingErrorToken_) {
    // A strong reference in the closure would keep the delegate alive for as long as the
    // notification centre holds the observer.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    parsingErrorToken_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        "sServiceParsingError", nullptr, [weak](const platform::Notification&) {
          if (auto self = weak.lock()) self->onServiceParsingError();
        });
  }
  // Playback audio; an error only means the previous category stays.
  auto session = media::AudioSession::sharedInstance();
  session->setCategoryError(media::AVAudioSessionCategoryPlayback);
  session->setActiveError(true);
  GeoLocationManager::instance();
  ChromecastManager::sharedInstance()->setupManager();
  window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  net::NetworkActivityIndicatorManager::sharedManager().setEnabled(true);
  AppSettings::refreshJWTKVUNTokenStatus();
  ServiceCallManager::instance()->getConfigServices();
  auto app = ui::Application::sharedApplication();
  // Light content needs both the network code "009" and a device that is not a tablet; a missing
  // network code gives the default style.
  bool lightBar = ServiceCallDM::getNetworkCode() == std::optional<std::string>("009") && !DeviceUtility::isTablet();
  app->setStatusBarStyleAnimated(lightBar ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::Default, true);
  app->setStatusBarHidden(true);
  mainContainer_ = std::make_shared<MainContainerViewController>();
  // The window has to exist by now: replaceRootViewController returns without doing anything when
  // there is none.
  replaceRootViewController(mainContainer_);
  window_->setBackgroundColor(ui::Color::whiteColor());
  window_->makeKeyAndVisible();
}

void AppDelegate::applicationWillResignActive(ui::Application& app) {
  platform::Log::line("AppDelegate::applicationWillResignActive");
  // Paired with endIgnoringInteractionEvents in applicationDidBecomeActive; the two calls have to
  // stay balanced.
  app.beginIgnoringInteractionEvents();
  platform::NotificationCenter::defaultCenter()->post(kAppWillResignActive);
  // Only the observer goes. A waiting mode keeps its message in startModeMsg_, and the observer is
  // added again the next time a mode has to wait.
  stopListeningForStopContentCompletion();
}

void AppDelegate::applicationDidEnterBackground(ui::Application&) {
  platform::Log::line("AppDelegate::applicationDidEnterBackground");
  platform::NotificationCenter::defaultCenter()->post(kAppDidEnterBackground);
  // The counterpart is the pull in applicationWillEnterForeground.
  AppSettings::pushKVUNCookieToKeychain();
}

void AppDelegate::applicationWillEnterForeground(ui::Application&) {
  platform::Log::line("AppDelegate::applicationWillEnterForeground");
  platform::NotificationCenter::defaultCenter()->post(kAppWillEnterForeground);
  // Tells the applicationDidBecomeActive that follows that this is a real return from the
  // background and not the end of a short interruption; that method resets it.
  returningFromBackground_ = true;
  AppSettings::pullKVUNCookieFromKeychain();
}

void AppDelegate::applicationDidBecomeActive(ui::Application& app) {
  platform::Log::line("AppDelegate::applicationDidBecomeActive");
  app.endIgnoringInteractionEvents();
  platform::NotificationCenter::defaultCenter()->post(kAppDidBecomeActive);
  // A kept error screen takes precedence: the full start requests the configuration itself, so the
  // lighter refresh on resume is needed only without one.
  if (loadingError_) {
    startupApp();
  } else if (returningFromBackground_) {
    ServiceCallManager::instance()->getConfigServicesOnResume();
  }
  // Posted at the first activation and after an interruption that never reached the background.
  // After a trip to the background the configuration is refreshed instead and this notification is
  // left out.
  if (!returningFromBackground_) platform::NotificationCenter::defaultCenter()->post("sResumeContent");
  returningFromBackground_ = false;
}

void AppDelegate::applicationWillTerminate(ui::Application&) { platform::Log::line("AppDelegate::applicationWillTerminate"); }

void AppDelegate::setMainView() {
  // Has to come first: the start has succeeded, and a timer left running would later replace the
  // main view with the error screen.
  endStartupTimeLimit();
  trackAppStart();
  if (mainContainer_) mainContainer_->onConfigServicesLoadCompleted();
  // The flag is never reset, so a restart after an error does not run the work again. Work handed
  // to setAfterFirstScreen after this point is not run at all.
  if (!firstScreenShown_ && mainContainer_) {
    firstScreenShown_ = true;
    // The window's layout pass is already posted for this turn: after it, one more turn.
    if (auto work = afterFirstScreen_)
      platform::RunLoop::main().post([work] { platform::RunLoop::main().post(work); });
  }
}

void AppDelegate::trackAppStart() {
  // setMainView can be reached again after a restart, but the launch is reported once per
  // delegate.
  if (trackedAppStart_) return;
  trackedAppStart_ = true;
  auto trackable = std::make_shared<Trackable>();
  trackable->addContextForKeyValue("language", VideoManager::instance()->isSpanishVideo() ? "spanish" : "english");
  if (auto link = DeepLinkManager::sharedManager()->deepLink()) trackable->addContextForKeyValue("deeplink", *link);
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::LAUNCH, trackable);
}

void AppDelegate::setMaintenanceMode(const std::string& message) {
  endStartupTimeLimit();
  // Nothing is shown over playing content. The mode is only recorded, and comes back through
  // showDeferredModeIfNeeded when playing ends.
  if (isPlayingContent_) {
    startListeningForStopContentCompletion();
    // startMode_ values: 0 is a waiting maintenance mode, 1 a waiting update mode and 2 a mode
    // already handed over for showing. A later mode overwrites an earlier one that still waits.
    startMode_ = 0;
    startModeMsg_ = message;
    return;
  }
  stopListeningForStopContentCompletion();
  maintenanceVC_ = MaintenanceViewController::initWithErrorMessage(message);
  // Marked shown before anything closes: a player closed on the way clears the playing flag, and that must
  // not replay the mode.
  startMode_ = 2;
  presentModeScreen(maintenanceVC_, false);
}

void AppDelegate::setUpdateMode(const std::string& url) {
  endStartupTimeLimit();
  if (isPlayingContent_) {
    startListeningForStopContentCompletion();
    startMode_ = 1;
    // The same field carries the message for maintenance and the address for an update; startMode_
    // tells which it is.
    startModeMsg_ = url;
    return;
  }
  stopListeningForStopContentCompletion();
  updateVC_ = std::make_shared<UpdateViewController>();
  updateVC_->setUrl(url);
  // Set before presenting for the same reason as in setMaintenanceMode: closing a player clears
  // the playing flag, which calls showDeferredModeIfNeeded.
  startMode_ = 2;
  presentModeScreen(updateVC_, false);
}

void AppDelegate::presentModeScreen(const std::shared_ptr<ui::ViewController>& screen, bool animated) {
  // A retry already posted for an earlier screen reads this field afresh, so it carries on with
  // the new screen and does not bring the old one back.
  pendingModeScreen_ = screen;
  pendingModeAnimated_ = animated;
  modeWaits_ = 0;
  askedContentToStop_ = false;
  presentPendingModeScreen();
}

void AppDelegate::presentPendingModeScreen() {
  // The local copy keeps the screen alive while the member is cleared below.
  auto screen = pendingModeScreen_;
  if (!screen) return;
  auto root = window_ ? window_->rootViewController() : nullptr;
  if (!root) {
    pendingModeScreen_ = nullptr;
    platform::Log::line("AppDelegate: no window to show the mode screen in");
    return;
  }
  // The screen is already up, so there is nothing left to wait for.
  if (screen->presentingViewController()) {
    pendingModeScreen_ = nullptr;
    return;
  }
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto retry = [weak] {
    if (auto self = weak.lock()) self->presentPendingModeScreen();
  };
  // The reference captures are fine because this lambda is only called within this method; what
  // outlives the call is the copy of retry, which holds just a weak reference.
  auto waitAndRetry = [&] {
    ++modeWaits_;
    platform::RunLoop::main().postDelayed(ui::ViewController::kTransitionDuration, retry);
  };
  // A screen sliding in or out (a player closing) cannot be closed or presented over: wait for the slide.
  for (auto vc = root; vc; vc = vc->presentedViewController()) {
    if (vc->isBeingPresented() || vc->isBeingDismissed()) return waitAndRetry();
  }
  if (root->presentedViewController()) {
    // A game or video on screen is asked to stop through its own road (its progress, its tracking), and is
    // given a few seconds for it; whatever else is presented (a picker, the gate, a web page, an alert) is
    // closed at once.
    if (isPlayingContent_ && !askedContentToStop_) {
      // Remembered so that the retries wait for the content and do not post the stop request
      // again.
      askedContentToStop_ = true;
      platform::NotificationCenter::defaultCenter()->post(kInitStopContent);
      return waitAndRetry();
    }
    // Without an earlier slide, the stop request brings modeWaits_ to 1; retries at 1 to 9 wait
    // again, and the one at 10 closes the content by force. Waits spent on slides count towards
    // the same ten.
    if (isPlayingContent_ && modeWaits_ < kModeScreenContentWaits) return waitAndRetry();
    // The retry runs as the completion and checks everything again, so the screen is presented
    // only once the root presents nothing.
    root->dismissViewControllerAnimatedCompletion(false, retry);
    return;
  }
  // Cleared before presenting, so that a retry still on the run loop finds nothing to do.
  pendingModeScreen_ = nullptr;
  root->presentViewControllerAnimatedCompletion(screen, pendingModeAnimated_, nullptr);
  if (!screen->presentingViewController()) platform::Log::line("AppDelegate: the mode screen could not be shown");
}

void AppDelegate::backFromMaintenanceIfNeeded() {
  if (!maintenanceVC_) return;
  auto screen = maintenanceVC_;
  // Maintenance can end while its screen still waits for content to stop; without this it would
  // appear afterwards.
  if (pendingModeScreen_ == screen) pendingModeScreen_ = nullptr;
  // A strong reference on purpose: the delegate has to live until the dismissal completes. The
  // closure clears maintenanceVC_ only if it still holds this screen, since a newer one may have
  // been stored meanwhile.
  auto self = shared_from_this();
  auto finish = [self, screen] {
    if (screen->isViewLoaded()) screen->view()->removeFromSuperview();
    if (self->maintenanceVC_ == screen) self->maintenanceVC_ = nullptr;
  };
  // Only the maintenance screen itself goes (with whatever it presents): a screen that took its place since
  // is none of its business.
  if (auto presenter = screen->presentingViewController()) {
    presenter->dismissViewControllerAnimatedCompletion(false, finish);
  } else {
    finish();
  }
}

bool AppDelegate::setErrorWithCodeMessageEventNameAdditionalContextInfo(long code, const std::string& message,
                                                                        const std::string&,
                                                                        const std::string& context) {
  // False tells the caller that no start is under way and the error was not handled here, neither
  // shown nor reported.
  if (!startingUp_) return false;
  showStartupErrorWithMessage(message);
  // Code -1011 is reported as 404 and other codes go out unchanged. The caller's event name is
  // ignored in favour of "ServiceResponse".
  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(code == -1011 ? 404 : code, "ServiceResponse", context);
  return true;
}

void AppDelegate::showStartupErrorWithMessage(const std::string& message) {
  endStartupTimeLimit();
  loadingError_ = LoadingErrorViewController::initWithErrorMessage(message);
  replaceRootViewController(loadingError_);
  // Dropped only after the root has been replaced. From here a late setMainView finds no container
  // to fill, and the tab bar methods fall back to their empty answers until the next start.
  if (mainContainer_) {
    if (mainContainer_->isViewLoaded()) mainContainer_->view()->removeFromSuperview();
    mainContainer_ = nullptr;
  }
}

void AppDelegate::showErrorPageWithErrorMessage(const std::string& message) {
  // An alert with a single button and no tap action; the current screens and any running start are
  // left alone.
  UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "Error Retrieving Data", message, "Ok", std::nullopt, {}, nullptr);
}

void AppDelegate::onServiceParsingError() {
  endStartupTimeLimit();
  // Posted ahead of the check below, so listeners hear of each parsing failure, even when no new
  // screen is shown.
  platform::NotificationCenter::defaultCenter()->post(kParsingErrorDisplayed);
  // One such screen is enough: a second failure while it is up (or on its way) changes nothing.
  if (loadingError_ && (loadingError_->presentingViewController() || pendingModeScreen_ == loadingError_)) return;
  std::string text =
      platform::Bundle::mainBundle()->localizedStringForKeyValueTable("Generic Error", "", "LocalizableErrors");
  auto screen = LoadingErrorViewController::initWithErrorMessage(text);
  // Kept, so that the next return to the foreground starts up again instead of leaving the screen up
  // with no way out.
  loadingError_ = screen;
  // Presented over the root, unlike showStartupErrorWithMessage, which replaces it; the main
  // container therefore stays in place underneath.
  presentModeScreen(screen, true);
}

void AppDelegate::startListeningForStopContentCompletion() {
  // Several modes may ask to wait during the same playback; one observer serves them all.
  if (stopContentToken_) return;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  stopContentToken_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
      kStopContentComplete, nullptr, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->stopContentDidComplete();
      });
}

void AppDelegate::stopListeningForStopContentCompletion() {
  // Both mode setters call this without knowing whether anything was observed, so an empty token
  // is a normal case.
  if (!stopContentToken_) return;
  platform::NotificationCenter::defaultCenter()->removeObserver(*stopContentToken_);
  stopContentToken_.reset();
}

void AppDelegate::stopContentDidComplete() {
  // Has to precede the replay: with the flag still set, the mode setter would just record the mode
  // as waiting again.
  isPlayingContent_ = false;
  showDeferredModeIfNeeded();
}

void AppDelegate::setIsPlayingContent(bool v) {
  bool wasPlaying = isPlayingContent_;
  isPlayingContent_ = v;
  // Only a stopped game says so with a notification; a video screen just clears the flag as it closes, and
  // the mode it held back must not wait for the next trip to the background.
  if (wasPlaying && !v) showDeferredModeIfNeeded();
}

void AppDelegate::showDeferredModeIfNeeded() {
  // startMode_ begins at 0, which also stands for maintenance, so the missing message is what
  // shows that no mode has ever waited. The message stays after use; startMode_ 2 then matches
  // neither branch and prevents a second showing.
  if (!startModeMsg_) return;
  if (startMode_ == 1) setUpdateMode(*startModeMsg_);
  else if (startMode_ == 0) setMaintenanceMode(*startModeMsg_);
}

void AppDelegate::replaceRootViewController(const std::shared_ptr<ui::ViewController>& vc) {
  if (!window_) return;
  // Setting the current root again leaves whatever it presents untouched.
  if (auto old = window_->rootViewController(); old && old != vc && old->presentedViewController())
    old->dismissViewControllerAnimatedCompletion(false, nullptr);
  window_->setRootViewController(vc);
}

// The container is missing before the first start and also after a start-up error, so this and the
// methods below check for it on each call.
void AppDelegate::showTabBar() {
  if (mainContainer_) mainContainer_->setTabBarHidden(false);
}

void AppDelegate::hideTabBar() {
  if (mainContainer_) mainContainer_->setTabBarHidden(true);
}

double AppDelegate::tabBarHeight() const { return mainContainer_ ? mainContainer_->tabBarHeight() : 0; }

std::shared_ptr<ui::Button> AppDelegate::zelvorLogoButton() const {
  return mainContainer_ ? mainContainer_->zelvorLogoButton() : nullptr;
}

void AppDelegate::enableUserInteractionTabBar(bool enabled) {
  if (mainContainer_) mainContainer_->enableUserInteractionTabBar(enabled);
}

std::shared_ptr<ui::ViewController> AppDelegate::tabBarSelectedViewController() const {
  return mainContainer_ ? mainContainer_->tabBarSelectedViewController() : nullptr;
}

void AppDelegate::openLiveTabBarController() {
  if (mainContainer_) mainContainer_->tabBarPresentLiveViewController();
}
