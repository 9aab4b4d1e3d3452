#pragma once
// An alert: title, message and actions shown as a box over a dimmed screen, presented over another controller.
// Actions appear in the order added. A tap on an action's button dismisses the alert (animated) and then runs
// the action's handler.

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };
enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };

class AlertAction {
 public:
  using Handler = std::function<void(AlertAction&)>;
  static std::shared_ptr<AlertAction> actionWithTitleStyleHandler(std::string title, AlertActionStyle style,
                                                                  Handler handler);
  const std::string& title() const { return title_; }
  AlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v) { enabled_ = v; }
  // Runs the handler (the alert calls it after dismissing).
  void perform();

 private:
  std::string title_;
  AlertActionStyle style_ = AlertActionStyle::Default;
  Handler handler_;
  bool enabled_ = true;
};

class AlertController : public ViewController {
 public:
  AlertController();
  static std::shared_ptr<AlertController> alertControllerWithTitleMessagePreferredStyle(
      std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style);
  std::string className() const override { return "AlertController"; }

  const std::optional<std::string>& alertTitle() const { return alertTitle_; }
  const std::optional<std::string>& message() const { return message_; }
  AlertControllerStyle preferredStyle() const { return style_; }
  void addAction(const std::shared_ptr<AlertAction>& action);
  const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
  // The button of an action (after the view has loaded), for taps in tests and scripts.
  std::shared_ptr<Button> buttonForAction(const AlertAction& action);
  // What a tap on the action's button does: dismiss, then run the handler.
  void tapAction(const std::shared_ptr<AlertAction>& action);

  void loadView() override;
  void viewDidLayoutSubviews() override;

 private:
  std::optional<std::string> alertTitle_;
  std::optional<std::string> message_;
  AlertControllerStyle style_ = AlertControllerStyle::Alert;
  std::vector<std::shared_ptr<AlertAction>> actions_;
  std::shared_ptr<View> box_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  bool tapped_ = false;
};

}  // namespace ui
