/*
 * Adapts a collection view to the grid's own data source and delegate, translating between two
 * section numberings. While a main header is set, the collection view has an extra section 0
 * without items that exists to host it; headerShift adds that section on the way in and
 * fixedSectionForSection takes it off on the way out. The header's height goes from
 * setHeaderViewWithHeight to the size callback and to the container's contentHeight, which
 * scrollViewDidScroll stretches during a pull. Setting or removing the header changes the section
 * count but does not reload the collection view.
 */
#include "browse/CustomGridView.h"

#include <algorithm>
#include <cmath>

using namespace ui;

namespace {

// The plain section-header view; in section 0 it also holds the main header, which keeps its own height
// (stretched by a pull past the top) and may reach beyond the container while it does not clip.
class GridSectionHeaderView : public CollectionReusableView {
 public:
  using CollectionReusableView::CollectionReusableView;
  std::string className() const override { return "GridSectionHeaderView"; }
  double contentHeight = -1;  // below 0: the container's height
  void layoutSubviews() override {
    auto content = viewWithTag(CustomGridView::kMainHeaderTag);
    // A container without the main header stops here, as does one where the tagged view is not a
    // direct child.
    if (!content || content->superview().get() != this) return;
    Rect b = bounds();
    content->setFrame({0, 0, b.width(), contentHeight >= 0 ? contentHeight : b.height()});
  }
};

}  // namespace

std::shared_ptr<CustomGridView> CustomGridView::initWithDelegateDataSourceLayoutMaker(
    std::weak_ptr<CustomGridViewDelegate> delegate, std::weak_ptr<CustomGridViewDataSource> dataSource,
    std::weak_ptr<CustomGridLayoutMakerProtocol> layoutMaker) {
  // The grid must already be owned by a shared_ptr when it becomes the collection view's data
  // source and delegate below, which is why this is a factory. The grid's own delegate and data
  // source are held weakly, so the caller keeps them alive.
  auto grid = std::make_shared<CustomGridView>();
  grid->delegate_ = std::move(delegate);
  grid->dataSource_ = std::move(dataSource);
  grid->gridLayout_ = CustomGridViewLayout::initWithLayoutMaker(std::move(layoutMaker));
  grid->collectionView_ = CollectionView::initWithFrameCollectionViewLayout(Rect{}, grid->gridLayout_);
  grid->collectionView_->setBackgroundColor(Color::clearColor());
  grid->collectionView_->setAlwaysBounceVertical(true);
  // Registered up front because the plain container is needed for the main header and as the
  // fallback for sections without a header of their own.
  grid->collectionView_->registerClassForSupplementaryViewOfKindWithReuseIdentifier<GridSectionHeaderView>(
      kCollectionElementKindSectionHeader, kSectionHeaderViewIdentifier);
  grid->collectionView_->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(grid));
  grid->collectionView_->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(grid));
  grid->addSubview(grid->collectionView_);
  return grid;
}

void CustomGridView::layoutSubviews() { collectionView_->setFrame(bounds()); }

EdgeInsets CustomGridView::contentInset() const { return collectionView_->contentInset(); }
void CustomGridView::setContentInset(EdgeInsets insets) { collectionView_->setContentInset(insets); }

void CustomGridView::setHeaderViewWithHeight(std::shared_ptr<View> view, double height) {
  // Removal has to detach the view here, since the container would otherwise keep it as a child. A
  // header replaced by another one is detached later, when its container is next dequeued.
  if (!view && headerView_ && headerView_->superview()) {
    headerView_->removeFromSuperview();
    gridLayout_->invalidateLayout();
  }
  gridLayout_->setHasHeaderView(view != nullptr);
  headerView_ = std::move(view);
  // Going through float first absorbs tiny rounding errors: 199.99999999 becomes 200 and not 199,
  // while 200.7 still becomes 200.
  headerViewHeight_ = std::floor(static_cast<float>(height));
}

void CustomGridView::registerClassForCellWithReuseIdentifier(ReusableViewClass cellClass, const std::string& identifier) {
  collectionView_->registerClassForCellWithReuseIdentifier(std::move(cellClass), identifier);
}

void CustomGridView::registerClassForSectionHeaderWithReuseIdentifier(ReusableViewClass viewClass,
                                                                      const std::string& identifier) {
  collectionView_->registerClassForSupplementaryViewOfKindWithReuseIdentifier(
      std::move(viewClass), kCollectionElementKindSectionHeader, identifier);
}

void CustomGridView::reloadData() {
  collectionView_->reloadData();
  gridLayout_->invalidateLayout();
}

void CustomGridView::addNumberOfItemsInSection(long count, long section) {
  long cvSection = section + headerShift();
  if (count <= 0 || cvSection >= collectionView_->numberOfSections()) return;
  // New paths follow the items the collection view reports. With a main header, adding 3 items to
  // section 0 when 12 are shown inserts items 12, 13 and 14 in section 1.
  long shown = collectionView_->numberOfItemsInSection(cvSection);
  std::vector<IndexPath> paths;
  for (long i = 0; i < count; ++i) paths.push_back({cvSection, shown + i});
  collectionView_->insertItemsAtIndexPaths(paths);
  gridLayout_->invalidateLayout();
}

void CustomGridView::reloadItemAtIndexPath(const IndexPath& indexPath) {
  collectionView_->reloadItemsAtIndexPaths({{indexPath.section + headerShift(), indexPath.item}});
}

void CustomGridView::resetContentOffset() { collectionView_->setContentOffset({0, 0}); }
void CustomGridView::flashScrollIndicators() { collectionView_->flashScrollIndicators(); }
std::vector<std::shared_ptr<CollectionViewCell>> CustomGridView::visibleCells() const {
  return collectionView_->visibleCells();
}

long CustomGridView::fixedSectionForSection(long section) const { return section - headerShift(); }

IndexPath CustomGridView::fixedIndexPathForIndexPath(const IndexPath& indexPath) const {
  return {fixedSectionForSection(indexPath.section), indexPath.item};
}

bool CustomGridView::hasSectionHeader() const {
  auto source = dataSource();
  return source && source->respondsToSectionHeaders();
}

long CustomGridView::numberOfSectionsInCollectionView(CollectionView&) {
  auto source = dataSource();
  // A data source that gives no count has one section and a missing one has none; the main
  // header's section is added in either case, so the header can show without data.
  long sections = source ? source->numberOfSectionsInGridView(*this).value_or(1) : 0;
  return std::max(0L, sections) + headerShift();
}

long CustomGridView::collectionViewNumberOfItemsInSection(CollectionView&, long section) {
  if (headerView_ && section == 0) return 0;
  auto source = dataSource();
  return source ? std::max(0L, source->numberOfItemsInSectionInGridView(fixedSectionForSection(section), *this)) : 0;
}

std::shared_ptr<CollectionViewCell> CustomGridView::collectionViewCellForItemAtIndexPath(CollectionView& cv,
                                                                                       const IndexPath& indexPath) {
  auto source = dataSource();
  if (!source) return nullptr;
  // The two paths differ by the header's section: the cell at {1, 4} is bound with {0, 4} but
  // dequeued with {1, 4}, the path the collection view asked for.
  if (headerView_ && source->respondsToCellForItemWithDequeueIndexPath()) {
    return source->cellForItemInGridViewWithinCollectionViewAtIndexPathDequeueIndexPath(
        *this, cv, fixedIndexPathForIndexPath(indexPath), indexPath);
  }
  return source->cellForItemInGridViewWithinCollectionViewAtIndexPath(*this, cv, fixedIndexPathForIndexPath(indexPath));
}

std::shared_ptr<CollectionReusableView> CustomGridView::collectionViewViewForSupplementaryElementOfKindAtIndexPath(
    CollectionView& cv, const std::string& kind, const IndexPath& indexPath) {
  if (kind != kCollectionElementKindSectionHeader) return nullptr;
  if (headerView_ && indexPath.section == 0) {
    auto view = std::dynamic_pointer_cast<GridSectionHeaderView>(
        cv.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(kind, kSectionHeaderViewIdentifier,
                                                                                 indexPath));
    if (!view) return nullptr;
    // A recycled container may still hold an earlier main header, which would otherwise stay
    // beside the new one.
    if (auto old = view->viewWithTag(kMainHeaderTag); old && old.get() != headerView_.get() && old->superview() == view) {
      old->removeFromSuperview();
    }
    headerView_->setTag(kMainHeaderTag);
    // The header may sit in another container from an earlier pass, or in none, so it is moved
    // only when its parent differs.
    if (headerView_->superview() != view) view->addSubview(headerView_);
    double oy = cv.contentOffset().y;
    // A container dequeued in the middle of a pull takes the stretched height at once: an offset
    // of -30 on a 200-point header gives 230.
    view->contentHeight = headerPullBounceEnabled_ && oy < 0 ? std::fabs(oy) + headerViewHeight_ : headerViewHeight_;
    view->setNeedsLayout();
    return view;
  }
  auto source = dataSource();
  if (source && hasSectionHeader()) {
    if (auto header = source->sectionHeaderInGridViewWithinCollectionViewAtDequeueIndexPath(
            fixedSectionForSection(indexPath.section), *this, cv, indexPath))
      return header;
  }
  // Reached when the data source has no section headers or returns null for this one, so a header
  // request still gets a view.
  return cv.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(kind, kSectionHeaderViewIdentifier,
                                                                                  indexPath);
}

std::optional<Size> CustomGridView::collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView& cv,
                                                                                        CollectionViewLayout&,
                                                                                        long section) {
  double width = cv.bounds().width();
  // This is the resting height even during a pull; the stretched part reaches beyond the container
  // instead of pushing the sections down.
  if (headerView_ && section == 0) return Size{width, headerViewHeight_};
  auto source = dataSource();
  if (source && hasSectionHeader())
    return Size{width, source->sectionHeaderHeightInGridView(fixedSectionForSection(section), *this)};
  return Size{0, 0};
}

void CustomGridView::collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& indexPath) {
  if (auto d = delegate()) d->gridViewDidSelectItemAtIndexInSection(*this, indexPath.item, fixedSectionForSection(indexPath.section));
}

void CustomGridView::scrollViewDidScroll(ScrollView&) {
  if (!headerView_) return;
  Size content = gridLayout_->collectionViewContentSize();
  // Until the layout has a content size, neither coverage nor height is reported.
  if (content.width == 0 && content.height == 0) return;
  double oy = collectionView_->contentOffset().y;
  double headerHeight = headerView_->bounds().maxY();
  // An offset of 50 over a 200-point header gives 25. A pull past the top clamps to 0, and a
  // header without height counts as uncovered.
  double coverage = headerHeight > 0 ? std::clamp(oy * 100 / headerHeight, 0.0, 100.0) : 0;
  // The comparison uses the exact value but the delegate gets the truncated one, so moving from
  // 25.2 to 25.6 reports 25 twice.
  if (coverage != lastHeaderCoveragePercentage_) {
    lastHeaderCoveragePercentage_ = coverage;
    if (auto d = delegate()) d->gridViewDidScrollUpCoveringHeaderOver(*this, std::trunc(coverage));
  }
  auto container = std::dynamic_pointer_cast<GridSectionHeaderView>(headerView_->superview());
  // Offset 0 belongs to this branch so that the end of a pull sets the resting height again and
  // reports it.
  if (headerPullBounceEnabled_ && oy <= 0) {
    double height = std::fabs(oy) + headerViewHeight_;
    if (container) {
      // The container keeps its resting height, so clipping would cut off the stretched part.
      container->setClipsToBounds(false);
      container->contentHeight = height;
      container->setNeedsLayout();
      // Laying out at once keeps the header's stretch in step with this scroll position.
      container->layoutIfNeeded();
    }
    // Sent even when the header is not in a container yet.
    if (auto d = delegate()) d->gridViewDidChangeHeaderHeight(*this, height);
  } else if (container) {
    // contentHeight is not changed here, so clipping is what keeps a header taller than its
    // container from showing beyond it.
    container->setClipsToBounds(true);
  }
}
