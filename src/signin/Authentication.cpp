/*
 * Opens a screen only after looking at whether the signed-in provider is supported. Both entry
 * points wrap their present or push in a closure and give it to checkThen, which either runs it at
 * once or passes it to the alert as the "Sign In" action.
 */
#include "signin/Authentication.h"

#include "config/AppSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/NavigationController.h"
#include "shell/UniversalAlert.h"

namespace {

void checkThen(const std::shared_ptr<ui::ViewController>& presenter, std::function<void()> action) {
  if (AppSettings::isTvProviderUnsupported()) {
    Authentication::presentMvpdNotSupportedAlertWithSignInAction(presenter, std::move(action));
    return;
  }
  action();
}

}  // namespace

void Authentication::checkProviderAndPresentViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                                           const std::shared_ptr<ui::ViewController>& viewController) {
  if (!presenter) return;
  // The closure may wait behind the alert for as long as the viewer likes. It keeps the new screen
  // alive but not the presenter, and does nothing if the presenter has gone by then.
  std::weak_ptr<ui::ViewController> weak = presenter;
  checkThen(presenter, [weak, viewController] {
    if (auto p = weak.lock()) p->presentViewControllerAnimatedCompletion(viewController, true, nullptr);
  });
}

void Authentication::checkProviderAndPushViewController(const std::shared_ptr<ui::NavigationController>& navigation,
                                                        const std::shared_ptr<ui::ViewController>& viewController) {
  if (!navigation) return;
  std::weak_ptr<ui::NavigationController> weak = navigation;
  checkThen(navigation, [weak, viewController] {
    if (auto n = weak.lock()) n->pushViewControllerAnimated(viewController, true);
  });
}

void Authentication::presentMvpdNotSupportedAlertWithSignInAction(const std::shared_ptr<ui::ViewController>& presenter,
                                                                 std::function<void()> signInAction) {
  // A value that is missing or not a string counts as an empty name, and the alert is still shown.
  auto brand = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandName");
  std::string message = "Sorry, you are signed into a TV provider that " +
                        (brand.is_string() ? brand.get<std::string>() : std::string()) +
                        " does not currently support.\n\nIf you have another TV provider, please sign in now.";
  if (!signInAction) {
    UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
        presenter, "MVPD Not Supported", message, "Close", std::nullopt, {}, nullptr);
    return;
  }
  UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      presenter, "MVPD Not Supported", message, "Cancel", std::nullopt, {"Sign In"}, [signInAction](long index) {
        // Button 0 is "Cancel" and drops the action; "Sign In" is the other button, at 1.
        if (index != 0) signInAction();
      });
}
