// The live screen's full screen: a host view over the whole screen, the tab bar hidden and locked, and on
// phones the device turned to landscape (turning a phone to landscape enters full screen, to portrait leaves).

#include "live/LiveViewController.h"

#include "cast/ui/ChromecastTracker.h"
#include "config/AppSettings.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ChangeOrientation.h"
#include "shell/DeviceUtility.h"

using namespace ui;

namespace {
constexpr long kPortrait = 1, kPortraitUpsideDown = 2, kLandscapeLeft = 3, kLandscapeRight = 4;
}

std::shared_ptr<View> LiveViewController::fullScreenView() {
  if (!fullScreenView_) {
    fullScreenView_ = std::make_shared<View>();
    fullScreenView_->setHidden(true);
    fullScreenView_->setBackgroundColor(Color::blackColor());
    view()->addSubview(fullScreenView_);
    ConstraintMaker::makeConstraints(fullScreenView_, [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
  }
  return fullScreenView_;
}

void LiveViewController::setFullScreen(bool fullScreen) {
  auto app = AppDelegate::shared();
  if (app) app->enableUserInteractionTabBar(!fullScreen);
  if (fullScreen == isFullScreen_) return;
  // A coach mark shown now moves to the new host of the player's controls.
  bool showCoachMarkAgain = false;
  if (chromecastOverlayView_) {
    chromecastOverlayView_->removeFromSuperview();
    chromecastOverlayView_.reset();
    showCoachMarkAgain = true;
  }
  isFullScreen_ = fullScreen;
  fullScreenView()->setHidden(!fullScreen);
  if (app) app->setIsPresentingLiveViewControllerFullScreen(fullScreen);
  if (playerController_) {
    playerController_->updateFullScreenButtonState(fullScreen);
    playerController_->view()->removeFromSuperview();
  }
  bool tablet = DeviceUtility::isTablet();
  if (fullScreen) {
    if (playerController_) fullScreenView()->addSubview(playerController_->view());
    view()->bringSubviewToFront(fullScreenView());
    if (app) app->hideTabBar();
    // On tablets the programme texts ride in the player controls; on phones they stay below, covered.
    if (tablet) liveView_->showDetailsContainerView()->setHidden(true);
  } else {
    if (playerController_) liveView_->videoContainerView()->addSubview(playerController_->view());
    // The player came back on top: the live cast controls go above it again.
    if (liveChromecastPlayerControls_) placeChromecastControls();
    if (app) app->showTabBar();
    liveView_->showDetailsContainerView()->setHidden(false);
  }
  if (playerController_) {
    auto host = fullScreen ? fullScreenView() : liveView_->videoContainerView();
    ConstraintMaker::remakeConstraints(playerController_->view(), [&](ConstraintMaker& m) { m.edges().equalTo(host); });
    playerController_->livePlayerControls()->setNeedsUpdateConstraints();
    playerController_->livePlayerControls()->updateConstraintsIfNeeded();
  }
  view()->setNeedsUpdateConstraints();
  view()->updateConstraintsIfNeeded();
  view()->setNeedsLayout();
  if (showCoachMarkAgain) presentChromecastOverlayInSuperview(chromecastSuperview_.lock());
}

void LiveViewController::changeOrientationToFullscreen(bool fullScreen) {
  if (DeviceUtility::isTablet()) {
    setFullScreen(fullScreen);
    return;
  }
  auto device = Device::currentDevice();
  long orientation = static_cast<long>(device->orientation());
  // The device is first told the opposite of where it goes, so that the turn below is a real change.
  if (fullScreen && (orientation == kLandscapeLeft || orientation == kLandscapeRight))
    device->setOrientation(DeviceOrientation::Portrait);
  else if (!fullScreen && (orientation == kPortrait || orientation == kPortraitUpsideDown))
    device->setOrientation(DeviceOrientation::LandscapeLeft);
  ChangeOrientation::changeToOrientationAskForSupportedOrientationsBefore(*device, fullScreen ? kLandscapeLeft : kPortrait,
                                                                          true);
}

void LiveViewController::orientationChanged(const platform::Notification&) {
  long orientation = static_cast<long>(Device::currentDevice()->orientation());
  if (shouldRespondOrientationChange(orientation))
    setFullScreen(orientation == kLandscapeLeft || orientation == kLandscapeRight);
}

bool LiveViewController::shouldRespondOrientationChange(long orientation) const {
  if (DeviceUtility::isTablet()) return false;
  return orientation == kPortrait || orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

void LiveViewController::videoPlayerDidChangeToFullscreen(QRNVideoPlayerController&, bool fullScreen) {
  changeOrientationToFullscreen(fullScreen);
}

void LiveViewController::presentChromecastOverlayInSuperview(const std::shared_ptr<View>& superview) {
  if (chromecastOverlayView_) return;
  if (!playerController_) {
    platform::Log::line("LiveViewController: no player, so no cast button for the coach mark to point at");
    return;
  }
  auto controls = playerController_->livePlayerControls();
  auto host = isFullScreen_ ? std::static_pointer_cast<View>(controls) : superview;
  if (!host) return;
  controls->showControlsWithAutoHide(false);
  // The hole goes over the cast button as the host sees it: the video sits below the top of the screen.
  view()->layoutIfNeeded();
  auto button = controls->chromecastView();
  Rect frame = button->convertRectToView(button->bounds(), host.get());
  chromecastOverlayView_ = ChromecastOverlayView::initWithButtonFrame(frame);
  chromecastOverlayView_->setDelegate(std::static_pointer_cast<ChromecastOverlayViewDelegate>(self()));
  chromecastSuperview_ = superview;
  ChromecastTracker::trackChromecastOverlayDisplayed();
  host->addSubview(chromecastOverlayView_);
  ConstraintMaker::makeConstraints(chromecastOverlayView_, [&](ConstraintMaker& m) { m.edges().equalTo(host); });
  chromecastOverlayView_->setAlpha(0);
  auto overlay = chromecastOverlayView_;
  View::animateWithDurationAnimations(0.5, [overlay] { overlay->setAlpha(1); });
}

void LiveViewController::chromecastOverlayViewDidTapOkButton(ChromecastOverlayView&, Button& okButton) {
  auto keep = self();
  if (playerController_) playerController_->livePlayerControls()->hideControls();
  AppSettings::setHasDetectedChromecast(true);
  ChromecastTracker::trackChromecastOverlayDismissedWithCTA(okButton.currentTitle().value_or(""));
  // The coach mark takes itself off the screen after this call.
  chromecastOverlayView_.reset();
  chromecastSuperview_.reset();
}
