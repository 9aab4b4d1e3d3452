#pragma once
// The base of collection-view layouts. A layout says where every element goes; the collection view asks it
// for the elements of the visible area and makes only those views.
//
// Cycle: invalidateLayout marks the layout stale; at its next layout pass the collection view calls
// prepareLayout, then collectionViewContentSize and layoutAttributesForElementsInRect. A change of the
// collection view's size always invalidates; a scroll invalidates when shouldInvalidateLayoutForBoundsChange
// says so.
//
// Updates (insertions, reloads): prepareForCollectionViewUpdates gets the update items, the layout is prepared
// again, every appearing element starts from its initial attributes and every disappearing one ends at its
// final attributes, animated together; finalizeCollectionViewUpdates closes the update. By default an inserted
// item fades in where it lands and every other element moves from where it was.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class CollectionView;

enum class CollectionUpdateAction { Insert, Delete, Reload, Move, None };

class CollectionViewUpdateItem {
 public:
  CollectionViewUpdateItem(CollectionUpdateAction action, std::optional<IndexPath> before,
                           std::optional<IndexPath> after)
      : action_(action), before_(before), after_(after) {}
  CollectionUpdateAction updateAction() const { return action_; }
  // Null for an insertion (before) or a deletion (after).
  const std::optional<IndexPath>& indexPathBeforeUpdate() const { return before_; }
  const std::optional<IndexPath>& indexPathAfterUpdate() const { return after_; }

 private:
  CollectionUpdateAction action_;
  std::optional<IndexPath> before_;
  std::optional<IndexPath> after_;
};

class CollectionViewLayout : public std::enable_shared_from_this<CollectionViewLayout> {
 public:
  CollectionViewLayout() = default;
  virtual ~CollectionViewLayout() = default;
  CollectionViewLayout(const CollectionViewLayout&) = delete;
  CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

  // The collection view this layout serves (weak: the view owns its layout).
  std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }

  virtual void prepareLayout() {}
  virtual Size collectionViewContentSize() { return {}; }
  virtual std::vector<LayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& rect) { return {}; }
  virtual LayoutAttributesPtr layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) { return nullptr; }
  virtual LayoutAttributesPtr layoutAttributesForSupplementaryViewOfKindAtIndexPath(const std::string& kind,
                                                                                    const IndexPath& indexPath) {
    return nullptr;
  }
  virtual LayoutAttributesPtr layoutAttributesForDecorationViewOfKindAtIndexPath(const std::string& kind,
                                                                                 const IndexPath& indexPath) {
    return nullptr;
  }
  // newBounds: the collection view's bounds after a scroll.
  virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) { return false; }
  void invalidateLayout();
  bool isValid() const { return valid_; }

  // Updates. Overrides call the base (it keeps the items for the default initial and final attributes).
  virtual void prepareForCollectionViewUpdates(const std::vector<CollectionViewUpdateItem>& updateItems);
  virtual void finalizeCollectionViewUpdates();
  // Null: the element starts where its view is now (or, for an element that was not shown, at its final
  // attributes). The base gives an inserted item its final attributes at alpha 0.
  virtual LayoutAttributesPtr initialLayoutAttributesForAppearingItemAtIndexPath(const IndexPath& indexPath);
  virtual LayoutAttributesPtr initialLayoutAttributesForAppearingSupplementaryElementOfKindAtIndexPath(
      const std::string& kind, const IndexPath& indexPath) {
    return nullptr;
  }
  virtual LayoutAttributesPtr initialLayoutAttributesForAppearingDecorationElementOfKindAtIndexPath(
      const std::string& kind, const IndexPath& indexPath) {
    return nullptr;
  }
  // Null: the element ends where the layout now puts it, or stays where it is when it has no place any more.
  virtual LayoutAttributesPtr finalLayoutAttributesForDisappearingItemAtIndexPath(const IndexPath& indexPath) {
    return nullptr;
  }
  virtual LayoutAttributesPtr finalLayoutAttributesForDisappearingSupplementaryElementOfKindAtIndexPath(
      const std::string& kind, const IndexPath& indexPath) {
    return nullptr;
  }
  virtual LayoutAttributesPtr finalLayoutAttributesForDisappearingDecorationElementOfKindAtIndexPath(
      const std::string& kind, const IndexPath& indexPath) {
    return nullptr;
  }
  // The update items of the update in progress (empty outside one).
  const std::vector<CollectionViewUpdateItem>& updateItems() const { return updateItems_; }

  // Decoration views are the layout's own: it registers their classes by kind.
  void registerClassForDecorationViewOfKind(ReusableViewClass viewClass, const std::string& kind);
  template <class T>
  void registerClassForDecorationViewOfKind(const std::string& kind) {
    registerClassForDecorationViewOfKind(reusableViewClass<T>(), kind);
  }
  const ReusableViewClass* decorationViewClassForKind(const std::string& kind) const;

 private:
  friend class CollectionView;
  std::weak_ptr<CollectionView> collectionView_;
  bool valid_ = false;
  std::vector<CollectionViewUpdateItem> updateItems_;
  std::map<std::string, ReusableViewClass> decorationClasses_;
};

}  // namespace ui
