#pragma once
// The application object's delegate: launch and start sequences, lifecycle notifications, the mode
// screens (maintenance, update, start-up error) and the facade the rest of the system uses.
//
// main() makes it and hands it to the application:
//   auto app = ui::Application::sharedApplication();
//   auto delegate = std::make_shared<AppDelegate>();
//   app->setDelegate(delegate);
//   app->launchWithOptions(options);   // runs the launch and start sequences
//   platform::RunLoop::main().run();   // the start-up flow proceeds from the replies

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "settings/ParentExitViewController.h"
#include "shell/MainContainerViewController.h"
#include "shell/ModeScreens.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kAppWillResignActive = "sAppWillResignActive";
inline constexpr const char* kAppDidEnterBackground = "sAppDidEnterBackground";
inline constexpr const char* kAppWillEnterForeground = "sAppWillEnterForeground";
inline constexpr const char* kAppDidBecomeActive = "sAppDidBecomeActive";
inline constexpr const char* kStopContentComplete = "sStopContentComplete";
inline constexpr const char* kParsingErrorDisplayed = "ParsingErrorDisplayed";

namespace ui {
class Button;
}

class AppDelegate : public ui::ApplicationDelegate,
                    public ParentExitDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  AppDelegate();
  ~AppDelegate() override;
  // The shared application's delegate when it is an AppDelegate.
  static std::shared_ptr<AppDelegate> shared();

  // Operating-system entry points.
  bool applicationDidFinishLaunchingWithOptions(ui::Application&, const platform::Value& launchOptions) override;
  void applicationWillResignActive(ui::Application&) override;
  void applicationDidEnterBackground(ui::Application&) override;
  void applicationWillEnterForeground(ui::Application&) override;
  void applicationDidBecomeActive(ui::Application&) override;
  void applicationWillTerminate(ui::Application&) override;
  std::optional<unsigned long> applicationSupportedInterfaceOrientationsForWindow(ui::Application&,
                                                                                 ui::Window* window) override;
  // A URL handed over by another application (or the system): the open-URL entry with its source.
  bool applicationOpenURLSourceApplicationAnnotation(ui::Application&, const std::string& url,
                                                     const std::string& sourceApplication,
                                                     const platform::Value& annotation) override;
  // A user activity handed back by the search index; always taken (answers true).
  bool applicationContinueUserActivityRestorationHandler(ui::Application&,
                                                         const std::shared_ptr<ui::UserActivity>& activity) override;

  // --- Links in and out ---
  // Sources of the open-URL entry besides other applications.
  static constexpr const char* kSourceParentExit = "ParentExit";
  static constexpr const char* kSourceAppDeepLink = "AppDeepLink";
  // An address outside the application, opened only behind the parental gate.
  bool openParentExitWithURL(const std::optional<std::string>& url);
  // A link into the application from the application's own content (a link tile).
  bool openAppDeepLinkWithURL(const std::optional<std::string>& url);
  // The entry every URL goes through. Refused (false) while the link that launched the application waits.
  // "ParentExit": shows the parental gate, and opens the address outside once the gate passed for it. Any
  // other source: a link into the application (one of the schemes of applicationURLSchemes()), handed to
  // the deep-link manager; a URL of any other scheme is refused with one console line.
  bool openURLSourceApplication(const std::optional<std::string>& url, const std::string& sourceApplication);
  // Presents a new parental gate for the address.
  void openParentExit(const std::string& url);
  // The gate's outcome: a pass for the address the gate was shown for opens it outside; anything else
  // clears the pass.
  void didPassTestUrl(bool passed, const std::optional<std::string>& url) override;
  void closeButtonPressed() override;
  // Presents the application's own web page screen for the address.
  void openWebView(const std::string& url);
  // The URL schemes of links into the application (the bundle's "CFBundleURLTypes"), lower case.
  static std::vector<std::string> applicationURLSchemes();
  // The text after the scheme's colon when the URL has one of those schemes; none otherwise.
  static std::optional<std::string> applicationLinkResourceSpecifier(const std::string& url);
  // The address the gate is shown for, until it passes or closes.
  const std::optional<std::string>& parentExitURL() const { return parentExitURL_; }
  // The parental gate last created.
  std::shared_ptr<ParentExitViewController> parentExitViewController() const { return parentExitViewController_; }

  void startupApp();
  // The longest a start may take, from the start sequence to the main view, a mode screen or an error
  // screen: past it the start-up error screen replaces whatever is still loading (replies arriving later
  // are ignored; the next become-active starts up again). A deployment setting; default
  // kDefaultStartupTimeLimit seconds.
  static constexpr double kDefaultStartupTimeLimit = 60;
  static double startupTimeLimit();
  static void setStartupTimeLimit(double seconds);
  // True while a start sequence runs and has reached neither the main view nor a screen that ends it.
  bool isStartupPending() const { return startupTimer_ != nullptr; }
  void setMainView();
  // Work for once the first screen is up: it runs once, in the turn after the one that first showed the main
  // view (that turn ends with the layout pass its first frame is drawn from), so it never delays that frame.
  // The program starts its warm-ups there (the first web view's).
  void setAfterFirstScreen(std::function<void()> work) { afterFirstScreen_ = std::move(work); }
  void trackAppStart();
  void setMaintenanceMode(const std::string& message);
  void setUpdateMode(const std::string& url);
  void backFromMaintenanceIfNeeded();
  bool setErrorWithCodeMessageEventNameAdditionalContextInfo(long code, const std::string& message,
                                                             const std::string& eventName,
                                                             const std::string& context);
  void showErrorPageWithErrorMessage(const std::string& message);
  // Replaces the root with the start-up error screen showing the message; the next become-active starts
  // up again.
  void showStartupErrorWithMessage(const std::string& message);
  void onServiceParsingError();
  void stopContentDidComplete();
  void startListeningForStopContentCompletion();
  void stopListeningForStopContentCompletion();

  // The tab bar, reached through the main container; before it exists these answer nil, NO or 0.
  void showTabBar();
  void hideTabBar();
  double tabBarHeight() const;
  std::shared_ptr<ui::Button> zelvorLogoButton() const;
  void enableUserInteractionTabBar(bool enabled);
  std::shared_ptr<ui::ViewController> tabBarSelectedViewController() const;
  void openLiveTabBarController();

  bool isPlayingContent() const { return isPlayingContent_; }
  // A player screen that closes clears this; a maintenance or update mode that waited for it is shown then.
  void setIsPlayingContent(bool v);
  bool isPresentingVODViewController() const { return isPresentingVODViewController_; }
  void setIsPresentingVODViewController(bool v) { isPresentingVODViewController_ = v; }
  bool isPresentingLiveViewControllerFullScreen() const { return isPresentingLiveViewControllerFullScreen_; }
  void setIsPresentingLiveViewControllerFullScreen(bool v) { isPresentingLiveViewControllerFullScreen_ = v; }
  bool isCastingLive() const { return isCastingLive_; }
  void setIsCastingLive(bool v) { isCastingLive_ = v; }
  // True between a passed gate and the opening of its address.
  bool passedTest() const { return passedTest_; }
  const std::optional<std::string>& startModeMsg() const { return startModeMsg_; }
  bool isStartingUp() const { return startingUp_; }
  void setStartingUp(bool v) { startingUp_ = v; }
  int startMode() const { return startMode_; }
  std::shared_ptr<ui::Window> window() const { return window_; }
  void setWindow(std::shared_ptr<ui::Window> w) { window_ = std::move(w); }
  std::shared_ptr<MainContainerViewController> mainContainerViewController() const { return mainContainer_; }
  std::shared_ptr<LoadingErrorViewController> loadingErrorViewController() const { return loadingError_; }
  std::shared_ptr<MaintenanceViewController> maintenanceVC() const { return maintenanceVC_; }
  std::shared_ptr<UpdateViewController> updateVC() const { return updateVC_; }

 private:
  // Shows the maintenance or update mode that waited for playing content to stop.
  void showDeferredModeIfNeeded();
  // A mode screen (maintenance, update, the parse error) shows once, whatever is on screen: a screen that
  // slides is waited for, playing content is asked to stop, anything else the root presents is closed, and
  // then the screen is presented from the root. A later mode screen takes the place of one still waiting.
  void presentModeScreen(const std::shared_ptr<ui::ViewController>& screen, bool animated);
  void presentPendingModeScreen();
  // How many slides (kTransitionDuration each) a game or video asked to stop is given before it is closed.
  static constexpr int kModeScreenContentWaits = 10;
  std::shared_ptr<ui::ViewController> pendingModeScreen_;
  bool pendingModeAnimated_ = false;
  int modeWaits_ = 0;
  bool askedContentToStop_ = false;
  // Makes the controller the window's root; whatever the old root presents (an alert) is dismissed first, so
  // that it does not stay in the window above the new root.
  void replaceRootViewController(const std::shared_ptr<ui::ViewController>& vc);
  bool linksCanBeHandled() const;
  bool isPlayingContent_ = false;
  bool isPresentingVODViewController_ = false;
  bool isPresentingLiveViewControllerFullScreen_ = false;
  bool isCastingLive_ = false;
  bool passedTest_ = false;
  // The address of the gate on screen, and the one a passed gate lets out: a pass opens only that address.
  std::optional<std::string> parentExitURL_;
  std::optional<std::string> passedURL_;
  std::shared_ptr<ParentExitViewController> parentExitViewController_;
  bool startingUp_ = false;
  int startMode_ = 0;
  std::shared_ptr<ui::Window> window_;
  std::optional<std::string> startModeMsg_;
  std::shared_ptr<MainContainerViewController> mainContainer_;
  std::shared_ptr<LoadingErrorViewController> loadingError_;
  std::shared_ptr<MaintenanceViewController> maintenanceVC_;
  std::shared_ptr<UpdateViewController> updateVC_;
  bool returningFromBackground_ = false;
  std::shared_ptr<platform::Timer> startupTimer_;
  void armStartupTimeLimit();
  void endStartupTimeLimit();
  void startupTimeLimitPassed();
  bool trackedAppStart_ = false;
  bool firstScreenShown_ = false;
  std::function<void()> afterFirstScreen_;
  std::optional<platform::ObserverToken> parsingErrorToken_;
  std::optional<platform::ObserverToken> stopContentToken_;
};
