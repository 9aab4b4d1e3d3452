/*
 * Moves the application through its lifecycle, decides which outside URLs may open, tracks its
 * windows and turns the interface. A change of state is stored first, then told to the delegate,
 * then posted, so both listeners already read the new state. For rotation, allowedOrientations
 * combines the bundle, the delegate and the visible controller into one mask;
 * rotateToSupportedOrientation picks a target from it, and rotateToInterfaceOrientation checks the
 * mask again and carries out the turn. The delegate is optional throughout.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>

namespace ui {

// Changes the orientation that Device::interfaceOrientation reports; Application keeps no copy of
// its own.
void setInterfaceOrientationState(InterfaceOrientation o);

Application::Application() = default;

std::shared_ptr<Application> Application::sharedApplication() { return platform::Singletons::get<Application>(); }

void Application::post(const char* name) { platform::NotificationCenter::defaultCenter()->post(name); }

bool Application::launchWithOptions(const platform::Value& options) {
  bool ok = true;
  if (delegate_) ok = delegate_->applicationDidFinishLaunchingWithOptions(*this, options);
  // The application becomes active even when the delegate answers false; the answer is only passed
  // back to the caller.
  becomeActive();
  return ok;
}

// Does nothing unless active, so repeated calls neither tell the delegate nor post twice.
void Application::resignActive() {
  if (state_ != ApplicationState::Active) return;
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->applicationWillResignActive(*this);
  post(kApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
  // An active application passes through Inactive here, so listeners hear of resigning before the
  // background. From Inactive or Background this call has no effect.
  resignActive();
  if (state_ == ApplicationState::Background) return;
  state_ = ApplicationState::Background;
  if (delegate_) delegate_->applicationDidEnterBackground(*this);
  post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
  if (state_ != ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->applicationWillEnterForeground(*this);
  post(kApplicationWillEnterForegroundNotification);
}

void Application::becomeActive() {
  if (state_ == ApplicationState::Active) return;
  // Coming from the background, the foreground step runs first with its own delegate call and
  // notification; a listener therefore hears "will enter foreground" before "did become active".
  if (state_ == ApplicationState::Background) enterForeground();
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->applicationDidBecomeActive(*this);
  post(kApplicationDidBecomeActiveNotification);
}

// Leaves state_ as it was and has no guard, so each call tells the delegate and posts again.
void Application::terminate() {
  if (delegate_) delegate_->applicationWillTerminate(*this);
  post(kApplicationWillTerminateNotification);
}

bool Application::openURLFromSourceApplication(const std::string& url, const std::string& source,
                                               const platform::Value& annotation) {
  return delegate_ && delegate_->applicationOpenURLSourceApplicationAnnotation(*this, url, source, annotation);
}

bool Application::continueUserActivity(const std::shared_ptr<UserActivity>& activity) {
  return delegate_ && activity && delegate_->applicationContinueUserActivityRestorationHandler(*this, activity);
}

namespace {
// The scheme of an absolute URL ("scheme:..."), lower-cased; empty when there is none.
std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string s = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(s[0]))) return {};
  for (char& c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  return s;
}
}  // namespace

bool Application::canOpenURL(const std::string& url) const {
  std::string s = schemeOf(url);
  if (s.empty()) return false;
  // The scheme is lower-cased but the installed set is compared as stored, so its entries must be
  // in lower case to match.
  return s == "http" || s == "https" || installedSchemes_.count(s) > 0;
}

// True means that a handler is connected and was called, not that it did something with the press.
bool Application::handleDeviceButton(const KeyPress& press) {
  if (!deviceButtons_) return false;
  // A copy: the handler may replace itself.
  auto handler = deviceButtons_;
  handler(press);
  return true;
}

bool Application::openURL(const std::string& url) {
  if (!canOpenURL(url)) return false;
  // Recorded before the opener runs, so the opener already finds the URL in openedURLs. A refused
  // URL returns above and leaves no record.
  openedURLs_.push_back(url);
  if (urlOpener_) {
    urlOpener_(url);
  } else if (!toldURLsAreRecorded_) {
    // Once a run: the line is about where URLs go, not about each one (whose address the log never takes).
    toldURLsAreRecorded_ = true;
    platform::Log::line("application: no desktop session; outside URLs are recorded, not opened");
  }
  return true;
}

InterfaceOrientation Application::statusBarOrientation() const { return Device::interfaceOrientation(); }

void Application::registerWindow(const std::shared_ptr<Window>& w) {
  // Entries of windows that are gone are dropped on each registration, which keeps the list from
  // growing. A window already listed keeps its place and is not added twice.
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](auto& x) { return x.expired(); }),
                 windows_.end());
  for (auto& x : windows_)
    if (x.lock() == w) return;
  windows_.push_back(w);
}

// The returned pointers are strong: the windows stay alive for as long as the caller holds the
// list.
std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::shared_ptr<Window>> out;
  for (auto& w : windows_)
    if (auto s = w.lock()) out.push_back(s);
  return out;
}

unsigned long Application::defaultOrientations() const {
  bool pad = Device::currentDevice()->userInterfaceIdiom() == UserInterfaceIdiom::Pad;
  // The bundle declares them, per idiom; a bundle that says nothing allows what the device usually does.
  auto bundle = platform::Bundle::mainBundle();
  platform::Value declared = bundle->objectForInfoDictionaryKey(pad ? "UISupportedInterfaceOrientations~ipad"
                                                                    : "UISupportedInterfaceOrientations");
  // A tablet whose bundle has no list of its own takes the general one.
  if (!declared.is_array()) declared = bundle->objectForInfoDictionaryKey("UISupportedInterfaceOrientations");
  unsigned long mask = 0;
  if (declared.is_array()) {
    static const std::pair<const char*, InterfaceOrientation> names[] = {
        {"UIInterfaceOrientationPortrait", InterfaceOrientation::Portrait},
        {"UIInterfaceOrientationPortraitUpsideDown", InterfaceOrientation::PortraitUpsideDown},
        {"UIInterfaceOrientationLandscapeLeft", InterfaceOrientation::LandscapeLeft},
        {"UIInterfaceOrientationLandscapeRight", InterfaceOrientation::LandscapeRight}};
    for (const auto& item : declared)
      for (const auto& [name, orientation] : names)
        if (item.is_string() && item.get<std::string>() == name) mask |= maskForOrientation(orientation);
  }
  // Entries that are not strings or not one of the four names add nothing. A list with no usable
  // entry leaves the mask at 0 and falls through to the idiom's default, as a missing list does.
  if (mask) return mask;
  return pad ? InterfaceOrientationMaskAll : InterfaceOrientationMaskAllButUpsideDown;
}

unsigned long Application::allowedOrientations() const {
  auto window = keyWindow();
  unsigned long mask = defaultOrientations();
  // The delegate's answer replaces the default instead of narrowing it, so it may allow more than
  // the bundle declares. The cast is needed because this method is const and the delegate takes a
  // plain reference.
  if (delegate_) {
    if (auto m = delegate_->applicationSupportedInterfaceOrientationsForWindow(
            *const_cast<Application*>(this), window.get()))
      mask = *m;
  }
  if (window) {
    if (auto vc = window->visibleViewController()) {
      // A controller that does not autorotate keeps the interface where it is.
      if (!vc->shouldAutorotate()) return maskForOrientation(Device::interfaceOrientation());
      // The intersection can be empty, for example a portrait-only delegate with a landscape-only
      // controller; then no rotation is possible.
      mask &= vc->supportedInterfaceOrientations();
    }
  }
  return mask;
}

bool Application::rotateToSupportedOrientation(bool followDevice) {
  unsigned long allowed = allowedOrientations();
  InterfaceOrientation current = Device::interfaceOrientation();
  InterfaceOrientation held = interfaceOrientationForDevice(Device::currentDevice()->orientation());
  // A device position that maps to no interface orientation counts as not allowed.
  bool heldAllowed = held != InterfaceOrientation::Unknown && (allowed & maskForOrientation(held));
  if (allowed & maskForOrientation(current)) {
    // The shown orientation is allowed, so only followDevice can cause a turn. Equality is tested
    // here because rotateToInterfaceOrientation would answer true for the orientation already
    // shown.
    if (!followDevice || !heldAllowed || held == current) return false;
    return rotateToInterfaceOrientation(held);
  }
  if (heldAllowed) return rotateToInterfaceOrientation(held);
  for (auto o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight, InterfaceOrientation::LandscapeLeft,
                 InterfaceOrientation::PortraitUpsideDown})
    if (allowed & maskForOrientation(o)) return rotateToInterfaceOrientation(o);
  return false;  // nothing allowed: the interface stays as it is
}

bool Application::rotateToInterfaceOrientation(InterfaceOrientation o) {
  if (o == InterfaceOrientation::Unknown) return false;
  // Already there counts as success, but no controller is told and nothing is posted.
  if (o == Device::interfaceOrientation()) return true;
  if (!(allowedOrientations() & maskForOrientation(o))) return false;
  Size target = Screen::mainScreen()->fixedCoordinateSpaceBounds().size;
  // The fixed bounds are those of portrait whatever is shown now, so only a landscape target is
  // swapped: 768 by 1024 becomes 1024 by 768.
  if (isLandscape(o)) std::swap(target.width, target.height);
  ViewControllerTransitionCoordinator coordinator;
  auto wins = windows();
  // Controllers are told while the old orientation and frames still stand, and may leave callbacks
  // with the coordinator. Then the orientation changes, the windows take the new size, the
  // animation callbacks run, layout settles and the completions follow. All of it happens within
  // this call, so a completion sees the final layout.
  for (auto& w : wins)
    if (auto root = w->rootViewController()) root->viewWillTransitionToSizeWithTransitionCoordinator(target, coordinator);
  setInterfaceOrientationState(o);
  for (auto& w : wins) w->setFrame(Rect({0, 0}, target));
  for (auto& a : coordinator.animations_) a();
  for (auto& w : wins) w->layoutIfNeeded();
  for (auto& c : coordinator.completions_) c();
  post(kApplicationDidChangeStatusBarOrientationNotification);
  return true;
}

}  // namespace ui
