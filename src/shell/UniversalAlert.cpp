#include "shell/UniversalAlert.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/WindowUtility.h"

namespace {
// An alert asked for while there is no controller to present it from (before the window exists), or one
// waiting for a screen to finish sliding in or out. Nothing else holds it, so it is kept here, and it counts
// as the visible alert until it is presented, one of its actions is tapped or it is dismissed; an alert that
// was presented is on screen for as long as the window shows it.
struct AlertState {
  std::shared_ptr<ui::AlertController> unpresented;
};

std::shared_ptr<ui::AlertController>& unpresentedAlert() {
  return platform::Singletons::get<AlertState>()->unpresented;
}

void forget(const std::shared_ptr<ui::AlertController>& alert) {
  auto& kept = unpresentedAlert();
  if (alert && kept == alert) kept = nullptr;
}

// True while a controller of the key window's presentation chain is sliding in or out.
bool transitionUnderWay() {
  auto window = ui::Application::sharedApplication()->keyWindow();
  for (auto vc = window ? window->rootViewController() : nullptr; vc; vc = vc->presentedViewController())
    if (vc->isBeingPresented() || vc->isBeingDismissed()) return true;
  return false;
}

// Presents the alert from the presenter. A screen still sliding in (or out) is presented by the very controller
// the alert is handed to, which cannot present a second one until the slide has ended: the alert then waits for
// it and comes from whatever is on top by then. Meanwhile it is kept here and counts as the visible alert, so
// no other alert takes its place and its buttons still come. False when it cannot show at all.
bool presentOrWait(const std::shared_ptr<ui::AlertController>& alert,
                   const std::shared_ptr<ui::ViewController>& presenter) {
  if (presenter) presenter->presentViewControllerAnimatedCompletion(alert, true, nullptr);
  if (alert->presentingViewController()) {
    forget(alert);
    return true;
  }
  if (!presenter || !transitionUnderWay()) {
    forget(alert);
    return false;
  }
  unpresentedAlert() = alert;
  std::weak_ptr<ui::AlertController> weak = alert;
  platform::RunLoop::main().postDelayed(ui::ViewController::kTransitionDuration, [weak] {
    auto waiting = weak.lock();
    // Dismissed (or tapped) while it waited: nothing to show any more.
    if (!waiting || unpresentedAlert() != waiting) return;
    auto next = UniversalAlert::presentingForViewController(WindowUtility::visibleViewController());
    if (!presentOrWait(waiting, next)) platform::Log::line("UniversalAlert: the alert could not be shown");
  });
  return true;
}
}  // namespace

std::shared_ptr<ui::AlertController> UniversalAlert::visibleAlert() {
  if (auto onScreen = std::dynamic_pointer_cast<ui::AlertController>(WindowUtility::visibleViewController()))
    return onScreen;
  return unpresentedAlert();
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
  auto alert = ui::AlertController::alertControllerWithTitleMessagePreferredStyle(title, message,
                                                                                  ui::AlertControllerStyle::Alert);
  // The alert owns its actions, so a handler holds the alert weakly.
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  auto block = std::make_shared<TapBlock>(std::move(tap));
  auto add = [&](const std::string& text, ui::AlertActionStyle style, long index) {
    alert->addAction(ui::AlertAction::actionWithTitleStyleHandler(text, style, [weakAlert, block, index](ui::AlertAction&) {
      forget(weakAlert.lock());
      if (*block) (*block)(index);
    }));
  };
  if (cancelTitle) add(*cancelTitle, ui::AlertActionStyle::Cancel, 0);
  if (destructiveTitle) add(*destructiveTitle, ui::AlertActionStyle::Destructive, 1);
  for (size_t i = 0; i < otherTitles.size(); ++i) add(otherTitles[i], ui::AlertActionStyle::Default, long(i) + 2);

  if (auto presenter = presentingForViewController(viewController)) {
    // An alert that cannot show is no alert: the caller is told so and closes what would have waited for it.
    if (!presentOrWait(alert, presenter)) return nullptr;
  } else {
    unpresentedAlert() = alert;
  }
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

std::shared_ptr<UniversalAlert> UniversalAlert::initWithAlert(std::shared_ptr<ui::AlertController> alert) {
  auto u = std::make_shared<UniversalAlert>();
  u->alert_ = std::move(alert);
  return u;
}

void UniversalAlert::dismiss() {
  if (!alert_) return;
  // A dismissed alert takes no more taps: its buttons stay on screen while it fades out, and a kept handle
  // could still be tapped afterwards.
  for (const auto& action : alert_->actions()) action->setEnabled(false);
  forget(alert_);
  if (alert_->presentingViewController()) alert_->dismissViewControllerAnimatedCompletion(true, nullptr);
}
