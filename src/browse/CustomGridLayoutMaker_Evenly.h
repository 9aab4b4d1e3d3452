#pragma once
// Rows of equal tiles: a fixed number per row, a fixed shape, and the same gap between tiles as around them
// (no gap below the last row: the next section starts right under it).

#include "browse/CustomGridLayoutMakerProtocol.h"

class CustomGridLayoutMaker_Evenly : public CustomGridLayoutMakerProtocol {
 public:
  double spacingBetweenItems() const { return spacingBetweenItems_; }
  void setSpacingBetweenItems(double v) { spacingBetweenItems_ = v; }
  // Width over height.
  double aspectRatioOfItems() const { return aspectRatioOfItems_; }
  void setAspectRatioOfItems(double v) { aspectRatioOfItems_ = v; }
  long numberOfItemsPerRow() const { return numberOfItemsPerRow_; }
  void setNumberOfItemsPerRow(long v) { numberOfItemsPerRow_ = v; }

  std::vector<ui::Rect> framesForItemsInGridViewWithBoundsNumberOfItemsInSection(const ui::Rect& bounds,
                                                                                long numberOfItems,
                                                                                long section) override;

 private:
  double spacingBetweenItems_ = 10;
  double aspectRatioOfItems_ = 1;
  long numberOfItemsPerRow_ = 2;
};
