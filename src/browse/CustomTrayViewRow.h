/*
 * Declares a reusable row cell together with the two interfaces it talks through, so that the row
 * itself holds no tile data. Each callback passes the row, which lets one object serve many rows
 * and tell them apart. The owner sets the data source and delegate, registers the tile classes,
 * then reloads; from there the row pulls counts, widths and cells as its layout needs them. The
 * visible flag decides whether a scroll updates the remembered offset or is undone.
 */
#pragma once
// One row of a tray: a cell holding its own horizontally scrolling collection view of tiles, with the row's
// title column pinned at its leading edge. It asks the tray for everything through its data source and
// reports taps and the rightmost tile on screen to its delegate. While the tray marks it not visible (off
// screen), any scroll snaps back to its last visible offset, so cell reuse cannot move it.

#include "browse/CustomTrayViewRowCellIdentifier.h"
#include "browse/CustomTrayViewRowFixedHeaderLayout.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>
#include <vector>

// Declared ahead because both interfaces take the row by reference before the class is defined.
class CustomTrayViewRow;

// Without a data source the row shows no tiles and no title, and its sizes and spacing fall back
// to 0.
class CustomTrayViewRowDataSource {
 public:
  virtual ~CustomTrayViewRowDataSource() = default;
  virtual long numberOfItemsInTrayViewRow(CustomTrayViewRow& row) = 0;
  virtual double spacingBetweenItemsInTrayViewRow(CustomTrayViewRow& row) = 0;
  // Width only; the height comes from the row's collection view.
  virtual double widthForItemInTrayViewRowAtIndex(CustomTrayViewRow& row, long index) = 0;
  // Null means no title column. It is asked both when the header is sized and when the title view
  // is filled, so the two answers should agree.
  virtual std::shared_ptr<ui::Label> titleLabelForTrayViewRow(CustomTrayViewRow& row) = 0;
  virtual std::shared_ptr<ui::CollectionViewCell> cellForItemInTrayViewRowAtIndex(CustomTrayViewRow& row, long index) = 0;
  // Used as the width of the title column, and only when the row has a title label.
  virtual double headerHeightForTrayViewRow(CustomTrayViewRow& row) = 0;
};

class CustomTrayViewRowDelegate {
 public:
  virtual ~CustomTrayViewRowDelegate() = default;
  virtual void trayViewRowDidSelectItemAtIndex(CustomTrayViewRow& row, long index) = 0;
  // lastItem is a zero-based index and numberOfItems a count, so the end of the row is reached
  // when lastItem equals numberOfItems - 1.
  virtual void trayViewRowDidScrollWithLastItemDisplayedForNumberOfItems(CustomTrayViewRow& row, long lastItem,
                                                                         long numberOfItems) = 0;
};

class CustomTrayViewRow : public ui::CollectionViewCell,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegateFlowLayout {
 public:
  // The row must be owned by a shared_ptr before its collection view is first used, since the
  // wiring calls shared_from_this().
  explicit CustomTrayViewRow(const ui::Rect& frame);
  std::string className() const override { return "CustomTrayViewRow"; }

  static constexpr const char* kTitleViewIdentifier = "TitleView";

  bool isVisible() const { return visible_; }
  // Only sets the flag; the offset is not touched until the next scroll callback reads it.
  void setVisible(bool v) { visible_ = v; }
  std::shared_ptr<CustomTrayViewRowDataSource> dataSource() const { return dataSource_.lock(); }
  // Held weakly, so the row does not keep its source alive; each use locks it and copes with null.
  void setDataSource(std::weak_ptr<CustomTrayViewRowDataSource> d) { dataSource_ = std::move(d); }
  std::shared_ptr<CustomTrayViewRowDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CustomTrayViewRowDelegate> d) { delegate_ = std::move(d); }
  double topBorder() const { return topBorder_; }
  void setTopBorder(double v);
  double bottomBorder() const { return bottomBorder_; }
  void setBottomBorder(double v);
  // Wires and attaches the collection view on first use, which is why the other members go through
  // it.
  std::shared_ptr<ui::CollectionView> collectionView();
  unsigned long lastItemDisplayed() const { return lastItemDisplayed_; }
  // What the tray remembers this row's offset under, set when the tray configures it.
  const std::string& offsetKey() const { return offsetKey_; }
  void setOffsetKey(std::string key) { offsetKey_ = std::move(key); }
  ui::Point lastVisibleContentOffset() const { return lastVisibleContentOffset_; }

  // Null entries are skipped. Call it before a tile with one of these identifiers is dequeued.
  void registerCellIdentifiers(const std::vector<std::shared_ptr<CustomTrayViewRowCellIdentifier>>& identifiers);
  // The index is looked up in section 0, the one section that holds the row's tiles.
  std::shared_ptr<ui::CollectionViewCell> dequeueReusableCellWithReuseIdentifierForIndex(const std::string& identifier,
                                                                                        long index);
  std::vector<std::shared_ptr<ui::CollectionViewCell>> visibleCells();
  void reloadData();
  // Also forgets the last reported tile, so the next scroll that shows a tile beyond index 0 is
  // reported again.
  void resetContentOffset();
  ui::Point contentOffset();
  void setContentOffset(ui::Point offset);
  ui::Size contentSize();
  void setContentSize(ui::Size size);
  double headerHeight();

  void prepareForReuse() override;
  void layoutSubviews() override;

  // The row's own collection view.
  long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                              const ui::IndexPath&) override;
  std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
      ui::CollectionView&, const std::string& kind, const ui::IndexPath&) override;
  std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                     const ui::IndexPath&) override;
  std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&, long) override;
  std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                               ui::CollectionViewLayout&, long) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  void scrollViewDidScroll(ui::ScrollView&) override;

 private:
  void build();
  // Starts true, so a new row records its scrolling until it is marked otherwise.
  bool visible_ = true;
  std::weak_ptr<CustomTrayViewRowDataSource> dataSource_;
  std::weak_ptr<CustomTrayViewRowDelegate> delegate_;
  double topBorder_ = 0;
  double bottomBorder_ = 0;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<CustomTrayViewRowFixedHeaderLayout> layout_;
  // Starts at 0, the same value as when only the first tile shows, so that state is not reported
  // on a fresh row.
  unsigned long lastItemDisplayed_ = 0;
  // Follows the scroll offset only while visible_ is true, and is the position put back while it
  // is false.
  ui::Point lastVisibleContentOffset_;
  // True only while the row itself sets the offset; it keeps the scroll callback from calling
  // itself again.
  bool snapping_ = false;
  std::string offsetKey_;
};
