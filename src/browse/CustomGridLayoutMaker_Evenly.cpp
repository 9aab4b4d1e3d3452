/*
 * Fills rows from left to right with equal tiles, whose width is what the gaps leave over.
 */
#include "browse/CustomGridLayoutMaker_Evenly.h"

std::vector<ui::Rect> CustomGridLayoutMaker_Evenly::framesForItemsInGridViewWithBoundsNumberOfItemsInSection(
    const ui::Rect& bounds, long numberOfItems, long) {
  std::vector<ui::Rect> frames;
  long n = numberOfItemsPerRow_;
  if (numberOfItems <= 0 || n <= 0 || aspectRatioOfItems_ == 0) return frames;
  double s = spacingBetweenItems_;
  // With 320 points, 2 per row and a gap of 10, w is (320 - 30) / 2 = 145, so the second column
  // starts at 165.
  double w = (bounds.width() - static_cast<double>(n + 1) * s) / static_cast<double>(n);
  double h = w / aspectRatioOfItems_;
  frames.reserve(static_cast<size_t>(numberOfItems));
  for (long k = 0; k < numberOfItems; ++k) {
    double column = static_cast<double>(k % n);
    double row = static_cast<double>(k / n);
    frames.emplace_back(s + column * (w + s), s + row * (h + s), w, h);
  }
  return frames;
}
