/*
 * Checks the geometry the flow layout works out, comparing frames, content sizes and rectangle
 * queries with numbers calculated by hand. A test first fills the shared source and the shared
 * layout's properties, then calls make, which joins both to a new collection view and runs a
 * layout pass. After that the results are read mostly from the layout itself, not from cells. The
 * source is data source and flow delegate in one object, so a single fixture covers both the
 * layout's own properties and the delegate's answers.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include "testing/ZelvorTest.h"

using namespace ui;

namespace {

struct Cell : CollectionViewCell {
  using CollectionViewCell::CollectionViewCell;
};

// Item counts per section; optional per-item sizes and per-section values through the flow delegate.
struct FlowSource : CollectionViewDataSource, CollectionViewDelegateFlowLayout {
  // One entry per section, so the length of the list is also the number of sections.
  std::vector<long> counts;
  // The default answers nullopt for every item, which leaves the layout's itemSize in force until
  // a test installs its own function.
  std::function<std::optional<Size>(const IndexPath&)> size = [](const IndexPath&) { return std::nullopt; };
  std::optional<EdgeInsets> insetOfSection1;
  std::optional<Size> headerOfSection1;
  long numberOfSectionsInCollectionView(CollectionView&) override { return long(counts.size()); }
  long collectionViewNumberOfItemsInSection(CollectionView&, long s) override { return counts[size_t(s)]; }
  std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& cv,
                                                                          const IndexPath& p) override {
    return cv.dequeueReusableCellWithReuseIdentifierForIndexPath("cell", p);
  }
  std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                 const IndexPath& p) override {
    return size(p);
  }
  std::optional<EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(CollectionView&, CollectionViewLayout&,
                                                                       long s) override {
    // Section 0 always falls back to the layout's sectionInset, so one test can compare a section
    // with and without a delegate answer. Left unset, the member gives section 1 the same
    // fallback.
    return s == 1 ? insetOfSection1 : std::nullopt;
  }
  std::optional<Size> collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&,
                                                                          long s) override {
    return s == 1 ? headerOfSection1 : std::nullopt;
  }
};

class CollectionViewFlowLayoutTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    source = std::make_shared<FlowSource>();
    flow = std::make_shared<CollectionViewFlowLayout>();
  }
  // The cell class is registered before the layout pass because that pass dequeues cells under
  // "cell". Counts and layout properties are set before the call, so the single pass here already
  // uses them.
  std::shared_ptr<CollectionView> make(Rect frame) {
    auto cv = CollectionView::initWithFrameCollectionViewLayout(frame, flow);
    cv->registerClassForCellWithReuseIdentifier<Cell>("cell");
    cv->setDataSource(source);
    cv->setDelegate(source);
    cv->layoutIfNeeded();
    return cv;
  }
  // The result is dereferenced unchecked, so the path must name an item that existed at the last
  // layout pass.
  Rect itemFrame(long section, long item) { return flow->layoutAttributesForItemAtIndexPath({section, item})->frame(); }
  std::shared_ptr<FlowSource> source;
  std::shared_ptr<CollectionViewFlowLayout> flow;
};

TEST_F(CollectionViewFlowLayoutTest, VerticalLinesWrapSpreadAndStack) {
  source->counts = {4};
  flow->setItemSize({100, 50});
  flow->setMinimumInteritemSpacing(10);
  flow->setMinimumLineSpacing(10);
  auto cv = make(Rect(0, 0, 330, 400));
  // A full line spreads to both edges; the last line keeps the minimum spacing from the start.
  EXPECT_EQ(itemFrame(0, 0), Rect(0, 0, 100, 50));
  // Three items and two minimum gaps need 320 of the 330 points, and a fourth would not fit. The
  // 30 points left by the items are split over two gaps, 15 each, giving x 115 and 230.
  EXPECT_EQ(itemFrame(0, 1), Rect(115, 0, 100, 50));
  EXPECT_EQ(itemFrame(0, 2), Rect(230, 0, 100, 50));
  EXPECT_EQ(itemFrame(0, 3), Rect(0, 60, 100, 50));
  // The second line starts at 50 + 10 = 60 and ends at 110. No line spacing is added after the
  // last line.
  EXPECT_EQ(cv->contentSize(), (Size{330, 110}));
  EXPECT_EQ(cv->cellForItemAtIndexPath({0, 1})->frame(), Rect(115, 0, 100, 50));
}

TEST_F(CollectionViewFlowLayoutTest, InsetsHeadersAndFootersFrameEachSection) {
  source->counts = {3, 1};
  flow->setItemSize({100, 50});
  flow->setMinimumInteritemSpacing(10);
  flow->setMinimumLineSpacing(10);
  flow->setSectionInset({5, 10, 5, 10});
  flow->setHeaderReferenceSize({999, 30});  // only the height counts when scrolling vertically
  flow->setFooterReferenceSize({0, 20});
  auto cv = make(Rect(0, 0, 330, 400));
  auto header0 = flow->layoutAttributesForSupplementaryViewOfKindAtIndexPath(kCollectionElementKindSectionHeader, {0, 0});
  ASSERT_TRUE(header0);
  EXPECT_EQ(header0->frame(), Rect(0, 0, 330, 30));
  // 310 points between the insets: two items a line.
  EXPECT_EQ(itemFrame(0, 0), Rect(10, 35, 100, 50));
  // Three items would need 320 points, so the line holds two. The whole remainder of 310 - 200 =
  // 110 goes into their one gap: 10 + 100 + 110 = 220.
  EXPECT_EQ(itemFrame(0, 1), Rect(220, 35, 100, 50));
  EXPECT_EQ(itemFrame(0, 2), Rect(10, 95, 100, 50));
  auto footer0 = flow->layoutAttributesForSupplementaryViewOfKindAtIndexPath(kCollectionElementKindSectionFooter, {0, 0});
  // The last line ends at 95 + 50 = 145 and the bottom inset of 5 follows, which puts the footer
  // at 150.
  EXPECT_EQ(footer0->frame(), Rect(0, 150, 330, 20));
  // Section 1 starts below the footer of section 0.
  EXPECT_EQ(itemFrame(1, 0), Rect(10, 170 + 30 + 5, 100, 50));
  EXPECT_EQ(cv->contentSize(), (Size{330, 170 + 30 + 5 + 50 + 5 + 20}));
}

TEST_F(CollectionViewFlowLayoutTest, DelegateAnswersOverrideTheLayoutPerItemAndSection) {
  source->counts = {2, 2};
  flow->setItemSize({50, 50});
  flow->setMinimumInteritemSpacing(0);
  flow->setMinimumLineSpacing(0);
  // Section 0 mixes heights 20 and 40 in one line, while section 1 answers nullopt and keeps the
  // 50 by 50 itemSize.
  source->size = [](const IndexPath& p) -> std::optional<Size> {
    if (p.section == 0) return Size{100, p.item == 0 ? 20.0 : 40.0};
    return std::nullopt;
  };
  source->insetOfSection1 = EdgeInsets{7, 3, 0, 0};
  source->headerOfSection1 = Size{0, 11};
  make(Rect(0, 0, 300, 400));
  // Items of different heights are centred across their line.
  EXPECT_EQ(itemFrame(0, 0), Rect(0, 10, 100, 20));
  // The tallest item sets the line height of 40, so the 20 point item sits at (40 - 20) / 2 = 10.
  // This is also the section's last line, so the spare 100 points of width are not spread.
  EXPECT_EQ(itemFrame(0, 1), Rect(100, 0, 100, 40));
  // Section 0 has neither header nor inset and ends at 40. Section 1 then adds its header of 11
  // and top inset of 7, and its left inset gives x 3.
  EXPECT_EQ(itemFrame(1, 0), Rect(3, 40 + 11 + 7, 50, 50));
  EXPECT_EQ(itemFrame(1, 1), Rect(53, 40 + 11 + 7, 50, 50));
}

TEST_F(CollectionViewFlowLayoutTest, HorizontalDirectionFillsColumnsAndScrollsSideways) {
  source->counts = {3};
  flow->setScrollDirection(CollectionViewScrollDirection::Horizontal);
  flow->setItemSize({100, 100});
  flow->setMinimumInteritemSpacing(10);
  flow->setMinimumLineSpacing(20);
  flow->setHeaderReferenceSize({40, 999});
  auto cv = make(Rect(0, 0, 150, 220));
  // The header takes 40 points along the scroll direction and the full height of the view across
  // it; the 999 is ignored.
  EXPECT_EQ(flow->layoutAttributesForSupplementaryViewOfKindAtIndexPath(kCollectionElementKindSectionHeader, {0, 0})
                ->frame(),
            Rect(0, 0, 40, 220));
  EXPECT_EQ(itemFrame(0, 0), Rect(40, 0, 100, 100));
  // Two items and the minimum gap need 210 of the 220 points. The column is full, so its gap grows
  // to 20 and the second item lands at y 120.
  EXPECT_EQ(itemFrame(0, 1), Rect(40, 120, 100, 100));
  // Line spacing separates columns here: 40 + 100 + 20 = 160. The content therefore ends at 260,
  // and 260 - 150 leaves 110 points to scroll.
  EXPECT_EQ(itemFrame(0, 2), Rect(160, 0, 100, 100));
  EXPECT_EQ(cv->contentSize(), (Size{260, 220}));
  EXPECT_EQ(cv->maximumContentOffset(), (Point{110, 0}));
}

TEST_F(CollectionViewFlowLayoutTest, ElementsInARectAreThoseThatMeetIt) {
  source->counts = {100};
  flow->setItemSize({100, 100});
  flow->setMinimumInteritemSpacing(0);
  flow->setMinimumLineSpacing(0);
  make(Rect(0, 0, 300, 400));
  // The rectangle spans x 150 to 160 and y 250 to 350, so it meets only the middle column, in rows
  // 2 and 3. Those are items 2 * 3 + 1 = 7 and 3 * 3 + 1 = 10.
  auto found = flow->layoutAttributesForElementsInRect(Rect(150, 250, 10, 100));
  std::vector<IndexPath> paths;
  for (auto& a : found) paths.push_back(a->indexPath());
  EXPECT_EQ(paths, (std::vector<IndexPath>{{0, 7}, {0, 10}}));
  // 100 items in threes make 34 lines, which end at y 3400, well above this rectangle.
  EXPECT_TRUE(flow->layoutAttributesForElementsInRect(Rect(0, 5000, 300, 100)).empty());
}

TEST_F(CollectionViewFlowLayoutTest, OnlyAChangeAcrossTheScrollDirectionInvalidates) {
  source->counts = {10};
  make(Rect(0, 0, 300, 400));
  // A scroll moves only the origin, and a taller view changes only the extent along the scroll
  // direction. Neither alters how items wrap, whereas the width of 320 below can.
  EXPECT_FALSE(flow->shouldInvalidateLayoutForBoundsChange(Rect(0, 100, 300, 400)));
  EXPECT_FALSE(flow->shouldInvalidateLayoutForBoundsChange(Rect(0, 0, 300, 500)));
  EXPECT_TRUE(flow->shouldInvalidateLayoutForBoundsChange(Rect(0, 0, 320, 400)));
}

}  // namespace
