/*
 * Rounds corners in one of two ways: values 0 to 7 become corner bits for a rounded path in a
 * shape mask, and other values set the layer's own radius and clipping.
 */
#include "shell/CompositeRoundCorners.h"

#include "platform/ui/Layer.h"

unsigned long CompositeRoundCorners::getRectCornerFromEnum(long corner) {
  switch (corner) {
    case CompositeCornerTop: return ui::LayerCornerTopLeft | ui::LayerCornerTopRight;
    case CompositeCornerLeft: return ui::LayerCornerTopLeft | ui::LayerCornerBottomLeft;
    case CompositeCornerBottom: return ui::LayerCornerBottomLeft | ui::LayerCornerBottomRight;
    case CompositeCornerRight: return ui::LayerCornerTopRight | ui::LayerCornerBottomRight;
    case CompositeCornerTopLeft: return ui::LayerCornerTopLeft;
    case CompositeCornerTopRight: return ui::LayerCornerTopRight;
    case CompositeCornerBottomLeft: return ui::LayerCornerBottomLeft;
    case CompositeCornerBottomRight: return ui::LayerCornerBottomRight;
    // All bits set includes the four corner bits, so 8 and unknown values read as all corners.
    default: return ~0ul;
  }
}

void CompositeRoundCorners::roundCornersWithRadius(ui::View& view, long corner, double radius) {
  if (corner >= CompositeCornerTop && corner <= CompositeCornerBottomRight) {
    auto bounds = view.bounds();
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->setFrame(bounds);
    // For CompositeCornerTop the bits are 1 | 2 = 3, so the two lower corners of the path stay
    // square.
    mask->setPath(ui::BezierPath::bezierPathWithRoundedRectByRoundingCornersCornerRadii(
        bounds, unsigned(getRectCornerFromEnum(corner)), ui::Size{radius, radius}));
    view.layer()->setMask(mask);
    return;
  }
  view.layer()->setCornerRadius(radius);
  view.layer()->setMasksToBounds(true);
}
