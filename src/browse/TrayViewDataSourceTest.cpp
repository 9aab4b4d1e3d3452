// The tray data source: rows from module replies, the cell class of each tile kind, sizes per device,
// appended pages, folded-out descriptions; and the tray view's remembered row positions across reloads.

#include "browse/BrowseTestSupport.h"
#include "browse/CustomTrayView.h"
#include "browse/TrayViewDataSource.h"
#include "browse/VideoTileCell.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/BrandDeviceTest.h"

using namespace browsetest;
using platform::Value;

namespace {

// Fixture for tests that look at real cells: show() fills the source, puts it into a tray in a
// visible window and lays it out. The tray and window stay in the fixture, so a second show()
// within a test reloads the same tray; the tests of folded-out descriptions and remembered
// positions depend on that.
class TrayViewDataSourceTest : public BrandDeviceTest {
 protected:
  void SetUp() override {
    BrandDeviceTest::SetUp();
    // Each test starts on brand 0 and the phone; SizesPerDevice switches to the tablet itself.
    use(0, false);
    configure(7);
  }
  // A tray filling a phone-sized window, fed with the components.
  std::shared_ptr<CustomTrayView> show(const std::shared_ptr<TrayViewDataSource>& source, const Value& components) {
    // The source gets its groups before the reload, since the tray asks it for rows and cells from
    // then on.
    source->updateTileGroupsWithModuleComponents(components);
    // Built once per test, at the screen size of that moment. A test that changes the device has
    // to reset tray_ first, or the old tray and window would be used again.
    if (!tray_) {
      tray_ = std::make_shared<CustomTrayView>();
      window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
      window_->addSubview(tray_);
      tray_->setFrame(window_->bounds());
      window_->makeKeyAndVisible();
    }
    tray_->setDataSource(source);
    tray_->reloadData();
    window_->layoutIfNeeded();
    window_->layoutIfNeeded();
    return tray_;
  }
  std::shared_ptr<CustomTrayView> tray_;
  std::shared_ptr<ui::Window> window_;
};

// Seven components make four rows: the slideshow, the schedule and the group sent without tiles
// give none. A group whose single tile is a playlist differs from an empty one: it keeps its row,
// with 0 tiles.
TEST_F(TrayViewDataSourceTest, RowsFromTileGroupsAndProfileListsWithTilesPlaylistTilesDropped) {
  auto source = TrayViewDataSource::initWithCellScreenType(CellScreenTypeHomeTrays);
  auto mixed = videos("m", 3);
  // Replaces m1, so the group arrives as m0, playlist, m2 and is kept as m0, m2.
  mixed[1] = tileJson("video", "p", "playlist");
  Value components = Value::array({Value{{"id", "slides"}, {"type", "slideshow"}},
                                   groupJson("empty", "tilegroup", {}),
                                   groupJson("five", "tilegroup", videos("f", 5)),
                                   groupJson("mine", "profilelist", videos("h", 2)),
                                   groupJson("mixed", "tilegroup", mixed),
                                   groupJson("only", "tilegroup", {tileJson("video", "q", "playlist")}),
                                   Value{{"id", "sched"}, {"type", "schedule"}}});
  source->updateTileGroupsWithModuleComponents(components);
  ASSERT_EQ(source->tileGroups().size(), 4u);
  struct Expect {
    const char* id;
    long position;
    size_t tiles;
  } expected[] = {{"five", 1, 5}, {"mine", 2, 2}, {"mixed", 3, 2}, {"only", 4, 0}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(source->tileGroups()[i]->moduleId(), expected[i].id);
    EXPECT_EQ(source->tileGroups()[i]->tileGroupPosition(), expected[i].position);
    EXPECT_EQ(source->tileGroups()[i]->tiles()->size(), expected[i].tiles);
  }
  // Indexes count the tiles that are left: index 1 of row 2 is m2, because the playlist tile
  // before it is gone. A row outside the list, such as 9, gives null.
  EXPECT_EQ(source->tileDataModelForRowAtIndex(2, 1)->linkValue(), "m2");
  EXPECT_EQ(source->tileDataModelForRowAtIndex(9, 0), nullptr);
  // A component of the wrong shape is skipped, not fatal.
  source->updateTileGroupsWithModuleComponents(Value::array({Value{{"id", "bad"}, {"type", "tilegroup"}, {"tilegroup", 3}}}));
  EXPECT_TRUE(source->isTrayViewEmpty());
}

TEST_F(TrayViewDataSourceTest, CellClassPerTileKind) {
  auto source = TrayViewDataSource::initWithCellScreenType(CellScreenTypeHomeTrays);
  std::vector<Value> tiles = {tileJson("video", "v"), tileJson("game", "g"), tileJson("show", "s"),
                              tileJson("collection", "c"), tileJson("link", "l"), tileJson("viewmore", "m"),
                              tileJson("shows", "x")};
  auto tray = show(source, Value::array({groupJson("all", "tilegroup", tiles)}));
  auto row = tray->rowCellForRow(0);
  ASSERT_NE(row, nullptr);
  // In the order of the tiles above: shows and collections share one class, and the unknown kind
  // "shows" falls back to the link cell.
  const char* classes[] = {"VideoTileCell",    "GameTileCell",      "ShowTileCell", "ShowTileCell",
                           "LinkTileCell",     "MoreItensTileCell", "LinkTileCell"};
  for (long i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    // A cell can only be asked for while its tile is on screen, so the row is scrolled before each
    // check. The step of 310 is a little more than the phone's 300-point tile, which keeps tile i
    // in view up to the last one.
    row->collectionView()->setContentOffset({i * 310.0, 0});
    window_->layoutIfNeeded();
    auto cell = row->collectionView()->cellForItemAtIndexPath({0, i});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->className(), classes[i]);
  }
}

// The expected numbers hang together: the tile height is 9/16 of its width (300 gives 168.75, 308
// gives 173.25), and a row is that height rounded down plus 20 for the first row or plus 10 for
// another, so 188 and 178 on the phone.
TEST_F(TrayViewDataSourceTest, SizesPerDevice) {
  struct Case {
    bool tablet;
    double tile, height, title, firstRow, otherRow;
  } cases[] = {{false, 300, 168.75, 55, 188, 178}, {true, 308, 173.25, 55, 193, 183}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tablet ? "tablet" : "phone");
    use(0, c.tablet);
    // Makes show() build a new tray and window with the bounds of the device just chosen.
    tray_.reset();
    auto source = TrayViewDataSource::initWithCellScreenType(CellScreenTypeHomeTrays);
    auto tray = show(source, Value::array({groupJson("a", "tilegroup", videos("a", 3)),
                                           groupJson("b", "tilegroup", videos("b", 3))}));
    EXPECT_DOUBLE_EQ(TrayViewDataSource::tileCellWidth(), c.tile);
    EXPECT_DOUBLE_EQ(TrayViewDataSource::rowHeight(), c.height);
    EXPECT_DOUBLE_EQ(TrayViewDataSource::headerHeight(), c.title);
    EXPECT_DOUBLE_EQ(tray->rowCellForRow(0)->frame().height(), c.firstRow);
    EXPECT_DOUBLE_EQ(tray->rowCellForRow(1)->frame().height(), c.otherRow);
    auto tile = tray->rowCellForRow(0)->collectionView()->cellForItemAtIndexPath({0, 0});
    ASSERT_NE(tile, nullptr);
    EXPECT_DOUBLE_EQ(tile->frame().width(), std::floor(c.tile));
    EXPECT_DOUBLE_EQ(tile->frame().minX(), c.title) << "the first tile starts after the title column";
  }
}

// Three pages are sent, and just the first changes anything: it belongs to x, the second row, and
// has tiles to add. The page without tiles and the page of the unknown module z leave rows and
// completion alone.
TEST_F(TrayViewDataSourceTest, PagesJoinTheirModulesRow) {
  auto source = TrayViewDataSource::initWithCellScreenType(CellScreenTypeHomeTrays);
  source->updateTileGroupsWithModuleComponents(
      Value::array({groupJson("y", "tilegroup", videos("y", 2)), groupJson("x", "tilegroup", videos("x", 2))}));
  std::vector<long> heard;
  auto record = [&](long row) { heard.push_back(row); };
  auto page = videos("n", 3);
  page[0] = tileJson("video", "pl", "playlist");
  source->appendTilesWithComponentToTileGroupOnAppendFinished(groupJson("x", "tilegroup", page), record);
  source->appendTilesWithComponentToTileGroupOnAppendFinished(groupJson("x", "tilegroup", {}), record);
  source->appendTilesWithComponentToTileGroupOnAppendFinished(groupJson("z", "tilegroup", videos("z", 1)), record);
  // One call, with row 1. Row x had x0 and x1 and gains n1 and n2, the page's playlist tile being
  // dropped, so it holds 4 tiles and n1 sits at index 2.
  EXPECT_EQ(heard, std::vector<long>{1});
  ASSERT_EQ(source->tileGroups()[1]->tiles()->size(), 4u);
  EXPECT_EQ(source->tileDataModelForRowAtIndex(1, 2)->linkValue(), "n1");
  EXPECT_EQ(source->tileGroups()[0]->tiles()->size(), 2u);
}

TEST_F(TrayViewDataSourceTest, ARowCountsEveryTileTheServiceSentPlaylistTilesIncluded) {
  // The next page of a row starts there: the row's own count falls behind it once playlist tiles are dropped.
  auto source = TrayViewDataSource::initWithCellScreenType(CellScreenTypeHomeTrays);
  auto first = videos("a", 4);
  first[2] = tileJson("video", "pl", "playlist");
  source->updateTileGroupsWithModuleComponents(
      Value::array({groupJson("plain", "tilegroup", videos("p", 3)), groupJson("mixed", "tilegroup", first)}));
  EXPECT_EQ(source->tilesReceivedInRow(0), 3u);
  EXPECT_EQ(source->tilesReceivedInRow(1), 4u);
  EXPECT_EQ(source->tileGroups()[1]->tiles()->size(), 3u);
  auto page = videos("b", 3);
  page[0] = tileJson("video", "pl2", "playlist");
  // Passed without a completion, so the source must cope with an empty std::function.
  source->appendTilesWithComponentToTileGroupOnAppendFinished(groupJson("mixed", "tilegroup", page), nullptr);
  // Received: 4 from the first reply plus 3 from the page. Shown: 3 plus 2, as each of the two
  // lost one playlist tile. A next page requested from 5 would repeat tiles.
  EXPECT_EQ(source->tilesReceivedInRow(1), 7u);
  EXPECT_EQ(source->tileGroups()[1]->tiles()->size(), 5u);
  EXPECT_EQ(source->tilesReceivedInRow(0), 3u);
  EXPECT_EQ(source->tilesReceivedInRow(2), 0u);
  EXPECT_EQ(source->tilesReceivedInRow(-1), 0u);
}

TEST_F(TrayViewDataSourceTest, FoldedOutDescriptionsFollowTheVideoNotThePlace) {
  auto source = TrayViewDataSource::initWithCellScreenType(CellScreenTypeShowPage);
  auto tray = show(source, Value::array({groupJson("a", "tilegroup", videos("a", 2))}));
  auto first = std::dynamic_pointer_cast<VideoTileCell>(tray->rowCellForRow(0)->collectionView()->cellForItemAtIndexPath({0, 0}));
  ASSERT_NE(first, nullptr);
  // The tap runs the whole path: the cell reports its new state through its callback, and the
  // source keeps the video's id.
  first->expandDescriptionButtonTapped();
  EXPECT_EQ(source->expandedVideoCellsIds(), std::vector<std::string>{"a0"});
  // The same video in another place, after the rows were rebuilt, shows its description open.
  tray = show(source, Value::array({groupJson("b", "tilegroup", {tileJson("video", "b"), tileJson("video", "a0")})}));
  auto again = std::dynamic_pointer_cast<VideoTileCell>(tray->rowCellForRow(0)->collectionView()->cellForItemAtIndexPath({0, 1}));
  auto other = std::dynamic_pointer_cast<VideoTileCell>(tray->rowCellForRow(0)->collectionView()->cellForItemAtIndexPath({0, 0}));
  ASSERT_TRUE(again && other);
  EXPECT_TRUE(again->isDescriptionExpanded());
  EXPECT_FALSE(other->isDescriptionExpanded());
  again->expandDescriptionButtonTapped();
  EXPECT_TRUE(source->expandedVideoCellsIds().empty());
  // The home trays neither record nor restore.
  auto home = TrayViewDataSource::initWithCellScreenType(CellScreenTypeHomeTrays);
  // Called directly, because on the home trays the cell hides the button that would lead here. The
  // id is that of the tile shown next, so a restored state would be visible.
  home->updateExpandedVideoCellWithIdExpanded("h0", true);
  tray = show(home, Value::array({groupJson("h", "tilegroup", videos("h", 1))}));
  auto homeCell = std::dynamic_pointer_cast<VideoTileCell>(tray->rowCellForRow(0)->collectionView()->cellForItemAtIndexPath({0, 0}));
  ASSERT_NE(homeCell, nullptr);
  EXPECT_FALSE(homeCell->isDescriptionExpanded());
}

TEST_F(TrayViewDataSourceTest, RememberedRowPositionsStayWithTheirModuleAcrossAReload) {
  auto source = TrayViewDataSource::initWithCellScreenType(CellScreenTypeHomeTrays);
  std::vector<Value> groups;
  // Every group holds the same six tiles, so the module ids m0 to m7 are all that tells the rows
  // apart.
  for (int i = 0; i < 8; ++i) groups.push_back(groupJson("m" + std::to_string(i), "tilegroup", videos("t", 6)));
  auto tray = show(source, arrayOf(groups));
  auto row0 = tray->rowCellForRow(0);
  ASSERT_NE(row0, nullptr);
  row0->collectionView()->setContentOffset({500, 0});
  // Row 0 leaves the screen and comes back: same place.
  tray->setContentOffset({0, 800});
  window_->layoutIfNeeded();
  ASSERT_EQ(tray->rowCellForRow(0), nullptr);
  tray->setContentOffset({0, 0});
  window_->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(tray->rowCellForRow(0)->contentOffset().x, 500);

  // The service reorders the rows: module m0 is now second and keeps its place; the new first row starts.
  std::swap(groups[0], groups[1]);
  tray = show(source, arrayOf(groups));
  EXPECT_DOUBLE_EQ(tray->rowCellForRow(0)->contentOffset().x, 0);
  EXPECT_DOUBLE_EQ(tray->rowCellForRow(1)->contentOffset().x, 500);
}

TEST_F(TrayViewDataSourceTest, LastTileShownIsReportedOncePerChange) {
  // Collects each report as row, index of the last tile shown, and number of tiles in the row.
  struct Recorder : CustomTrayViewDelegate {
    void trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(CustomTrayView&, long row, long last, long count) override {
      reports.push_back({row, last, count});
    }
    std::vector<std::array<long, 3>> reports;
  };
  auto recorder = std::make_shared<Recorder>();
  auto source = TrayViewDataSource::initWithCellScreenType(CellScreenTypeHomeTrays);
  auto tray = show(source, Value::array({groupJson("a", "tilegroup", videos("a", 10))}));
  // Set after the first layout, so the list holds only what the scrolling below causes.
  tray->setDelegate(recorder);
  auto row = tray->rowCellForRow(0);
  row->collectionView()->setContentOffset({100, 0});  // tiles 0 and 1 on screen
  row->collectionView()->setContentOffset({120, 0});
  row->collectionView()->setContentOffset({700, 0});  // up to tile 2
  using R = std::array<long, 3>;
  // Moving from 100 to 120 keeps tile 1 as the last one and adds no report; at 700 the last index
  // is 3, which gives the second.
  EXPECT_EQ(recorder->reports, (std::vector<R>{R{0, 1, 10}, R{0, 3, 10}}));
}

}  // namespace
