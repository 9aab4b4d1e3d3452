#pragma once
// The panel over the schedule strip when the schedule cannot be had.

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

class ScheduleErrorView : public ui::View {
 public:
  static constexpr const char* kMessageKey = "LIVE_SCHEDULE_NOT_AVAILABLE";
  static std::shared_ptr<ScheduleErrorView> initView();
  std::string className() const override { return "ScheduleErrorView"; }

  // Made and pinned to the panel's edges at the panel's first constraint pass.
  std::shared_ptr<ui::Label> errorMessageLabel() const { return errorMessageLabel_; }
  void updateConstraints() override;

 private:
  std::shared_ptr<ui::Label> errorMessageLabel_;
};
