/*
 * Builds the error panel and centres its text. initView assembles the tree, with the title and
 * message inside a container, and asks for a constraints pass; updateConstraints then ties the
 * three together once. The title is fixed, while the message starts without text and is filled in
 * through errorMessageLabel().
 */
#include "live/LivePlayerErrorView.h"

#include "platform/ui/ConstraintMaker.h"
#include "shell/AutoHeightLabel.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

using namespace ui;

std::shared_ptr<LivePlayerErrorView> LivePlayerErrorView::initView() {
  auto view = std::make_shared<LivePlayerErrorView>();
  view->setBackgroundColor(ZelvorColors::liveScreenAltBackgroundColor());
  // Its frame comes from the live view's layout (the video's place); only its content is laid out by constraints.
  view->addSubview(view->containerView());
  // Both labels must be inside the container before updateConstraints runs, as their constraints
  // refer to it and to each other.
  view->containerView()->addSubview(view->errorTitleLabel());
  view->containerView()->addSubview(view->errorMessageLabel());
  view->setNeedsUpdateConstraints();
  return view;
}

std::shared_ptr<View> LivePlayerErrorView::containerView() {
  if (!containerView_) {
    containerView_ = std::make_shared<View>();
    containerView_->setBackgroundColor(Color::clearColor());
  }
  return containerView_;
}

std::shared_ptr<Label> LivePlayerErrorView::errorTitleLabel() {
  if (!errorTitleLabel_) {
    errorTitleLabel_ = std::make_shared<Label>();
    errorTitleLabel_->setText(kTitle);
    errorTitleLabel_->setTextAlignment(TextAlignment::Center);
    errorTitleLabel_->setTextColor(Color::whiteColor());
    errorTitleLabel_->setFont(ZelvorFonts::liveErrorTitleFont());
  }
  return errorTitleLabel_;
}

std::shared_ptr<Label> LivePlayerErrorView::errorMessageLabel() {
  if (!errorMessageLabel_) {
    errorMessageLabel_ = std::make_shared<AutoHeightLabel>();
    errorMessageLabel_->setNumberOfLines(DeviceUtility::isTablet() ? 3 : 5);
    errorMessageLabel_->setTextAlignment(TextAlignment::Center);
    errorMessageLabel_->setTextColor(Color::whiteColor());
    errorMessageLabel_->setLineBreakMode(LineBreakMode::WordWrap);
    errorMessageLabel_->setFont(ZelvorFonts::livePlayerErrorMessageFont());
  }
  return errorMessageLabel_;
}

void LivePlayerErrorView::updateConstraints() {
  // Constraints passes can recur, so the flag keeps a second set from being added; later passes go
  // straight to the base class.
  if (!constraintsMade_) {
    constraintsMade_ = true;
    auto self = shared_from_this();
    auto container = containerView();
    auto title = errorTitleLabel();
    auto message = errorMessageLabel();
    double inset = DeviceUtility::isTablet() ? 100 : 5;
    ConstraintMaker::makeConstraints(container, [&](ConstraintMaker& m) {
      m.leading().trailing().equalTo(self);
      m.centerY().equalTo(self);
      // The container has no height of its own: it ends where the message ends. With a title 30
      // high and a message 60 high it is 30 + 10 + 60 = 100, and in a panel 300 high it starts at
      // 100.
      m.bottom().equalTo(LayoutAnchor::bottom(message));
    });
    ConstraintMaker::makeConstraints(title, [&](ConstraintMaker& m) {
      m.top().equalTo(container);
      m.centerX().equalTo(container);
    });
    ConstraintMaker::makeConstraints(message, [&](ConstraintMaker& m) {
      m.top().equalTo(LayoutAnchor::bottom(title)).offset(10);
      m.centerX().equalTo(container);
      m.leading().equalTo(container).offset(inset);
      // Negative because the offset runs inwards from the trailing edge. A tablet panel 600 wide
      // leaves the message 400.
      m.trailing().equalTo(container).offset(-inset);
    });
  }
  View::updateConstraints();
}
