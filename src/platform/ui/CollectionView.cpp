/*
 * Shows the layout's elements that meet the visible area and pools the views of those that leave
 * it. A layout pass prepares the layout from the data source's counts, collects the wanted
 * elements, compares them with shown_, recycles what is gone, makes what is new and then orders
 * the views by z index. shown_ maps category, kind and index path to the view on screen, and
 * pools_ keeps idle views by identifier. performUpdate moves between two such states with an
 * animation, and inUpdate_ holds off ordinary passes meanwhile. Counts and layout are cached until
 * a reload, an update or an invalidation.
 */
#include "platform/ui/CollectionView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <stdexcept>

namespace ui {

namespace {

// The prefix keeps a cell and a supplementary view with the same identifier in separate pools. The
// newline between kind and identifier keeps "ab" with "c" apart from "a" with "bc".
std::string cellPoolKey(const std::string& id) { return "cell\n" + id; }
std::string supplementaryPoolKey(const std::string& kind, const std::string& id) { return "sup\n" + kind + "\n" + id; }
std::string decorationPoolKey(const std::string& kind) { return "dec\n" + kind; }

}  // namespace

// Can't link the layout back to this view, because weak_from_this is still empty during
// construction. initWithFrameCollectionViewLayout or the first layout preparation does it.
CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {}

CollectionView::~CollectionView() = default;

std::shared_ptr<CollectionView> CollectionView::initWithFrameCollectionViewLayout(
    const Rect& frame, std::shared_ptr<CollectionViewLayout> layout) {
  auto cv = std::make_shared<CollectionView>(frame, layout);
  // The layout was copied into the constructor, not moved, so it is still usable here.
  if (layout) layout->collectionView_ = cv;
  return cv;
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
  // Unlinking comes before linking, so setting the same layout again leaves it linked.
  if (layout_) layout_->collectionView_.reset();
  layout_ = std::move(layout);
  if (layout_) {
    // Stays empty if no shared_ptr owns this view yet; prepareLayoutIfNeeded tries again.
    layout_->collectionView_ = std::static_pointer_cast<CollectionView>(weak_from_this().lock());
    layout_->invalidateLayout();
  }
  setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // Views, counts and selection all came from the old source, so they are dropped together.
  reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
  // Kept twice: here for the collection calls and in the base class for the scroll calls.
  delegate_ = delegate;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void CollectionView::setPrefetchingEnabled(bool v) {
  prefetchingEnabled_ = v;
  // The prefetch margin changes which elements are wanted, so a new pass is needed.
  setNeedsLayout();
}

// --- Registration and reuse ---

void CollectionView::registerClassForCellWithReuseIdentifier(ReusableViewClass cellClass, const std::string& id) {
  // A new registration doesn't empty the pool, so views made by the earlier class can still be
  // handed out.
  cellClasses_[id] = std::move(cellClass);
}

void CollectionView::registerClassForSupplementaryViewOfKindWithReuseIdentifier(ReusableViewClass viewClass,
                                                                                const std::string& kind,
                                                                                const std::string& id) {
  supplementaryClasses_[kind + "\n" + id] = std::move(viewClass);
}

// Takes the most recently pooled view and resets it, or makes one with the registered class. The
// frame and the class matter just for a new view; a pooled one keeps its old geometry until
// attributes are applied. Throws logic_error when the pool is empty and no class is registered, or
// when the class makes nothing.
std::shared_ptr<CollectionReusableView> CollectionView::dequeue(const std::string& poolKey,
                                                                const ReusableViewClass* viewClass,
                                                                const std::string& identifier, const Rect& frame) {
  auto& pool = pools_[poolKey];
  std::shared_ptr<CollectionReusableView> view;
  if (!pool.empty()) {
    view = std::move(pool.back());
    pool.pop_back();
    view->prepareForReuse();
  } else {
    if (!viewClass || !*viewClass)
      throw std::logic_error("could not dequeue a view with identifier " + identifier +
                             ": register a class for it first");
    view = (*viewClass)(frame);
    if (!view) throw std::logic_error("the class registered for " + identifier + " made no view");
    // recycle builds the pool key from this identifier, so the view returns to the pool it is
    // dequeued from.
    view->reuseIdentifier_ = identifier;
  }
  return view;
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifierForIndexPath(
    const std::string& identifier, const IndexPath& p) {
  auto it = cellClasses_.find(identifier);
  // Looked up before dequeuing so that a new cell starts with its real frame. This can prepare the
  // layout and so call the data source for its counts.
  auto attributes = layoutAttributesForItemAtIndexPath(p);
  auto view = dequeue(cellPoolKey(identifier), it == cellClasses_.end() ? nullptr : &it->second, identifier,
                      attributes ? attributes->frame() : Rect());
  auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view);
  if (!cell) throw std::logic_error("the class registered for " + identifier + " does not make a cell");
  // Gives the cell its size before the data source fills it. The layout pass applies the
  // attributes again afterwards.
  if (attributes) applyAttributes(*cell, attributes);
  return cell;
}

std::shared_ptr<CollectionReusableView>
CollectionView::dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(const std::string& kind,
                                                                                       const std::string& identifier,
                                                                                       const IndexPath& p) {
  auto it = supplementaryClasses_.find(kind + "\n" + identifier);
  // Needed here because the layout is asked directly, without the preparation that
  // layoutAttributesForItemAtIndexPath does for cells.
  prepareLayoutIfNeeded();
  auto attributes = layout_ ? layout_->layoutAttributesForSupplementaryViewOfKindAtIndexPath(kind, p) : nullptr;
  auto view = dequeue(supplementaryPoolKey(kind, identifier), it == supplementaryClasses_.end() ? nullptr : &it->second,
                      identifier, attributes ? attributes->frame() : Rect());
  if (attributes) applyAttributes(*view, attributes);
  return view;
}

// --- Data ---

void CollectionView::reloadData() {
  // Emptied before recycling, because recycle calls the delegate, and a query from there must not
  // find views that are on their way out.
  auto shown = std::move(shown_);
  shown_.clear();
  for (auto& [key, s] : shown) recycle(key, s.view);
  countsLoaded_ = false;
  counts_.clear();
  // Cells on screen aren't told. One that comes back from the pool still marked as selected is
  // corrected in displayed.
  if (selected_) selected_.reset();
  if (layout_) layout_->invalidateLayout();
  setNeedsLayout();
}

void CollectionView::loadCountsIfNeeded() {
  if (countsLoaded_) return;
  // Set before the data source is asked, so a count query made from inside its answers returns
  // what is known so far instead of starting over. Without a data source the result is zero
  // sections, kept until the next reload or update.
  countsLoaded_ = true;
  counts_.clear();
  auto ds = dataSource();
  if (!ds) return;
  // Negative counts are treated as 0, here and for the items.
  long sections = std::max(0L, ds->numberOfSectionsInCollectionView(*this));
  for (long s = 0; s < sections; ++s) counts_.push_back(std::max(0L, ds->collectionViewNumberOfItemsInSection(*this, s)));
}

long CollectionView::numberOfSections() {
  loadCountsIfNeeded();
  return long(counts_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
  loadCountsIfNeeded();
  // A section out of range has 0 items, so callers needn't check it first.
  return section >= 0 && section < long(counts_.size()) ? counts_[size_t(section)] : 0;
}

// Brings counts, layout and content size up to date, in that order, and returns at once if the
// layout is still valid. Code that asks the layout for attributes has to come through here first.
void CollectionView::prepareLayoutIfNeeded() {
  if (!layout_ || layout_->valid_) return;
  if (layout_->collectionView_.expired())
    layout_->collectionView_ = std::static_pointer_cast<CollectionView>(weak_from_this().lock());
  // The data source may invalidate the layout while it answers the counts; that is part of this preparation.
  loadCountsIfNeeded();
  // Set before prepareLayout, so a query the layout makes to this view while preparing doesn't
  // prepare it again.
  layout_->valid_ = true;
  layout_->prepareLayout();
  // Read after prepareLayout, since a layout works out its size there.
  setContentSize(layout_->collectionViewContentSize());
}

// --- Layout pass ---

Rect CollectionView::visibleArea() const {
  // Widens the bounds on all four sides. With a margin of 50, bounds at (0,100) sized 320 by 480
  // become (-50,50) sized 420 by 580, so views are made before they scroll in.
  Rect b = bounds();
  double m = prefetchingEnabled_ ? kPrefetchMargin : 0;
  return Rect(b.x() - m, b.y() - m, b.width() + 2 * m, b.height() + 2 * m);
}

CollectionView::Wanted CollectionView::wantedElements() {
  Wanted wanted;
  if (!layout_) return wanted;
  Rect area = visibleArea();
  // Loads the counts if needed. Cells beyond them are dropped below, so the data source isn't
  // asked for items it doesn't have.
  long sections = numberOfSections();
  for (auto& a : layout_->layoutAttributesForElementsInRect(area)) {
    if (!a || !a->frame().intersects(area)) continue;  // layouts may answer more than the rectangle
    const IndexPath& p = a->indexPath();
    switch (a->representedElementCategory()) {
      case CollectionElementCategory::Cell:
        if (p.section < 0 || p.section >= sections || p.item < 0 || p.item >= numberOfItemsInSection(p.section))
          continue;
        break;
      case CollectionElementCategory::SupplementaryView:
        // Only the section is checked, because a header or footer can belong to a section without
        // items.
        if (p.section < 0 || p.section >= sections) continue;
        break;
      case CollectionElementCategory::DecorationView:
        break;
    }
    wanted.emplace(ElementKey{a->representedElementCategory(), a->representedElementKind(), p}, a);
  }
  return wanted;
}

void CollectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // During an update, performUpdate manages shown_ itself; a pass here would put views at their
  // final places and spoil the animation.
  if (inUpdate_) return;
  prepareLayoutIfNeeded();
  Wanted wanted = wantedElements();
  // Leaving views are recycled before new ones are made, so a row that scrolls out can supply the
  // row that scrolls in within the same pass.
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    // Copies, because erasing the entry destroys the originals while recycle still needs them.
    auto key = it->first;
    auto view = it->second.view;
    it = shown_.erase(it);
    recycle(key, view);
  }
  for (auto& [key, attributes] : wanted) {
    auto it = shown_.find(key);
    if (it != shown_.end()) {
      // Unchanged elements are skipped, which keeps a pass that merely scrolls cheap.
      if (!it->second.attributes->isEqual(*attributes)) {
        if (it->second.attributes->zIndex() != attributes->zIndex()) orderDirty_ = true;
        applyAttributes(*it->second.view, attributes);
        it->second.attributes = attributes;
      }
      continue;
    }
    auto view = makeView(key);
    // The element stays out of shown_, so the next pass asks for it again.
    if (!view) continue;
    applyAttributes(*view, attributes);
    Shown s{view, attributes};
    // Recorded before displayed calls the delegate, so the delegate can already find the cell by
    // its index path.
    shown_.emplace(key, s);
    displayed(key, s);
  }
  // Sorted once after the loop, however many views were added or changed their z index.
  if (orderDirty_) sortByZIndex();
}

// Cells and supplementary views come from the data source, decorations from a class the layout
// registered. Null means the element is left out; for a cell this is also logged.
std::shared_ptr<CollectionReusableView> CollectionView::makeView(const ElementKey& key) {
  auto ds = dataSource();
  switch (key.category) {
    case CollectionElementCategory::Cell: {
      if (!ds) return nullptr;
      auto cell = ds->collectionViewCellForItemAtIndexPath(*this, key.indexPath);
      if (!cell) platform::Log::line("CollectionView: the data source gave no cell for " + key.indexPath.description());
      return cell;
    }
    case CollectionElementCategory::SupplementaryView:
      return ds ? ds->collectionViewViewForSupplementaryElementOfKindAtIndexPath(*this, key.kind, key.indexPath)
                : nullptr;
    case CollectionElementCategory::DecorationView: {
      const ReusableViewClass* cls = layout_ ? layout_->decorationViewClassForKind(key.kind) : nullptr;
      if (!cls) return nullptr;  // a layout may place decorations it has no view for
      // Decorations have no identifier of their own, so the kind serves as one. The caller applies
      // the real frame.
      return dequeue(decorationPoolKey(key.kind), cls, key.kind, Rect());
    }
  }
  return nullptr;
}

void CollectionView::displayed(const ElementKey& key, const Shown& s) {
  addSubview(s.view);
  // addSubview puts the view in front of the others, whatever its z index, so a sort has to
  // follow.
  orderDirty_ = true;
  if (key.category != CollectionElementCategory::Cell) return;
  auto& cell = static_cast<CollectionViewCell&>(*s.view);
  // A pooled cell may carry the selection of the item it showed before. With nothing selected the
  // comparison is false, so such a cell is cleared.
  if (cell.isSelected() != (selected_ == key.indexPath)) cell.setSelected(selected_ == key.indexPath);
  // Comes last, so the delegate receives a cell that is placed and has its selection state.
  if (auto d = delegate()) d->collectionViewWillDisplayCellForItemAtIndexPath(*this, cell, key.indexPath);
}

// Takes a view off the screen, tells the delegate if it is a cell, and pools it. Callers remove
// the entry from shown_ first, so queries from the delegate no longer find it.
void CollectionView::recycle(const ElementKey& key, const std::shared_ptr<CollectionReusableView>& view) {
  view->removeFromSuperview();
  if (key.category == CollectionElementCategory::Cell) {
    if (auto d = delegate())
      d->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, static_cast<CollectionViewCell&>(*view),
                                                              key.indexPath);
  }
  // Views handed in without a registered identifier cannot be found again; they are let go.
  if (view->reuseIdentifier().empty()) return;
  switch (key.category) {
    case CollectionElementCategory::Cell:
      pools_[cellPoolKey(view->reuseIdentifier())].push_back(view);
      break;
    case CollectionElementCategory::SupplementaryView:
      // Has to be the same key that the dequeue method builds from kind and identifier, or the
      // view would never be found again.
      pools_[supplementaryPoolKey(key.kind, view->reuseIdentifier())].push_back(view);
      break;
    case CollectionElementCategory::DecorationView:
      pools_[decorationPoolKey(key.kind)].push_back(view);
      break;
  }
}

void CollectionView::applyAttributes(CollectionReusableView& v, const LayoutAttributesPtr& a) {
  // Centre and bounds are set instead of the frame, because a frame depends on the transform. The
  // bounds keep their own origin, so just the size changes.
  v.setCenter(a->center());
  v.setBounds(Rect(v.bounds().origin, a->size()));
  v.setTransform(a->transform());
  v.setAlpha(a->alpha());
  v.setHidden(a->isHidden());
  // Stored before the hook below, so a subclass can read the new attributes from the view as well.
  v.attributes_ = a;
  v.applyLayoutAttributes(*a);
}

// Moves the shown views to the front of the subview list in rising z order. The sort is stable: A,
// B and C with z 0, 5 and 0 become A, C, B, with ties left in the order of shown_.
void CollectionView::sortByZIndex() {
  orderDirty_ = false;
  std::vector<std::pair<long, View*>> order;
  for (auto& [key, s] : shown_) order.emplace_back(s.attributes->zIndex(), s.view.get());
  std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
  // Elements go behind any other subview, in z order.
  for (size_t i = 0; i < order.size(); ++i) {
    auto& subs = subviews();
    // Already in place, so the list isn't touched; in a settled view this holds for most rounds.
    if (i < subs.size() && subs[i].get() == order[i].second) continue;
    auto it = std::find_if(subs.begin(), subs.end(), [&](auto& v) { return v.get() == order[i].second; });
    if (it == subs.end()) continue;
    auto view = *it;  // the list changes under the reference
    // Slots before i were settled by earlier rounds, and inserting at i leaves them alone.
    insertSubviewAtIndex(view, long(i));
  }
  // The indicators are subviews too and have to stay above the elements.
  bringScrollIndicatorsToFront();
}

// --- Updates ---

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  // These are index paths as they will be after the insertion. The data source must already hold
  // the new items, because the counts are read again during the update.
  performUpdate(indexPaths, {});
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  // These are index paths from before the update, as they are compared with the cells now shown.
  performUpdate({}, indexPaths);
}

// Where an element starts its animation, if the layout names a place. Null means no special start.
// Uses layout_ unchecked, so performUpdate has to make sure of it first.
LayoutAttributesPtr CollectionView::initialAttributes(const ElementKey& key) {
  switch (key.category) {
    case CollectionElementCategory::Cell:
      return layout_->initialLayoutAttributesForAppearingItemAtIndexPath(key.indexPath);
    case CollectionElementCategory::SupplementaryView:
      return layout_->initialLayoutAttributesForAppearingSupplementaryElementOfKindAtIndexPath(key.kind,
                                                                                              key.indexPath);
    case CollectionElementCategory::DecorationView:
      return layout_->initialLayoutAttributesForAppearingDecorationElementOfKindAtIndexPath(key.kind, key.indexPath);
  }
  return nullptr;
}

// Where a leaving element ends. Cells and supplementary views fall back to their regular place in
// the new layout; decorations have no fallback. On null the view stays where it is until the
// completion removes it.
LayoutAttributesPtr CollectionView::finalAttributes(const ElementKey& key) {
  switch (key.category) {
    case CollectionElementCategory::Cell:
      if (auto a = layout_->finalLayoutAttributesForDisappearingItemAtIndexPath(key.indexPath)) return a;
      return layout_->layoutAttributesForItemAtIndexPath(key.indexPath);
    case CollectionElementCategory::SupplementaryView:
      if (auto a = layout_->finalLayoutAttributesForDisappearingSupplementaryElementOfKindAtIndexPath(key.kind,
                                                                                                      key.indexPath))
        return a;
      return layout_->layoutAttributesForSupplementaryViewOfKindAtIndexPath(key.kind, key.indexPath);
    case CollectionElementCategory::DecorationView:
      return layout_->finalLayoutAttributesForDisappearingDecorationElementOfKindAtIndexPath(key.kind, key.indexPath);
  }
  return nullptr;
}

void CollectionView::performUpdate(const std::vector<IndexPath>& inserted, const std::vector<IndexPath>& reloaded) {
  if (!layout_ || !countsLoaded_ || inUpdate_) {
    // Nothing shown yet (or an update from inside an update): a plain reload says it all.
    if (!inUpdate_) reloadData();
    return;
  }
  // Start from what is on screen now.
  layoutIfNeeded();

  // Cells move to their index paths after the insertions.
  std::map<long, std::vector<long>> insertedBySection;
  for (auto& p : inserted) insertedBySection[p.section].push_back(p.item);
  // after() depends on rising order. With insertions 1 and 3 handled as 3, 1, old item 2 would end
  // at 3 instead of 4.
  for (auto& [s, items] : insertedBySection) std::sort(items.begin(), items.end());
  // Maps an old index path to its new one by stepping past each insertion at or before it. With
  // items 1 and 3 inserted, old item 0 stays 0, old 1 becomes 2, and old 2 becomes 3 and then 4.
  auto after = [&](const IndexPath& p) {
    auto it = insertedBySection.find(p.section);
    if (it == insertedBySection.end()) return p;
    long item = p.item;
    for (long ins : it->second)
      if (ins <= item) ++item;
    return IndexPath{p.section, item};
  };
  // A second map is filled because keys can't change in place, and a shifted key could meet one
  // that hasn't moved yet.
  std::map<ElementKey, Shown> moved;
  std::vector<std::pair<ElementKey, std::shared_ptr<CollectionReusableView>>> dropped;
  for (auto& [key, s] : shown_) {
    ElementKey k = key;
    if (k.category == CollectionElementCategory::Cell) {
      k.indexPath = after(k.indexPath);
      // Compared with the old path, not the shifted one. A reloaded cell is dropped so that
      // makeView asks the data source for it again.
      if (std::find(reloaded.begin(), reloaded.end(), key.indexPath) != reloaded.end()) {
        dropped.emplace_back(key, s.view);
        continue;
      }
    }
    moved.emplace(k, s);
  }
  shown_ = std::move(moved);
  // Runs after shown_ has its new keys, but reports the old path to the delegate. The cells reach
  // the pool in time for makeView to reuse them below.
  for (auto& [key, view] : dropped) recycle(key, view);
  // The selection follows its item: selected item 2 becomes 3 when an item is inserted before it.
  if (selected_) selected_ = after(*selected_);

  std::vector<CollectionViewUpdateItem> items;
  for (auto& p : inserted) items.emplace_back(CollectionUpdateAction::Insert, std::nullopt, p);
  for (auto& p : reloaded) items.emplace_back(CollectionUpdateAction::Reload, p, after(p));

  // The order matters: the old counts are dropped, the layout hears of the changes, and then it is
  // prepared again with the new counts. Invalidating after prepareForCollectionViewUpdates makes
  // sure that the preparation isn't skipped.
  countsLoaded_ = false;
  layout_->prepareForCollectionViewUpdates(items);
  layout_->valid_ = false;
  prepareLayoutIfNeeded();
  Wanted wanted = wantedElements();

  inUpdate_ = true;
  std::vector<std::pair<ElementKey, Shown>> appearing;
  std::vector<std::pair<ElementKey, Shown>> disappearing;
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (wanted.count(it->first)) {
      ++it;
    } else {
      // Out of shown_ but still a subview, so it can animate away. The completion recycles it.
      disappearing.emplace_back(it->first, it->second);
      it = shown_.erase(it);
    }
  }
  for (auto& entry : wanted) {
    // Named references rather than a structured binding: the lambdas below capture them.
    const auto& key = entry.first;
    auto& attributes = entry.second;
    if (auto it = shown_.find(key); it != shown_.end()) {
      // A shown element starts from where it is, unless the layout says where.
      if (auto initial = initialAttributes(key))
        View::performWithoutAnimation([&] { applyAttributes(*it->second.view, initial); });
      continue;
    }
    auto view = makeView(key);
    if (!view) continue;
    auto initial = initialAttributes(key);
    // Puts the view at its start without animating, even if the caller runs the update inside an
    // animation of its own. Without an initial place it starts at its final one.
    View::performWithoutAnimation([&] { applyAttributes(*view, initial ? initial : attributes); });
    // Records the final attributes although the view may still stand at the initial ones; the
    // animation block closes the gap.
    appearing.emplace_back(key, Shown{view, attributes});
  }
  for (auto& [key, s] : appearing) {
    shown_.emplace(key, s);
    displayed(key, s);
  }

  // The completion can run after this view is gone. The leaving views are then just taken off
  // their superview.
  std::weak_ptr<CollectionView> weak = std::static_pointer_cast<CollectionView>(weak_from_this().lock());
  // Weak: the views stay subviews until the completion, and a strong capture would tie each of them to its own
  // running animation.
  std::vector<std::pair<ElementKey, std::weak_ptr<CollectionReusableView>>> leaving;
  for (auto& [key, s] : disappearing) leaving.emplace_back(key, s.view);
  View::animateWithDurationAnimationsCompletion(
      kUpdateAnimationDuration,
      [&] {
        // Refers to local variables, so the block has to run before this method returns. Moving
        // elements and new ones both travel to their final attributes here.
        for (auto& [key, attributes] : wanted) {
          auto it = shown_.find(key);
          if (it == shown_.end()) continue;
          applyAttributes(*it->second.view, attributes);
          it->second.attributes = attributes;
        }
        for (auto& [key, s] : disappearing)
          if (auto a = finalAttributes(key)) applyAttributes(*s.view, a);
        // Comes after finalAttributes has been asked, because a layout may drop here what it kept
        // about the update.
        layout_->finalizeCollectionViewUpdates();
      },
      [weak, leaving](bool) {
        auto cv = weak.lock();
        // Runs whether or not the animation finished, so an interrupted one leaves no views
        // behind.
        for (auto& [key, w] : leaving) {
          auto view = w.lock();
          if (!view) continue;
          if (cv)
            cv->recycle(key, view);
          else
            view->removeFromSuperview();
        }
      });
  inUpdate_ = false;
  // Called without looking at orderDirty_, since the animation block changes attributes without
  // setting it. Leaving views are no longer in shown_ and end up in front of the sorted ones.
  sortByZIndex();
}

// --- Queries ---

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
  // Compares addresses, so a pooled cell, or one that is animating away, has no index path.
  for (auto& [key, s] : shown_)
    if (key.category == CollectionElementCategory::Cell && s.view.get() == &cell) return key.indexPath;
  return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& p) const {
  // Null when the item has no view at the moment, even if it exists in the data source.
  auto it = shown_.find(ElementKey{CollectionElementCategory::Cell, "", p});
  return it == shown_.end() ? nullptr : std::static_pointer_cast<CollectionViewCell>(it->second.view);
}

// Includes cells in the prefetch margin, which have a view but may lie just outside the bounds.
std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
  std::vector<std::shared_ptr<CollectionViewCell>> out;
  for (auto& [key, s] : shown_)
    if (key.category == CollectionElementCategory::Cell)
      out.push_back(std::static_pointer_cast<CollectionViewCell>(s.view));
  return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
  std::vector<IndexPath> out;
  for (auto& [key, s] : shown_)
    if (key.category == CollectionElementCategory::Cell) out.push_back(key.indexPath);
  return out;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKindAtIndexPath(
    const std::string& kind, const IndexPath& p) const {
  auto it = shown_.find(ElementKey{CollectionElementCategory::SupplementaryView, kind, p});
  return it == shown_.end() ? nullptr : it->second.view;
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(
    const IndexPath& p) {
  // Also answers for items that are off screen, because it asks the layout and not shown_.
  prepareLayoutIfNeeded();
  return layout_ ? layout_->layoutAttributesForItemAtIndexPath(p) : nullptr;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
  prepareLayoutIfNeeded();
  if (!layout_) return std::nullopt;
  std::optional<IndexPath> found;
  long bestZ = 0;
  // Asks for a 2 by 2 square around the point, as a layout might find nothing for an empty
  // rectangle. The exact test against each frame follows.
  for (auto& a : layout_->layoutAttributesForElementsInRect(Rect(point.x - 1, point.y - 1, 2, 2))) {
    if (!a || a->representedElementCategory() != CollectionElementCategory::Cell || a->isHidden()) continue;
    if (!a->frame().containsPoint(point)) continue;
    // The highest z index wins, and on a tie the later element: z 0, 0, -1 gives the second.
    if (!found || a->zIndex() >= bestZ) {
      found = a->indexPath();
      bestZ = a->zIndex();
    }
  }
  return found;
}

// --- Scrolling and selection ---

void CollectionView::scrollToItemAtIndexPathAtScrollPositionAnimated(const IndexPath& p, unsigned position,
                                                                     bool animated) {
  auto a = layoutAttributesForItemAtIndexPath(p);
  if (!a) return;
  Rect f = a->frame();
  Rect b = bounds();
  EdgeInsets in = contentInset();
  // An axis without a position bit keeps its current offset. If several bits name one axis, the
  // last test below wins.
  Point target = contentOffset();
  // For an item from y 500 to 600 in a view 400 high without insets, top gives 500, centred 350
  // and bottom 200.
  if (position & CollectionViewScrollPositionTop) target.y = f.minY() - in.top;
  if (position & CollectionViewScrollPositionCenteredVertically) target.y = f.midY() - b.height() / 2;
  if (position & CollectionViewScrollPositionBottom) target.y = f.maxY() - b.height() + in.bottom;
  if (position & CollectionViewScrollPositionLeft) target.x = f.minX() - in.left;
  if (position & CollectionViewScrollPositionCenteredHorizontally) target.x = f.midX() - b.width() / 2;
  if (position & CollectionViewScrollPositionRight) target.x = f.maxX() - b.width() + in.right;
  if (position == CollectionViewScrollPositionNone) {
    scrollRectToVisibleAnimated(f, animated);
    return;
  }
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  // Keeps the target within the scrollable range: a wanted y of 500 becomes 300 if that is the
  // maximum, so the item then sits lower than asked.
  target = {std::clamp(target.x, lo.x, hi.x), std::clamp(target.y, lo.y, hi.y)};
  setContentOffsetAnimated(target, animated);
}

// Keeps at most one item selected and doesn't call the delegate; the touch handler does that. A
// cell that is off screen gets its state from displayed when it appears.
void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& p) {
  if (selected_)
    if (auto old = cellForItemAtIndexPath(*selected_)) old->setSelected(false);
  selected_ = p;
  if (selected_)
    if (auto cell = cellForItemAtIndexPath(*selected_)) cell->setSelected(true);
}

void CollectionView::touchesEndedWithEvent(const TouchList& touches, const Event* event) {
  // The end of a drag, or a touch that stopped a fling, belongs to scrolling and must not select
  // an item.
  if (touches.empty() || isDragging() || isDecelerating() || touchStoppedFling()) {
    ScrollView::touchesEndedWithEvent(touches, event);
    return;
  }
  auto p = indexPathForItemAtPoint(touches.front()->locationInView(this));
  if (!p) {
    ScrollView::touchesEndedWithEvent(touches, event);
    return;
  }
  // Selected before the delegate is told, so the delegate sees the new selection and may change
  // it.
  selectItemAtIndexPath(p);
  if (auto d = delegate()) d->collectionViewDidSelectItemAtIndexPath(*this, *p);
}

// --- Bounds ---

void CollectionView::setBounds(const Rect& b) {
  // Runs before the base class stores the new bounds, so the layout can compare the old ones with
  // b. A new size invalidates in each case; a new origin does so just if the layout asks for it,
  // as one with headers that follow the scrolling would.
  Rect old = bounds();
  if (b != old && layout_ && layout_->valid_ &&
      (b.size != old.size || layout_->shouldInvalidateLayoutForBoundsChange(b)))
    layout_->invalidateLayout();
  ScrollView::setBounds(b);
}

}  // namespace ui
