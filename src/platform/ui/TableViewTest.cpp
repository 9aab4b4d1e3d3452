/*
 * Exercises the table view and its cells through real layout, touches and animation time. One Rows
 * object acts as both data source and delegate, and the fixture builds a table around it and lays
 * it out once. Tests then scroll, tap or edit the row names and compare cells, frames and
 * callbacks with values worked out by hand. For an update the names are changed first and the
 * table is told afterwards, so that its new counts agree with the data. Animated results are
 * checked in steps by moving time on with advance.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/EventInjector.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <stdexcept>

using namespace ui;

namespace {

// Counts constructions and remembers the row name it was given, so tests can tell a reused cell
// from a new one and spot a cell showing the wrong row.
struct RowCell : TableViewCell {
  using TableViewCell::TableViewCell;
  static inline int made = 0;
  std::string bound;
  RowCell(TableViewCellStyle style, const std::string& id) : TableViewCell(style, id) { ++made; }
  void prepareForReuse() override {
    TableViewCell::prepareForReuse();
    // A pooled cell comes back blank, so a name found later must have been set for its current
    // row.
    bound.clear();
  }
};
struct TallCell : RowCell {
  using RowCell::RowCell;
  std::string className() const override { return "TallCell"; }
};
struct ShortCell : RowCell {
  using RowCell::RowCell;
  std::string className() const override { return "ShortCell"; }
};

// Rows named by strings; even rows 75 high in "tall" cells, odd rows 58 high in "short" cells.
struct Rows : TableViewDataSource, TableViewDelegate {
  std::vector<std::vector<std::string>> sections{{}};
  bool alternateHeights = true;
  // Counts exact height requests, which shows how many rows were measured when estimates are in
  // use.
  int heightQueries = 0;
  std::vector<IndexPath> selected;
  std::vector<std::shared_ptr<View>> headerViews;
  long numberOfSectionsInTableView(TableView&) override { return long(sections.size()); }
  long tableViewNumberOfRowsInSection(TableView&, long s) override { return long(sections[size_t(s)].size()); }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
    // The cast holds because both identifiers are registered with subclasses of RowCell. The
    // identifier follows the parity of the row, matching the heights returned below.
    auto cell = std::static_pointer_cast<RowCell>(
        t.dequeueReusableCellWithIdentifierForIndexPath(p.row() % 2 ? "short" : "tall", p));
    cell->bound = sections[size_t(p.section)][size_t(p.row())];
    return cell;
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& p) override {
    ++heightQueries;
    if (!alternateHeights) return 100.0;
    return p.row() % 2 ? 58.0 : 75.0;
  }
  std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, long s) override {
    // Sections beyond the end of headerViews get neither a view nor a height, so the table falls
    // back on its own header height, 0 by default.
    if (size_t(s) >= headerViews.size()) return nullptr;
    return headerViews[size_t(s)];
  }
  std::optional<double> tableViewHeightForHeaderInSection(TableView&, long s) override {
    return size_t(s) < headerViews.size() ? std::optional<double>(30) : std::nullopt;
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p); }
};

std::vector<std::string> names(int n, const std::string& prefix = "row") {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

class TableViewTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    // The counter is static and would otherwise carry over from one test to the next.
    RowCell::made = 0;
    // The table holds its data source and delegate weakly; this member is what keeps the object
    // alive during a test.
    rows = std::make_shared<Rows>();
  }
  std::shared_ptr<TableView> make(Rect frame = Rect(0, 0, 320, 480)) {
    auto t = TableView::initWithFrameStyle(frame, TableViewStyle::Plain);
    // Both classes must be registered before the layout below asks for cells, since dequeuing an
    // unregistered identifier for an index path throws.
    t->registerClassForCellReuseIdentifier<TallCell>("tall");
    t->registerClassForCellReuseIdentifier<ShortCell>("short");
    t->setDataSource(rows);
    t->setDelegate(rows);
    t->layoutIfNeeded();
    return t;
  }
  // The row names shown, in order.
  static std::vector<std::string> shown(TableView& t) {
    std::vector<std::string> out;
    for (auto& c : t.visibleCells()) out.push_back(std::static_pointer_cast<RowCell>(c)->bound);
    return out;
  }
  std::shared_ptr<Rows> rows;
};

// Scrolls through 1000 rows and checks that reuse never mixes up classes, names or frames, while
// few cells are ever built.
TEST_F(TableViewTest, RowsGetTheirHeightsAndReusedCellsOfTheirClass) {
  rows->sections = {names(1000)};
  auto t = make();
  EXPECT_EQ(t->contentSize(), (Size{320, 500 * 75 + 500 * 58}));
  EXPECT_EQ(t->rectForRowAtIndexPath({0, 3}), Rect(0, 75 + 58 + 75, 320, 58));
  size_t most = 0;
  // A step of 97 matches neither row height nor their sum of 133, so the top edge cuts rows at
  // many different places.
  for (double y = 0; y < t->maximumContentOffset().y; y += 97) {
    t->setContentOffset({0, y});
    t->layoutIfNeeded();
    for (auto& cell : t->visibleCells()) {
      auto p = t->indexPathForCell(*cell);
      ASSERT_TRUE(p);
      ASSERT_EQ(cell->className(), p->row() % 2 ? "ShortCell" : "TallCell");
      ASSERT_EQ(std::static_pointer_cast<RowCell>(cell)->bound, "row" + std::to_string(p->row()));
      ASSERT_EQ(cell->frame(), t->rectForRowAtIndexPath(*p));
      ASSERT_TRUE(cell->frame().intersects(t->bounds()));
    }
    most = std::max(most, t->visibleCells().size());
  }
  // No more than nine rows can meet 480 points: between two partly shown rows, seven whole ones
  // take at least 457 points, while eight take 532.
  EXPECT_LE(most, 10u);
  // This counts every cell made during the whole scroll, in both classes, so a table that failed
  // to reuse cells would far exceed it.
  EXPECT_LE(RowCell::made, 14);
  // The two dequeue calls treat an unknown identifier differently: the one with an index path
  // throws, the other returns null.
  EXPECT_THROW(t->dequeueReusableCellWithIdentifierForIndexPath("missing", {0, 0}), std::logic_error);
  EXPECT_FALSE(t->dequeueReusableCellWithIdentifier("missing"));
}

TEST_F(TableViewTest, EstimatedHeightsAreReplacedWhenRowsAreShown) {
  rows->sections = {names(200)};
  rows->alternateHeights = false;
  // The table is built by hand because make() would lay it out before an estimate could be set.
  auto t = TableView::initWithFrameStyle(Rect(0, 0, 320, 480), TableViewStyle::Plain);
  t->registerClassForCellReuseIdentifier<TallCell>("tall");
  t->registerClassForCellReuseIdentifier<ShortCell>("short");
  t->setEstimatedRowHeight(58);
  t->setDataSource(rows);
  t->setDelegate(rows);
  t->layoutIfNeeded();
  // Only the rows that met the screen at their estimated height (nine of 58 in 480 points) were measured; at
  // 100 points each, five of them fill it. The rest keep their estimates.
  EXPECT_EQ(rows->heightQueries, 9);
  EXPECT_EQ(t->visibleCells().size(), 5u);
  EXPECT_EQ(t->rectForRowAtIndexPath({0, 4}), Rect(0, 400, 320, 100));
  EXPECT_EQ(t->rectForRowAtIndexPath({0, 9}), Rect(0, 900, 320, 58));
  EXPECT_EQ(t->contentSize().height, 9 * 100 + 191 * 58);
  // Offset 950 falls inside row 9 at its estimated extent of 900 to 958, so this layout shows and
  // measures it. Its top stays at 900 because the nine rows above already have their real heights.
  t->setContentOffset({0, 950});
  t->layoutIfNeeded();
  EXPECT_EQ(t->rectForRowAtIndexPath({0, 9}), Rect(0, 900, 320, 100));
  EXPECT_GT(rows->heightQueries, 9);
}

// Section 0 takes 30 for its header and 75 + 58 for its rows, so the second header starts at 163
// and its first row at 193. The total of 401 fits in the 480-point frame, which is why all five
// rows are shown.
TEST_F(TableViewTest, HeadersSitAboveTheirSectionsRows) {
  rows->sections = {names(2, "a"), names(3, "b")};
  rows->headerViews = {std::make_shared<View>(), std::make_shared<View>()};
  auto t = make();
  EXPECT_EQ(t->headerViewForSection(0)->frame(), Rect(0, 0, 320, 30));
  EXPECT_EQ(t->rectForRowAtIndexPath({0, 0}), Rect(0, 30, 320, 75));
  EXPECT_EQ(t->headerViewForSection(1)->frame(), Rect(0, 30 + 75 + 58, 320, 30));
  EXPECT_EQ(t->rectForRowAtIndexPath({1, 0}), Rect(0, 193, 320, 75));
  EXPECT_EQ(t->contentSize().height, 30 + 133 + 30 + 75 + 58 + 75);
  EXPECT_EQ(shown(*t), (std::vector<std::string>{"a0", "a1", "b0", "b1", "b2"}));
  EXPECT_EQ(t->headerViewForSection(1)->superview().get(), t.get());
}

// Lays out cells on their own, without a table, giving each a frame and calling layoutIfNeeded.
TEST_F(TableViewTest, CellStylesLayOutImageTextAndDetail) {
  auto plain = TableViewCell::initWithStyleReuseIdentifier(TableViewCellStyle::Default, "x");
  EXPECT_FALSE(plain->detailTextLabel());
  plain->setFrame(Rect(0, 0, 320, 44));
  plain->textLabel()->setText("Hello");
  plain->layoutIfNeeded();
  EXPECT_EQ(plain->textLabel()->frame().x(), TableViewCell::kHorizontalMargin);
  EXPECT_EQ(plain->textLabel()->superview(), plain->contentView());
  EXPECT_NEAR(plain->textLabel()->frame().midY(), 22, 0.5);

  auto sub = TableViewCell::initWithStyleReuseIdentifier(TableViewCellStyle::Subtitle, "y");
  sub->setFrame(Rect(0, 0, 320, 60));
  platform::Bitmap bitmap;
  bitmap.width = bitmap.height = 30;
  bitmap.stride = 30 * 4;
  bitmap.pixels.assign(30 * 30 * 4, 0xff);
  // At scale 1 the bitmap measures 30 by 30 points, less than the 60-point cell, so it is not
  // shrunk and sits at (60 - 30) / 2 = 15 from the top.
  sub->imageView()->setImage(std::make_shared<Image>(std::make_shared<platform::Bitmap>(bitmap), 1));
  sub->textLabel()->setText("Title");
  sub->detailTextLabel()->setText("Detail");
  sub->layoutIfNeeded();
  EXPECT_EQ(sub->imageView()->frame(), Rect(15, 15, 30, 30));
  double textX = 15 + 30 + 15;
  EXPECT_EQ(sub->textLabel()->frame().x(), textX);
  EXPECT_EQ(sub->detailTextLabel()->frame().x(), textX);
  EXPECT_EQ(sub->detailTextLabel()->frame().minY(), sub->textLabel()->frame().maxY());
  EXPECT_LT(sub->detailTextLabel()->font()->pointSize(), sub->textLabel()->font()->pointSize());
}

TEST_F(TableViewTest, SeparatorsFollowTheCellInsetAndTheTableColour) {
  rows->sections = {names(3)};
  auto t = make();
  t->setSeparatorColor(Color::redColor());
  auto cell = t->cellForRowAtIndexPath({0, 1});
  cell->setSeparatorInset({0, 40, 0, 10});
  cell->layoutIfNeeded();
  // The separator is the last subview because the cell brings it to the front whenever it updates
  // it.
  auto separator = cell->subviews().back();
  // Row 1 is 58 high, so the line starts at 57.5; insets of 40 and 10 leave 270 of the 320 points.
  EXPECT_EQ(separator->frame(), Rect(40, 58 - TableViewCell::kSeparatorThickness, 320 - 50,
                                     TableViewCell::kSeparatorThickness));
  EXPECT_EQ(separator->backgroundColor(), Color::redColor());
  // Removing the colour hides the existing view, so the pointer taken earlier can still be
  // checked.
  t->setSeparatorColor(std::nullopt);
  EXPECT_TRUE(separator->isHidden());
}

TEST_F(TableViewTest, AnimatedDeletionFadesRowsOutSlidesTheRestAndThenCompletes) {
  rows->sections = {names(5)};
  auto t = make();
  auto deleted = t->cellForRowAtIndexPath({0, 1});
  // Row 3 moves to row 1 once rows 1 and 2 are gone. Both numbers are odd, so its height stays 58
  // and only its top changes, from 208 to 75.
  auto mover = t->cellForRowAtIndexPath({0, 3});
  Rect moverFrom = mover->frame();
  int completions = 0;
  bool finishedFlag = false;
  rows->sections = {{"row0", "row3", "row4"}};
  t->performBatchUpdatesCompletion(
      [&] { t->deleteRowsAtIndexPathsWithRowAnimation({{0, 1}, {0, 2}}, TableViewRowAnimation::Automatic); },
      [&](bool finished) {
        ++completions;
        finishedFlag = finished;
      });
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 1}), mover);
  Rect moverTo = t->rectForRowAtIndexPath({0, 1});
  // The frame takes its final value at once, while the presentation frame still shows the starting
  // place and catches up as time passes.
  EXPECT_EQ(mover->frame(), moverTo);
  EXPECT_EQ(mover->presentationFrame(), moverFrom);
  EXPECT_DOUBLE_EQ(deleted->presentationAlpha(), 1);
  EXPECT_EQ(completions, 0);
  advance(TableView::kUpdateAnimationDuration / 2);
  EXPECT_LT(deleted->presentationAlpha(), 1);
  EXPECT_EQ(completions, 0);
  // Together the two steps cover one and a half durations, so the animation is certainly over and
  // the completion must have run exactly once.
  advance(TableView::kUpdateAnimationDuration);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(finishedFlag);
  EXPECT_EQ(mover->presentationFrame(), moverTo);
  EXPECT_FALSE(deleted->superview());
  EXPECT_EQ(shown(*t), (std::vector<std::string>{"row0", "row3", "row4"}));
  EXPECT_EQ(t->contentSize().height, 75 + 58 + 75);
}

// Row 1 is deleted by the old numbering, which removes B, and row 2 is inserted by the new
// numbering, which puts X between C and D. C therefore goes from row 2 to row 1.
TEST_F(TableViewTest, OneUpdateCountsDeletionsBeforeAndInsertionsAfter) {
  rows->sections = {{"A", "B", "C", "D"}};
  auto t = make();
  auto c = t->cellForRowAtIndexPath({0, 2});
  rows->sections = {{"A", "C", "X", "D"}};
  bool done = false;
  t->performBatchUpdatesCompletion(
      [&] {
        t->deleteRowsAtIndexPathsWithRowAnimation({{0, 1}}, TableViewRowAnimation::Automatic);
        t->insertRowsAtIndexPathsWithRowAnimation({{0, 2}}, TableViewRowAnimation::None);
      },
      [&](bool) { done = true; });
  // The moved row keeps its cell object, although a fresh cell for an odd row would be of the
  // other class.
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 1}), c);
  auto inserted = t->cellForRowAtIndexPath({0, 2});
  ASSERT_TRUE(inserted);
  EXPECT_DOUBLE_EQ(inserted->presentationAlpha(), 0);  // the update animates, so the new row fades in
  advance(1);
  EXPECT_TRUE(done);
  EXPECT_DOUBLE_EQ(inserted->presentationAlpha(), 1);
  EXPECT_EQ(shown(*t), (std::vector<std::string>{"A", "C", "X", "D"}));
}

TEST_F(TableViewTest, UnanimatedInsertionAppearsAtOnceAndCompletesAfterReturning) {
  rows->sections = {{"A", "B"}};
  auto t = make();
  rows->sections = {{"A", "N", "B"}};
  bool done = false;
  t->performBatchUpdatesCompletion(
      [&] { t->insertRowsAtIndexPathsWithRowAnimation({{0, 1}}, TableViewRowAnimation::None); },
      [&](bool) { done = true; });
  // Even without animation the completion does not run inside the call; advancing by zero time is
  // enough to deliver it.
  EXPECT_FALSE(done);
  EXPECT_EQ(shown(*t), (std::vector<std::string>{"A", "N", "B"}));
  EXPECT_DOUBLE_EQ(t->cellForRowAtIndexPath({0, 1})->presentationAlpha(), 1);
  advance(0);
  EXPECT_TRUE(done);
}

TEST_F(TableViewTest, TapSelectsTheRowUnderTheFinger) {
  rows->sections = {names(10)};
  auto window = Window::initWithFrame(Rect(0, 0, 320, 480));
  auto t = make();
  // Taps are sent through a window, so the table has to be inside one for hit testing to reach it.
  window->addSubview(t);
  window->layoutIfNeeded();
  EventInjector(window).tap({100, 80});  // row 1 spans 75..133
  EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 1}}));
  EXPECT_EQ(t->indexPathForSelectedRow(), (IndexPath{0, 1}));
  EXPECT_TRUE(t->cellForRowAtIndexPath({0, 1})->isSelected());
  t->deselectRowAtIndexPathAnimated({0, 1}, false);
  EXPECT_FALSE(t->cellForRowAtIndexPath({0, 1})->isSelected());

  // The row is highlighted while the finger is down; a drag takes the highlight away and selects nothing.
  EventInjector inject(window);
  // Row 2 spans 133 to 208, so this touch lands on it. The move of 50 points upwards is long
  // enough to become a drag.
  inject.touchDown({100, 150});
  auto row2 = t->cellForRowAtIndexPath({0, 2});
  EXPECT_TRUE(row2->isHighlighted());
  inject.touchMove({100, 100});
  EXPECT_FALSE(row2->isHighlighted());
  inject.touchUp({100, 100});
  // The single entry is the earlier tap on row 1; the drag added none.
  EXPECT_EQ(rows->selected.size(), 1u);
}

// Row 20 follows ten pairs of 133, so it spans 1330 to 1405. Top, Middle and Bottom therefore give
// offsets of 1330, 1127.5 and 925.
TEST_F(TableViewTest, ScrollToRowPositions) {
  rows->sections = {names(100)};
  auto t = make();
  Rect r = t->rectForRowAtIndexPath({0, 20});
  t->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 20}, TableViewScrollPosition::Top, false);
  EXPECT_EQ(t->contentOffset().y, r.minY());
  t->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 20}, TableViewScrollPosition::Middle, false);
  EXPECT_EQ(t->contentOffset().y, r.midY() - 240);
  t->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 20}, TableViewScrollPosition::Bottom, false);
  EXPECT_EQ(t->contentOffset().y, r.maxY() - 480);
  // Already in view: None does not move.
  t->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 19}, TableViewScrollPosition::None, false);
  EXPECT_EQ(t->contentOffset().y, r.maxY() - 480);
  // The last row starts at 6592 in 6650 points of content, so it cannot reach the top of the view;
  // the scroll stops at the greatest offset allowed.
  t->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 99}, TableViewScrollPosition::Top, true);
  advance(1);
  EXPECT_EQ(t->contentOffset().y, t->maximumContentOffset().y);
}

}  // namespace
