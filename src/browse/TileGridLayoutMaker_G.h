#pragma once
// The games grid: one 16:9 tile a row on a phone; on a tablet three a row under a block whose first tile
// is two columns wide and two rows high, with the next two tiles stacked beside it. A section too small for
// the block (one or two tiles) gets the plain rows. The device kind is read at every call.

#include "browse/CustomGridLayoutMaker_Evenly.h"

#include <memory>

class TileGridLayoutMaker_G : public CustomGridLayoutMakerProtocol {
 public:
  TileGridLayoutMaker_G();
  const std::shared_ptr<CustomGridLayoutMaker_Evenly>& layoutMakerEvenly() const { return layoutMakerEvenly_; }
  // scale × size plus the gaps between the scaled tiles.
  double sizeForScaleOrginalSize(long scale, double size) const;
  std::vector<ui::Rect> framesForItemsInGridViewWithBoundsNumberOfItemsInSection(const ui::Rect& bounds,
                                                                                long numberOfItems,
                                                                                long section) override;

 private:
  std::shared_ptr<CustomGridLayoutMaker_Evenly> layoutMakerEvenly_;
};
