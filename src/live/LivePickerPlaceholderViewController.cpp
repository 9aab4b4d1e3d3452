/*
 * Builds a single centred, wrapping message over the live screen's background colour when the view
 * loads, and logs that the picker is unavailable.
 */
#include "live/LivePickerPlaceholderViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ConstraintMaker.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

using namespace ui;

void LivePickerPlaceholderViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  platform::Log::line("LiveContainerViewController: the live provider picker is not available yet");
  view()->setBackgroundColor(ZelvorColors::liveScreenBackgroundColor().value_or(Color::whiteColor()));
  messageLabel_ = std::make_shared<Label>();
  messageLabel_->setText(kMessage);
  // Zero removes the line limit, so the text wraps within the width the constraints leave.
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setTextAlignment(TextAlignment::Center);
  messageLabel_->setTextColor(Color::whiteColor());
  messageLabel_->setFont(ZelvorFonts::liveScheduleErrorMessageFont());
  view()->addSubview(messageLabel_);
  // Only the vertical centre and the sides are fixed, so the text decides the height. The trailing
  // offset is negative because it moves inwards from the right edge.
  ConstraintMaker::makeConstraints(messageLabel_, [](ConstraintMaker& m) {
    m.centerY().equalToSuperview();
    m.leading().equalToSuperview().offset(24);
    m.trailing().equalToSuperview().offset(-24);
  });
}
