#pragma once
// The vertical list of horizontally scrolling tile rows (trays) of the browsing screens. It owns no content:
// a data source gives the rows, their tiles, sizes, titles and cells; a delegate hears taps, the last tile
// shown in a row (the screens' paging trigger), how far the rows cover the header and the header's stretched
// height. Above the first row it can carry a header view (a slideshow, a show banner) pinned behind the rows
// while they scroll over it and stretched when the list is pulled down; below the last row a footer view.
//
// Each row keeps its horizontal position while it is off screen and gets it back when it returns. Positions
// are remembered under the identifier the data source gives for the row (its module, when it has one), so a
// reload that moves a row to another place gives it back its own position and no other row's.

#include "browse/CustomTrayViewRow.h"
#include "browse/CustomTrayViewRowFixedHeaderLayout.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CustomTrayView;

// Optional methods answer nullopt (or null) when the data source does not implement them.
class CustomTrayViewDataSource {
 public:
  virtual ~CustomTrayViewDataSource() = default;
  virtual long numberOfRowsInTrayView(CustomTrayView& trayView) = 0;
  virtual long numberOfItemsInRowInTrayView(long row, CustomTrayView& trayView) = 0;
  virtual double heightForRowInTrayView(long row, CustomTrayView& trayView) = 0;
  virtual double widthForItemInRowAtIndexInTrayView(long row, long index, CustomTrayView& trayView) = 0;
  virtual std::vector<std::shared_ptr<CustomTrayViewRowCellIdentifier>> cellIdentifiersForRowInTrayView(
      long row, CustomTrayView& trayView) = 0;
  virtual std::shared_ptr<ui::CollectionViewCell> cellForItemInTrayViewForRowAtIndex(CustomTrayView& trayView,
                                                                                    long row, long index) = 0;
  virtual std::optional<double> spacingBetweenRowsInTrayView(CustomTrayView&) { return std::nullopt; }
  virtual std::optional<double> spacingBetweenItemsForRowInTrayView(long row, CustomTrayView&) { return std::nullopt; }
  virtual std::shared_ptr<ui::Label> titleLabelForRowInTrayView(long row, CustomTrayView&) { return nullptr; }
  virtual std::optional<double> headerHeightForRowInTrayView(long row, CustomTrayView&) { return std::nullopt; }
  virtual std::optional<bool> shouldDisplayEmptyCellIfNecessaryInTrayView(CustomTrayView&) { return std::nullopt; }
  // Whether emptyCellInTrayViewForRow is implemented.
  virtual bool respondsToEmptyCellInTrayViewForRow() const { return false; }
  virtual std::shared_ptr<ui::CollectionViewCell> emptyCellInTrayViewForRow(CustomTrayView&, long row) { return nullptr; }
  // A stable identity of the row's content (a module id); nullopt keys the row by its number.
  virtual std::optional<std::string> identifierForRowInTrayView(long row, CustomTrayView&) { return std::nullopt; }
};

class CustomTrayViewDelegate {
 public:
  virtual ~CustomTrayViewDelegate() = default;
  virtual void trayViewDidSelectItemForRowAtIndex(CustomTrayView&, long row, long index) {}
  // A whole number from 0 to 100.
  virtual void trayViewDidScrollUpCoveringHeaderOver(CustomTrayView&, double percentage) {}
  virtual void trayViewDidChangeHeaderHeight(CustomTrayView&, double height) {}
  virtual void trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(CustomTrayView&, long row, long lastItem,
                                                                         long numberOfItems) {}
};

class CustomTrayView : public ui::View,
                       public ui::CollectionViewDataSource,
                       public ui::CollectionViewDelegateFlowLayout,
                       public CustomTrayViewRowDataSource,
                       public CustomTrayViewRowDelegate {
 public:
  CustomTrayView();
  std::string className() const override { return "CustomTrayView"; }

  static constexpr const char* kRowCellIdentifier = "TrayViewRowCell";
  static constexpr const char* kRowCellNotFoundIdentifier = "TrayViewRowCellNotFound";
  static constexpr const char* kHeaderIdentifier = "TrayViewHeaderCell";
  static constexpr const char* kFooterIdentifier = "TrayViewFooterCell";
  static constexpr double kDefaultSpacing = 10;
  static constexpr double kDefaultHeaderHeight = 55;

  bool isHeaderPullBounceEnabled() const { return headerPullBounceEnabled_; }
  void setHeaderPullBounceEnabled(bool v) { headerPullBounceEnabled_ = v; }
  bool isDisplayingOnlyHeader() const { return displayingOnlyHeader_; }
  std::shared_ptr<CustomTrayViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CustomTrayViewDataSource> d) { dataSource_ = std::move(d); }
  std::shared_ptr<CustomTrayViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CustomTrayViewDelegate> d) { delegate_ = std::move(d); }
  const std::optional<ui::Color>& trayViewRowBackgroundColor() const { return rowBackgroundColor_; }
  void setTrayViewRowBackgroundColor(std::optional<ui::Color> c) { rowBackgroundColor_ = c; }
  std::shared_ptr<ui::CollectionView> collectionView();
  const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
  double headerViewHeight() const { return headerViewHeight_; }
  double lastHeaderCoveragePercentage() const { return lastHeaderCoveragePercentage_; }
  const std::shared_ptr<ui::View>& footerView() const { return footerView_; }
  double footerViewHeight() const { return footerViewHeight_; }
  // Remembered horizontal offsets by row identity (see above).
  const std::map<std::string, double>& contentOffsetDictionary() const { return contentOffsetDictionary_; }

  void reloadData();
  void reloadDataForRow(long row);
  void setHeaderViewWithHeight(std::shared_ptr<ui::View> view, double height);
  void setFooterViewWithHeight(std::shared_ptr<ui::View> view, double height);
  std::shared_ptr<ui::CollectionViewCell> dequeueReusableCellWithReuseIdentifierForRowAtIndex(
      const CustomTrayViewRowCellIdentifier& identifier, long row, long index);
  std::vector<std::shared_ptr<ui::CollectionViewCell>> visibleCells();
  void resetContentOffset();
  void flashScrollIndicators();
  ui::EdgeInsets contentInset();
  void setContentInset(ui::EdgeInsets insets);
  ui::Point contentOffset();
  void setContentOffset(ui::Point offset);

  double spacingBetweenRows();
  bool supportEmptyCellForRow(long row);
  // The row cell on screen for that row, or null.
  std::shared_ptr<CustomTrayViewRow> rowCellForRow(long row);

  void layoutSubviews() override;

  // Outer collection view.
  long numberOfSectionsInCollectionView(ui::CollectionView&) override;
  long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                              const ui::IndexPath&) override;
  std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
      ui::CollectionView&, const std::string& kind, const ui::IndexPath&) override;
  std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                     const ui::IndexPath&) override;
  std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&, long) override;
  std::optional<ui::Size> collectionViewLayoutReferenceSizeForFooterInSection(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&, long) override;
  void collectionViewDidEndDisplayingCellForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewCell&,
                                                            const ui::IndexPath&) override;
  void scrollViewDidScroll(ui::ScrollView&) override;

  // Rows.
  long numberOfItemsInTrayViewRow(CustomTrayViewRow& row) override;
  double spacingBetweenItemsInTrayViewRow(CustomTrayViewRow& row) override;
  double widthForItemInTrayViewRowAtIndex(CustomTrayViewRow& row, long index) override;
  std::shared_ptr<ui::Label> titleLabelForTrayViewRow(CustomTrayViewRow& row) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemInTrayViewRowAtIndex(CustomTrayViewRow& row, long index) override;
  double headerHeightForTrayViewRow(CustomTrayViewRow& row) override;
  void trayViewRowDidSelectItemAtIndex(CustomTrayViewRow& row, long index) override;
  void trayViewRowDidScrollWithLastItemDisplayedForNumberOfItems(CustomTrayViewRow& row, long lastItem,
                                                                 long numberOfItems) override;

 private:
  void build();
  std::optional<long> findRowOfTrayViewRow(CustomTrayViewRow& row);
  std::string offsetKeyForRow(long row);
  long rowCount();

  bool built_ = false;
  bool headerPullBounceEnabled_ = false;
  bool displayingOnlyHeader_ = false;
  std::weak_ptr<CustomTrayViewDataSource> dataSource_;
  std::weak_ptr<CustomTrayViewDelegate> delegate_;
  std::optional<ui::Color> rowBackgroundColor_ = ui::Color::clearColor();
  std::shared_ptr<CustomTrayViewRowFixedHeaderLayout> layout_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::View> headerView_;
  double headerViewHeight_ = 0;
  double headerStretchHeight_ = 0;
  double lastHeaderCoveragePercentage_ = 0;
  std::shared_ptr<ui::View> footerView_;
  double footerViewHeight_ = 0;
  std::vector<long> sectionsToResetContentOffset_;
  std::map<std::string, double> contentOffsetDictionary_;
};
