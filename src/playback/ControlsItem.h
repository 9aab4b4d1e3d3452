#pragma once
// One control as an item of a controls bar: the control is its only subview, pinned to its edges; a bar
// places items by their width and margin only.

#include "platform/ui/View.h"

#include <memory>

class ControlsItem : public ui::View {
 public:
  static std::shared_ptr<ControlsItem> createItemWithViewWidthMargin(const std::shared_ptr<ui::View>& view,
                                                                     double width, double margin);
  std::string className() const override { return "ControlsItem"; }

  double width() const { return width_; }
  void setWidth(double w) { width_ = w; }
  double margin() const { return margin_; }
  void setMargin(double m) { margin_ = m; }

 private:
  double width_ = 0;
  double margin_ = 0;
};
