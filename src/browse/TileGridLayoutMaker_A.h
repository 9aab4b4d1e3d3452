#pragma once
// Show tiles: four square tiles a row on a tablet, two on a phone.
// Phone or tablet is decided once, in the constructor, and kept for every layout pass.

#include "browse/CustomGridLayoutMaker_Evenly.h"

#include <memory>

class TileGridLayoutMaker_A : public CustomGridLayoutMakerProtocol {
 public:
  TileGridLayoutMaker_A();
  const std::shared_ptr<CustomGridLayoutMaker_Evenly>& layoutMakerEvenly() const { return layoutMakerEvenly_; }
  std::vector<ui::Rect> framesForItemsInGridViewWithBoundsNumberOfItemsInSection(const ui::Rect& bounds,
                                                                                long numberOfItems,
                                                                                long section) override;

 private:
  std::shared_ptr<CustomGridLayoutMaker_Evenly> layoutMakerEvenly_;
};
