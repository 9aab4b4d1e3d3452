#pragma once
// The provider-support checks a screen goes through before it opens a provider picker or another screen
// that depends on the sign-in: when the signed-in provider is one the channel does not support, the viewer
// first sees the "MVPD Not Supported" alert and goes on only by choosing "Sign In".

#include <functional>
#include <memory>

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

class Authentication {
 public:
  // Presents (animated) the screen from the presenter after the check.
  static void checkProviderAndPresentViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                                    const std::shared_ptr<ui::ViewController>& viewController);
  // Pushes (animated) the screen after the check.
  static void checkProviderAndPushViewController(const std::shared_ptr<ui::NavigationController>& navigation,
                                                 const std::shared_ptr<ui::ViewController>& viewController);
  // The alert, from the presenter. With an action: "Cancel" and "Sign In" (which runs it); without: "Close".
  static void presentMvpdNotSupportedAlertWithSignInAction(const std::shared_ptr<ui::ViewController>& presenter,
                                                           std::function<void()> signInAction);
};
