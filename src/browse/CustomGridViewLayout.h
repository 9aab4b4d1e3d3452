#pragma once
// The layout of the tile grid: sections stacked top to bottom, each section's header (when it has one) then
// its items at the frames its layout maker gives; the next section starts right under the last item of the
// one before. An optional main header (section 0) stays pinned to the top of the visible area behind
// everything while the sections scroll over it, and a cover in the grid's background colour grows over its
// lower part as far as the content has passed. Everything depends on the scroll offset, so every scroll step
// rebuilds the whole list.

#include "browse/CustomGridLayoutMakerProtocol.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"

#include <memory>
#include <optional>
#include <vector>

// The cover over the passed part of the main header. Every cover takes the colour the layout last set for
// the class when it is made.
class CustomGridViewSectionBackgroundColorView : public ui::CollectionReusableView {
 public:
  explicit CustomGridViewSectionBackgroundColorView(const ui::Rect& frame);
  std::string className() const override { return "CustomGridViewSectionBackgroundColorView"; }
  static void setSectionBackgroundColor(std::optional<ui::Color> color);
  static std::optional<ui::Color> sectionBackgroundColor();
};

class CustomGridViewLayout : public ui::CollectionViewLayout {
 public:
  static constexpr const char* kDecorationKind = "GridViewSectionBackgroundColorView";
  static constexpr long kMainHeaderZIndex = -1024;
  static constexpr long kCoverZIndex = -2;

  static std::shared_ptr<CustomGridViewLayout> initWithLayoutMaker(std::weak_ptr<CustomGridLayoutMakerProtocol> maker);

  bool hasHeaderView() const { return hasHeaderView_; }
  void setHasHeaderView(bool v) { hasHeaderView_ = v; }
  std::shared_ptr<CustomGridLayoutMakerProtocol> layoutMaker() const { return layoutMaker_.lock(); }
  const std::vector<ui::LayoutAttributesPtr>& allLayoutAttributes() const { return allLayoutAttributes_; }

  void prepareLayout() override;
  ui::Size collectionViewContentSize() override;
  std::vector<ui::LayoutAttributesPtr> layoutAttributesForElementsInRect(const ui::Rect& rect) override;
  ui::LayoutAttributesPtr layoutAttributesForItemAtIndexPath(const ui::IndexPath& indexPath) override;
  ui::LayoutAttributesPtr layoutAttributesForSupplementaryViewOfKindAtIndexPath(const std::string& kind,
                                                                                const ui::IndexPath& indexPath) override;
  ui::LayoutAttributesPtr layoutAttributesForDecorationViewOfKindAtIndexPath(const std::string& kind,
                                                                             const ui::IndexPath& indexPath) override;
  bool shouldInvalidateLayoutForBoundsChange(const ui::Rect&) override { return true; }
  void prepareForCollectionViewUpdates(const std::vector<ui::CollectionViewUpdateItem>& updateItems) override;
  void finalizeCollectionViewUpdates() override;
  ui::LayoutAttributesPtr initialLayoutAttributesForAppearingItemAtIndexPath(const ui::IndexPath& indexPath) override;

 private:
  void setupLayoutAttributesForAllItems();
  // Height of the section's header from the collection view's flow delegate (0 without one).
  double headerHeightForSection(ui::CollectionView& cv, long section);
  ui::LayoutAttributesPtr mainHeaderLayoutAttributes();
  ui::LayoutAttributesPtr mainHeaderCoverForFrame(const ui::Rect& frame);
  ui::LayoutAttributesPtr find(ui::CollectionElementCategory category, const std::string& kind,
                               const ui::IndexPath& indexPath) const;

  bool hasHeaderView_ = false;
  std::weak_ptr<CustomGridLayoutMakerProtocol> layoutMaker_;
  std::vector<ui::LayoutAttributesPtr> allLayoutAttributes_;
  std::vector<ui::IndexPath> updatedIndexPaths_;
  ui::Size contentSize_;
};
