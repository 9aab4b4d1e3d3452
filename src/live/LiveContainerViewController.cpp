/*
 * Shows one child controller at a time in the live tab, chosen from the sign-in state.
 * viewWillAppear and updateViewControllerContent make the choice; changeToScheduleViewController
 * and presentAuthenticationFlow carry it out, and both end in setSelectedViewController, which
 * does the actual swap. The switch to the live screen happens at once, while the switch to the
 * picker is posted to the main loop and takes effect later. Both children are made on first use
 * and kept, until the end of the congratulations clip drops the picker.
 */
#include "live/LiveContainerViewController.h"

#include "analytics/TrackingManager.h"
#include "browse/BrowseNotifications.h"
#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ConstraintMaker.h"
#include "playback/VideoManager.h"
#include "shell/AudioStateManager.h"
#include "signin/Authentication.h"
#include "signin/LiveMVPDPickerViewController.h"
#include "signin/SignInNotifications.h"

using namespace ui;

LiveContainerViewController::~LiveContainerViewController() {
  if (signOutToken_) platform::NotificationCenter::defaultCenter()->removeObserver(signOutToken_);
}

// Repeated calls return the same instance, which the pointer comparisons in
// setSelectedViewController and displayChromecastOverlayWithSuperview depend on.
std::shared_ptr<LiveViewController> LiveContainerViewController::liveViewController() {
  if (!liveViewController_) liveViewController_ = std::make_shared<LiveViewController>();
  return liveViewController_;
}

std::shared_ptr<ViewController> LiveContainerViewController::liveMVPDPickerViewController() {
  if (!liveMVPDPickerViewController_) {
    auto picker = MVPDPickerViewController::create<LiveMVPDPickerViewController>();
    picker->setDelegate(std::static_pointer_cast<MVPDPickerViewControllerDelegate>(self()));
    liveMVPDPickerViewController_ = picker;
  }
  return liveMVPDPickerViewController_;
}

void LiveContainerViewController::loadView() {
  ViewController::loadView();
  // A second load of the view must not register again: the first token would be overwritten and
  // its observer could no longer be removed.
  if (!signOutToken_) {
    std::weak_ptr<LiveContainerViewController> weak = self();
    signOutToken_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kAdobePassLoggedOut, nullptr, [weak](const platform::Notification& n) {
          if (auto s = weak.lock()) s->adobePassSignOut(n);
        });
  }
}

namespace {
// Being authenticated is not enough: a distributor that is null or an empty object counts as no
// provider.
bool signedInWithProvider() {
  auto manager = VideoManager::instance();
  const auto& provider = manager->currentDistributor();
  return ServiceCallManager::instance()->isUserAuthenticated() && provider.is_object() && !provider.empty();
}
}  // namespace

void LiveContainerViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (signedInWithProvider()) {
    AudioStateManager::sharedManager()->activateExclusiveContent();
    changeToScheduleViewController();
    return;
  }
  // Signed in without a known provider counts as signed out.
  if (ServiceCallManager::instance()->isUserAuthenticated())
    if (auto auth = VideoManager::instance()->adobePassController()) auth->logout();
  presentAuthenticationFlow();
}

void LiveContainerViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  platform::NotificationCenter::defaultCenter()->post(kInitialLoadComplete, nullptr, platform::Value());
  if (ServiceCallManager::instance()->isUserAuthenticated() || shouldShowGetStartedScreen()) trackPageStart();
}

// Unsupported providers rule the screen out first. After that a granted permission or one not yet
// asked for gives true, so a permission that was asked for and refused gives false.
bool LiveContainerViewController::shouldShowGetStartedScreen() {
  if (AppSettings::isTvProviderUnsupported()) return false;
  if (AppSettings::isVideoSubscriberPermissionGranted()) return true;
  return !AppSettings::isVideoSubscriberPermissionDetermined();
}

// The selection runs in a later turn of the main loop, so selectedViewController() is still the
// old child when this returns. The weak pointer lets the container go away before then. The intro
// flag is set on each run because the picker is reused and the permission may have changed since.
void LiveContainerViewController::presentAuthenticationFlow() {
  std::weak_ptr<LiveContainerViewController> weak = self();
  platform::RunLoop::main().post([weak] {
    auto s = weak.lock();
    if (!s) return;
    auto picker = s->liveMVPDPickerViewController();
    if (auto live = std::dynamic_pointer_cast<MVPDPickerViewController>(picker))
      live->setIntroScreen(shouldShowGetStartedScreen());
    s->setSelectedViewController(picker);
  });
}

void LiveContainerViewController::changeToScheduleViewController() {
  setSelectedViewController(liveViewController());
  VideoManager::instance()->setIsLiveVideo(true);
}

// The sign-out notification ends up here too; the state is read again instead of being taken from
// the notification.
void LiveContainerViewController::updateViewControllerContent() {
  if (ServiceCallManager::instance()->isUserAuthenticated()) changeToScheduleViewController();
  else presentAuthenticationFlow();
}

// Once the picker is dropped, the next authentication flow builds a new one with this container as
// its delegate.
void LiveContainerViewController::didFinishPlayingCongratsVideo() {
  changeToScheduleViewController();
  liveMVPDPickerViewController_.reset();
}

// The live screen is selected and its view loaded before the message is handed over. Unlike the
// end of the clip, this keeps the picker for another attempt.
void LiveContainerViewController::didCloseMVPDPickerWithErrorMessage(const std::string& message) {
  setSelectedViewController(liveViewController());
  liveViewController()->loadViewIfNeeded();
  liveViewController()->showEntitlementErrorWithMessage(message);
}

// A null child only removes the current one. Passing the child already selected skips both the
// removal and the insertion, leaving just the provider check at the end.
void LiveContainerViewController::setSelectedViewController(const std::shared_ptr<ViewController>& child) {
  if (selectedViewController_ && selectedViewController_ != child) {
    // The local copy keeps the old child alive through the detach calls and the reset of the
    // member.
    auto old = selectedViewController_;
    old->willMoveToParentViewController(nullptr);
    old->view()->removeFromSuperview();
    old->removeFromParentViewController();
    selectedViewController_.reset();
  }
  if (child && child != selectedViewController_) {
    addChildViewController(child);
    view()->addSubview(child->view());
    // Sending the child to the back keeps other subviews of the container above it.
    view()->sendSubviewToBack(child->view());
    selectedViewController_ = child;
    child->didMoveToParentViewController(this);
    // The constraints refer to the superview, so they can only be made after addSubview.
    ConstraintMaker::remakeConstraints(child->view(), [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
  }
  // This also runs when the selection did not change, so a repeated selection presents the alert
  // again.
  if (selectedViewController_ && AppSettings::isTvProviderUnsupported())
    Authentication::presentMvpdNotSupportedAlertWithSignInAction(selectedViewController_, nullptr);
}

// Reads the member, not the getter, so that asking for an overlay never creates the live screen.
// With the picker selected, nothing happens.
void LiveContainerViewController::displayChromecastOverlayWithSuperview(const std::shared_ptr<View>& superview) {
  if (selectedViewController_ && selectedViewController_ == liveViewController_)
    liveViewController_->presentChromecastOverlayInSuperview(superview);
}

void LiveContainerViewController::trackPageStart() {
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "live"}});
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}
