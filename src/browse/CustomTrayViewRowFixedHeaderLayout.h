#pragma once
// The flow layout of trays and their rows, with pinned section headers. Vertical (the tray): the header
// above the first row stays at the top of the visible area, losing as much height as the list has
// scrolled, drawn behind the rows. Horizontal (a row): each row's title column stays at the row's leading
// edge, drawn over the tiles that pass beneath it, and moves with the content only when bouncing past
// the start.

#include "platform/ui/CollectionViewFlowLayout.h"

class CustomTrayViewRowFixedHeaderLayout : public ui::CollectionViewFlowLayout {
 public:
  std::vector<ui::LayoutAttributesPtr> layoutAttributesForElementsInRect(const ui::Rect& rect) override;
  ui::LayoutAttributesPtr layoutAttributesForSupplementaryViewOfKindAtIndexPath(const std::string& kind,
                                                                              const ui::IndexPath& indexPath) override;
  ui::LayoutAttributesPtr initialLayoutAttributesForAppearingSupplementaryElementOfKindAtIndexPath(
      const std::string& kind, const ui::IndexPath& indexPath) override;
  ui::LayoutAttributesPtr finalLayoutAttributesForDisappearingSupplementaryElementOfKindAtIndexPath(
      const std::string& kind, const ui::IndexPath& indexPath) override;
  // Every scroll step places the pinned headers again.
  bool shouldInvalidateLayoutForBoundsChange(const ui::Rect& newBounds) override { return true; }

  ui::LayoutAttributesPtr mainHeaderLayoutAttributes();
  ui::LayoutAttributesPtr rowHeaderLayoutAttributesAtIndexPath(const ui::IndexPath& indexPath);

  static constexpr long kMainHeaderZIndex = -1024;
  static constexpr long kRowHeaderZIndex = 1024;
};
