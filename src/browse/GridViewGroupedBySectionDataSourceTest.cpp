// The grid data sources: flat tiles and grouped sections from module replies, the "View more" entry, pages
// appended in two steps, section headers, folded-out descriptions by place; and the grid they feed.

#include "browse/BrowseTestSupport.h"
#include "browse/CustomGridView.h"
#include "browse/GridViewGroupedBySectionDataSource.h"
#include "browse/GroupedGridHeaderView.h"
#include "browse/MoreItensTileCell.h"
#include "browse/TileGridDataSource.h"
#include "browse/TileGridLayoutMaker_GroupedBySections.h"
#include "browse/VideoTileCell.h"
#include "platform/ui/Window.h"
#include "shell/BrandDeviceTest.h"

using namespace browsetest;
using platform::Value;

namespace {

// Gives the tests a configured brand device and, through show(), a real grid in a window. Tests
// that check only the lists skip show() and talk to the data source directly.
class GridDataSourceTest : public BrandDeviceTest {
 protected:
  void SetUp() override {
    BrandDeviceTest::SetUp();
    use(2, false);
    configure(7);
  }
  // A grouped grid filling a phone-sized window.
  std::shared_ptr<CustomGridView> show(const std::shared_ptr<GridViewGroupedBySectionDataSource>& source) {
    // Maker, grid and window are kept in members so that they outlive this call; tests go on to
    // lay out the window and query the grid.
    maker_ = std::make_shared<TileGridLayoutMaker_GroupedBySections>();
    grid_ = CustomGridView::initWithDelegateDataSourceLayoutMaker({}, source, maker_);
    // The classes come from the source's own table, so each identifier it can pick for a cell is
    // registered before the first reload asks for one.
    for (const auto& [type, id] : source->cellIdentifiersMap())
      grid_->registerClassForCellWithReuseIdentifier(id->cellClass(), id->identifier());
    grid_->registerClassForSectionHeaderWithReuseIdentifier(ui::reusableViewClass<GroupedGridHeaderView>(),
                                                            GridViewGroupedBySectionDataSource::kSectionHeaderIdentifier);
    window_ = ui::Window::initWithFrame({0, 0, 375, 667});
    window_->addSubview(grid_);
    grid_->setFrame(window_->bounds());
    window_->makeKeyAndVisible();
    // Reload, then forced layout: the cells and headers are made at once, and a test can ask for
    // them on its next line.
    grid_->reloadData();
    window_->layoutIfNeeded();
    return grid_;
  }
  std::shared_ptr<TileGridLayoutMaker_GroupedBySections> maker_;
  std::shared_ptr<CustomGridView> grid_;
  std::shared_ptr<ui::Window> window_;
};

// Counts the "View more" entry as well. The section must exist, because the group pointer is used
// unchecked.
long entries(const GridViewGroupedBySectionDataSource& source, long section) {
  return static_cast<long>(source.tileGroupDataModelForSection(section)->tiles()->size());
}

// The entry is recognised by its null pointer, so an empty list has to be ruled out before back()
// is read.
bool endsWithViewMore(const GridViewGroupedBySectionDataSource& source, long section) {
  auto tiles = source.tileGroupDataModelForSection(section)->tiles();
  return !tiles->empty() && tiles->back() == nullptr;
}

// The seven tiles are three from A and four from B; the profile list adds none. A's playlist tile
// stays at index 2, unlike in the grouped source. The group model reported is that of the last
// group, B. Its position is 3 because A took 1 and the empty group 2, while the profile list took
// none. Index 7 is one past the end and gives null.
TEST_F(GridDataSourceTest, FlatGridTakesEveryTileGroupInOrderAndKeepsPlaylistTiles) {
  auto source = TileGridDataSource::initTileCellIdentifierCellScreenType("ShowCell", CellScreenTypeShowTileGrid);
  EXPECT_TRUE(source->isGridViewEmpty());
  auto a = videos("a", 3);
  a[2] = tileJson("video", "p", "playlist");
  source->updateTilesWithModuleComponents(arrayOf({groupJson("A", "tilegroup", a), groupJson("mine", "profilelist", videos("h", 2)),
                                                   groupJson("empty", "tilegroup", {}), groupJson("B", "tilegroup", videos("b", 4))}));
  ASSERT_EQ(source->tiles().size(), 7u);
  EXPECT_EQ(source->tiles()[0]->linkValue(), "a0");
  EXPECT_EQ(source->tiles()[2]->linkType(), "playlist");
  ASSERT_TRUE(source->tileGroupDataModel());
  EXPECT_EQ(source->tileGroupDataModel()->moduleId(), "B");
  // The empty group still took a position.
  EXPECT_EQ(source->tileGroupDataModel()->tileGroupPosition(), 3);
  EXPECT_FALSE(source->tileDataModelAtIndex(7));
}

// Five components that are not all tile groups with tiles become three sections. "none" is left
// out although its total is 5, since it brought no tiles, and it uses up no position: "all"
// follows "ten" as number 2. "ten" shows 10 tiles and the extra entry, as 10 sent is less than 25.
TEST_F(GridDataSourceTest, SectionsPerTileGroupWithTilesAndViewMoreWhileTheServiceHoldsMore) {
  auto source = GridViewGroupedBySectionDataSource::initWithCellScreenType(CellScreenTypeEspanolGrid);
  auto withPlaylists = videos("p", 12);
  // Twelve tiles are sent for a total of 12, two of them playlist tiles, so the section keeps 10
  // and must still not offer more.
  withPlaylists[3] = tileJson("video", "pl1", "playlist");
  withPlaylists[7] = tileJson("video", "pl2", "playlist");
  source->updateTileGroupsWithModuleComponents(arrayOf({Value{{"id", "s"}, {"type", "slideshow"}},
                                                        groupJson("ten", "tilegroup", videos("t", 10), 25),
                                                        groupJson("none", "tilegroup", {}, 5),
                                                        groupJson("mine", "profilelist", videos("h", 2), 9),
                                                        groupJson("all", "tilegroup", videos("a", 4), 4),
                                                        groupJson("pl", "tilegroup", withPlaylists, 12)}));
  ASSERT_EQ(source->tileGroups().size(), 3u);
  struct Expect {
    long section;
    const char* moduleId;
    long position;
    long items;
    bool viewMore;
  } expects[] = {{0, "ten", 1, 11, true}, {1, "all", 2, 4, false},
                 // Every tile of the total was sent; two were playlist tiles: nothing more to ask for.
                 {2, "pl", 3, 10, false}};
  for (const auto& e : expects) {
    auto group = source->tileGroupDataModelForSection(e.section);
    EXPECT_EQ(group->moduleId(), e.moduleId);
    EXPECT_EQ(group->tileGroupPosition(), e.position) << e.moduleId;
    EXPECT_EQ(entries(*source, e.section), e.items) << e.moduleId;
    EXPECT_EQ(endsWithViewMore(*source, e.section), e.viewMore) << e.moduleId;
  }
  // Index 10 is the "View more" entry, which reads back as null; index 9 is the last real tile.
  EXPECT_FALSE(source->tileDataModelForItemAtIndexInSection(10, 0));
  EXPECT_TRUE(source->tileDataModelForItemAtIndexInSection(9, 0));
  // An empty reply clears the sections instead of keeping the old ones.
  source->updateTileGroupsWithModuleComponents(Value::array());
  EXPECT_TRUE(source->isGridViewEmpty());
}

// Follows one group of 25 through pages of 10, 10 and 5. It sits in section 1 behind another
// group, so a completion that reported section 0 or a page matched by order instead of module id
// would show up.
TEST_F(GridDataSourceTest, PagesAppendInTwoStepsAndViewMoreGoesWhenTheTotalIsReached) {
  auto source = GridViewGroupedBySectionDataSource::initWithCellScreenType(CellScreenTypeShowPage);
  source->updateTileGroupsWithModuleComponents(arrayOf({groupJson("other", "tilegroup", videos("o", 2), 2),
                                                        groupJson("g", "tilegroup", videos("a", 10), 25)}));
  std::vector<long> replaced;
  std::vector<std::pair<long, long>> appended;
  auto replaceDone = [&](long section) { replaced.push_back(section); };
  auto appendDone = [&](long section, long count) { appended.emplace_back(section, count); };

  Value page = groupJson("g", "tilegroup", videos("b", 10), 25);
  source->replaceLastTileOnReplaceFinished(page, replaceDone);
  // The count stays at 11: b0 took the place of the null entry instead of being added behind it.
  EXPECT_EQ(entries(*source, 1), 11);
  EXPECT_FALSE(endsWithViewMore(*source, 1));
  EXPECT_EQ(source->tileDataModelForItemAtIndexInSection(10, 1)->linkValue(), "b0");
  source->appendTilesWithComponentToTileGroupOnAppendFinished(page, appendDone);
  // The second step adds b1 to b9 and a new null entry, 10 in all, as 20 of 25 tiles have now been
  // sent.
  EXPECT_EQ(entries(*source, 1), 21);
  EXPECT_TRUE(endsWithViewMore(*source, 1));

  // The last 5 tiles, the first of them a playlist tile the grid does not show.
  auto last = videos("c", 5);
  last[0] = tileJson("video", "pl", "playlist");
  Value lastPage = groupJson("g", "tilegroup", last, 25);
  source->replaceLastTileOnReplaceFinished(lastPage, replaceDone);
  source->appendTilesWithComponentToTileGroupOnAppendFinished(lastPage, appendDone);
  // Replacing keeps the count at 21, then c2, c3 and c4 are added. The sent count is 20 + 5 = 25,
  // playlist tile included, so no new entry follows.
  EXPECT_EQ(entries(*source, 1), 24);
  EXPECT_FALSE(endsWithViewMore(*source, 1));
  // Both steps drop the playlist tile first, so c1 is the page's first tile: it fills index 20,
  // where "View more" stood, and is not appended a second time.
  EXPECT_EQ(source->tileDataModelForItemAtIndexInSection(20, 1)->linkValue(), "c1");

  // Pages without tiles or for a module without a section change nothing.
  source->replaceLastTileOnReplaceFinished(groupJson("g", "tilegroup", {}, 25), replaceDone);
  source->replaceLastTileOnReplaceFinished(groupJson("nowhere", "tilegroup", videos("x", 3), 9), replaceDone);
  source->appendTilesWithComponentToTileGroupOnAppendFinished(groupJson("nowhere", "tilegroup", videos("x", 3), 9), appendDone);
  // Only the two real pages reached the completions; the refused ones returned before calling
  // them.
  EXPECT_EQ(replaced, (std::vector<long>{1, 1}));
  // The first count is nine tiles and the new "View more" entry, the second is three tiles alone.
  EXPECT_EQ(appended, (std::vector<std::pair<long, long>>{{1, 10}, {1, 3}}));
}

// The sent count and the number of entries are checked side by side, since they part as soon as
// playlist tiles are dropped.
TEST_F(GridDataSourceTest, ASectionCountsEveryTileTheServiceSentPlaylistTilesIncluded) {
  // Where the section's next page starts: past the tapped View more place once playlist tiles were dropped.
  auto source = GridViewGroupedBySectionDataSource::initWithCellScreenType(CellScreenTypeShowPage);
  auto first = videos("a", 6);
  first[1] = tileJson("video", "pl", "playlist");
  first[4] = tileJson("video", "pl2", "playlist");
  source->updateTileGroupsWithModuleComponents(
      arrayOf({groupJson("other", "tilegroup", videos("o", 2), 2), groupJson("g", "tilegroup", first, 20)}));
  EXPECT_EQ(source->tilesReceivedInSection(0), 2u);
  // Six were sent although four are shown; a next page asked for from the shown number would begin
  // two tiles too early.
  EXPECT_EQ(source->tilesReceivedInSection(1), 6u);
  EXPECT_EQ(entries(*source, 1), 5) << "four tiles and View more";
  Value page = groupJson("g", "tilegroup", videos("b", 7), 20);
  // Both steps accept an empty completion and still change the lists.
  source->replaceLastTileOnReplaceFinished(page, nullptr);
  source->appendTilesWithComponentToTileGroupOnAppendFinished(page, nullptr);
  // 6 + 7 = 13: the page is counted once, in the append step, although it goes through two calls.
  EXPECT_EQ(source->tilesReceivedInSection(1), 13u);
  // Section 2 is one past the last and gives 0.
  EXPECT_EQ(source->tilesReceivedInSection(2), 0u);
}

// Runs the two steps against a live grid, where the items the grid is told about must match the
// lists. Two tiles of 5 make three items, the last of them the "View more" cell.
TEST_F(GridDataSourceTest, GridShowsThePagesAndTheViewMoreCell) {
  auto source = GridViewGroupedBySectionDataSource::initWithCellScreenType(CellScreenTypeShowPage);
  source->updateTileGroupsWithModuleComponents(arrayOf({groupJson("g", "tilegroup", videos("a", 2), 5)}));
  auto grid = show(source);
  ASSERT_EQ(grid->collectionView()->numberOfItemsInSection(0), 3);
  EXPECT_TRUE(std::dynamic_pointer_cast<MoreItensTileCell>(grid->collectionView()->cellForItemAtIndexPath({0, 2})));

  Value page = groupJson("g", "tilegroup", videos("b", 3), 5);
  // The new tile sits at the old entry's place, so the item count is unchanged and a reload of
  // that one item is enough. The place is the last index, 3 - 1 = 2.
  source->replaceLastTileOnReplaceFinished(page, [&](long section) {
    grid->reloadItemAtIndexPath({section, static_cast<long>(source->tileGroupDataModelForSection(section)->tiles()->size()) - 1});
  });
  // Here the list has grown, so the grid is told how many items were added: b1 and b2, which takes
  // it from 3 to 5. No "View more" follows, as 5 of 5 were sent.
  source->appendTilesWithComponentToTileGroupOnAppendFinished(page, [&](long section, long count) {
    grid->addNumberOfItemsInSection(count, section);
  });
  window_->layoutIfNeeded();
  EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 5);
  // The place that held the "View more" cell must now hold a video cell, which shows that the
  // reload picked a cell class anew for the new tile.
  auto cell = std::dynamic_pointer_cast<VideoTileCell>(grid->collectionView()->cellForItemAtIndexPath({0, 2}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->tileDataModel()->linkValue(), "b0");
}

// Section 0 has no title picture and section 1 has one, so both header heights come from the same
// grid.
TEST_F(GridDataSourceTest, SectionHeadersByScreenAndTitlePicture) {
  auto spanish = GridViewGroupedBySectionDataSource::initWithCellScreenType(CellScreenTypeEspanolGrid);
  Value pictured = groupJson("p", "tilegroup", videos("a", 2), 2);
  pictured["tilegroup"]["titleimages"] = {{"image", Value::array({{{"value", "http://127.0.0.1:9/t.png"}, {"width", 600},
                                                                   {"height", 300}, {"type", "title"}}})}};
  spanish->updateTileGroupsWithModuleComponents(arrayOf({groupJson("g", "tilegroup", videos("a", 2), 2), pictured}));
  auto grid = show(spanish);
  EXPECT_DOUBLE_EQ(spanish->sectionHeaderHeightInGridView(0, *grid), 40);
  // A 300-pixel title picture on a screen of scale 2.
  EXPECT_DOUBLE_EQ(spanish->sectionHeaderHeightInGridView(1, *grid), 150 + 88);
  auto header = std::dynamic_pointer_cast<GroupedGridHeaderView>(grid->collectionView()->supplementaryViewForElementKindAtIndexPath(
      ui::kCollectionElementKindSectionHeader, {0, 0}));
  ASSERT_TRUE(header);
  // The source puts the title in capitals before it sets the label.
  EXPECT_EQ(header->textLabel()->text(), "ROW G");
  // White on clear belongs to the Spanish grid; on other screens the header takes the brand's
  // colours.
  EXPECT_EQ(header->textLabel()->textColor(), ui::Color::whiteColor());
  EXPECT_EQ(header->backgroundColor(), ui::Color::clearColor());
}

// Uses the show page because it is one of the screens on which the source connects the fold
// button.
TEST_F(GridDataSourceTest, FoldedOutDescriptionsStayByPlaceUntilTheSectionsAreRebuilt) {
  auto source = GridViewGroupedBySectionDataSource::initWithCellScreenType(CellScreenTypeShowPage);
  Value components = arrayOf({groupJson("g", "tilegroup", videos("a", 2), 2)});
  source->updateTileGroupsWithModuleComponents(components);
  auto grid = show(source);
  auto cell = std::dynamic_pointer_cast<VideoTileCell>(grid->collectionView()->cellForItemAtIndexPath({0, 1}));
  ASSERT_TRUE(cell);
  // The tap goes through the callback set when the cell was made, which records section 0, item 1
  // in the source.
  cell->expandDescriptionButtonTapped();
  EXPECT_EQ(source->expandedVideoCellsIndexPaths(), (std::vector<ui::IndexPath>{{0, 1}}));
  // The reload asks the source for its cells again, so the open state has to come from the
  // recorded place.
  grid->reloadData();
  window_->layoutIfNeeded();
  // Fetched again, since the reload may have put a different cell object at this place.
  cell = std::dynamic_pointer_cast<VideoTileCell>(grid->collectionView()->cellForItemAtIndexPath({0, 1}));
  EXPECT_TRUE(cell->isDescriptionExpanded());
  // The same components are passed again: the rebuild alone clears the recorded places, whether or
  // not the tiles differ.
  source->updateTileGroupsWithModuleComponents(components);
  EXPECT_TRUE(source->expandedVideoCellsIndexPaths().empty());
}

}  // namespace
