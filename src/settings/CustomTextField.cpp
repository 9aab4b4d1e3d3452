/*
 * Overrides the questions a text field asks about its caret, text area and edit actions, with one
 * inset rectangle shared by shown and edited text.
 */
#include "settings/CustomTextField.h"

ui::Rect CustomTextField::caretRectForPosition(size_t position) const {
  if (hideCaret_) return ui::Rect{0, 0, 0, 0};
  return ui::TextField::caretRectForPosition(position);
}

ui::Rect CustomTextField::textRectForBounds(const ui::Rect& b) const {
  // The width shrinks by the inset, so the right edge stays: a field 100 wide gives 88 starting at
  // 12.
  return ui::Rect{b.x() + kLeftInset, b.y(), b.width() - kLeftInset, b.height()};
}

ui::Rect CustomTextField::editingRectForBounds(const ui::Rect& b) const { return textRectForBounds(b); }

bool CustomTextField::canPerformActionWithSender(const std::string&, const void*) const { return false; }
