#pragma once
// Turns a grid section's item count and the grid's bounds into the frames of that section's items, one per
// item in item order, measured from the top-left corner of the section's item area. The grid stacks the
// sections and places the items there; the screen that builds a grid owns its maker.

#include "platform/ui/Geometry.h"

#include <vector>

class CustomGridLayoutMakerProtocol {
 public:
  virtual ~CustomGridLayoutMakerProtocol() = default;
  virtual std::vector<ui::Rect> framesForItemsInGridViewWithBoundsNumberOfItemsInSection(const ui::Rect& bounds,
                                                                                        long numberOfItems,
                                                                                        long section) = 0;
};
