/*
 * Drives a collection view from outside and checks which cells it creates, reuses, places,
 * animates and selects. The source logs the calls it receives, the cells count their constructions
 * and remember the item they were bound to, and the tests compare those records with the view's
 * answers. Most tests use a plain grid with no spacing, so frames are simple multiples of the item
 * size; a custom layout covers z order, alpha, decorations and update callbacks. Time moves only
 * through advance, so animation states can be checked at chosen moments.
 */
#include "platform/ui/CollectionView.h"

#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <set>
#include <stdexcept>

using namespace ui;

namespace {

struct CountingCell : CollectionViewCell {
  using CollectionViewCell::CollectionViewCell;
  // Shared by EvenCell and OddCell, since both inherit this one counter. It counts constructions,
  // not living cells, so reuse leaves it alone.
  static inline int made = 0;
  long boundItem = -1;
  int reuses = 0;
  explicit CountingCell(const Rect& f) : CollectionViewCell(f) { ++made; }
  void prepareForReuse() override {
    CollectionViewCell::prepareForReuse();
    ++reuses;
    // Clearing the binding makes a recycled cell that was not bound again fail the comparison with
    // its index path.
    boundItem = -1;
  }
};
struct EvenCell : CountingCell {
  using CountingCell::CountingCell;
  // The name lets a test tell which registered class a cell came from after it has been cast to
  // the common base.
  std::string className() const override { return "EvenCell"; }
};
struct OddCell : CountingCell {
  using CountingCell::CountingCell;
  std::string className() const override { return "OddCell"; }
};
struct HeaderView : CollectionReusableView {
  static inline int made = 0;
  explicit HeaderView(const Rect& f) : CollectionReusableView(f) { ++made; }
};
struct Cover : CollectionReusableView {
  using CollectionReusableView::CollectionReusableView;
  std::string className() const override { return "Cover"; }
};

// Even items in "even" cells, odd items in "odd" cells; headers when asked for.
struct Source : CollectionViewDataSource, CollectionViewDelegateFlowLayout {
  // Starts with one empty section, so a test that needs only one section just replaces the list.
  std::vector<long> counts{0};
  // Requests are kept in call order. Tests clear the list before an action to see which items that
  // action alone asked for.
  std::vector<IndexPath> asked;
  std::vector<IndexPath> selected;
  // The difference between the two is the number of cells on display, including those still
  // sliding out.
  int displayed = 0, ended = 0;
  long numberOfSectionsInCollectionView(CollectionView&) override { return long(counts.size()); }
  long collectionViewNumberOfItemsInSection(CollectionView&, long s) override { return counts[size_t(s)]; }
  std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& cv,
                                                                          const IndexPath& p) override {
    asked.push_back(p);
    // The cast holds because both identifiers are registered with subclasses of CountingCell. Two
    // identifiers with different classes also reveal a cell handed out from the wrong pool.
    auto cell = std::static_pointer_cast<CountingCell>(
        cv.dequeueReusableCellWithReuseIdentifierForIndexPath(p.item % 2 ? "odd" : "even", p));
    cell->boundItem = p.item;
    return cell;
  }
  std::shared_ptr<CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
      CollectionView& cv, const std::string& kind, const IndexPath& p) override {
    return cv.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(kind, "header", p);
  }
  void collectionViewWillDisplayCellForItemAtIndexPath(CollectionView&, CollectionViewCell&,
                                                       const IndexPath&) override {
    ++displayed;
  }
  void collectionViewDidEndDisplayingCellForItemAtIndexPath(CollectionView&, CollectionViewCell&,
                                                            const IndexPath&) override {
    ++ended;
  }
  void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override { selected.push_back(p); }
};

class CollectionViewTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    // The counters are static and outlive a test, so they must return to zero before each one.
    CountingCell::made = 0;
    HeaderView::made = 0;
    source = std::make_shared<Source>();
  }
  // No layout pass is forced here. A test can still switch off prefetching or move the offset
  // before the first cells are made. Both cell classes and the header class are registered under
  // the names the source dequeues.
  std::shared_ptr<CollectionView> make(std::shared_ptr<CollectionViewLayout> layout, Rect frame = Rect(0, 0, 300, 400)) {
    auto cv = CollectionView::initWithFrameCollectionViewLayout(frame, std::move(layout));
    cv->registerClassForCellWithReuseIdentifier<EvenCell>("even");
    cv->registerClassForCellWithReuseIdentifier<OddCell>("odd");
    cv->registerClassForSupplementaryViewOfKindWithReuseIdentifier<HeaderView>(kCollectionElementKindSectionHeader,
                                                                               "header");
    cv->setDataSource(source);
    cv->setDelegate(source);
    return cv;
  }
  // One spacing value serves both between lines and within them. At the default of 0, item i of a
  // three-column grid of 100 point squares sits at column i % 3 and row i / 3.
  static std::shared_ptr<CollectionViewFlowLayout> grid(Size item, double spacing = 0) {
    auto flow = std::make_shared<CollectionViewFlowLayout>();
    flow->setItemSize(item);
    flow->setMinimumLineSpacing(spacing);
    flow->setMinimumInteritemSpacing(spacing);
    return flow;
  }
  std::shared_ptr<Source> source;
};

TEST_F(CollectionViewTest, ReuseHandsBackACellOfTheRightClassAndKeepsLiveCellsBounded) {
  source->counts = {10000};
  auto cv = make(grid({100, 100}));
  cv->layoutIfNeeded();
  // 3333 full rows hold 9999 items and the last item needs one more row, so the height is 333400.
  EXPECT_EQ(cv->contentSize(), (Size{300, 100 * 3334}));
  size_t most = 0;
  double end = cv->maximumContentOffset().y;
  // The step of 137 is no multiple of the row height, so the visible area cuts the rows at varying
  // places on the way down.
  for (double y = 0; y <= end; y += 137) {
    cv->setContentOffset({0, y});
    cv->layoutIfNeeded();
    for (auto& cell : cv->visibleCells()) {
      auto p = cv->indexPathForCell(*cell);
      ASSERT_TRUE(p);
      auto counting = std::static_pointer_cast<CountingCell>(cell);
      // A cell recycled without being bound again, or listed under the wrong path, fails here.
      ASSERT_EQ(counting->boundItem, p->item);
      ASSERT_EQ(cell->className(), p->item % 2 ? "OddCell" : "EvenCell");
      // Item 7, for example, is in column 1 of row 2 and must be at (100, 200).
      ASSERT_EQ(cell->frame(), Rect(double(p->item % 3) * 100, double(p->item / 3) * 100, 100, 100));
      ASSERT_EQ(cell->superview().get(), cv.get());
    }
    most = std::max(most, cv->visibleCells().size());
  }
  // The visible rows (4) plus the margin's rows, three cells each: a few dozen views for 10,000 items.
  EXPECT_LE(most, 21u);
  EXPECT_LE(CountingCell::made, 30);
  EXPECT_EQ(source->displayed - source->ended, int(cv->visibleCells().size()));
  // The sweep reaches the end of the content, so nearly all of the 10,000 items must have been
  // shown and retired.
  EXPECT_GT(source->ended, 9000);
}

TEST_F(CollectionViewTest, WithoutPrefetchingOnlyCellsMeetingTheVisibleRectExist) {
  source->counts = {100};
  auto cv = make(grid({100, 100}));
  // Prefetching would also create cells in a margin around the visible area, and the exact lists
  // below would not hold.
  cv->setPrefetchingEnabled(false);
  cv->setContentOffset({0, 150});
  cv->layoutIfNeeded();
  std::vector<IndexPath> expected;
  for (long i = 3; i < 18; ++i) expected.push_back({0, i});  // rows 1..5 meet y 150..550
  EXPECT_EQ(cv->indexPathsForVisibleItems(), expected);
  cv->setContentOffset({0, 200});
  cv->layoutIfNeeded();
  EXPECT_EQ(cv->indexPathsForVisibleItems().front(), (IndexPath{0, 6}));  // row 1 ends exactly at the top edge
  // The visible area now spans y 200 to 600, which is rows 2 to 5 with three cells each.
  EXPECT_EQ(cv->indexPathsForVisibleItems().size(), 12u);
}

TEST_F(CollectionViewTest, DequeueOfAnUnregisteredIdentifierThrows) {
  source->counts = {1};
  auto cv = make(grid({10, 10}));
  // The lookup is called directly, with no layout pass, so the exception can only come from the
  // unknown identifier.
  EXPECT_THROW(cv->dequeueReusableCellWithReuseIdentifierForIndexPath("nope", {0, 0}), std::logic_error);
}

// A custom layout: items on a diagonal with falling alpha and rising z, a header behind everything and a
// decoration under the first item.
struct DiagonalLayout : CollectionViewLayout {
  int prepares = 0;
  bool invalidateOnScroll = false;
  std::vector<LayoutAttributesPtr> all;
  std::vector<CollectionViewUpdateItem> seenUpdates;
  bool finalized = false;
  void prepareLayout() override {
    ++prepares;
    // The list is rebuilt from nothing at each preparation; without clearing it, the elements of
    // the last pass would appear twice.
    all.clear();
    auto cv = collectionView();
    auto header = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKindWithIndexPath(
        kCollectionElementKindSectionHeader, {0, 0});
    header->setFrame(Rect(0, 0, 300, 40));
    // The z values run from -1024 for the header through -2 for the decoration to 0 and up for the
    // items, which fixes the back-to-front order that the subviews are checked against.
    header->setZIndex(-1024);
    all.push_back(header);
    auto cover = CollectionViewLayoutAttributes::layoutAttributesForDecorationViewOfKindWithIndexPath("Cover", {0, 0});
    cover->setFrame(Rect(0, 30, 300, 10));
    cover->setZIndex(-2);
    all.push_back(cover);
    for (long i = 0; i < cv->numberOfItemsInSection(0); ++i) {
      auto a = CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath({0, i});
      // Item 0 is at (0, 40) and item 1 at (20, 70). With heights of 25 and steps of 30, the items
      // do not overlap vertically.
      a->setFrame(Rect(double(i) * 20, 40 + double(i) * 30, 50, 25));
      a->setAlpha(1 - 0.1 * double(i));
      a->setZIndex(i);
      all.push_back(a);
    }
  }
  Size collectionViewContentSize() override { return {300, 2000}; }
  // The rectangle is ignored, so every element stays live wherever the view is scrolled, and tests
  // can look up any item.
  std::vector<LayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect&) override { return all; }
  LayoutAttributesPtr layoutAttributesForItemAtIndexPath(const IndexPath& p) override {
    // The header and the decoration share path {0, 0} with the first item, so the path alone would
    // find the header.
    for (auto& a : all)
      if (a->representedElementCategory() == CollectionElementCategory::Cell && a->indexPath() == p) return a;
    return nullptr;
  }
  bool shouldInvalidateLayoutForBoundsChange(const Rect&) override { return invalidateOnScroll; }
  void prepareForCollectionViewUpdates(const std::vector<CollectionViewUpdateItem>& items) override {
    // The base must receive the items, because the initial attributes below are built on its
    // lookup of inserted paths. The copy in seenUpdates survives finalizing, when the base clears
    // its own list.
    CollectionViewLayout::prepareForCollectionViewUpdates(items);
    seenUpdates = items;
  }
  void finalizeCollectionViewUpdates() override {
    CollectionViewLayout::finalizeCollectionViewUpdates();
    finalized = true;
  }
  // Inserted items slide in from the left, fully transparent.
  LayoutAttributesPtr initialLayoutAttributesForAppearingItemAtIndexPath(const IndexPath& p) override {
    // The base answers null for an item that was not inserted. Passing that null on makes such a
    // cell start from where its view is now.
    auto base = CollectionViewLayout::initialLayoutAttributesForAppearingItemAtIndexPath(p);
    if (!base) return nullptr;
    auto a = base->copy();
    // Alpha is already 0 from the base, so only the position changes: item 0 starts at x -200 and
    // slides to 0.
    a->setFrame(a->frame().offsetBy(-200, 0));
    return a;
  }
};

TEST_F(CollectionViewTest, CellsGetTheAttributesACustomLayoutReturns) {
  source->counts = {5};
  auto layout = std::make_shared<DiagonalLayout>();
  // The decoration class is registered with the layout, not with the collection view as cells and
  // headers are.
  layout->registerClassForDecorationViewOfKind<Cover>("Cover");
  auto cv = make(layout);
  cv->layoutIfNeeded();
  ASSERT_EQ(cv->visibleCells().size(), 5u);
  for (long i = 0; i < 5; ++i) {
    auto cell = cv->cellForItemAtIndexPath({0, i});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame(), layout->layoutAttributesForItemAtIndexPath({0, i})->frame());
    EXPECT_DOUBLE_EQ(cell->alpha(), 1 - 0.1 * double(i));
    EXPECT_EQ(cell->layoutAttributes()->zIndex(), i);
  }
  auto header = cv->supplementaryViewForElementKindAtIndexPath(kCollectionElementKindSectionHeader, {0, 0});
  ASSERT_TRUE(header);
  EXPECT_EQ(header->frame(), Rect(0, 0, 300, 40));
  // Back to front by z index: header, decoration, then the items.
  auto& subs = cv->subviews();
  // Five items, the header and the decoration make seven. The check allows further subviews, as
  // only the order of the first seven matters.
  ASSERT_GE(subs.size(), 7u);
  EXPECT_EQ(subs[0], header);
  EXPECT_EQ(subs[1]->className(), "Cover");
  EXPECT_EQ(subs[1]->frame(), Rect(0, 30, 300, 10));
  for (long i = 0; i < 5; ++i) EXPECT_EQ(subs[size_t(2 + i)], cv->cellForItemAtIndexPath({0, i}));
  EXPECT_EQ(cv->contentSize(), (Size{300, 2000}));
  // Hit testing by the layout: the front-most item wins where two overlap.
  EXPECT_EQ(cv->indexPathForItemAtPoint({25, 72}), (IndexPath{0, 1}));
  // This point is within the content size but far below the last item, which ends at y 185.
  EXPECT_FALSE(cv->indexPathForItemAtPoint({290, 1900}));
}

TEST_F(CollectionViewTest, BoundsChangesInvalidateTheLayoutWhenItAsks) {
  source->counts = {5};
  auto layout = std::make_shared<DiagonalLayout>();
  auto cv = make(layout);
  cv->layoutIfNeeded();
  // Taken after the first layout pass, so the later checks count only the preparations caused by
  // each change.
  int prepared = layout->prepares;
  cv->setContentOffset({0, 10});
  cv->layoutIfNeeded();
  EXPECT_EQ(layout->prepares, prepared);  // a scroll alone keeps the layout
  // invalidateOnScroll is still false here, which shows that a new size prepares the layout again
  // without its consent.
  cv->setFrame(Rect(0, 0, 320, 400));
  cv->layoutIfNeeded();
  EXPECT_EQ(layout->prepares, prepared + 1);  // a size change always re-prepares
  layout->invalidateOnScroll = true;
  cv->setContentOffset({0, 20});
  cv->layoutIfNeeded();
  EXPECT_EQ(layout->prepares, prepared + 2);
}

TEST_F(CollectionViewTest, InsertionAnimatesFromTheInitialAttributesToTheFinalFrames) {
  source->counts = {3};
  auto layout = std::make_shared<DiagonalLayout>();
  auto cv = make(layout);
  cv->layoutIfNeeded();
  auto oldFirst = cv->cellForItemAtIndexPath({0, 0});
  Rect oldFirstFrame = oldFirst->frame();

  // The data must already hold the new count when the insertion is announced, since the layout
  // reads that count as it prepares again for the update.
  source->counts = {4};
  source->asked.clear();
  cv->insertItemsAtIndexPaths({{0, 0}});
  ASSERT_EQ(layout->seenUpdates.size(), 1u);
  EXPECT_EQ(layout->seenUpdates[0].updateAction(), CollectionUpdateAction::Insert);
  EXPECT_EQ(layout->seenUpdates[0].indexPathAfterUpdate(), (IndexPath{0, 0}));
  // The update is closed before the insert call returns, although the animation still has to run.
  // The base has dropped its items by then.
  EXPECT_TRUE(layout->finalized);
  EXPECT_TRUE(layout->updateItems().empty());
  EXPECT_EQ(source->asked, (std::vector<IndexPath>{{0, 0}}));  // only the new item is asked for

  auto inserted = cv->cellForItemAtIndexPath({0, 0});
  ASSERT_TRUE(inserted);
  EXPECT_NE(inserted, oldFirst);
  // The same view object now answers to the next path, so existing cells are renumbered and not
  // rebuilt.
  EXPECT_EQ(cv->cellForItemAtIndexPath({0, 1}), oldFirst);  // the old first item moved down one place
  Rect finalNew = layout->layoutAttributesForItemAtIndexPath({0, 0})->frame();
  Rect finalOld = layout->layoutAttributesForItemAtIndexPath({0, 1})->frame();
  // Model values are final at once; on screen the animation starts from the initial attributes.
  EXPECT_EQ(inserted->frame(), finalNew);
  // The inserted cell's final frame starts at x 0, so the animation begins at x -200. The moved
  // cell has no initial attributes and begins at its old frame.
  EXPECT_EQ(inserted->presentationFrame(), finalNew.offsetBy(-200, 0));
  EXPECT_DOUBLE_EQ(inserted->presentationAlpha(), 0);
  EXPECT_EQ(oldFirst->presentationFrame(), oldFirstFrame);
  EXPECT_EQ(oldFirst->frame(), finalOld);

  advance(CollectionView::kUpdateAnimationDuration / 2);
  // Halfway through, alpha need only lie strictly between the ends, so the check does not depend
  // on the animation curve.
  EXPECT_GT(inserted->presentationAlpha(), 0);
  EXPECT_LT(inserted->presentationAlpha(), 1);
  // Together with the half above, this is one and a half durations, which takes the clock past the
  // end.
  advance(CollectionView::kUpdateAnimationDuration);
  EXPECT_EQ(inserted->presentationFrame(), finalNew);
  EXPECT_DOUBLE_EQ(inserted->presentationAlpha(), 1);
  EXPECT_EQ(oldFirst->presentationFrame(), finalOld);
  EXPECT_EQ(cv->indexPathsForVisibleItems().size(), 4u);
}

TEST_F(CollectionViewTest, InsertionPushesCellsOutOfTheVisibleRectAndRecyclesThemAfterTheAnimation) {
  source->counts = {6};
  auto cv = make(grid({300, 100}), Rect(0, 0, 300, 200));
  cv->setPrefetchingEnabled(false);
  cv->layoutIfNeeded();
  // Rows of 100 points in a view 200 high show exactly two cells, so two insertions at the top
  // displace both.
  ASSERT_EQ(cv->indexPathsForVisibleItems().size(), 2u);
  auto second = cv->cellForItemAtIndexPath({0, 1});
  source->counts = {8};
  // These paths use the numbering after the update. Old item 1 becomes item 3 and moves from y 100
  // to y 300, outside the visible area.
  cv->insertItemsAtIndexPaths({{0, 0}, {0, 1}});
  EXPECT_EQ(cv->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 0}, {0, 1}}));
  // The pushed-out cell slides to its new place before it goes back to the pool.
  EXPECT_EQ(second->superview().get(), cv.get());
  EXPECT_EQ(second->frame(), Rect(0, 300, 300, 100));
  advance(1);
  EXPECT_FALSE(second->superview());
  // The inserted cells remain on display, and both displaced ones have been reported as ended.
  EXPECT_EQ(source->displayed - source->ended, 2);
}

TEST_F(CollectionViewTest, ReloadOfItemsAsksAgainForThoseOnly) {
  source->counts = {4};
  auto cv = make(grid({100, 100}));
  cv->layoutIfNeeded();
  auto kept = cv->cellForItemAtIndexPath({0, 0});
  source->asked.clear();
  cv->reloadItemsAtIndexPaths({{0, 2}});
  EXPECT_EQ(source->asked, (std::vector<IndexPath>{{0, 2}}));
  // Identity, not equality, is compared: a cell outside the reload keeps its view.
  EXPECT_EQ(cv->cellForItemAtIndexPath({0, 0}), kept);
  // Lets the reload's animation finish before the next phase replaces all the data.
  advance(1);

  source->asked.clear();
  source->counts = {2};
  cv->reloadData();
  cv->layoutIfNeeded();
  // Unlike the reload of one item, a full reload asks again for each remaining item.
  EXPECT_EQ(source->asked.size(), 2u);
  EXPECT_EQ(cv->visibleCells().size(), 2u);
}

TEST_F(CollectionViewTest, ScrollToItemPlacesItAtThePosition) {
  source->counts = {60};
  struct Case {
    unsigned position;
    IndexPath item;
    Point offset;
  };
  // Three items a row put item 30 at y 1000. Centring gives 1000 + 50 - 200 = 850 and the bottom
  // position gives 1000 + 100 - 400 = 700. Sixty items are 2000 points high, so the offset cannot
  // pass 1600.
  const Case cases[] = {
      {CollectionViewScrollPositionTop, {0, 30}, {0, 1000}},
      {CollectionViewScrollPositionCenteredVertically, {0, 30}, {0, 850}},
      {CollectionViewScrollPositionBottom, {0, 30}, {0, 700}},
      {CollectionViewScrollPositionTop, {0, 59}, {0, 1600}},  // clamped to the end
      {CollectionViewScrollPositionBottom, {0, 0}, {0, 0}},   // clamped to the start
  };
  for (const auto& c : cases) {
    // A fresh view per case starts at offset zero. The scroll is requested before any explicit
    // layout pass, so it has to find the item's place without one.
    auto cv = make(grid({100, 100}));
    cv->scrollToItemAtIndexPathAtScrollPositionAnimated(c.item, c.position, false);
    EXPECT_EQ(cv->contentOffset(), c.offset) << c.item.description() << " at " << c.position;
  }
  auto cv = make(grid({100, 100}));
  cv->scrollToItemAtIndexPathAtScrollPositionAnimated({0, 30}, CollectionViewScrollPositionTop, true);
  advance(1);
  EXPECT_EQ(cv->contentOffset(), (Point{0, 1000}));
  // The offset alone does not bring up cells; this pass makes those for the new visible area.
  cv->layoutIfNeeded();
  EXPECT_TRUE(cv->cellForItemAtIndexPath({0, 30}));
}

TEST_F(CollectionViewTest, ScrollToItemInAHorizontalGrid) {
  source->counts = {30};
  auto flow = grid({100, 400});
  flow->setScrollDirection(CollectionViewScrollDirection::Horizontal);
  auto cv = make(flow);
  cv->scrollToItemAtIndexPathAtScrollPositionAnimated({0, 5}, CollectionViewScrollPositionLeft, false);
  // An item as high as the view fills a column by itself, so item 5 starts at x 500. The content
  // is 3000 wide, so no clamping interferes.
  EXPECT_EQ(cv->contentOffset(), (Point{500, 0}));
}

TEST_F(CollectionViewTest, TapSelectsAndDragScrollsThroughTheWindow) {
  source->counts = {60};
  auto window = Window::initWithFrame(Rect(0, 0, 300, 400));
  auto cv = make(grid({100, 100}));
  window->addSubview(cv);
  window->layoutIfNeeded();
  EventInjector inject(window);
  inject.tap({150, 150});
  // The point falls in column 1 of row 1, which is item 1 * 3 + 1 = 4.
  EXPECT_EQ(source->selected, (std::vector<IndexPath>{{0, 4}}));
  EXPECT_TRUE(cv->cellForItemAtIndexPath({0, 4})->isSelected());

  // A drag moves the content with the finger and is no tap.
  inject.drag({150, 350}, {150, 50}, 10);
  EXPECT_FALSE(cv->isDragging());
  advance(5);
  // The finger travels 300 points. The lower bound leaves some slack and permits extra movement
  // after release.
  EXPECT_GT(cv->contentOffset().y, 250);
  EXPECT_EQ(source->selected.size(), 1u);
  window->layoutIfNeeded();
  // The first row ends at y 100, and the offset is now beyond 250, so its cell has been retired.
  EXPECT_FALSE(cv->cellForItemAtIndexPath({0, 0}));
  // Hit testing follows the offset: the same window point now lies over a later item.
  cv->setContentOffset({0, 1000});
  window->layoutIfNeeded();
  inject.tap({150, 150});
  // Window y 150 plus the offset of 1000 is content y 1150, in row 11. With column 1 that makes 11
  // * 3 + 1 = 34.
  EXPECT_EQ(source->selected.back(), (IndexPath{0, 34}));
}

TEST_F(CollectionViewTest, SectionHeadersAreRecycledByKindAndIdentifier) {
  source->counts = std::vector<long>(50, 3);
  auto flow = grid({100, 100});
  flow->setHeaderReferenceSize({0, 40});
  auto cv = make(flow);
  // A section is a header of 40 and one row of 100, so 140 in all. The step of 90 is shorter than
  // that, and no section is skipped on the way down.
  for (double y = 0; y <= cv->maximumContentOffset().y; y += 90) {
    cv->setContentOffset({0, y});
    cv->layoutIfNeeded();
    for (long s = 0; s < 50; ++s) {
      auto header = cv->supplementaryViewForElementKindAtIndexPath(kCollectionElementKindSectionHeader, {s, 0});
      // Sections outside the live area have no header view, so only those present are checked.
      if (!header) continue;
      ASSERT_EQ(header->frame(), Rect(0, double(s) * 140, 300, 40));
      ASSERT_EQ(header->reuseIdentifier(), "header");
    }
  }
  EXPECT_EQ(cv->contentSize().height, 50 * 140);
  // Fifty sections get by with six header views at most, which is possible only if they are
  // recycled.
  EXPECT_LE(HeaderView::made, 6);
}

// Headers that stay where the layout puts them through updates, as pinned headers must.
struct SteadyHeaderLayout : CollectionViewFlowLayout {
  LayoutAttributesPtr initialLayoutAttributesForAppearingSupplementaryElementOfKindAtIndexPath(
      const std::string& kind, const IndexPath& p) override {
    // The layout has been prepared again by the time this is asked, so the start equals the new
    // place and the header does not slide.
    return layoutAttributesForSupplementaryViewOfKindAtIndexPath(kind, p);
  }
  LayoutAttributesPtr finalLayoutAttributesForDisappearingSupplementaryElementOfKindAtIndexPath(
      const std::string& kind, const IndexPath& p) override {
    auto a = layoutAttributesForSupplementaryViewOfKindAtIndexPath(kind, p);
    if (!a) return nullptr;
    // The half alpha goes on a copy; set on the layout's own record, it would also dim the header
    // when it is next shown.
    auto moved = a->copy();
    moved->setAlpha(0.5);
    return moved;
  }
};

TEST_F(CollectionViewTest, SupplementaryViewsTakeTheLayoutsInitialAndFinalAttributesInUpdates) {
  source->counts = {3, 3};
  auto flow = std::make_shared<SteadyHeaderLayout>();
  flow->setItemSize({300, 100});
  flow->setMinimumLineSpacing(0);
  flow->setHeaderReferenceSize({0, 50});
  auto cv = make(flow, Rect(0, 0, 300, 400));
  cv->setPrefetchingEnabled(false);
  cv->layoutIfNeeded();
  // Section 0 takes 50 + 3 * 100 = 350 points, so the second header fills the last 50 points of
  // the view.
  auto second = cv->supplementaryViewForElementKindAtIndexPath(kCollectionElementKindSectionHeader, {1, 0});
  ASSERT_TRUE(second);  // at y 350
  source->counts = {5, 3};
  cv->insertItemsAtIndexPaths({{0, 0}, {0, 1}});
  // Pushed out: it goes to its final attributes (alpha 0.5 at its new place), then leaves.
  EXPECT_EQ(second->frame(), Rect(0, 550, 300, 50));
  EXPECT_DOUBLE_EQ(second->alpha(), 0.5);
  // The lookup no longer returns the header, although its view stays in the hierarchy until the
  // animation ends.
  EXPECT_FALSE(cv->supplementaryViewForElementKindAtIndexPath(kCollectionElementKindSectionHeader, {1, 0}));
  advance(1);
  EXPECT_FALSE(second->superview());

  // A header that moves in an update starts where the layout puts it: no slide. Cells slide.
  source->counts = {2, 3};
  cv->reloadData();
  cv->layoutIfNeeded();
  auto header = cv->supplementaryViewForElementKindAtIndexPath(kCollectionElementKindSectionHeader, {1, 0});
  auto cell = cv->cellForItemAtIndexPath({0, 1});
  ASSERT_TRUE(header);
  ASSERT_EQ(header->frame(), Rect(0, 250, 300, 50));
  source->counts = {3, 3};
  cv->insertItemsAtIndexPaths({{0, 0}});
  EXPECT_EQ(header->frame(), Rect(0, 350, 300, 50));
  EXPECT_EQ(header->presentationFrame(), header->frame());
  EXPECT_EQ(cell->frame(), Rect(0, 250, 300, 100));
  // The cell was item 1 at 50 + 100 = 150 and is now item 2 at 250. On screen it still shows the
  // old place, in contrast to the header.
  EXPECT_EQ(cell->presentationFrame(), Rect(0, 150, 300, 100));
}

TEST_F(CollectionViewTest, ATouchStopsAFlingAndSelectsNothing) {
  source->counts = {300};
  auto window = Window::initWithFrame(Rect(0, 0, 300, 400));
  auto cv = make(grid({100, 100}));
  window->addSubview(cv);
  window->layoutIfNeeded();
  EventInjector inject(window);
  inject.drag({150, 350}, {150, 50}, 6, 0.06);  // a fast flick upwards
  // The rest means nothing unless the content is still moving, so the test stops here if the flick
  // caused no fling.
  ASSERT_TRUE(cv->isDecelerating());
  advance(0.1);
  window->layoutIfNeeded();
  inject.tap({150, 150});
  EXPECT_FALSE(cv->isDecelerating());
  double stopped = cv->contentOffset().y;
  // Two further seconds would reveal a fling that was only paused by the touch and then went on.
  advance(2);
  EXPECT_EQ(cv->contentOffset().y, stopped);
  EXPECT_TRUE(source->selected.empty());
  // The next tap selects again.
  window->layoutIfNeeded();
  // With the content at rest, the same tap selects, so the earlier touch was swallowed only
  // because it stopped the fling.
  inject.tap({150, 150});
  EXPECT_EQ(source->selected.size(), 1u);
}

}  // namespace
