// Which orientations the interface may take, decided from the screen on top. The player screens force
// landscape, games may turn freely, and everything else keeps what the bundle declares.

#include "shell/AppDelegate.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "live/LiveContainerViewController.h"
#include "shell/DeviceUtility.h"
#include "shell/MainContainerViewController.h"
#include "shell/WindowUtility.h"

namespace {

constexpr unsigned long kPortrait = ui::InterfaceOrientationMaskPortrait;
constexpr unsigned long kLandscape = ui::InterfaceOrientationMaskLandscapeLeft | ui::InterfaceOrientationMaskLandscapeRight;
constexpr unsigned long kAll = ui::InterfaceOrientationMaskAll;

bool is(const std::shared_ptr<ui::ViewController>& vc, const char* name) { return vc && vc->className() == name; }

}  // namespace

std::optional<unsigned long> AppDelegate::applicationSupportedInterfaceOrientationsForWindow(ui::Application& app,
                                                                                           ui::Window* window) {
  auto v = WindowUtility::visibleViewController();
  if (auto container = std::dynamic_pointer_cast<MainContainerViewController>(v)) {
    if (auto selected = container->tabBarSelectedViewController()) v = selected;
  }
  // A window of its own (an alert window, a web view's window) keeps the orientation it was shown in.
  if (window && window != window_.get() && !window->isHidden()) return ui::maskForOrientation(app.statusBarOrientation());
  if (is(v, "GameLoaderViewController") && !v->isBeingDismissed()) return kAll;
  if (std::dynamic_pointer_cast<ui::AlertController>(v)) {
    auto presenter = v->presentingViewController();
    if (is(presenter, "GameLoaderViewController") && !v->isBeingDismissed()) return kAll;
    if (is(presenter, "VODViewController")) return kLandscape;
  }
  if (is(v, "VODViewController")) {
    if (v->isBeingDismissed()) return DeviceUtility::isTablet() ? kLandscape : kPortrait;
    return kLandscape;
  }
  if (is(v, "QualityViewController") && v->isBeingDismissed() && is(v->presentingViewController(), "VODViewController"))
    return kLandscape;
  // The live tab on a phone: the live screen turns with the device (landscape is its full screen) unless the
  // channel is on a cast receiver or an error covers the video.
  if (auto live = std::dynamic_pointer_cast<LiveContainerViewController>(v); live && !DeviceUtility::isTablet()) {
    constexpr unsigned long kPortraitAndLandscapes = kPortrait | kLandscape;
    auto screen = live->liveViewController();
    if (isCastingLive_ || screen->isChromecastCastingLive()) return kPortrait;
    if (live->selectedViewController() == screen && !screen->isDisplayingPlayerError()) return kPortraitAndLandscapes;
    return isPresentingLiveViewControllerFullScreen_ ? kPortraitAndLandscapes : kPortrait;
  }
  bool playerFullScreen = isPresentingVODViewController_ || isPresentingLiveViewControllerFullScreen_;
  if (is(v, "ChromecastMenuViewController") && playerFullScreen) return kLandscape;
  if (v && v->isViewLoaded() && v->view()->className() == "MPAVRoutingSheet" && playerFullScreen) return kLandscape;
  return std::nullopt;  // the orientations the bundle declares
}
