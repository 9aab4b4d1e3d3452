#pragma once
// The application's alert facade: at most one alert at a time; a request while an alert is up is
// dropped (nil is returned and its tap block never runs).

#include "shell/AlertViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UniversalAlert {
 public:
  using TapBlock = std::function<void(long)>;

  static bool isAlertVisible();
  // The alert on screen, if any (tests tap its buttons).
  static std::shared_ptr<AlertViewController> visibleAlert();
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

  static std::shared_ptr<UniversalAlert> initWithAlert(std::shared_ptr<AlertViewController> alert);
  void dismiss();
  std::shared_ptr<AlertViewController> alert() const { return alert_; }

 private:
  std::shared_ptr<AlertViewController> alert_;
};
