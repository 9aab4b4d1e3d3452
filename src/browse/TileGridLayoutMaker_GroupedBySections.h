#pragma once
// Grouped grids: three 16:9 tiles a row on a tablet, one on a phone; every section the same.
// Phone or tablet is decided once, in the constructor, and kept for every layout pass.

#include "browse/CustomGridLayoutMaker_Evenly.h"

#include <memory>

class TileGridLayoutMaker_GroupedBySections : public CustomGridLayoutMakerProtocol {
 public:
  TileGridLayoutMaker_GroupedBySections();
  const std::shared_ptr<CustomGridLayoutMaker_Evenly>& layoutMakerEvenly() const { return layoutMakerEvenly_; }
  std::vector<ui::Rect> framesForItemsInGridViewWithBoundsNumberOfItemsInSection(const ui::Rect& bounds,
                                                                                long numberOfItems,
                                                                                long section) override;

 private:
  std::shared_ptr<CustomGridLayoutMaker_Evenly> layoutMakerEvenly_;
};
