/*
 * Sets up an evenly spacing maker once, with square items and gaps of 10, and passes every layout
 * request on to it unchanged, so all the frame arithmetic lives in that maker.
 */
#include "browse/TileGridLayoutMaker_A.h"

#include "shell/DeviceUtility.h"

TileGridLayoutMaker_A::TileGridLayoutMaker_A() : layoutMakerEvenly_(std::make_shared<CustomGridLayoutMaker_Evenly>()) {
  layoutMakerEvenly_->setNumberOfItemsPerRow(DeviceUtility::isTablet() ? 4 : 2);
  layoutMakerEvenly_->setAspectRatioOfItems(1);
  layoutMakerEvenly_->setSpacingBetweenItems(10);
}

std::vector<ui::Rect> TileGridLayoutMaker_A::framesForItemsInGridViewWithBoundsNumberOfItemsInSection(
    const ui::Rect& bounds, long numberOfItems, long section) {
  return layoutMakerEvenly_->framesForItemsInGridViewWithBoundsNumberOfItemsInSection(bounds, numberOfItems, section);
}
