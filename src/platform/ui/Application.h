#pragma once
// The application object: its delegate's lifecycle, the windows, interaction ignoring, the status bar, opening
// outside URLs (handed to the opener the program sets for a desktop session, else only recorded) and
// interface rotation.
//
// Lifecycle changes are driven by the program (launch) and by tests and scripts (resignActive,
// enterBackground, ...); each calls the delegate and posts the matching notification.

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class Application;
class Window;
struct KeyPress;

inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";

// Launch option keys.
inline constexpr const char* kApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char* kApplicationLaunchOptionsSourceApplicationKey =
    "UIApplicationLaunchOptionsSourceApplicationKey";
inline constexpr const char* kApplicationLaunchOptionsUserActivityDictionaryKey =
    "UIApplicationLaunchOptionsUserActivityDictionaryKey";

// What the search index shows of an item: its kind (a uniform type such as "public.image"), texts and a
// small picture.
struct SearchableItemAttributeSet {
  std::string contentType;
  std::string title;
  std::string contentDescription;
  std::vector<std::string> keywords;
  std::optional<platform::Bytes> thumbnailData;
};

// A handed-over activity (a search result or a hand-off): its type, title and user info; an activity that
// is eligible for search is kept by the search index (SearchIndex) when it becomes current.
struct UserActivity {
  std::string activityType;
  std::string title;
  platform::Value userInfo = platform::Value::object();
  std::set<std::string> keywords;
  bool eligibleForSearch = false;
  std::optional<SearchableItemAttributeSet> contentAttributeSet;
  std::optional<platform::Date> expirationDate;  // none: never expires
};

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool applicationDidFinishLaunchingWithOptions(Application&, const platform::Value& launchOptions) {
    return true;
  }
  virtual void applicationWillResignActive(Application&) {}
  virtual void applicationDidEnterBackground(Application&) {}
  virtual void applicationWillEnterForeground(Application&) {}
  virtual void applicationDidBecomeActive(Application&) {}
  virtual void applicationWillTerminate(Application&) {}
  virtual bool applicationOpenURLSourceApplicationAnnotation(Application&, const std::string& url,
                                                             const std::string& sourceApplication,
                                                             const platform::Value& annotation) {
    return false;
  }
  virtual bool applicationContinueUserActivityRestorationHandler(Application&,
                                                                 const std::shared_ptr<UserActivity>& activity) {
    return false;
  }
  // The orientations the window may take; nullopt: the application's default (Application::defaultOrientations).
  virtual std::optional<unsigned long> applicationSupportedInterfaceOrientationsForWindow(Application&, Window*) {
    return std::nullopt;
  }
};

class Application {
 public:
  Application();
  static std::shared_ptr<Application> sharedApplication();

  // The application keeps its delegate for its whole life (it is the program's root object).
  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }

  // --- Lifecycle (driven by the program, tests and scripts) ---
  // didFinishLaunchingWithOptions, then becomes active. Returns the delegate's answer.
  bool launchWithOptions(const platform::Value& options = platform::Value::object());
  void resignActive();       // active -> inactive
  void enterBackground();    // (resigns first when active) -> background
  void enterForeground();    // background -> inactive
  void becomeActive();       // inactive -> active
  void terminate();
  // An outside application asks us to open a URL.
  bool openURLFromSourceApplication(const std::string& url, const std::string& sourceApplication,
                                    const platform::Value& annotation = platform::Value::object());
  bool continueUserActivity(const std::shared_ptr<UserActivity>& activity);
  ApplicationState applicationState() const { return state_; }

  // --- Outside URLs ---
  // Who takes an outside URL the application has agreed to open: the program sets the desktop's default
  // handler when it runs in a desktop session. Without one (tests, scripts, headless runs) nothing leaves
  // the program.
  using URLOpener = std::function<void(const std::string& url)>;
  void setURLOpener(URLOpener opener) { urlOpener_ = std::move(opener); }
  // Hands a URL to the system: recorded (openedURLs) and answered true for a well-formed scheme, then given
  // to the opener; with none, the first such URL of the run says on the console that URLs are only recorded.
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  // Schemes of the other applications "installed" (http and https always open).
  void setInstalledURLSchemes(std::set<std::string> schemes) { installedSchemes_ = std::move(schemes); }

  // --- Interaction ---
  void beginIgnoringInteractionEvents() { ++ignoring_; }
  void endIgnoringInteractionEvents() {
    if (ignoring_ > 0) --ignoring_;
  }
  bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool v) { idleTimerDisabled_ = v; }
  void beginReceivingRemoteControlEvents() { receivingRemoteControl_ = true; }
  void endReceivingRemoteControlEvents() { receivingRemoteControl_ = false; }
  bool isReceivingRemoteControlEvents() const { return receivingRemoteControl_; }

  // --- The device's own buttons ---
  // What the system does with a press of the device's volume keys, before and whatever any window does: the
  // media layer connects the output volume here (media::AudioSession::connectVolumeKeys, called by the
  // program at start). Windows hand these presses on (Window::sendKeyPress); they arrive whether or not
  // interaction is ignored and in every application state, as a device's buttons do.
  void setDeviceButtonHandler(std::function<void(const KeyPress&)> handler) { deviceButtons_ = std::move(handler); }
  // False when nothing is connected (the press changes nothing).
  bool handleDeviceButton(const KeyPress& press);

  // --- Status bar ---
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle s) { statusBarStyle_ = s; }
  void setStatusBarStyleAnimated(StatusBarStyle s, bool) { statusBarStyle_ = s; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool h) { statusBarHidden_ = h; }
  void setStatusBarHiddenWithAnimation(bool h, bool) { statusBarHidden_ = h; }
  InterfaceOrientation statusBarOrientation() const;
  static constexpr double kStatusBarHeight = 20;

  // --- Windows ---
  std::vector<std::shared_ptr<Window>> windows() const;
  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }

  // --- Orientation ---
  // The orientations allowed when neither the delegate nor the controllers narrow them.
  unsigned long defaultOrientations() const;
  // What the key window may take now: the delegate's answer (or the default), narrowed by the visible
  // controller's supportedInterfaceOrientations.
  unsigned long allowedOrientations() const;
  // Rotates the interface when allowed: controllers get viewWillTransitionToSize, windows take the new
  // screen bounds, the orientation notification is posted. Returns whether it rotated.
  bool rotateToInterfaceOrientation(InterfaceOrientation o);
  // What the system does when a full-screen controller comes or goes: when the orientation the interface
  // shows is no longer allowed, or (followDevice) the device is held in another allowed orientation, the
  // interface turns: to the device's orientation when allowed, else to the first allowed of portrait,
  // landscape right, landscape left and upside down. Returns whether it rotated.
  bool rotateToSupportedOrientation(bool followDevice);

 private:
  friend class Window;
  void registerWindow(const std::shared_ptr<Window>& w);
  void setKeyWindow(const std::shared_ptr<Window>& w) { keyWindow_ = w; }
  void post(const char* name);

  std::shared_ptr<ApplicationDelegate> delegate_;
  std::function<void(const KeyPress&)> deviceButtons_;
  ApplicationState state_ = ApplicationState::Inactive;
  std::vector<std::weak_ptr<Window>> windows_;  // the program or the delegate owns its windows
  std::weak_ptr<Window> keyWindow_;
  std::vector<std::string> openedURLs_;
  URLOpener urlOpener_;
  bool toldURLsAreRecorded_ = false;
  std::set<std::string> installedSchemes_;
  int ignoring_ = 0;
  bool idleTimerDisabled_ = false;
  bool receivingRemoteControl_ = false;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
};

}  // namespace ui
