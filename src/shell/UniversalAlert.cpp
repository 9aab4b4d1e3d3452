#include "shell/UniversalAlert.h"

#include "platform/foundation/Singletons.h"
#include "shell/WindowUtility.h"

namespace {
// The alert last shown; it counts as visible until a button closes it or it is dismissed. Kept here as
// well as in the window so that alerts work also before a window exists.
struct AlertState {
  std::shared_ptr<AlertViewController> current;
};
}  // namespace

std::shared_ptr<AlertViewController> UniversalAlert::visibleAlert() {
  auto& current = platform::Singletons::get<AlertState>()->current;
  if (current && current->isDismissed()) current = nullptr;
  if (current) return current;
  auto onScreen = std::dynamic_pointer_cast<AlertViewController>(WindowUtility::visibleViewController());
  return onScreen && !onScreen->isDismissed() ? onScreen : nullptr;
}

bool UniversalAlert::isAlertVisible() { return visibleAlert() != nullptr; }

std::shared_ptr<ui::ViewController> UniversalAlert::presentingForViewController(
    const std::shared_ptr<ui::ViewController>& vc) {
  if (vc && (vc->isBeingPresented() || vc->isBeingDismissed()) && vc->presentingViewController()) {
    return vc->presentingViewController();
  }
  return vc;
}

std::shared_ptr<UniversalAlert>
UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
    const std::shared_ptr<ui::ViewController>& viewController, const std::optional<std::string>& title,
    const std::optional<std::string>& message, const std::optional<std::string>& cancelTitle,
    const std::optional<std::string>& destructiveTitle, const std::vector<std::string>& otherTitles, TapBlock tap) {
  if (isAlertVisible()) return nullptr;
  auto alert = std::make_shared<AlertViewController>();
  alert->title = title;
  alert->message = message;
  alert->cancelTitle = cancelTitle;
  alert->destructiveTitle = destructiveTitle;
  alert->otherTitles = otherTitles;
  alert->tapBlock = std::move(tap);
  if (auto presenter = presentingForViewController(viewController)) {
    presenter->presentViewControllerAnimatedCompletion(alert, true, nullptr);
  }
  platform::Singletons::get<AlertState>()->current = alert;
  return initWithAlert(alert);
}

std::shared_ptr<UniversalAlert>
UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
    const std::optional<std::string>& title, const std::optional<std::string>& message,
    const std::optional<std::string>& cancelTitle, const std::optional<std::string>& destructiveTitle,
    const std::vector<std::string>& otherTitles, TapBlock tap) {
  return showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      WindowUtility::visibleViewController(), title, message, cancelTitle, destructiveTitle, otherTitles,
      std::move(tap));
}

std::shared_ptr<UniversalAlert> UniversalAlert::initWithAlert(std::shared_ptr<AlertViewController> alert) {
  auto u = std::make_shared<UniversalAlert>();
  u->alert_ = std::move(alert);
  return u;
}

void UniversalAlert::dismiss() {
  if (!alert_) return;
  alert_->dismissWithoutAction();
  auto& current = platform::Singletons::get<AlertState>()->current;
  if (current == alert_) current = nullptr;
}
