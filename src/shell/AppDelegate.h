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
#include "shell/MainContainerViewController.h"
#include "shell/ModeScreens.h"

#include <memory>
#include <optional>
#include <string>

inline constexpr const char* kAppWillResignActive = "sAppWillResignActive";
inline constexpr const char* kAppDidEnterBackground = "sAppDidEnterBackground";
inline constexpr const char* kAppWillEnterForeground = "sAppWillEnterForeground";
inline constexpr const char* kAppDidBecomeActive = "sAppDidBecomeActive";
inline constexpr const char* kStopContentComplete = "sStopContentComplete";
inline constexpr const char* kParsingErrorDisplayed = "ParsingErrorDisplayed";

namespace ui {
class Button;
}

class AppDelegate : public ui::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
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
  bool passedTest() const { return passedTest_; }
  void setPassedTest(bool v) { passedTest_ = v; }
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
  // Makes the controller the window's root; whatever the old root presents (an alert) is dismissed first, so
  // that it does not stay in the window above the new root.
  void replaceRootViewController(const std::shared_ptr<ui::ViewController>& vc);
  bool isPlayingContent_ = false;
  bool isPresentingVODViewController_ = false;
  bool isPresentingLiveViewControllerFullScreen_ = false;
  bool isCastingLive_ = false;
  bool passedTest_ = false;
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
  std::optional<platform::ObserverToken> parsingErrorToken_;
  std::optional<platform::ObserverToken> stopContentToken_;
};
