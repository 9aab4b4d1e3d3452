// The end card: entries by index, the up-next tile with its ring, the countdown on the visible tiles, what a
// reused cell keeps, brand corners, and artwork that arrives after its cell moved on.

#include "platform/net/ImageLoader.h"
#include "platform/ui/Window.h"
#include "playback/EndCardTrayView.h"
#include "playback/EndCardTileCell.h"
#include "shell/BrandDeviceTest.h"
#include "testing/BackendFixture.h"

#include <string>
#include <vector>

namespace {

// Builds a complete entry from fresh objects on each call, so a pointer comparison tells two
// entries apart even when their contents match. Each video lasts 660 seconds, and without an image
// argument the tile's image list stays empty.
std::shared_ptr<EndCardDataModel> endCardEntry(const std::string& id, const std::string& title,
                                        std::optional<std::string> image = std::nullopt) {
  auto tile = std::make_shared<clients::RMQVideoTile>();
  tile->title = title;
  tile->video = std::make_shared<clients::RMQVideo>();
  tile->video->id = id;
  tile->video->duration = 660;
  tile->video->show = std::make_shared<clients::RMQShow>();
  tile->video->show->title = "Pip and the Paper Boats";
  if (image) tile->images.push_back({image});
  auto group = std::make_shared<clients::RMQTileGroup>();
  group->title = "Up Next";
  auto item = std::make_shared<EndCardDataModel>();
  item->setEndCardTile(tile);
  item->setTileGroup(group);
  return item;
}

// The tests call use() before show(), so the tray is built under the chosen brand and device.
// show() replaces the window and the tray, which lets one test loop over several brands without
// tiles left over from the round before.
class EndCardTrayViewTest : public BrandDeviceTest {
 protected:
  void show(const std::vector<std::shared_ptr<EndCardDataModel>>& tiles, double height = 147) {
    window = ui::Window::initWithFrame({{0, 0}, {900, 400}});
    tray = EndCardTrayView::initWithTrayViewDelegate({});
    tray->setFrame({{0, 0}, {900, height}});
    window->addSubview(tray);
    window->makeKeyAndVisible();
    // The entries go into the data source before the reload, because the reload is what makes the
    // row read them. The second layout, after the clock has moved 0.1 seconds, takes in whatever
    // the first pass put off.
    tray->endCardDataSource()->updateTileGroups(tiles);
    tray->reloadTrayView();
    window->layoutIfNeeded();
    advance(0.1);
    window->layoutIfNeeded();
  }
  // Returns the tiles from left to right. The visible cells are sorted by their x position instead
  // of relying on the order the row hands them out, so index 0 is the leftmost tile. Cells of
  // another class are left out. The list is a snapshot: fetch it again after scrolling or another
  // show().
  std::vector<std::shared_ptr<EndCardTileCell>> cells() {
    std::vector<std::shared_ptr<EndCardTileCell>> out;
    for (auto& c : tray->trayView()->visibleCells())
      if (auto cell = std::dynamic_pointer_cast<EndCardTileCell>(c)) out.push_back(cell);
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->frame().origin.x < b->frame().origin.x; });
    return out;
  }
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<EndCardTrayView> tray;
};

TEST_F(EndCardTrayViewTest, EntriesByIndexAndOnlyTheFirstTileCountsDown) {
  use(0, false);
  EndCardDataSource empty;
  EXPECT_FALSE(empty.hasTiles());
  EXPECT_EQ(empty.tileDataModelAtIndex(0), nullptr);

  auto a = endCardEntry("v-1", "Episode 1"), b = endCardEntry("v-2", "Episode 2"), c = endCardEntry("v-3", "Episode 3");
  show({a, b, c});
  auto source = tray->endCardDataSource();
  // The comparison is by pointer: the source has to hand back the very model it was given, not an
  // equal one. An index past the end or below zero gives null, as the empty source does for index
  // 0.
  EXPECT_EQ(source->tileDataModelAtIndex(2), c);
  EXPECT_EQ(source->tileDataModelAtIndex(3), nullptr);
  EXPECT_EQ(source->tileDataModelAtIndex(-1), nullptr);

  auto shown = cells();
  // The checks below index into this list, so the test stops here when a tile is missing.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]->type(), 1);
  EXPECT_FALSE(shown[0]->circleView()->isHidden());
  EXPECT_EQ(shown[0]->flagView()->text(), "UP NEXT");
  EXPECT_FALSE(shown[0]->flagView()->isHidden());
  EXPECT_EQ(shown[0]->mainLabel()->text(), "Episode 1");
  EXPECT_EQ(shown[0]->secondaryLabel()->text(), "PIP AND THE PAPER BOATS");
  // 660 seconds is eleven minutes, not two thirds of a second.
  EXPECT_NE(shown[0]->videoDurationLabel()->text().find("11"), std::string::npos)
      << shown[0]->videoDurationLabel()->text();
  EXPECT_TRUE(shown[0]->lockImageView()->isHidden());
  EXPECT_EQ(shown[0]->accessibilityLabel(), "Endcard");
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i]->type(), 0);
    EXPECT_TRUE(shown[i]->circleView()->isHidden());
  }

  // Each step gives the seconds left, the total sent along, the two-digit label and the share of
  // the ring already run. With 5 of 20 seconds left the share is 1 - 5/20 = 0.75.
  struct Step {
    long left, total;
    const char* label;
    double percent;
  } steps[] = {{20, 20, "20", 0.0}, {5, 20, "05", 0.75}, {0, 99, "00", 1.0}};  // the first total stays
  for (const auto& s : steps) {
    tray->updateCountdownCellWithTimeLeftTotalTime(s.left, s.total);
    EXPECT_EQ(shown[0]->circleView()->counterLabel()->text(), s.label);
    EXPECT_DOUBLE_EQ(shown[0]->circleView()->percentDone(), s.percent);
    // The second tile's ring is hidden, but its label can still be read. It keeps its "01" through
    // all three steps, which shows that the update did not reach it.
    EXPECT_EQ(shown[1]->circleView()->counterLabel()->text(), "01") << "only the up-next tile counts down";
  }
}

// Works on geometry alone, for three brands on the phone and two on the tablet, with a tray of 147
// or 192 points. The frames of ring, labels and badge are compared without conversion, so the test
// counts on their parent views sharing one origin.
TEST_F(EndCardTrayViewTest, TheCountdownRingLeavesTheTextLinesAndTheBadgeClear) {
  for (auto [brand, tablet] : {std::pair{0L, false}, {1L, false}, {2L, false}, {0L, true}, {1L, true}}) {
    SCOPED_TRACE("brand " + std::to_string(brand) + (tablet ? " tablet" : " phone"));
    use(brand, tablet);
    show({endCardEntry("v-1", "Episode 1")}, tablet ? 192 : 147);
    auto cell = cells().at(0);
    // A countdown is running before anything is measured, so the counter holds real text when the
    // layout is worked out.
    tray->updateCountdownCellWithTimeLeftTotalTime(6, 8);
    window->layoutIfNeeded();
    auto circle = cell->circleView();
    ASSERT_FALSE(circle->isHidden());
    // The ring's outer edge: radius 26.25 and half of its 5-point line, around the circle view's centre.
    constexpr double kOuter = 26.25 + 2.5;
    ui::Rect f = circle->frame();
    // The ring is rebuilt around the middle of the circle view's frame as a square of 2 * 28.75 =
    // 57.5 points. The drawn line is measured this way, not the view, whose frame may have another
    // size.
    ui::Rect ring{f.midX() - kOuter, f.midY() - kOuter, 2 * kOuter, 2 * kOuter};
    EXPECT_GE(ring.minY(), 0);
    for (const auto& label : {cell->videoDurationLabel(), cell->secondaryLabel(), cell->mainLabel()}) {
      SCOPED_TRACE(label->text());
      // An empty label would make the distance check below pass without meaning, so each label
      // must have text first.
      ASSERT_FALSE(label->text().empty());
      EXPECT_LE(ring.maxY(), label->frame().minY());
    }
    ui::Rect badge = cell->flagView()->frame();
    EXPECT_FALSE(ring.intersects(badge)) << "the up-next badge";
    EXPECT_GE(ring.minX(), 0);
    // The middle of the picture, where the artwork has its title, stays clear.
    EXPECT_LE(ring.maxX(), cell->containerView()->bounds().width() / 3);
    // The seconds stay inside the ring.
    ui::Rect counter = circle->counterLabel()->frame().offsetBy(f.minX(), f.minY());
    // The counter's frame is relative to the circle view. It was shifted by that view's origin so
    // that it can be compared with the ring.
    EXPECT_GE(counter.minY(), ring.minY());
    EXPECT_LE(counter.maxY(), ring.maxY());
  }
}

TEST_F(EndCardTrayViewTest, ScrolledToItsEndTheRowShowsTheLastTileWhole) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    use(0, tablet);
    show({endCardEntry("v-1", "Episode 1"), endCardEntry("v-2", "Episode 2"), endCardEntry("v-3", "Episode 3"),
          endCardEntry("v-4", "Episode 4"), endCardEntry("v-5", "Episode 5")},
         tablet ? 192 : 147);
    // The row is reached through a cell's parent view, so this cast fails if cells are ever
    // wrapped in another view.
    auto row = std::dynamic_pointer_cast<ui::ScrollView>(cells().at(0)->superview());
    ASSERT_NE(row, nullptr);
    // The largest offset the row can scroll to: the content's width less the visible width. It
    // must be above zero, or the test would pass without any scrolling.
    double end = row->contentSize().width - row->bounds().width();
    ASSERT_GT(end, 0) << "five tiles do not fit in 900 points";
    row->setContentOffset({end, 0});
    window->layoutIfNeeded();
    advance(0.1);
    window->layoutIfNeeded();
    // The cells are fetched anew because scrolling changes which tiles are visible. The last one
    // is then measured in window coordinates, where the offset is already taken into account, with
    // a small allowance for rounding at the right edge.
    auto last = cells().back();
    EXPECT_EQ(last->mainLabel()->text(), "Episode 5");
    ui::Rect inWindow = last->convertRectToView(last->bounds(), window.get());
    EXPECT_LE(inWindow.maxX(), 900 + 1e-6);
    EXPECT_GE(inWindow.minX(), 0);
  }
}

// A cell keeps the first total it hears, so reuse has to forget it. The second countdown has 15 of
// 30 seconds left and must read 1 - 15/30 = 0.5. Had the old total of 20 stayed, it would read
// 0.25.
TEST_F(EndCardTrayViewTest, AReusedCellStartsANewCountdown) {
  use(0, false);
  show({endCardEntry("v-1", "Episode 1")});
  auto first = cells().at(0);
  tray->updateCountdownCellWithTimeLeftTotalTime(10, 20);
  ASSERT_EQ(first->totalTime(), 20);
  first->prepareForReuse();
  first->setEndCardDataModelCellType(endCardEntry("v-9", "Episode 9"), 1);
  first->updateCellWithTimeInterval(platform::Value{{"timeLeft", 15}, {"totalTime", 30}});
  EXPECT_EQ(first->totalTime(), 30);
  EXPECT_DOUBLE_EQ(first->circleView()->percentDone(), 0.5);
}

TEST_F(EndCardTrayViewTest, OnlyTheThirdBrandRoundsTheTiles) {
  for (long brand : {0L, 1L, 2L}) {
    use(brand, false);
    show({endCardEntry("v-1", "Episode 1")});
    EXPECT_EQ(cells().at(0)->layer()->cornerRadius(), brand == 2 ? 6 : 0) << "brand " << brand;
  }
}

// Uses the back end fixture because the artwork is fetched from its base address.
class EndCardArtworkTest : public BackendTest {};

TEST_F(EndCardArtworkTest, ArtworkOfAnEarlierEntryNeverLandsOnTheNextOne) {
  auto cell = std::make_shared<EndCardTileCell>(ui::Rect{{0, 0}, {225, 126}});
  std::string url = baseUrl() + "/media/images/tile.jpg";
  cell->setEndCardDataModelCellType(endCardEntry("v-1", "Episode 1", url), 0);
  // Moved on to an entry without artwork before the picture arrived.
  cell->setEndCardDataModelCellType(endCardEntry("v-2", "Episode 2"), 0);
  // The picture must have had its chance to arrive, or the null check below would prove nothing.
  // The wait ends when no download is active, and the next line runs a further 0.2 seconds for a
  // delivery that follows the end of the download.
  ASSERT_TRUE(runUntil([] { return net::ImageLoader::sharedLoader()->activeDownloadCount() == 0; }, 10));
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(cell->imageView()->image(), nullptr);

  // The entry it still shows gets its picture.
  auto shown = endCardEntry("v-3", "Episode 3", url);
  // The same address as the first entry's, so a picture that appears here shows that the earlier
  // null came from the entry change and not from a failed download.
  cell->setEndCardDataModelCellType(shown, 0);
  EXPECT_TRUE(runUntil([&] { return cell->imageView()->image() != nullptr; }, 10));
  EXPECT_EQ(cell->overlayView()->alpha(), 1);
}

}  // namespace
