/*
 * Builds the schedule error panel in two steps: the factory sets the background and asks for a
 * constraint pass, and that pass creates the message label.
 */
#include "live/ScheduleErrorView.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/ConstraintMaker.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

using namespace ui;

std::shared_ptr<ScheduleErrorView> ScheduleErrorView::initView() {
  auto view = std::make_shared<ScheduleErrorView>();
  view->setBackgroundColor(ZelvorColors::liveScreenAltBackgroundColor());
  // Until the requested pass has run, errorMessageLabel() is null.
  view->setNeedsUpdateConstraints();
  return view;
}

void ScheduleErrorView::updateConstraints() {
  // Constraint passes can repeat; the null check keeps one label and one set of constraints.
  if (!errorMessageLabel_) {
    errorMessageLabel_ = std::make_shared<Label>();
    // A table without the key gives the key back: the panel then shows no text.
    std::string text = platform::Bundle::mainBundle()->localizedStringForKeyValueTable(kMessageKey, "", "LocalizableErrors");
    errorMessageLabel_->setText(text == kMessageKey ? std::string() : text);
    errorMessageLabel_->setNumberOfLines(2);
    errorMessageLabel_->setFont(ZelvorFonts::liveScheduleErrorMessageFont());
    errorMessageLabel_->setTextAlignment(TextAlignment::Center);
    errorMessageLabel_->setTextColor(Color::whiteColor());
    addSubview(errorMessageLabel_);
    // The label needs its superview before its edges can be pinned to it.
    ConstraintMaker::makeConstraints(errorMessageLabel_, [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
  }
  View::updateConstraints();
}
