/*
 * Joins one collection view to the row's data source and delegate: the layout and cell callbacks
 * ask the source, while taps and scrolling are passed to the delegate. The constructor only makes
 * the collection view; the first build(), reached from layoutSubviews() or the collectionView()
 * accessor, wires and attaches it. A scroll callback either records the new offset or puts the
 * recorded one back, depending on visible_, and snapping_ marks moves the row makes itself so they
 * are not handled as scrolling.
 */
#include "browse/CustomTrayViewRow.h"

#include "browse/CustomTrayViewRowTitle.h"

#include <algorithm>

using namespace ui;

// The data source and delegate cannot be set here, because shared_from_this() works only once a
// shared_ptr owns the row; build() does it later.
CustomTrayViewRow::CustomTrayViewRow(const Rect& frame) : CollectionViewCell(frame) {
  layout_ = std::make_shared<CustomTrayViewRowFixedHeaderLayout>();
  layout_->setScrollDirection(CollectionViewScrollDirection::Horizontal);
  collectionView_ = CollectionView::initWithFrameCollectionViewLayout(Rect{}, layout_);
  collectionView_->registerClassForSupplementaryViewOfKindWithReuseIdentifier<CustomTrayViewRowTitle>(
      kCollectionElementKindSectionHeader, kTitleViewIdentifier);
  collectionView_->setBackgroundColor(Color::clearColor());
  collectionView_->setShowsHorizontalScrollIndicator(false);
}

void CustomTrayViewRow::build() {
  // Having a superview doubles as the flag that the wiring is done, so later calls return at once.
  if (collectionView_->superview()) return;
  auto self = std::static_pointer_cast<CustomTrayViewRow>(shared_from_this());
  collectionView_->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
  contentView()->addSubview(collectionView_);
}

std::shared_ptr<CollectionView> CustomTrayViewRow::collectionView() {
  build();
  return collectionView_;
}

void CustomTrayViewRow::setTopBorder(double v) {
  topBorder_ = v;
  setNeedsLayout();
}

void CustomTrayViewRow::setBottomBorder(double v) {
  bottomBorder_ = v;
  setNeedsLayout();
}

void CustomTrayViewRow::registerCellIdentifiers(
    const std::vector<std::shared_ptr<CustomTrayViewRowCellIdentifier>>& identifiers) {
  for (const auto& pair : identifiers) {
    if (pair) collectionView()->registerClassForCellWithReuseIdentifier(pair->cellClass(), pair->identifier());
  }
}

std::shared_ptr<CollectionViewCell> CustomTrayViewRow::dequeueReusableCellWithReuseIdentifierForIndex(
    const std::string& identifier, long index) {
  return collectionView()->dequeueReusableCellWithReuseIdentifierForIndexPath(identifier, {0, index});
}

std::vector<std::shared_ptr<CollectionViewCell>> CustomTrayViewRow::visibleCells() {
  return collectionView()->visibleCells();
}

void CustomTrayViewRow::reloadData() { collectionView()->reloadData(); }

void CustomTrayViewRow::resetContentOffset() {
  lastVisibleContentOffset_ = {0, 0};
  lastItemDisplayed_ = 0;
  // Setting the offset can call scrollViewDidScroll(); the flag makes that return early, so a
  // reset is not reported to the delegate.
  snapping_ = true;
  collectionView()->setContentOffset({0, 0});
  snapping_ = false;
}

Point CustomTrayViewRow::contentOffset() { return collectionView()->contentOffset(); }
// Not guarded by snapping_: on a row marked not visible the scroll callback puts the recorded
// offset back, so mark the row visible before restoring a position.
void CustomTrayViewRow::setContentOffset(Point offset) { collectionView()->setContentOffset(offset); }
Size CustomTrayViewRow::contentSize() { return collectionView()->contentSize(); }
void CustomTrayViewRow::setContentSize(Size size) { collectionView()->setContentSize(size); }

double CustomTrayViewRow::headerHeight() {
  auto source = dataSource();
  return source ? source->headerHeightForTrayViewRow(*this) : 0;
}

// Clears the position and the last reported tile but leaves offsetKey_, visible_, the borders and
// the data source as they were, so whoever reuses the row has to set those that differ.
void CustomTrayViewRow::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  resetContentOffset();
  layout_->invalidateLayout();
}

void CustomTrayViewRow::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  build();
  Rect b = contentView()->bounds();
  // The clamp stops a tall top border from giving a negative height: bounds of 40 with top 50 and
  // bottom 0 make -10, which becomes 0.
  double height = std::max(0.0, b.height() - topBorder_ + bottomBorder_);
  collectionView_->setFrame({0, topBorder_, b.width(), height});
}

long CustomTrayViewRow::collectionViewNumberOfItemsInSection(CollectionView&, long) {
  // Every reload reads all sizes again.
  layout_->invalidateLayout();
  auto source = dataSource();
  return source ? source->numberOfItemsInTrayViewRow(*this) : 0;
}

std::shared_ptr<CollectionViewCell> CustomTrayViewRow::collectionViewCellForItemAtIndexPath(CollectionView&,
                                                                                          const IndexPath& p) {
  auto source = dataSource();
  return source ? source->cellForItemInTrayViewRowAtIndex(*this, p.item) : nullptr;
}

std::shared_ptr<CollectionReusableView> CustomTrayViewRow::collectionViewViewForSupplementaryElementOfKindAtIndexPath(
    CollectionView& cv, const std::string& kind, const IndexPath& p) {
  // The cast relies on the constructor having registered CustomTrayViewRowTitle under this
  // identifier, which it does for the section header kind only.
  auto view = std::static_pointer_cast<CustomTrayViewRowTitle>(
      cv.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(kind, kTitleViewIdentifier, p));
  auto source = dataSource();
  view->setTitleLabel(source ? source->titleLabelForTrayViewRow(*this) : nullptr);
  return view;
}

std::optional<Size> CustomTrayViewRow::collectionViewLayoutSizeForItemAtIndexPath(CollectionView& cv,
                                                                                 CollectionViewLayout&,
                                                                                 const IndexPath& p) {
  auto source = dataSource();
  // Tiles take the collection view's full height, so each column of the horizontal flow holds one
  // tile.
  return Size{source ? source->widthForItemInTrayViewRowAtIndex(*this, p.item) : 0, cv.bounds().height()};
}

std::optional<Size> CustomTrayViewRow::collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView& cv,
                                                                                          CollectionViewLayout&, long) {
  auto source = dataSource();
  // A zero size tells the flow layout to make no header, so a row without a title has no title
  // column.
  if (!source || !source->titleLabelForTrayViewRow(*this)) return Size{0, 0};
  // The header height goes in as the width, because a horizontal flow layout measures its section
  // header along the scroll axis.
  return Size{headerHeight(), cv.bounds().height()};
}

std::optional<double> CustomTrayViewRow::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView&,
                                                                                                CollectionViewLayout&,
                                                                                                long) {
  auto source = dataSource();
  // With horizontal scrolling the lines are columns, so the line spacing is the gap between
  // neighbouring tiles.
  return source ? source->spacingBetweenItemsInTrayViewRow(*this) : 0;
}

void CustomTrayViewRow::collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& p) {
  if (auto d = delegate()) d->trayViewRowDidSelectItemAtIndex(*this, p.item);
}

void CustomTrayViewRow::scrollViewDidScroll(ScrollView& scrollView) {
  if (snapping_) return;
  Size size = scrollView.contentSize();
  // With no content laid out yet the offset means nothing; recording it would overwrite the
  // position to be kept.
  if (size.width == 0 && size.height == 0) return;
  if (!visible_) {
    // Off screen: recycling, layout and content changes cannot move the row.
    snapping_ = true;
    scrollView.setContentOffset(lastVisibleContentOffset_);
    snapping_ = false;
    return;
  }
  lastVisibleContentOffset_ = scrollView.contentOffset();
  long last = 0;
  // From the layout rather than the shown cells: the cells of this offset are made at the next layout pass.
  for (const auto& a : layout_->layoutAttributesForElementsInRect(scrollView.bounds())) {
    // The title column's attributes can be in the list too; only tiles count towards the last
    // index.
    if (a->representedElementCategory() == CollectionElementCategory::Cell) last = std::max(last, a->indexPath().item);
  }
  // Reports a change of the last tile, not each scroll step: going from tiles 0-3 to 1-4 reports 4
  // once, further movement with 4 still last is silent, and scrolling back reports 3. The new
  // value is stored before the delegate is called, so a scroll set off by the delegate compares
  // against it.
  if (static_cast<unsigned long>(last) != lastItemDisplayed_) {
    lastItemDisplayed_ = static_cast<unsigned long>(last);
    auto source = dataSource();
    long count = source ? source->numberOfItemsInTrayViewRow(*this) : 0;
    if (auto d = delegate()) d->trayViewRowDidScrollWithLastItemDisplayedForNumberOfItems(*this, last, count);
  }
}
