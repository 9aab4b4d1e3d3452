#pragma once
// The panel over the live video when the stream cannot play: "WE'RE SORRY!" and a message, centred.

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

class LivePlayerErrorView : public ui::View {
 public:
  static constexpr const char* kTitle = "WE'RE SORRY!";
  static std::shared_ptr<LivePlayerErrorView> initView();
  std::string className() const override { return "LivePlayerErrorView"; }

  std::shared_ptr<ui::View> containerView();
  std::shared_ptr<ui::Label> errorTitleLabel();
  std::shared_ptr<ui::Label> errorMessageLabel();
  void updateConstraints() override;

 private:
  std::shared_ptr<ui::View> containerView_;
  std::shared_ptr<ui::Label> errorTitleLabel_, errorMessageLabel_;
  bool constraintsMade_ = false;
};
