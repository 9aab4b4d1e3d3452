#pragma once
// The tile grid of the browsing screens: one collection view whose item frames come from an exchangeable
// layout maker. It may carry a main header above every section (a slideshow), pinned to the top while the
// sections scroll over it, reporting how much of it is covered and, with pull bounce on, stretched by a pull
// past the top. Sections may have headers of their own. The grid owns no data: its data source gives the
// sections, counts, cells and section headers in its own numbering ("fixed" sections: with a main header
// the collection view's section s + 1 is the data source's section s); its delegate hears taps and header
// changes.

#include "browse/CustomGridViewLayout.h"
#include "platform/ui/CollectionViewFlowLayout.h"

#include <memory>
#include <optional>
#include <vector>

class CustomGridView;

class CustomGridViewDataSource {
 public:
  virtual ~CustomGridViewDataSource() = default;
  virtual long numberOfItemsInSectionInGridView(long section, CustomGridView& gridView) = 0;
  // A cell dequeued from the collection view at the data source's index path and bound.
  virtual std::shared_ptr<ui::CollectionViewCell> cellForItemInGridViewWithinCollectionViewAtIndexPath(
      CustomGridView& gridView, ui::CollectionView& collectionView, const ui::IndexPath& indexPath) = 0;
  // nullopt: one section.
  virtual std::optional<long> numberOfSectionsInGridView(CustomGridView&) { return std::nullopt; }
  // Whether the four-argument cell form below is implemented; used while the grid has a main header.
  virtual bool respondsToCellForItemWithDequeueIndexPath() const { return false; }
  virtual std::shared_ptr<ui::CollectionViewCell> cellForItemInGridViewWithinCollectionViewAtIndexPathDequeueIndexPath(
      CustomGridView&, ui::CollectionView&, const ui::IndexPath& indexPath, const ui::IndexPath& dequeueIndexPath) {
    return nullptr;
  }
  // Whether both section-header methods below are implemented.
  virtual bool respondsToSectionHeaders() const { return false; }
  virtual std::shared_ptr<ui::CollectionReusableView> sectionHeaderInGridViewWithinCollectionViewAtDequeueIndexPath(
      long section, CustomGridView&, ui::CollectionView&, const ui::IndexPath& dequeueIndexPath) {
    return nullptr;
  }
  virtual double sectionHeaderHeightInGridView(long section, CustomGridView&) { return 0; }
};

class CustomGridViewDelegate {
 public:
  virtual ~CustomGridViewDelegate() = default;
  // The data source's item and section.
  virtual void gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long section) {}
  // A whole number from 0 to 100.
  virtual void gridViewDidScrollUpCoveringHeaderOver(CustomGridView&, double percentage) {}
  virtual void gridViewDidChangeHeaderHeight(CustomGridView&, double height) {}
};

class CustomGridView : public ui::View,
                       public ui::CollectionViewDataSource,
                       public ui::CollectionViewDelegateFlowLayout {
 public:
  static constexpr const char* kSectionHeaderViewIdentifier = "SectionHeaderView";
  static constexpr long kMainHeaderTag = -100;

  static std::shared_ptr<CustomGridView> initWithDelegateDataSourceLayoutMaker(
      std::weak_ptr<CustomGridViewDelegate> delegate, std::weak_ptr<CustomGridViewDataSource> dataSource,
      std::weak_ptr<CustomGridLayoutMakerProtocol> layoutMaker);
  std::string className() const override { return "CustomGridView"; }

  std::shared_ptr<CustomGridViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CustomGridViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<CustomGridViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CustomGridViewDataSource> d) { dataSource_ = std::move(d); }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<CustomGridViewLayout>& gridLayout() const { return gridLayout_; }
  const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
  double headerViewHeight() const { return headerViewHeight_; }
  double lastHeaderCoveragePercentage() const { return lastHeaderCoveragePercentage_; }
  bool isHeaderPullBounceEnabled() const { return headerPullBounceEnabled_; }
  void setHeaderPullBounceEnabled(bool v) { headerPullBounceEnabled_ = v; }
  ui::EdgeInsets contentInset() const;
  void setContentInset(ui::EdgeInsets insets);

  // Null removes the header; the height is kept as a whole number.
  void setHeaderViewWithHeight(std::shared_ptr<ui::View> view, double height);
  void registerClassForCellWithReuseIdentifier(ui::ReusableViewClass cellClass, const std::string& identifier);
  void registerClassForSectionHeaderWithReuseIdentifier(ui::ReusableViewClass viewClass, const std::string& identifier);
  void reloadData();
  // The data source already answers the new count of that (data source) section.
  void addNumberOfItemsInSection(long count, long section);
  void reloadItemAtIndexPath(const ui::IndexPath& indexPath);
  void resetContentOffset();
  void flashScrollIndicators();
  std::vector<std::shared_ptr<ui::CollectionViewCell>> visibleCells() const;
  long fixedSectionForSection(long section) const;
  ui::IndexPath fixedIndexPathForIndexPath(const ui::IndexPath& indexPath) const;
  bool hasSectionHeader() const;

  void layoutSubviews() override;

  // Collection view.
  long numberOfSectionsInCollectionView(ui::CollectionView&) override;
  long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                              const ui::IndexPath&) override;
  std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
      ui::CollectionView&, const std::string& kind, const ui::IndexPath&) override;
  std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&,
                                                                              long section) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  void scrollViewDidScroll(ui::ScrollView&) override;

 private:
  long headerShift() const { return headerView_ ? 1 : 0; }

  std::weak_ptr<CustomGridViewDelegate> delegate_;
  std::weak_ptr<CustomGridViewDataSource> dataSource_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<CustomGridViewLayout> gridLayout_;
  std::shared_ptr<ui::View> headerView_;
  double headerViewHeight_ = 0;
  double lastHeaderCoveragePercentage_ = 0;
  bool headerPullBounceEnabled_ = false;
};
