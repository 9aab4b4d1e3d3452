#pragma once
// A scroll view of elements placed by a layout: cells (one per item, from the data source), supplementary
// views (section headers and footers by kind, from the data source) and decoration views (made from the
// classes the layout registers). Only the elements whose frames meet the visible rect (plus a small margin
// while prefetching is on) have views; the rest of the list costs nothing, and views that scroll out go back
// to the pool of their reuse identifier for the next element that needs one.
//
// Views are created, moved and recycled in layoutSubviews, after the layout was prepared: a test that changes
// the offset calls layoutIfNeeded before it reads the visible cells.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class CollectionView;

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual long numberOfSectionsInCollectionView(CollectionView&) { return 1; }
  virtual long collectionViewNumberOfItemsInSection(CollectionView&, long section) = 0;
  // A cell from dequeueReusableCellWithReuseIdentifierForIndexPath, bound to the item.
  virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView&,
                                                                                  const IndexPath&) = 0;
  virtual std::shared_ptr<CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
      CollectionView&, const std::string& kind, const IndexPath&) {
    return nullptr;
  }
};

class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual void collectionViewWillDisplayCellForItemAtIndexPath(CollectionView&, CollectionViewCell&,
                                                               const IndexPath&) {}
  virtual void collectionViewDidEndDisplayingCellForItemAtIndexPath(CollectionView&, CollectionViewCell&,
                                                                    const IndexPath&) {}
  virtual void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
};

enum CollectionViewScrollPosition : unsigned {
  CollectionViewScrollPositionNone = 0,
  CollectionViewScrollPositionTop = 1 << 0,
  CollectionViewScrollPositionCenteredVertically = 1 << 1,
  CollectionViewScrollPositionBottom = 1 << 2,
  CollectionViewScrollPositionLeft = 1 << 3,
  CollectionViewScrollPositionCenteredHorizontally = 1 << 4,
  CollectionViewScrollPositionRight = 1 << 5,
};

class CollectionView : public ScrollView {
 public:
  CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
  ~CollectionView() override;
  static std::shared_ptr<CollectionView> initWithFrameCollectionViewLayout(const Rect& frame,
                                                                          std::shared_ptr<CollectionViewLayout> layout);
  std::string className() const override { return "CollectionView"; }

  // Length of the animation of insertions and item reloads.
  static constexpr double kUpdateAnimationDuration = 0.3;
  // How far beyond the visible rect views are made while prefetching is on.
  static constexpr double kPrefetchMargin = 50;

  const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

  // Off: views only for what meets the visible rect itself.
  bool isPrefetchingEnabled() const { return prefetchingEnabled_; }
  void setPrefetchingEnabled(bool v);

  // --- Registration and reuse ---
  void registerClassForCellWithReuseIdentifier(ReusableViewClass cellClass, const std::string& identifier);
  template <class T>
  void registerClassForCellWithReuseIdentifier(const std::string& identifier) {
    registerClassForCellWithReuseIdentifier(reusableViewClass<T>(), identifier);
  }
  void registerClassForSupplementaryViewOfKindWithReuseIdentifier(ReusableViewClass viewClass,
                                                                  const std::string& kind,
                                                                  const std::string& identifier);
  template <class T>
  void registerClassForSupplementaryViewOfKindWithReuseIdentifier(const std::string& kind,
                                                                  const std::string& identifier) {
    registerClassForSupplementaryViewOfKindWithReuseIdentifier(reusableViewClass<T>(), kind, identifier);
  }
  // A recycled view of the identifier (after prepareForReuse) or a new one of the registered class, already
  // at the element's frame. Throws std::logic_error for an identifier that was never registered (or a class
  // that does not make a cell).
  std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifierForIndexPath(
      const std::string& identifier, const IndexPath& indexPath);
  std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(
      const std::string& kind, const std::string& identifier, const IndexPath& indexPath);

  // --- Data ---
  // Forgets the counts and every shown view; the next layout pass asks the data source again.
  void reloadData();
  // The data source must already answer the new counts. Animated: inserted items start from the layout's
  // initial attributes, the others move to their new places.
  void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
  // Asks the data source again for those items (when shown), animated like insertions.
  void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
  long numberOfSections();
  long numberOfItemsInSection(long section);

  // --- Queries (shown elements only) ---
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath) const;
  // In index-path order.
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleItems() const;
  std::shared_ptr<CollectionReusableView> supplementaryViewForElementKindAtIndexPath(const std::string& kind,
                                                                                    const IndexPath& p) const;
  // The item whose frame holds the point (content coordinates), by the layout.
  std::optional<IndexPath> indexPathForItemAtPoint(Point point);
  std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& p);

  // --- Scrolling and selection ---
  void scrollToItemAtIndexPathAtScrollPositionAnimated(const IndexPath& indexPath, unsigned position,
                                                       bool animated);
  // The selected item (one at a time); a tap on an item selects it and tells the delegate.
  std::optional<IndexPath> indexPathForSelectedItem() const { return selected_; }
  void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath);

  void layoutSubviews() override;
  void setBounds(const Rect& bounds) override;
  void touchesEndedWithEvent(const TouchList& touches, const Event* event) override;

 private:
  struct ElementKey {
    CollectionElementCategory category;
    std::string kind;
    IndexPath indexPath;
    friend auto operator<=>(const ElementKey&, const ElementKey&) = default;
    friend bool operator==(const ElementKey&, const ElementKey&) = default;
  };
  struct Shown {
    std::shared_ptr<CollectionReusableView> view;
    LayoutAttributesPtr attributes;
  };
  using Wanted = std::map<ElementKey, LayoutAttributesPtr>;

  void loadCountsIfNeeded();
  void prepareLayoutIfNeeded();
  Rect visibleArea() const;
  Wanted wantedElements();
  std::shared_ptr<CollectionReusableView> makeView(const ElementKey& key);
  void recycle(const ElementKey& key, const std::shared_ptr<CollectionReusableView>& view);
  void applyAttributes(CollectionReusableView& view, const LayoutAttributesPtr& attributes);
  void displayed(const ElementKey& key, const Shown& shown);
  void sortByZIndex();
  void performUpdate(const std::vector<IndexPath>& inserted, const std::vector<IndexPath>& reloaded);
  LayoutAttributesPtr initialAttributes(const ElementKey& key);
  LayoutAttributesPtr finalAttributes(const ElementKey& key);
  std::shared_ptr<CollectionReusableView> dequeue(const std::string& poolKey, const ReusableViewClass* viewClass,
                                                  const std::string& identifier, const Rect& frame);

  std::shared_ptr<CollectionViewLayout> layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  bool prefetchingEnabled_ = true;

  std::map<std::string, ReusableViewClass> cellClasses_;
  std::map<std::string, ReusableViewClass> supplementaryClasses_;  // kind + '\n' + identifier
  std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> pools_;

  bool countsLoaded_ = false;
  std::vector<long> counts_;
  std::map<ElementKey, Shown> shown_;
  bool orderDirty_ = false;
  std::optional<IndexPath> selected_;
  bool inUpdate_ = false;
};

}  // namespace ui
