#pragma once
// The application's alert facade over the toolkit's alert controller: at most one alert at a time; a request
// while an alert is up is dropped (nil is returned and its tap block never runs). The tap block gets the
// button's index: cancel 0, destructive 1, the other buttons 2, 3, ... whether or not a destructive one exists.

#include "platform/ui/AlertController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UniversalAlert {
 public:
  using TapBlock = std::function<void(long)>;

  // Also true while an alert waits for a screen to finish sliding in or out before it shows.
  static bool isAlertVisible();
  // The alert on screen, if any (tests read it and tap its actions).
  static std::shared_ptr<ui::AlertController> visibleAlert();
  static std::shared_ptr<ui::ViewController> presentingForViewController(const std::shared_ptr<ui::ViewController>& vc);

  static std::shared_ptr<UniversalAlert>
  showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      const std::shared_ptr<ui::ViewController>& viewController, const std::optional<std::string>& title,
      const std::optional<std::string>& message, const std::optional<std::string>& cancelTitle,
      const std::optional<std::string>& destructiveTitle, const std::vector<std::string>& otherTitles, TapBlock tap);
  static std::shared_ptr<UniversalAlert>
  showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      const std::optional<std::string>& title, const std::optional<std::string>& message,
      const std::optional<std::string>& cancelTitle, const std::optional<std::string>& destructiveTitle,
      const std::vector<std::string>& otherTitles, TapBlock tap);

  static std::shared_ptr<UniversalAlert> initWithAlert(std::shared_ptr<ui::AlertController> alert);
  // Closes the alert, animated; none of its tap actions runs, then or later.
  void dismiss();
  std::shared_ptr<ui::AlertController> alert() const { return alert_; }

 private:
  std::shared_ptr<ui::AlertController> alert_;
};
