/*
 * Stacks the sections of a collection view from top to bottom and keeps the result as one flat
 * list of attributes. Each prepareLayout builds that list anew from the current scroll offset, the
 * flow delegate's header heights and the layout maker's frames; the lookup methods then only
 * search or return it. The colour of the cover travels apart from the list, through a static value
 * that is written while the cover's attributes are made and read when a cover view is constructed.
 */
#include "browse/CustomGridViewLayout.h"

#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

using namespace ui;

namespace {
std::optional<Color>& classColor() {
  static std::optional<Color> color;
  return color;
}
}  // namespace

CustomGridViewSectionBackgroundColorView::CustomGridViewSectionBackgroundColorView(const Rect& frame)
    : CollectionReusableView(frame) {
  // Read once, at construction: a cover that already exists keeps its colour when the shared value
  // changes later.
  setBackgroundColor(classColor());
}

void CustomGridViewSectionBackgroundColorView::setSectionBackgroundColor(std::optional<Color> color) {
  classColor() = color;
}

std::optional<Color> CustomGridViewSectionBackgroundColorView::sectionBackgroundColor() { return classColor(); }

std::shared_ptr<CustomGridViewLayout> CustomGridViewLayout::initWithLayoutMaker(
    std::weak_ptr<CustomGridLayoutMakerProtocol> maker) {
  auto layout = std::make_shared<CustomGridViewLayout>();
  // Held weakly, so the caller must keep the maker alive; once it is gone, sections are laid out
  // without items.
  layout->layoutMaker_ = std::move(maker);
  layout->registerClassForDecorationViewOfKind<CustomGridViewSectionBackgroundColorView>(kDecorationKind);
  return layout;
}

void CustomGridViewLayout::prepareLayout() {
  CollectionViewLayout::prepareLayout();
  setupLayoutAttributesForAllItems();
}

double CustomGridViewLayout::headerHeightForSection(CollectionView& cv, long section) {
  // The height counts as 0 when the delegate is not a flow delegate or gives no size, and a
  // negative height is raised to 0, so a header cannot pull the following content upwards.
  auto delegate = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv.delegate());
  if (!delegate) return 0;
  auto size = delegate->collectionViewLayoutReferenceSizeForHeaderInSection(cv, *this, section);
  return size ? std::max(0.0, size->height) : 0;
}

void CustomGridViewLayout::setupLayoutAttributesForAllItems() {
  std::vector<LayoutAttributesPtr> all;
  auto cv = collectionView();
  if (!cv) {
    allLayoutAttributes_.clear();
    contentSize_ = {};
    return;
  }
  double y = 0;
  double widest = 0;
  auto maker = layoutMaker();
  long sections = cv->numberOfSections();
  for (long i = 0; i < sections; ++i) {
    if (i == 0 && hasHeaderView_) {
      if (auto header = mainHeaderLayoutAttributes()) {
        all.push_back(mainHeaderCoverForFrame(header->frame()));
        all.push_back(header);
        // The pinned header's frame moves with the scroll offset, so y advances by the height
        // alone: with a height of 300 and an offset of 150 the frame ends at 450, while the next
        // section still starts at 300.
        y += headerHeightForSection(*cv, 0);
      }
    } else if (double h = headerHeightForSection(*cv, i); h > 0) {
      auto header = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKindWithIndexPath(
          kCollectionElementKindSectionHeader, {i, 0});
      header->setFrame({0, y, cv->bounds().width(), h});
      all.push_back(header);
      y += h;
    }
    long count = cv->numberOfItemsInSection(i);
    if (count <= 0 || !maker) continue;
    auto frames = maker->framesForItemsInGridViewWithBoundsNumberOfItemsInSection(cv->bounds(), count, i);
    // The maker may return more or fewer frames than items; only an item that has a frame gets
    // attributes.
    for (size_t j = 0; j < frames.size() && static_cast<long>(j) < count; ++j) {
      Rect moved(frames[j].x(), frames[j].y() + y, frames[j].width(), frames[j].height());
      auto item = CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath({i, static_cast<long>(j)});
      item->setFrame(moved.integral());
      widest = std::max(widest, item->frame().maxX());
      all.push_back(item);
    }
    // The next section starts right under this section's last item, whatever the others' extent.
    if (!frames.empty()) y += frames[std::min(frames.size(), static_cast<size_t>(count)) - 1].maxY();
  }
  contentSize_ = {widest, y};
  allLayoutAttributes_ = std::move(all);
}

LayoutAttributesPtr CustomGridViewLayout::mainHeaderLayoutAttributes() {
  auto cv = collectionView();
  if (!cv) return nullptr;
  double height = headerHeightForSection(*cv, 0);
  auto a = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKindWithIndexPath(
      kCollectionElementKindSectionHeader, {0, 0});
  double oy = cv->contentOffset().y;
  // Pinned to the top of the visible area, also while pulled past the top.
  a->setFrame({0, oy < 0 ? oy : std::max(oy, 0.0), cv->bounds().width(), height});
  // -1024 lies below the cover's -2, so the cover is drawn over the header.
  a->setZIndex(kMainHeaderZIndex);
  return a;
}

LayoutAttributesPtr CustomGridViewLayout::mainHeaderCoverForFrame(const Rect& f) {
  auto cv = collectionView();
  auto grid = cv ? cv->superview() : nullptr;
  CustomGridViewSectionBackgroundColorView::setSectionBackgroundColor(grid ? grid->backgroundColor() : std::nullopt);
  double oy = cv ? cv->contentOffset().y : 0;
  auto a = CollectionViewLayoutAttributes::layoutAttributesForDecorationViewOfKindWithIndexPath(kDecorationKind, {0, 0});
  // The cover ends level with the header: a header at y 150 with height 300 and an offset of 150
  // give a cover from 300 to 450. Its top stays at 300 as the offset grows, because f.y() grows
  // with it.
  a->setFrame({f.x(), f.y() + f.height() - oy, f.width(), oy});
  a->setZIndex(kCoverZIndex);
  // At offset 0 the cover has no height, and past the top the height is negative; alpha 0 hides it
  // in both cases.
  a->setAlpha(oy > 0 ? 1 : 0);
  return a;
}

Size CustomGridViewLayout::collectionViewContentSize() {
  // A grid without content reports the visible size instead, and keeps it until the next build.
  if (contentSize_.height == 0) {
    if (auto cv = collectionView()) contentSize_ = cv->bounds().size;
  }
  return contentSize_;
}

std::vector<LayoutAttributesPtr> CustomGridViewLayout::layoutAttributesForElementsInRect(const Rect&) {
  return allLayoutAttributes_;
}

// A linear search that returns the list's own entry, not a copy, so changing the result changes
// the layout.
LayoutAttributesPtr CustomGridViewLayout::find(CollectionElementCategory category, const std::string& kind,
                                               const IndexPath& indexPath) const {
  for (const auto& a : allLayoutAttributes_) {
    if (a->representedElementCategory() == category && a->representedElementKind() == kind && a->indexPath() == indexPath)
      return a;
  }
  return nullptr;
}

LayoutAttributesPtr CustomGridViewLayout::layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) {
  return find(CollectionElementCategory::Cell, "", indexPath);
}

LayoutAttributesPtr CustomGridViewLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(
    const std::string& kind, const IndexPath& indexPath) {
  return find(CollectionElementCategory::SupplementaryView, kind, indexPath);
}

LayoutAttributesPtr CustomGridViewLayout::layoutAttributesForDecorationViewOfKindAtIndexPath(
    const std::string& kind, const IndexPath& indexPath) {
  return find(CollectionElementCategory::DecorationView, kind, indexPath);
}

void CustomGridViewLayout::prepareForCollectionViewUpdates(const std::vector<CollectionViewUpdateItem>& updateItems) {
  CollectionViewLayout::prepareForCollectionViewUpdates(updateItems);
  for (const auto& item : updateItems) {
    bool wanted = item.updateAction() == CollectionUpdateAction::Insert || item.updateAction() == CollectionUpdateAction::Reload;
    // Whole inserted sections come with item 0 only as a marker; only single items fade.
    if (wanted && item.indexPathAfterUpdate() && item.indexPathAfterUpdate()->item >= 0)
      updatedIndexPaths_.push_back(*item.indexPathAfterUpdate());
  }
}

void CustomGridViewLayout::finalizeCollectionViewUpdates() {
  CollectionViewLayout::finalizeCollectionViewUpdates();
  // Paths left here would make the same items fade in again during the next update.
  updatedIndexPaths_.clear();
}

LayoutAttributesPtr CustomGridViewLayout::initialLayoutAttributesForAppearingItemAtIndexPath(const IndexPath& indexPath) {
  if (std::find(updatedIndexPaths_.begin(), updatedIndexPaths_.end(), indexPath) != updatedIndexPaths_.end()) {
    if (auto final = layoutAttributesForItemAtIndexPath(indexPath)) {
      // Copied, because alpha 0 on the list's own entry would leave the item invisible in the
      // finished layout too.
      auto a = final->copy();
      a->setAlpha(0);
      return a;
    }
  }
  return CollectionViewLayout::initialLayoutAttributesForAppearingItemAtIndexPath(indexPath);
}
