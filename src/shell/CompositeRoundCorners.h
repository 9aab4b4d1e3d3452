#pragma once
// Rounds chosen corners of a view. Sides and single corners are cut with a shape mask made for the view's
// bounds of the moment (call again after a size change); "all corners" uses the layer's own corner radius
// and clipping, which follow size changes by themselves.

#include "platform/ui/View.h"

class CompositeRoundCorners {
 public:
  enum CompositeCorner : long {
    CompositeCornerTop = 0,
    CompositeCornerLeft = 1,
    CompositeCornerBottom = 2,
    CompositeCornerRight = 3,
    CompositeCornerTopLeft = 4,
    CompositeCornerTopRight = 5,
    CompositeCornerBottomLeft = 6,
    CompositeCornerBottomRight = 7,
    CompositeCornerAll = 8,
  };

  // Corner bits (top-left 1, top-right 2, bottom-left 4, bottom-right 8); every bit set for other values.
  static unsigned long getRectCornerFromEnum(long corner);
  static void roundCornersWithRadius(ui::View& view, long corner, double radius);
};
