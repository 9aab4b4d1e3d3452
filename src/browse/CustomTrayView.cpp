/*
 * Shows a vertical list of rows, each of which holds tiles and keeps its own sideways scroll
 * offset. The outer collection view has one section per row with a single item in it, so a row
 * number here is always a section number. Each row cell has this view as data source and delegate:
 * a question or event from a row is matched to the section the cell is in now, then passed to the
 * host's data source or delegate under that number. A row's sideways offset is saved when its cell
 * leaves the screen and put back when a cell is next set up for the same key. Vertical scrolling
 * also drives the optional header, which stretches on pull-down and reports how much of it is
 * covered.
 */
#include "browse/CustomTrayView.h"

#include <algorithm>
#include <cmath>

using namespace ui;

namespace {

// Holds the tray's header or footer view. The header keeps its own height (stretched on pull-down); the
// footer fills the container.
class TraySupplementaryContainer : public CollectionReusableView {
 public:
  using CollectionReusableView::CollectionReusableView;
  std::string className() const override { return "TraySupplementaryContainer"; }
  std::shared_ptr<View> content;
  double contentHeight = -1;  // below 0: the container's height
  void layoutSubviews() override {
    // The container can still point to a view that has since been taken out of it, so only a view
    // that is really its child is laid out.
    if (!content || content->superview().get() != this) return;
    Rect b = bounds();
    // A content height above the container's own runs past its bottom edge, which shows only while
    // clipping is off.
    content->setFrame({0, 0, b.width(), contentHeight >= 0 ? contentHeight : b.height()});
  }
};

}  // namespace

CustomTrayView::CustomTrayView() = default;

// Runs once, on the first layout or the first use of collectionView(). It cannot move into the
// constructor, because shared_from_this() needs a shared_ptr that already owns the view.
void CustomTrayView::build() {
  if (built_) return;
  built_ = true;
  layout_ = std::make_shared<CustomTrayViewRowFixedHeaderLayout>();
  layout_->setScrollDirection(CollectionViewScrollDirection::Vertical);
  collectionView_ = CollectionView::initWithFrameCollectionViewLayout(Rect{}, layout_);
  collectionView_->registerClassForCellWithReuseIdentifier<CustomTrayViewRow>(kRowCellIdentifier);
  collectionView_->registerClassForCellWithReuseIdentifier<CollectionViewCell>(kRowCellNotFoundIdentifier);
  collectionView_->registerClassForSupplementaryViewOfKindWithReuseIdentifier<TraySupplementaryContainer>(
      kCollectionElementKindSectionHeader, kHeaderIdentifier);
  collectionView_->registerClassForSupplementaryViewOfKindWithReuseIdentifier<TraySupplementaryContainer>(
      kCollectionElementKindSectionFooter, kFooterIdentifier);
  collectionView_->setBackgroundColor(Color::clearColor());
  auto self = std::static_pointer_cast<CustomTrayView>(shared_from_this());
  collectionView_->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
  collectionView_->setAlwaysBounceVertical(true);
  // Only rows really on screen are configured: the visible flag and the offset memory rely on it.
  collectionView_->setPrefetchingEnabled(false);
  addSubview(collectionView_);
}

// Other methods go through this accessor rather than the field, so that they also work before the
// first layout.
std::shared_ptr<CollectionView> CustomTrayView::collectionView() {
  build();
  return collectionView_;
}

void CustomTrayView::layoutSubviews() {
  build();
  collectionView_->setFrame(bounds());
}

// Asked of the data source on every call and not cached; without a data source there are no rows.
long CustomTrayView::rowCount() {
  auto source = dataSource();
  return source ? source->numberOfRowsInTrayView(*this) : 0;
}

double CustomTrayView::spacingBetweenRows() {
  auto source = dataSource();
  auto spacing = source ? source->spacingBetweenRowsInTrayView(*this) : std::nullopt;
  // A supplied spacing is rounded down, so 10.7 becomes 10; the default is taken as it is.
  return spacing ? std::floor(*spacing) : kDefaultSpacing;
}

// The row number is ignored: the answer holds for the whole tray. The data source must both offer
// an empty cell and ask for it to be shown, and no answer counts as no.
bool CustomTrayView::supportEmptyCellForRow(long) {
  auto source = dataSource();
  return source && source->respondsToEmptyCellInTrayViewForRow() &&
         source->shouldDisplayEmptyCellIfNecessaryInTrayView(*this).value_or(false);
}

// With an identifier the saved offset follows the row when it changes position; without one it
// belongs to the position. The prefixes keep the two kinds apart: identifier "3" gives "id:3",
// while row 3 gives "row:3".
std::string CustomTrayView::offsetKeyForRow(long row) {
  auto source = dataSource();
  if (auto id = source ? source->identifierForRowInTrayView(row, *this) : std::nullopt) return "id:" + *id;
  return "row:" + std::to_string(row);
}

void CustomTrayView::reloadData() { collectionView()->reloadData(); }

// Null when the collection view has no cell for the row at the moment, so callers have to check.
std::shared_ptr<CustomTrayViewRow> CustomTrayView::rowCellForRow(long row) {
  return std::dynamic_pointer_cast<CustomTrayViewRow>(collectionView()->cellForItemAtIndexPath({row, 0}));
}

void CustomTrayView::reloadDataForRow(long row) {
  // A row without a cell needs nothing here, since it reloads when its cell is set up.
  if (auto cell = rowCellForRow(row)) cell->reloadData();
}

// Passing null takes the old view out at once. A new view is only stored here and joins the tray
// when the collection view next asks for its header. The height is rounded down, and any stretch
// from a pull is dropped.
void CustomTrayView::setHeaderViewWithHeight(std::shared_ptr<View> view, double height) {
  if (!view && headerView_ && headerView_->superview()) {
    headerView_->removeFromSuperview();
    collectionView()->collectionViewLayout()->invalidateLayout();
  }
  headerView_ = std::move(view);
  headerViewHeight_ = std::floor(height);
  headerStretchHeight_ = headerViewHeight_;
}

void CustomTrayView::setFooterViewWithHeight(std::shared_ptr<View> view, double height) {
  if (!view && footerView_ && footerView_->superview()) {
    footerView_->removeFromSuperview();
    collectionView()->collectionViewLayout()->invalidateLayout();
  }
  footerView_ = std::move(view);
  footerViewHeight_ = std::floor(height);
}

// The tile comes from the reuse pool of the row's own cell, so the result is null while that row
// has no cell.
std::shared_ptr<CollectionViewCell> CustomTrayView::dequeueReusableCellWithReuseIdentifierForRowAtIndex(
    const CustomTrayViewRowCellIdentifier& identifier, long row, long index) {
  auto cell = rowCellForRow(row);
  return cell ? cell->dequeueReusableCellWithReuseIdentifierForIndex(identifier.identifier(), index) : nullptr;
}

std::vector<std::shared_ptr<CollectionViewCell>> CustomTrayView::visibleCells() {
  std::vector<std::shared_ptr<CollectionViewCell>> out;
  // A tray with only a header still has one section with a row cell in it, which stands for no
  // real row.
  if (rowCount() == 0) return out;
  for (const auto& cell : collectionView()->visibleCells()) {
    if (auto row = std::dynamic_pointer_cast<CustomTrayViewRow>(cell)) {
      for (auto& tile : row->visibleCells()) out.push_back(tile);
    }
  }
  return out;
}

// Rows that have a cell are reset now; the others are noted and reset when their cell is set up.
// With rows 0 to 5 and cells for 0 to 2, rows 3, 4 and 5 are noted. If no cell is visible nothing
// happens, and the saved offsets stay.
void CustomTrayView::resetContentOffset() {
  auto cv = collectionView();
  if (cv->visibleCells().empty()) return;
  contentOffsetDictionary_.clear();
  sectionsToResetContentOffset_.clear();
  for (long r = 0; r < rowCount(); ++r) {
    if (auto cell = rowCellForRow(r)) cell->resetContentOffset();
    else sectionsToResetContentOffset_.push_back(r);
  }
  cv->layoutIfNeeded();
  cv->setContentOffsetAnimated({0, 0}, false);
}

void CustomTrayView::flashScrollIndicators() { collectionView()->flashScrollIndicators(); }
EdgeInsets CustomTrayView::contentInset() { return collectionView()->contentInset(); }
void CustomTrayView::setContentInset(EdgeInsets insets) { collectionView()->setContentInset(insets); }
Point CustomTrayView::contentOffset() { return collectionView()->contentOffset(); }
void CustomTrayView::setContentOffset(Point offset) { collectionView()->setContentOffsetAnimated(offset, false); }

// --- Outer collection view ---

long CustomTrayView::numberOfSectionsInCollectionView(CollectionView&) {
  long rows = rowCount();
  if (rows == 0) {
    // Without rows a header still needs a section to belong to, so one is reported. The flag tells
    // titleLabelForTrayViewRow that section 0 is then no real row.
    displayingOnlyHeader_ = headerView_ != nullptr;
    return displayingOnlyHeader_ ? 1 : 0;
  }
  displayingOnlyHeader_ = false;
  return rows;
}

long CustomTrayView::collectionViewNumberOfItemsInSection(CollectionView&, long) { return 1; }

std::shared_ptr<CollectionViewCell> CustomTrayView::collectionViewCellForItemAtIndexPath(CollectionView& cv,
                                                                                        const IndexPath& p) {
  long r = p.section;
  auto row = std::static_pointer_cast<CustomTrayViewRow>(
      cv.dequeueReusableCellWithReuseIdentifierForIndexPath(kRowCellIdentifier, p));
  row->setBackgroundColor(rowBackgroundColor_);
  row->setVisible(true);
  auto source = dataSource();
  // A reused cell may have served a row with other tile classes, so the identifiers are registered
  // on every setup, before the reload below asks for tiles.
  if (source) row->registerCellIdentifiers(source->cellIdentifiersForRowInTrayView(r, *this));
  auto self = std::static_pointer_cast<CustomTrayView>(shared_from_this());
  row->setDataSource(std::static_pointer_cast<CustomTrayViewRowDataSource>(self));
  row->setDelegate(std::static_pointer_cast<CustomTrayViewRowDelegate>(self));
  double s = spacingBetweenRows();
  // Only the first row has spacing above it as well as below; the item height adds the same
  // amounts, so the two must change together.
  row->setTopBorder(r == 0 ? s : 0);
  row->setBottomBorder(-s);
  std::string key = offsetKeyForRow(r);
  row->setOffsetKey(key);

  auto pending = std::find(sectionsToResetContentOffset_.begin(), sectionsToResetContentOffset_.end(), r);
  // A noted reset wins over a saved offset and is used up here, so it applies once.
  if (pending != sectionsToResetContentOffset_.end()) {
    row->resetContentOffset();
    sectionsToResetContentOffset_.erase(pending);
  } else if (auto it = contentOffsetDictionary_.find(key); it != contentOffsetDictionary_.end()) {
    row->setContentOffset({it->second, row->contentOffset().y});
  } else {
    // The reused cell may still have the offset of the row it showed before.
    row->resetContentOffset();
  }
  row->reloadData();
  return row;
}

std::shared_ptr<CollectionReusableView> CustomTrayView::collectionViewViewForSupplementaryElementOfKindAtIndexPath(
    CollectionView& cv, const std::string& kind, const IndexPath& p) {
  bool header = kind == kCollectionElementKindSectionHeader;
  auto container = std::static_pointer_cast<TraySupplementaryContainer>(
      cv.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(kind, header ? kHeaderIdentifier : kFooterIdentifier, p));
  container->setClipsToBounds(true);
  if (header && p.section == 0) {
    // The view is attached only while it has no parent, so it is not pulled out of a container
    // that already holds it.
    if (headerView_ && !headerView_->superview()) {
      container->addSubview(headerView_);
      container->content = headerView_;
    }
    // Takes the current stretch, so a container supplied in the middle of a pull has the right
    // height from the start.
    container->contentHeight = headerStretchHeight_;
  } else if (!header && p.section + 1 == rowCount()) {
    if (footerView_ && !footerView_->superview()) {
      container->addSubview(footerView_);
      container->content = footerView_;
    }
    container->contentHeight = -1;
  }
  container->setNeedsLayout();
  return container;
}

std::optional<Size> CustomTrayView::collectionViewLayoutSizeForItemAtIndexPath(CollectionView& cv, CollectionViewLayout&,
                                                                              const IndexPath& p) {
  auto source = dataSource();
  double s = spacingBetweenRows();
  // With a row height of 200 and a spacing of 10, the first row is 220 high and each later one
  // 210.
  double height = (source ? source->heightForRowInTrayView(p.section, *this) : 0) + s + (p.section == 0 ? s : 0);
  return Size{cv.bounds().width(), std::floor(height)};
}

std::optional<Size> CustomTrayView::collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView& cv,
                                                                                       CollectionViewLayout&, long section) {
  // The size reported is the unstretched height; a pull changes only the content inside the
  // container.
  if (section == 0 && headerView_) return Size{cv.bounds().width(), headerViewHeight_};
  return Size{0, 0};
}

std::optional<Size> CustomTrayView::collectionViewLayoutReferenceSizeForFooterInSection(CollectionView& cv,
                                                                                       CollectionViewLayout&, long section) {
  if (footerView_ && section >= rowCount() - 1) return Size{cv.bounds().width(), footerViewHeight_};
  return Size{0, 0};
}

void CustomTrayView::collectionViewDidEndDisplayingCellForItemAtIndexPath(CollectionView&, CollectionViewCell& cell,
                                                                         const IndexPath&) {
  auto* row = dynamic_cast<CustomTrayViewRow*>(&cell);
  if (!row) return;
  row->setVisible(false);
  double x = row->contentOffset().x;
  double maxOffset = row->contentSize().width - row->collectionView()->bounds().width();
  // Keeps a bounce from being saved. With 900 of content in a strip 375 wide the limit is 525, so
  // 560 is saved as 525 and -20 as 0. Where the content fits, the limit is not above 0 and a
  // positive x is saved unchanged.
  double stored = x < 0 ? 0 : (maxOffset > 0 && x > maxOffset ? maxOffset : x);
  // Under the identity the row was configured with: the data source may already hold other rows.
  contentOffsetDictionary_[row->offsetKey().empty() ? "row:0" : row->offsetKey()] = stored;
}

// Reports the covered share of the header, then adjusts its stretch. With a header 200 high, an
// offset of 50 gives 25 percent, and 200 or more gives 100. Nothing is reported while the content
// has no size.
void CustomTrayView::scrollViewDidScroll(ScrollView& scrollView) {
  Size size = scrollView.contentSize();
  if (size.width == 0 && size.height == 0) return;
  double oy = scrollView.contentOffset().y;
  double headerHeight = headerView_ ? headerView_->bounds().height() : 0;
  double p = oy * 100 / headerHeight;
  // Without a header, offset 0 divides zero by zero. The result must be replaced before the clamp,
  // which would let NaN through, and NaN differs from every last value, so it would be reported on
  // each scroll.
  if (std::isnan(p)) p = 100;
  p = std::clamp(p, 0.0, 100.0);
  auto d = delegate();
  // The exact share is compared but the whole number is sent, so a move from 25.2 to 25.7 sends 25
  // again.
  if (p != lastHeaderCoveragePercentage_) {
    lastHeaderCoveragePercentage_ = p;
    if (d) d->trayViewDidScrollUpCoveringHeaderOver(*this, std::trunc(p));
  }
  auto container = std::dynamic_pointer_cast<TraySupplementaryContainer>(
      collectionView()->supplementaryViewForElementKindAtIndexPath(kCollectionElementKindSectionHeader, {0, 0}));
  // At offset -30 a header of 200 becomes 230 high. Offset 0 also takes this branch, so the
  // delegate is told the plain height when the scroll comes to the top.
  if (headerPullBounceEnabled_ && oy <= 0) {
    headerStretchHeight_ = headerViewHeight_ + std::fabs(oy);
    if (container) {
      container->setClipsToBounds(false);
      container->contentHeight = headerStretchHeight_;
      container->setNeedsLayout();
      // Laid out at once, so that the header already has its new height when the delegate hears of
      // it.
      container->layoutIfNeeded();
    }
    if (d) d->trayViewDidChangeHeaderHeight(*this, headerStretchHeight_);
  } else {
    headerStretchHeight_ = headerViewHeight_;
    if (container) {
      container->setClipsToBounds(true);
      container->contentHeight = headerStretchHeight_;
      container->setNeedsLayout();
    }
  }
}

// --- Rows ---

std::optional<long> CustomTrayView::findRowOfTrayViewRow(CustomTrayViewRow& row) {
  // The position is looked up each time rather than stored in the row, so it stays right when rows
  // move. A cell the collection view cannot place gives nullopt; callers then answer with zero or
  // null, or drop the event.
  if (auto p = collectionView()->indexPathForCell(row)) return p->section;
  return std::nullopt;
}

long CustomTrayView::numberOfItemsInTrayViewRow(CustomTrayViewRow& row) {
  auto r = findRowOfTrayViewRow(row);
  auto source = dataSource();
  if (!r || !source) return 0;
  long count = source->numberOfItemsInRowInTrayView(*r, *this);
  // One item is reported for the empty cell. cellForItemInTrayViewRowAtIndex tests the same
  // condition, and the two must stay in step.
  if (count == 0 && supportEmptyCellForRow(*r)) return 1;
  return count;
}

double CustomTrayView::spacingBetweenItemsInTrayViewRow(CustomTrayViewRow& row) {
  auto r = findRowOfTrayViewRow(row);
  auto source = dataSource();
  if (!r || !source) return 0;
  // Fractions are cut off and negative values become 0: 7.9 gives 7 and -3 gives 0.
  double s = std::trunc(source->spacingBetweenItemsForRowInTrayView(*r, *this).value_or(kDefaultSpacing));
  return s < 0 ? 0 : s;
}

double CustomTrayView::widthForItemInTrayViewRowAtIndex(CustomTrayViewRow& row, long index) {
  auto r = findRowOfTrayViewRow(row);
  auto source = dataSource();
  if (!r || !source) return 0;
  return std::floor(source->widthForItemInRowAtIndexInTrayView(*r, index, *this));
}

std::shared_ptr<Label> CustomTrayView::titleLabelForTrayViewRow(CustomTrayViewRow& row) {
  auto r = findRowOfTrayViewRow(row);
  auto source = dataSource();
  if (!r || !source || displayingOnlyHeader_) return nullptr;
  return source->titleLabelForRowInTrayView(*r, *this);
}

std::shared_ptr<CollectionViewCell> CustomTrayView::cellForItemInTrayViewRowAtIndex(CustomTrayViewRow& row, long index) {
  auto r = findRowOfTrayViewRow(row);
  auto source = dataSource();
  std::shared_ptr<CollectionViewCell> cell;
  if (r && source) {
    if (source->numberOfItemsInRowInTrayView(*r, *this) == 0 && supportEmptyCellForRow(*r)) {
      cell = source->emptyCellInTrayViewForRow(*this, *r);
    } else {
      cell = source->cellForItemInTrayViewForRowAtIndex(*this, *r, index);
    }
  }
  if (cell) return cell;
  // The row cannot be placed (or nothing serves this tile): an empty item and nothing else.
  row.collectionView()->registerClassForCellWithReuseIdentifier<CollectionViewCell>(kRowCellNotFoundIdentifier);
  // The identifier is registered on the row's own collection view just before this, because the
  // registration in build() covers only the outer one.
  return row.dequeueReusableCellWithReuseIdentifierForIndex(kRowCellNotFoundIdentifier, index);
}

double CustomTrayView::headerHeightForTrayViewRow(CustomTrayViewRow& row) {
  auto r = findRowOfTrayViewRow(row);
  auto source = dataSource();
  if (!r || !source) return 0;
  return source->headerHeightForRowInTrayView(*r, *this).value_or(kDefaultHeaderHeight);
}

// The tile of an empty cell is not told apart here: a tap on it arrives as index 0, so a delegate
// that looks up items by index must check the row's count first.
void CustomTrayView::trayViewRowDidSelectItemAtIndex(CustomTrayViewRow& row, long index) {
  auto r = findRowOfTrayViewRow(row);
  if (!r) return;
  if (auto d = delegate()) d->trayViewDidSelectItemForRowAtIndex(*this, *r, index);
}

void CustomTrayView::trayViewRowDidScrollWithLastItemDisplayedForNumberOfItems(CustomTrayViewRow& row, long lastItem,
                                                                              long numberOfItems) {
  auto r = findRowOfTrayViewRow(row);
  if (!r) return;
  if (auto d = delegate()) d->trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(*this, *r, lastItem, numberOfItems);
}
