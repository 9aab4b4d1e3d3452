/*
 * Declares a container that owns its candidate screens and is also the picker's delegate, so the
 * picker's outcomes come straight back as calls that change the selection. Sign-out arrives
 * separately, through a notification observer held by token.
 */
#pragma once
// The root screen of the live tab: the live screen when the viewer is signed in with a provider, otherwise
// the live provider picker; it switches on sign-in, sign-out and the end of the congratulations clip.

#include "live/LiveViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "signin/AdobePassController.h"
#include "signin/MVPDPickerViewController.h"

#include <memory>

// Instances must be owned by a shared_ptr, since the delegate link, the observer and the posted
// work all go through self().
class LiveContainerViewController : public ui::ViewController, public MVPDPickerViewControllerDelegate {
 public:
  ~LiveContainerViewController() override;
  std::string className() const override { return "LiveContainerViewController"; }

  std::shared_ptr<ui::ViewController> selectedViewController() const { return selectedViewController_; }
  void setSelectedViewController(const std::shared_ptr<ui::ViewController>& child);
  std::shared_ptr<LiveViewController> liveViewController();
  std::shared_ptr<ui::ViewController> liveMVPDPickerViewController();

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  void displayChromecastOverlayWithSuperview(const std::shared_ptr<ui::View>& superview);
  static bool shouldShowGetStartedScreen();
  void presentAuthenticationFlow();
  void changeToScheduleViewController();
  void updateViewControllerContent();
  void adobePassSignOut(const platform::Notification& n) { updateViewControllerContent(); }
  void didFinishPlayingCongratsVideo() override;
  void didCloseMVPDPickerWithErrorMessage(const std::string& message);
  // The delegate's form drops the picker argument and forwards to the overload above, which can be
  // called without a picker.
  void didCloseMVPDPickerWithErrorMessage(MVPDPickerViewController&, const std::string& message) override {
    didCloseMVPDPickerWithErrorMessage(message);
  }
  void trackPageStart();

 private:
  // Not usable in the constructor or destructor, where shared_from_this() has no live owner to
  // share.
  std::shared_ptr<LiveContainerViewController> self() {
    return std::static_pointer_cast<LiveContainerViewController>(shared_from_this());
  }
  // Normally points to the same object as one of the two members below; null until the first
  // selection.
  std::shared_ptr<ui::ViewController> selectedViewController_;
  std::shared_ptr<ui::ViewController> liveMVPDPickerViewController_;
  std::shared_ptr<LiveViewController> liveViewController_;
  // Zero means not registered; loadView and the destructor both test for it.
  platform::ObserverToken signOutToken_ = 0;
};
