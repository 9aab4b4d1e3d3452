#pragma once
// A view whose whole surface is a gradient through two or more colours, top to bottom unless made
// horizontal. The gradient is the view's own backing layer, so it follows the view's size.

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

class GradientView : public ui::View {
 public:
  GradientView();
  static std::shared_ptr<GradientView> initWithFrame(const ui::Rect& frame);
  std::string className() const override { return "GradientView"; }

  std::shared_ptr<ui::GradientLayer> gradientLayer() const;
  std::vector<ui::Color> colors() const;
  void setColors(std::vector<ui::Color> colors);
  bool isHorizontal() const;
  void setHorizontal(bool horizontal);

 private:
  explicit GradientView(const ui::Rect& frame);
};
