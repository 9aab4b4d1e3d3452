/*
 * Pins section headers on top of what the base flow layout computes. A query for a rectangle takes
 * the base's elements, drops its section headers and adds pinned ones for the sections with a cell
 * in the rectangle. Both header routines start from the base attributes and shift a copy by the
 * current content offset, so their result is right only for the offset at which they were asked.
 * The scroll direction picks between them.
 */
#include "browse/CustomTrayViewRowFixedHeaderLayout.h"

#include <algorithm>
#include <limits>
#include <set>

using namespace ui;

std::vector<LayoutAttributesPtr> CustomTrayViewRowFixedHeaderLayout::layoutAttributesForElementsInRect(const Rect& rect) {
  std::vector<LayoutAttributesPtr> out;
  // A set, so a section with many cells in view gets one header.
  std::set<long> sections;
  for (const auto& a : CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect)) {
    if (a->representedElementCategory() == CollectionElementCategory::Cell) sections.insert(a->indexPath().section);
    bool header = a->representedElementCategory() == CollectionElementCategory::SupplementaryView &&
                  a->representedElementKind() == kCollectionElementKindSectionHeader;
    // The base's own headers are left out here; keeping them would give the same index path two
    // sets of attributes.
    if (!header) out.push_back(a);
  }
  if (scrollDirection() == CollectionViewScrollDirection::Horizontal) {
    for (long s : sections) {
      if (auto h = layoutAttributesForSupplementaryViewOfKindAtIndexPath(kCollectionElementKindSectionHeader, {s, 0}))
        out.push_back(h);
    }
  } else if (!sections.empty()) {
    // A vertical list has one pinned header, that of section 0, whichever sections are in view.
    if (auto h = mainHeaderLayoutAttributes()) out.push_back(h);
  }
  return out;
}

LayoutAttributesPtr CustomTrayViewRowFixedHeaderLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(
    const std::string& kind, const IndexPath& indexPath) {
  // Other kinds, such as footers, keep the base placement.
  if (kind != kCollectionElementKindSectionHeader) {
    return CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(kind, indexPath);
  }
  return scrollDirection() == CollectionViewScrollDirection::Vertical ? mainHeaderLayoutAttributes()
                                                                       : rowHeaderLayoutAttributesAtIndexPath(indexPath);
}

// Start and end attributes are the pinned ones, so a header that comes or goes during an update
// does not travel from or to its unpinned place.
LayoutAttributesPtr CustomTrayViewRowFixedHeaderLayout::initialLayoutAttributesForAppearingSupplementaryElementOfKindAtIndexPath(
    const std::string& kind, const IndexPath& indexPath) {
  return layoutAttributesForSupplementaryViewOfKindAtIndexPath(kind, indexPath);
}

LayoutAttributesPtr CustomTrayViewRowFixedHeaderLayout::finalLayoutAttributesForDisappearingSupplementaryElementOfKindAtIndexPath(
    const std::string& kind, const IndexPath& indexPath) {
  return layoutAttributesForSupplementaryViewOfKindAtIndexPath(kind, indexPath);
}

LayoutAttributesPtr CustomTrayViewRowFixedHeaderLayout::mainHeaderLayoutAttributes() {
  // Named through the base class: the override would come straight back here and never end.
  auto base = CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(
      kCollectionElementKindSectionHeader, {0, 0});
  if (!base) return nullptr;
  // A copy is moved, leaving the base's attributes as they were for the next calculation.
  auto a = base->copy();
  auto cv = collectionView();
  double oy = cv ? cv->contentOffset().y : 0;
  Rect f = a->frame();
  // With a header 300 high at 0, an offset of 100 gives top 100 and height 200; at 400 the height
  // stops at 0. A negative offset, the list pulled down, keeps the base frame.
  if (oy >= 0) a->setFrame({f.minX(), std::max(oy, f.minY()), f.width(), std::max(0.0, f.height() - oy)});
  a->setZIndex(kMainHeaderZIndex);
  return a;
}

LayoutAttributesPtr CustomTrayViewRowFixedHeaderLayout::rowHeaderLayoutAttributesAtIndexPath(const IndexPath& p) {
  auto base =
      CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(kCollectionElementKindSectionHeader, p);
  if (!base) return nullptr;
  auto a = base->copy();
  auto cv = collectionView();
  double ox = cv ? cv->contentOffset().x : 0;
  // The last section has no following header, so infinity leaves its column without a right limit.
  double next = std::numeric_limits<double>::infinity();
  if (auto following = CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(
          kCollectionElementKindSectionHeader, {p.section + 1, 0})) {
    next = following->frame().minX();
  }
  Rect f = a->frame();
  // A column 40 wide at 500, with the next header at 1200, stays at 500 for offset 200, sits at
  // 700 for offset 700, and at 1190 is held at 1160, pushed out by the next one.
  if (ox >= 0) a->setFrame({std::min(std::max(ox, f.minX()), next - f.width()), f.minY(), f.width(), f.height()});
  a->setZIndex(kRowHeaderZIndex);
  return a;
}
