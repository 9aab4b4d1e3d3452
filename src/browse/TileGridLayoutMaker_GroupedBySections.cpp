/*
 * Leaves all frame arithmetic to one even layout maker, owned here and shared through the
 * accessor, so a caller that changes its settings there changes them for this grid's later layout
 * passes too.
 */
#include "browse/TileGridLayoutMaker_GroupedBySections.h"

#include "shell/DeviceUtility.h"

TileGridLayoutMaker_GroupedBySections::TileGridLayoutMaker_GroupedBySections()
    : layoutMakerEvenly_(std::make_shared<CustomGridLayoutMaker_Evenly>()) {
  layoutMakerEvenly_->setNumberOfItemsPerRow(DeviceUtility::isTablet() ? 3 : 1);
  layoutMakerEvenly_->setAspectRatioOfItems(16.0 / 9.0);
  layoutMakerEvenly_->setSpacingBetweenItems(10);
}

std::vector<ui::Rect> TileGridLayoutMaker_GroupedBySections::framesForItemsInGridViewWithBoundsNumberOfItemsInSection(
    const ui::Rect& bounds, long numberOfItems, long section) {
  return layoutMakerEvenly_->framesForItemsInGridViewWithBoundsNumberOfItemsInSection(bounds, numberOfItems, section);
}
