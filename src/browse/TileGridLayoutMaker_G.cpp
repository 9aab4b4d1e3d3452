/*
 * Lays out 16:9 tiles in even rows and, on a tablet with at least three tiles, turns the first
 * three into one large tile with two small ones stacked beside it. The even frames supply sizes
 * and columns; only the positions are reworked.
 */
#include "browse/TileGridLayoutMaker_G.h"

#include "shell/DeviceUtility.h"

TileGridLayoutMaker_G::TileGridLayoutMaker_G() : layoutMakerEvenly_(std::make_shared<CustomGridLayoutMaker_Evenly>()) {
  layoutMakerEvenly_->setNumberOfItemsPerRow(DeviceUtility::isTablet() ? 3 : 1);
  layoutMakerEvenly_->setAspectRatioOfItems(16.0 / 9.0);
  layoutMakerEvenly_->setSpacingBetweenItems(10);
}

// Includes the gaps that a scaled tile covers, so its edges line up with the plain tiles next to
// it.
double TileGridLayoutMaker_G::sizeForScaleOrginalSize(long scale, double size) const {
  return static_cast<double>(scale) * size + static_cast<double>(scale - 1) * layoutMakerEvenly_->spacingBetweenItems();
}

std::vector<ui::Rect> TileGridLayoutMaker_G::framesForItemsInGridViewWithBoundsNumberOfItemsInSection(
    const ui::Rect& bounds, long numberOfItems, long section) {
  auto e = layoutMakerEvenly_->framesForItemsInGridViewWithBoundsNumberOfItemsInSection(bounds, numberOfItems, section);
  // The block needs its three tiles; with fewer the plain rows keep every tile inside the section.
  if (!DeviceUtility::isTablet() || e.size() < 3) return e;
  double s = layoutMakerEvenly_->spacingBetweenItems();
  std::vector<ui::Rect> frames;
  frames.reserve(e.size());
  ui::Rect big(e[0].x(), e[0].y(), sizeForScaleOrginalSize(2, e[0].width()), sizeForScaleOrginalSize(2, e[0].height()));
  ui::Rect second(big.maxX() + s, e[1].y(), e[1].width(), e[1].height());
  ui::Rect third(second.x(), second.maxY() + s, e[2].width(), e[2].height());
  frames.push_back(big);
  frames.push_back(second);
  frames.push_back(third);
  // The third tile ends level with the big one, so this clears both.
  double y = third.maxY() + s;
  for (size_t k = 3; k < e.size(); ++k) {
    // k = 3 to 5 share the first row; y first moves at k = 6.
    if (k > 3 && (k - 3) % 3 == 0) y += second.height() + s;
    frames.emplace_back(e[k].x(), y, e[k].width(), e[k].height());
  }
  return frames;
}
