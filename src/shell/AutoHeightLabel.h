#pragma once
// A multi-line label whose preferred maximum layout width follows its own width, so that under constraints
// it grows in height as its text wraps.

#include "platform/ui/Label.h"

class AutoHeightLabel : public ui::Label {
 public:
  AutoHeightLabel() = default;
  std::string className() const override { return "AutoHeightLabel"; }
  void setBounds(const ui::Rect& bounds) override;
};
