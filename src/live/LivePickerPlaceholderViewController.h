#pragma once
// What the live tab shows a viewer who is not signed in while the live provider picker is not built: a plain
// message that says so. It draws no provider list.

#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class LivePickerPlaceholderViewController : public ui::ViewController {
 public:
  static constexpr const char* kMessage = "Sign in with your TV provider to watch live TV. The provider picker is not available yet.";
  std::string className() const override { return "LivePickerPlaceholderViewController"; }
  void viewDidLoad() override;
  const std::shared_ptr<ui::Label>& messageLabel() const { return messageLabel_; }

 private:
  std::shared_ptr<ui::Label> messageLabel_;
};
