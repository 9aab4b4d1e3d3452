#include "shell/UniversalAlert.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/WindowUtility.h"

namespace {
struct AlertState {
  // An alert asked for while there is no controller to present it from (before the window exists). Nothing
  // else holds it, so it is kept here, and it counts as the visible alert until one of its actions is tapped
  // or it is dismissed; an alert that was presented is on screen for as long as the window shows it.
  std::shared_ptr<ui::AlertController> unpresented;
  // An alert waiting for a screen to finish sliding in or out. It is not on screen yet, but it holds the
  // one-alert place until it is presented, dropped or dismissed.
  std::shared_ptr<ui::AlertController> waiting;
};

std::shared_ptr<ui::AlertController>& unpresentedAlert() {
  return platform::Singletons::get<AlertState>()->unpresented;
}

std::shared_ptr<ui::AlertController>& waitingAlert() { return platform::Singletons::get<AlertState>()->waiting; }

void forget(const std::shared_ptr<ui::AlertController>& alert) {
  if (!alert) return;
  for (auto* kept : {&unpresentedAlert(), &waitingAlert()})
    if (*kept == alert) *kept = nullptr;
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
// it and comes from the front of its owner's screens by then (owner: the screen that slid in, or the one a
// screen slid off). Meanwhile it is kept here and holds the one-alert place, so no other alert takes it and
// its buttons still come. An owner that goes while the alert waits takes the alert with it. False
// when it cannot show at all.
bool presentOrWait(const std::shared_ptr<ui::AlertController>& alert,
                   const std::shared_ptr<ui::ViewController>& presenter,
                   const std::shared_ptr<ui::ViewController>& owner) {
  if (presenter) presenter->presentViewControllerAnimatedCompletion(alert, true, nullptr);
  if (alert->presentingViewController()) {
    forget(alert);
    return true;
  }
  if (!presenter || !owner || !transitionUnderWay()) {
    forget(alert);
    return false;
  }
  waitingAlert() = alert;
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  std::weak_ptr<ui::ViewController> weakOwner = owner;
  platform::RunLoop::main().postDelayed(ui::ViewController::kTransitionDuration, [weakAlert, weakOwner] {
    auto waiting = weakAlert.lock();
    // Dismissed (or tapped) while it waited: nothing to show any more.
    if (!waiting || waitingAlert() != waiting) return;
    auto owner = weakOwner.lock();
    if (!owner || owner->isBeingDismissed() || !owner->isViewLoaded() || !owner->view()->window()) {
      forget(waiting);
      platform::Log::line("UniversalAlert: the screen of a waiting alert went; the alert went with it");
      return;
    }
    auto front = UniversalAlert::presentingForViewController(WindowUtility::getVisibleViewControllerFrom(owner));
    if (!presentOrWait(waiting, front, owner)) platform::Log::line("UniversalAlert: the alert could not be shown");
  });
  return true;
}
}  // namespace

std::shared_ptr<ui::AlertController> UniversalAlert::visibleAlert() {
  if (auto onScreen = std::dynamic_pointer_cast<ui::AlertController>(WindowUtility::visibleViewController()))
    return onScreen;
  return unpresentedAlert();
}

bool UniversalAlert::isAlertVisible() { return visibleAlert() != nullptr || waitingAlert() != nullptr; }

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
    auto owner = viewController && viewController->isBeingPresented() ? viewController : presenter;
    // An alert that cannot show is no alert: the caller is told so and closes what would have waited for it.
    if (!presentOrWait(alert, presenter, owner)) return nullptr;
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
