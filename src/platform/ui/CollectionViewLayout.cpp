/*
 * Keeps the base layout's state: the stale flag, the items of the update in progress, which the
 * default fade-in looks up, and the decoration classes by kind.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace ui {

void CollectionViewLayout::invalidateLayout() {
  valid_ = false;
  // The view is absent until one takes this layout, so properties can be set before that.
  if (auto cv = collectionView()) cv->setNeedsLayout();
}

void CollectionViewLayout::prepareForCollectionViewUpdates(const std::vector<CollectionViewUpdateItem>& items) {
  updateItems_ = items;
}

void CollectionViewLayout::finalizeCollectionViewUpdates() { updateItems_.clear(); }

LayoutAttributesPtr CollectionViewLayout::initialLayoutAttributesForAppearingItemAtIndexPath(const IndexPath& p) {
  for (const auto& item : updateItems_) {
    if (item.updateAction() == CollectionUpdateAction::Insert && item.indexPathAfterUpdate() == p) {
      auto final = layoutAttributesForItemAtIndexPath(p);
      if (!final) return nullptr;
      // The layout may keep the record it returned, so alpha 0 goes on a copy and the final
      // attributes stay intact.
      auto a = final->copy();
      a->setAlpha(0);
      return a;
    }
  }
  return nullptr;
}

void CollectionViewLayout::registerClassForDecorationViewOfKind(ReusableViewClass viewClass,
                                                                const std::string& kind) {
  decorationClasses_[kind] = std::move(viewClass);
}

const ReusableViewClass* CollectionViewLayout::decorationViewClassForKind(const std::string& kind) const {
  auto it = decorationClasses_.find(kind);
  return it == decorationClasses_.end() ? nullptr : &it->second;
}

}  // namespace ui
