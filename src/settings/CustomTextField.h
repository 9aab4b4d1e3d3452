#pragma once
// A text field for entries that a picker fills rather than the keyboard: its text sits 12 points in from the
// left edge (also while editing), it offers no edit menu, and it can hide its caret.

#include "platform/ui/TextField.h"

#include <string>

class CustomTextField : public ui::TextField {
 public:
  static constexpr double kLeftInset = 12;

  using ui::TextField::TextField;
  std::string className() const override { return "CustomTextField"; }

  bool hideCaret() const { return hideCaret_; }
  void setHideCaret(bool v) { hideCaret_ = v; setNeedsDisplay(); }

  ui::Rect caretRectForPosition(size_t position) const override;
  ui::Rect textRectForBounds(const ui::Rect& bounds) const override;
  ui::Rect editingRectForBounds(const ui::Rect& bounds) const override;
  bool canPerformActionWithSender(const std::string& action, const void* sender) const override;

 private:
  bool hideCaret_ = false;
};
