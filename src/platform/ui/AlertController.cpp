/*
 * Builds an alert box from a title, a message and a list of actions, and runs the handler of the
 * one action that is tapped. loadView makes the labels and one button per action,
 * viewDidLayoutSubviews sizes and centres the box, and a button's touch leads to tapAction.
 * Actions have to be added before the view loads, because the buttons are made only then. buttons_
 * and actions_ run in the same order, and buttonForAction relies on it.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<AlertAction> AlertAction::actionWithTitleStyleHandler(std::string title, AlertActionStyle style,
                                                                      Handler handler) {
  auto a = std::make_shared<AlertAction>();
  a->title_ = std::move(title);
  a->style_ = style;
  a->handler_ = std::move(handler);
  return a;
}

void AlertAction::perform() {
  // An action may have no handler; calling an empty std::function would throw.
  if (handler_) handler_(*this);
}

// The presentation covers the full screen and leaves the presenter visible through the dimmed root
// view.
AlertController::AlertController() { setModalPresentationStyle(ModalPresentationStyle::OverFullScreen); }

std::shared_ptr<AlertController> AlertController::alertControllerWithTitleMessagePreferredStyle(
    std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style) {
  auto a = std::make_shared<AlertController>();
  a->alertTitle_ = std::move(title);
  a->message_ = std::move(message);
  a->style_ = style;
  a->setTitle(a->alertTitle_.value_or(""));
  return a;
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
  // Null is dropped here, so the loops over actions_ dereference without checking.
  if (!action) return;
  actions_.push_back(action);
}

namespace {
constexpr double kWidth = 270, kPad = 16, kButtonHeight = 44;
}

void AlertController::loadView() {
  auto root = std::make_shared<View>(Screen::mainScreen()->bounds());
  root->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.4));
  setView(root);
  box_ = std::make_shared<View>();
  box_->setBackgroundColor(Color::colorWithWhiteAlpha(0.97, 1));
  box_->layer()->setCornerRadius(13);
  // Without clipping, the square corners of the bottom buttons would show past the rounded box.
  box_->setClipsToBounds(true);
  root->addSubview(box_);
  // An absent title gets no label and takes no height in the layout; an empty string still gets
  // one.
  if (alertTitle_) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::boldSystemFontOfSize(17));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(*alertTitle_);
    box_->addSubview(titleLabel_);
  }
  if (message_) {
    messageLabel_ = std::make_shared<Label>();
    messageLabel_->setFont(Font::systemFontOfSize(13));
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText(*message_);
    box_->addSubview(messageLabel_);
  }
  // weak_from_this gives a ViewController pointer, hence the cast in the lambda. A strong pointer
  // there would form a cycle from alert to button to alert.
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  for (auto& action : actions_) {
    auto b = Button::buttonWithType(ButtonType::System);
    b->setTitleForState(action->title(), ControlStateNormal);
    if (action->style() == AlertActionStyle::Destructive)
      b->setTitleColorForState(Color::fromRgb(0xff3b30), ControlStateNormal);
    if (action->style() == AlertActionStyle::Cancel) b->titleLabel()->setFont(Font::boldSystemFontOfSize(17));
    b->layer()->setBorderWidth(0.5);
    b->layer()->setBorderColor(Color::colorWithWhiteAlpha(0.8, 1));
    // The state is copied once; tapAction asks the action again, so one disabled later still does
    // not run.
    b->setEnabled(action->isEnabled());
    std::weak_ptr<AlertAction> weakAction = action;
    // Weak both ways: the alert owns its buttons, and the action list owns the actions.
    b->addTargetActionForControlEvents(
        this,
        [weakSelf, weakAction](Control&) {
          auto self = std::static_pointer_cast<AlertController>(weakSelf.lock());
          auto a = weakAction.lock();
          if (self && a) self->tapAction(a);
        },
        ControlEventTouchUpInside);
    box_->addSubview(b);
    buttons_.push_back(b);
  }
}

void AlertController::viewDidLayoutSubviews() {
  Rect b = view()->bounds();
  // y runs down the box and ends as its height. A title 20 high and no message gives 20 + 20 + 4 +
  // 12 = 56 above the buttons, and 100 with one row of them.
  double y = kPad + 4;
  for (auto* l : {titleLabel_.get(), messageLabel_.get()}) {
    if (!l) continue;
    Size s = l->sizeThatFits({kWidth - 2 * kPad, 1000});
    l->setFrame(Rect(kPad, y, kWidth - 2 * kPad, s.height));
    y += s.height + 4;
  }
  // The last label already added 4, so the gap before the buttons comes to kPad.
  y += kPad - 4;
  // Two actions side by side, more stacked.
  if (buttons_.size() == 2) {
    buttons_[0]->setFrame(Rect(0, y, kWidth / 2, kButtonHeight));
    buttons_[1]->setFrame(Rect(kWidth / 2, y, kWidth / 2, kButtonHeight));
    y += kButtonHeight;
  } else {
    for (auto& btn : buttons_) {
      btn->setFrame(Rect(0, y, kWidth, kButtonHeight));
      y += kButtonHeight;
    }
  }
  // Rounding puts the corner on whole points: on a view 375 wide, 187.5 - 135 = 52.5 becomes 53.
  box_->setFrame(Rect(std::round(b.midX() - kWidth / 2), std::round(b.midY() - y / 2), kWidth, y));
}

std::shared_ptr<Button> AlertController::buttonForAction(const AlertAction& action) {
  // buttons_ is filled by loadView, so the view is asked for first.
  view();
  for (size_t i = 0; i < actions_.size() && i < buttons_.size(); ++i)
    if (actions_[i].get() == &action) return buttons_[i];
  return nullptr;
}

void AlertController::tapAction(const std::shared_ptr<AlertAction>& action) {
  if (tapped_ || !action || !action->isEnabled()) return;
  tapped_ = true;  // one tap per alert: the dismissal is under way
  auto self = shared_from_this();
  if (presentingViewController()) {
    // The completion holds the alert and the action, so both live until the handler has run. With
    // no presenter there is nothing to dismiss and the handler runs at once.
    dismissViewControllerAnimatedCompletion(true, [action, self] { action->perform(); });
  } else {
    action->perform();
  }
}

}  // namespace ui
