#pragma once
// The line-based layout: items follow each other across the view and wrap into lines that stack along the
// scroll direction, section after section, each with optional header and footer. Sizes, spacings and insets
// are the layout's properties unless the collection view's delegate is a CollectionViewDelegateFlowLayout that
// answers for a given item or section.
//
// Within a line items are centred across it. A full line (one followed by another in its section) spreads its
// items to both insets; the last line of a section keeps the minimum spacing from the leading inset.

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"

#include <optional>
#include <vector>

namespace ui {

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Every answer is optional: nullopt means "use the layout's property".
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
 public:
  virtual std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                         const IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(CollectionView&,
                                                                               CollectionViewLayout&, long) {
    return std::nullopt;
  }
  virtual std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView&,
                                                                                       CollectionViewLayout&, long) {
    return std::nullopt;
  }
  virtual std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView&,
                                                                                            CollectionViewLayout&,
                                                                                            long) {
    return std::nullopt;
  }
  virtual std::optional<Size> collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView&,
                                                                                  CollectionViewLayout&, long) {
    return std::nullopt;
  }
  virtual std::optional<Size> collectionViewLayoutReferenceSizeForFooterInSection(CollectionView&,
                                                                                  CollectionViewLayout&, long) {
    return std::nullopt;
  }
};

class CollectionViewFlowLayout : public CollectionViewLayout {
 public:
  Size itemSize() const { return itemSize_; }
  void setItemSize(Size s) { itemSize_ = s, invalidateLayout(); }
  double minimumLineSpacing() const { return lineSpacing_; }
  void setMinimumLineSpacing(double v) { lineSpacing_ = v, invalidateLayout(); }
  double minimumInteritemSpacing() const { return interitemSpacing_; }
  void setMinimumInteritemSpacing(double v) { interitemSpacing_ = v, invalidateLayout(); }
  EdgeInsets sectionInset() const { return sectionInset_; }
  void setSectionInset(EdgeInsets v) { sectionInset_ = v, invalidateLayout(); }
  // Only the height counts when scrolling vertically, only the width horizontally.
  Size headerReferenceSize() const { return headerSize_; }
  void setHeaderReferenceSize(Size v) { headerSize_ = v, invalidateLayout(); }
  Size footerReferenceSize() const { return footerSize_; }
  void setFooterReferenceSize(Size v) { footerSize_ = v, invalidateLayout(); }
  CollectionViewScrollDirection scrollDirection() const { return direction_; }
  void setScrollDirection(CollectionViewScrollDirection d) { direction_ = d, invalidateLayout(); }

  void prepareLayout() override;
  Size collectionViewContentSize() override { return contentSize_; }
  std::vector<LayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& rect) override;
  LayoutAttributesPtr layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) override;
  LayoutAttributesPtr layoutAttributesForSupplementaryViewOfKindAtIndexPath(const std::string& kind,
                                                                            const IndexPath& indexPath) override;
  // True when the extent across the scroll direction changes.
  bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) override;

 private:
  Size itemSize_{50, 50};
  double lineSpacing_ = 10;
  double interitemSpacing_ = 10;
  EdgeInsets sectionInset_;
  Size headerSize_;
  Size footerSize_;
  CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;

  Size preparedFor_;
  Size contentSize_;
  std::vector<LayoutAttributesPtr> all_;
  // Per entry of all_: the start and end, along the scroll direction, of its line (or header or footer). Both
  // only grow along the list, so a rectangle's elements are found by binary search.
  std::vector<std::pair<double, double>> bands_;
  std::vector<std::vector<LayoutAttributesPtr>> items_;
  std::vector<LayoutAttributesPtr> headers_;
  std::vector<LayoutAttributesPtr> footers_;
};

}  // namespace ui
