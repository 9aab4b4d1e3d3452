#pragma once
// The alert presenter's alert: a title, a message and buttons (cancel, destructive, others). A tap
// reports the button by index alone: cancel 0, destructive 1, the others from 2, and closes the alert.
// (Stands in for the toolkit's alert controller until the view toolkit has one.)

#include "platform/ui/ViewController.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class AlertViewController : public ui::ViewController {
 public:
  std::string className() const override { return "AlertController"; }

  std::optional<std::string> title, message, cancelTitle, destructiveTitle;
  std::vector<std::string> otherTitles;
  std::function<void(long)> tapBlock;

  // The titles in the order shown.
  std::vector<std::string> buttonTitles() const;
  // Taps a button by its index (0 cancel, 1 destructive, 2... others); false when there is no such button.
  bool tapButtonAtIndex(long index);
  bool isDismissed() const { return dismissed_; }
  // Closes the alert without a button (no tap action runs).
  void dismissWithoutAction();

 private:
  bool dismissed_ = false;
};
