#pragma once
// A button whose touch area reaches beyond its frame by a padding on each side (positive values enlarge it),
// with an optional tinted overlay that shows the area.

#include "platform/ui/Button.h"

class ExpandedButton : public ui::Button {
 public:
  static std::shared_ptr<ExpandedButton> initWithFrame(const ui::Rect& frame);
  explicit ExpandedButton(const ui::Rect& frame = {});
  std::string className() const override { return "ExpandedButton"; }

  ui::EdgeInsets hitAreaPadding() const { return hitAreaPadding_; }
  void setHitAreaPadding(ui::EdgeInsets padding);
  bool debugDraw() const { return debugDraw_; }
  void setDebugDraw(bool debugDraw);
  std::shared_ptr<ui::View> debugView() const { return debugView_; }

  // The button itself anywhere in the touch area (never a subview), nothing outside it.
  std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* event) override;
  // The touch area, so that a touch that began in it also ends inside the button.
  bool pointInside(ui::Point point, const ui::Event* event) const override;
  void layoutSubviews() override;
  void drawDebugLayer();

 private:
  ui::Rect hitArea() const;
  ui::EdgeInsets hitAreaPadding_;
  bool debugDraw_ = false;
  std::shared_ptr<ui::View> debugView_;
};
