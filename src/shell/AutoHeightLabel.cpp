/*
 * Copies a changed width into the wrapping width and asks for new constraints.
 */
#include "shell/AutoHeightLabel.h"

void AutoHeightLabel::setBounds(const ui::Rect& bounds) {
  ui::Label::setBounds(bounds);
  if (this->bounds().width() != preferredMaxLayoutWidth()) {
    setPreferredMaxLayoutWidth(this->bounds().width());
    setNeedsUpdateConstraints();
  }
}
