// The tile grid: sections stacked under a pinned main header, the cover over the passed part of it, the
// coverage and stretched height reported, the data source's numbering behind a main header.

#include "browse/CustomGridView.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Window.h"
#include "shell/BrandDeviceTest.h"

#include <cmath>

using ui::Rect;

namespace {

// Sections of a fixed number of items; section 1 of the given maker answers frames of differing heights.
class Source : public CustomGridViewDataSource {
 public:
  std::vector<long> counts{6};
  std::optional<long> numberOfSectionsInGridView(CustomGridView&) override { return static_cast<long>(counts.size()); }
  long numberOfItemsInSectionInGridView(long section, CustomGridView&) override {
    return counts[static_cast<size_t>(section)];
  }
  std::shared_ptr<ui::CollectionViewCell> cellForItemInGridViewWithinCollectionViewAtIndexPath(
      CustomGridView&, ui::CollectionView& cv, const ui::IndexPath& p) override {
    return cv.dequeueReusableCellWithReuseIdentifierForIndexPath("Cell", p);
  }
};

class Maker : public CustomGridLayoutMakerProtocol {
 public:
  // Bounds and section are ignored, and y counts from the section's top: item 3 gets x 160.25 and
  // y 120. The fractional x is what makes the rounding visible in the tests.
  std::vector<Rect> framesForItemsInGridViewWithBoundsNumberOfItemsInSection(const Rect&, long count, long) override {
    std::vector<Rect> frames;
    // Two a row, 100 high, except a tall first item: sections continue under their last item only.
    for (long k = 0; k < count; ++k) frames.emplace_back((k % 2) * 150 + 10.25, (k / 2) * 110 + 10, 140, k == 0 ? 400 : 100);
    return frames;
  }
};

class Delegate : public CustomGridViewDelegate {
 public:
  std::vector<double> coverage, heights;
  std::vector<std::pair<long, long>> taps;
  void gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long section) override { taps.emplace_back(item, section); }
  void gridViewDidScrollUpCoveringHeaderOver(CustomGridView&, double p) override { coverage.push_back(p); }
  void gridViewDidChangeHeaderHeight(CustomGridView&, double h) override { heights.push_back(h); }
};

class CustomGridViewTest : public BrandDeviceTest {
 protected:
  void SetUp() override {
    BrandDeviceTest::SetUp();
    grid = CustomGridView::initWithDelegateDataSourceLayoutMaker(delegate, source, maker);
    grid->registerClassForCellWithReuseIdentifier(ui::reusableViewClass<ui::CollectionViewCell>(), "Cell");
    grid->setBackgroundColor(ui::Color{0.5, 0.5, 0.5, 1});
    window = ui::Window::initWithFrame({0, 0, 320, 480});
    window->addSubview(grid);
    grid->setFrame(window->bounds());
    window->makeKeyAndVisible();
  }
  void withHeader() {
    header = std::make_shared<ui::View>();
    grid->setHeaderViewWithHeight(header, 300.7);
  }
  void scrollTo(double y) {
    grid->collectionView()->setContentOffset({0, y});
    // Lays the new offset out at once, so that the expectations after a scroll see the rebuilt
    // attributes.
    window->layoutIfNeeded();
  }
  // The fixture keeps source, maker and delegate alive for the whole test; the layout itself holds
  // its maker only weakly.
  std::shared_ptr<Source> source = std::make_shared<Source>();
  std::shared_ptr<Maker> maker = std::make_shared<Maker>();
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
  std::shared_ptr<CustomGridView> grid;
  std::shared_ptr<ui::View> header;
  std::shared_ptr<ui::Window> window;
};

TEST_F(CustomGridViewTest, SectionsStackUnderTheirLastItemAndTheContentSizeFollows) {
  source->counts = {3, 2};
  grid->reloadData();
  window->layoutIfNeeded();
  auto cv = grid->collectionView();
  // Item frames are made integral: origins down, far edges up.
  EXPECT_EQ(cv->layoutAttributesForItemAtIndexPath({0, 1})->frame(), Rect(160, 10, 141, 100));
  // Section 0 ends at its last item (y 120 + 100), not under the tall first one.
  EXPECT_EQ(cv->layoutAttributesForItemAtIndexPath({1, 0})->frame(), Rect(10, 230, 141, 400));
  // The width is the right edge of the second column, 300.25 rounded up to 301. Section 1 adds
  // 110, the bottom of its second item, although its first one reaches down to 410.
  EXPECT_EQ(grid->gridLayout()->collectionViewContentSize(), ui::Size(301, 220 + 110));

  // With no sections the summed height stays 0, so the layout answers with the bounds of the
  // collection view.
  source->counts = {};
  grid->reloadData();
  window->layoutIfNeeded();
  EXPECT_EQ(grid->gridLayout()->collectionViewContentSize(), ui::Size(320, 480));
}

TEST_F(CustomGridViewTest, MainHeaderIsPinnedCoveredAndReported) {
  withHeader();
  source->counts = {40};
  grid->reloadData();
  window->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(grid->headerViewHeight(), 300);
  auto cv = grid->collectionView();
  // The main header takes section 0 of the collection view, which turns the source's only section
  // into section 1.
  EXPECT_EQ(cv->numberOfSections(), 2);
  EXPECT_EQ(cv->layoutAttributesForItemAtIndexPath({1, 0})->frame().y(), 310);

  scrollTo(150);
  auto layout = grid->gridLayout();
  auto main = layout->layoutAttributesForSupplementaryViewOfKindAtIndexPath(ui::kCollectionElementKindSectionHeader, {0, 0});
  auto cover = layout->layoutAttributesForDecorationViewOfKindAtIndexPath(CustomGridViewLayout::kDecorationKind, {0, 0});
  ASSERT_TRUE(main && cover);
  EXPECT_EQ(main->frame(), Rect(0, 150, 320, 300));
  // The top is 150 + 300 - 150 = 300, and the cover ends at 450, level with the header's lower
  // edge.
  EXPECT_EQ(cover->frame(), Rect(0, 300, 320, 150));
  EXPECT_EQ(cover->alpha(), 1);
  EXPECT_EQ(CustomGridViewSectionBackgroundColorView::sectionBackgroundColor(), grid->backgroundColor());
  scrollTo(450);
  scrollTo(0);
  // The passed part of the header in percent: 150 of 300 gives 50, 450 stops at 100, and the way
  // back to the top gives 0.
  EXPECT_EQ(delegate->coverage, (std::vector<double>{50, 100, 0}));
  EXPECT_TRUE(delegate->heights.empty());
}

TEST_F(CustomGridViewTest, PullPastTheTopStretchesTheHeaderOnlyWithPullBounce) {
  withHeader();
  source->counts = {4};
  grid->reloadData();
  window->layoutIfNeeded();
  scrollTo(-40);
  // Without pull bounce a pull of 40 leaves the header at 300, clipped by its container, and no
  // height is reported.
  EXPECT_TRUE(delegate->heights.empty());
  EXPECT_DOUBLE_EQ(header->frame().height(), 300);
  EXPECT_TRUE(header->superview()->clipsToBounds());

  grid->setHeaderPullBounceEnabled(true);
  // The offset is already -40 here, so the detour over -41 makes the return to -40 a real change.
  scrollTo(-41);
  scrollTo(-40);
  // The 300 of the header plus the 40 pulled.
  EXPECT_EQ(delegate->heights.back(), 340);
  EXPECT_DOUBLE_EQ(header->frame().height(), 340);
  EXPECT_FALSE(header->superview()->clipsToBounds());
}

TEST_F(CustomGridViewTest, TapsAndAppendedItemsUseTheDataSourceNumbering) {
  withHeader();
  source->counts = {20};
  grid->reloadData();
  window->layoutIfNeeded();
  // The point is (230, 470), still inside the window of height 480 and within the item that spans
  // 160 to 301 across and 420 to 520 down. The tap arrives with section 0, the source's number for
  // collection view section 1.
  ui::EventInjector(window).tap({10 + 150 + 70, 310 + 110 + 50});  // item 3: second row, second column
  EXPECT_EQ(delegate->taps, (std::vector<std::pair<long, long>>{{3, 0}}));

  // The source has to answer 30 before the grid is told of the 10 new items, so that the old count
  // plus the added items matches the new one.
  source->counts = {30};
  grid->addNumberOfItemsInSection(10, 0);
  EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(1), 30);
  ASSERT_TRUE(grid->collectionView()->layoutAttributesForItemAtIndexPath({1, 29}));
  // Item 29 sits in row 14, counted from 0: 300 + 1540 + 10 = 1850.
  EXPECT_EQ(grid->collectionView()->layoutAttributesForItemAtIndexPath({1, 29})->frame().y(), 300 + 14 * 110 + 10);
}

}  // namespace
