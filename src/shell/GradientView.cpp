/*
 * Keeps colours and direction in the backing layer and nowhere else, so the getters read back what
 * the setters wrote there.
 */
#include "shell/GradientView.h"

GradientView::GradientView() : GradientView(ui::Rect()) {}

GradientView::GradientView(const ui::Rect& frame) : ui::View(frame, std::make_shared<ui::GradientLayer>()) {}

std::shared_ptr<GradientView> GradientView::initWithFrame(const ui::Rect& frame) {
  // The constructor is private, which std::make_shared cannot reach.
  return std::shared_ptr<GradientView>(new GradientView(frame));
}

std::shared_ptr<ui::GradientLayer> GradientView::gradientLayer() const {
  // The cast holds because the constructor hands a GradientLayer to the base view.
  return std::static_pointer_cast<ui::GradientLayer>(layer());
}

std::vector<ui::Color> GradientView::colors() const { return gradientLayer()->colors(); }

void GradientView::setColors(std::vector<ui::Color> colors) {
  gradientLayer()->setColors(std::move(colors));
  setNeedsDisplay();
}

bool GradientView::isHorizontal() const {
  auto layer = gradientLayer();
  // Only the exact points set by setHorizontal match; any other direction reads as not horizontal.
  return layer->startPoint() == ui::Point{0, 0.5} && layer->endPoint() == ui::Point{1, 0.5};
}

void GradientView::setHorizontal(bool horizontal) {
  auto layer = gradientLayer();
  layer->setStartPoint(horizontal ? ui::Point{0, 0.5} : ui::Point{0.5, 0});
  layer->setEndPoint(horizontal ? ui::Point{1, 0.5} : ui::Point{0.5, 1});
  setNeedsDisplay();
}
