// Tile cells: artwork choice, lock, "new" and expiry flags, progress, spoken duration, the description
// fold-out, show tiles, the third brand's type icon, and what a reused cell forgets.

#include "browse/BrowseTestSupport.h"
#include "browse/LinkTileCell.h"
#include "browse/ShowTileCell.h"
#include "browse/VideoTileCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Screen.h"
#include "shell/BrandDeviceTest.h"

#include <numbers>

using namespace browsetest;

namespace {

// Each test starts from the same brand, phone and configuration; a test that needs another brand
// calls use and configure again itself.
class TileCellTest : public BrandDeviceTest {
 protected:
  void SetUp() override {
    BrandDeviceTest::SetUp();
    use(0, false);
    configure(7);
    // The same quality on Wi-Fi and cellular, so the network kind of the test machine does not matter.
    VideoManager::instance()->setImageQualityWifi(2);
    // With both qualities at 2, the artwork cases below expect images marked "high" to be
    // preferred.
    VideoManager::instance()->setImageQualityCell(2);
  }
  // Builds a fresh cell, gives it the tile for the named screen and forces the layout at once, so
  // that a test can read frames, texts and hidden states straight after the call.
  template <class Cell>
  std::shared_ptr<Cell> bind(std::shared_ptr<TileDataModel> t, long screen) {
    auto cell = std::make_shared<Cell>(ui::Rect{0, 0, 300, 168});
    cell->setTileDataModelCellType(std::move(t), screen);
    cell->layoutIfNeeded();
    return cell;
  }
};

// The wanted size type is spelled from the tile's width and height, and an image has to match both
// that and the quality. In the first case 2 by 1 gives "2x1": "a" fails on size, "b" on quality,
// and "c" wins over the equal "d" because it comes first. Without a full match the first image is
// used whatever its size, and an empty list gives no URL.
TEST_F(TileCellTest, ArtworkByQualityAndSizeTypeElseTheFirstImage) {
  struct Case {
    const char* name;
    unsigned long width, height;
    std::vector<std::shared_ptr<ImageDataModel>> images;
    std::optional<std::string> url;
  } cases[] = {
      {"2x1 high wanted", 2, 1,
       {image("a", "1x1", "high"), image("b", "2x1", "low"), image("c", "2x1", "high"), image("d", "2x1", "high")},
       "c"},
      {"zero size wants 1x1", 0, 1, {image("a", "2x1", "high"), image("b", "1x1", "high")}, "b"},
      {"no match takes the first", 1, 1, {image("a", "2x1", "low"), image("b", "1x1", "medium")}, "a"},
      {"no images", 1, 1, {}, std::nullopt},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = tile(TileTypeLink);
    t->setWidth(c.width);
    t->setHeight(c.height);
    *t->images() = c.images;
    // Built without bind, since the URL is worked out from the tile alone and needs no layout.
    auto cell = std::make_shared<LinkTileCell>(ui::Rect{0, 0, 300, 168});
    cell->setTileDataModelCellType(t, CellScreenTypeHomeTrays);
    EXPECT_EQ(cell->imageURLForTileDataModel(), c.url);
  }
}

// The second argument of tile is the access level: signed out, level 1 locks a link tile and level
// 2 does not.
TEST_F(TileCellTest, LockFollowsAccessLevelAndSignInAtEachRefresh) {
  auto locked = bind<LinkTileCell>(tile(TileTypeLink, 1), CellScreenTypeHomeTrays);
  auto other = bind<LinkTileCell>(tile(TileTypeLink, 2), CellScreenTypeHomeTrays);
  EXPECT_TRUE(locked->isLocked());
  EXPECT_FALSE(locked->lockImageView()->isHidden());
  EXPECT_FALSE(other->isLocked());
  signedIn(true);
  EXPECT_TRUE(locked->isLocked()) << "the cell does not watch the sign-in itself";
  // The lock is worked out again only on a refresh, so whoever shows the cell has to call
  // updateData after the sign-in state changes.
  locked->updateData();
  EXPECT_FALSE(locked->isLocked());
  EXPECT_TRUE(locked->lockImageView()->isHidden());
  // A show tile never shows a lock.
  signedIn(false);
  // Signed out with access level 1 is exactly what locked the link tile above, so the hidden lock
  // here comes from the show tile itself.
  auto show = tile(TileTypeShow, 1);
  show->setShowDataModel(std::make_shared<ShowDataModel>());
  EXPECT_TRUE(bind<ShowTileCell>(show, CellScreenTypeShowPage)->lockImageView()->isHidden());
}

// Age is cut to whole days toward zero, and 0 to 7 count as new. So 7 days 23 hours gives 7 and is
// new, while 8 days is not. A date 23 hours 59 minutes ahead gives 0 and is still new, but a full
// day ahead gives -1 and is not.
TEST_F(TileCellTest, NewVideoWindowCountsWholeElapsedDays) {
  struct Case {
    double age;  // seconds before now; negative: in the future
    bool isNew;
  } cases[] = {{7 * kDay + 23 * 3600, true},
               {8 * kDay, false},
               {-(23 * 3600 + 59 * 60), true},
               {-kDay, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    // fromNow takes seconds into the future, hence the minus sign in front of the age.
    auto cell = bind<VideoTileCell>(videoTile("1", "600000", fromNow(-c.age)), CellScreenTypeShowPage);
    EXPECT_EQ(!cell->flagView()->isHidden(), c.isNew);
    if (c.isNew) {
      EXPECT_EQ(cell->flagView()->text(), "NEW VIDEO");
    }
  }
  // Either date of a show counts; without dates the flag hides.
  auto cell = bind<VideoTileCell>(videoTile("1", "600000"), CellScreenTypeShowPage);
  // The first date, 30 days back, is outside the window and the second, 2 days back, is inside;
  // one hit is enough. The call also sets or hides the flag, which the checks after it rely on.
  EXPECT_TRUE(cell->checkIfVideoIsNewWithClipDate(fromNow(-30 * kDay), fromNow(-2 * kDay)));
  EXPECT_EQ(cell->flagView()->text(), "NEW VIDEO");
  EXPECT_FALSE(cell->checkIfVideoIsNewWithClipDate(std::nullopt, std::nullopt));
  EXPECT_TRUE(cell->flagView()->isHidden());
}

// The time left is cut to whole days: 6 days 23 hours reads as 6, and 12 hours as 0, which is
// worded as today. One hour past the date also cuts to 0. Exactly 7 days is the first value
// without a flag, so even a small drift between making the date and reading it would change that
// case.
TEST_F(TileCellTest, ExpiryFlagWithinAWeekUnlessNewOrOnTheHomeTrays) {
  struct Case {
    double ahead;
    std::optional<std::string> flag;
  } cases[] = {{6 * kDay + 23 * 3600, "EXPIRES IN 6 DAYS"},
               {7 * kDay, std::nullopt},
               {12 * 3600, "EXPIRES TODAY"},
               {kDay + 3600, "EXPIRES IN 1 DAYS"},
               {-3600, "EXPIRES TODAY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ahead);
    auto cell = bind<VideoTileCell>(videoTile("1", "600000", std::nullopt, fromNow(c.ahead)), CellScreenTypeShowPage);
    EXPECT_EQ(cell->flagView()->isHidden(), !c.flag);
    if (c.flag) {
      EXPECT_EQ(cell->flagView()->text(), *c.flag);
    }
  }
  // One day old and a little over one day from expiry, this video qualifies for both flags, and
  // the "new" flag wins. The same tile on the home trays shows neither.
  auto both = videoTile("1", "600000", fromNow(-kDay), fromNow(kDay + 3600));
  EXPECT_EQ(bind<VideoTileCell>(both, CellScreenTypeShowPage)->flagView()->text(), "NEW VIDEO");
  auto home = bind<VideoTileCell>(both, CellScreenTypeHomeTrays);
  EXPECT_TRUE(home->flagView()->isHidden());
  EXPECT_TRUE(home->expandDescriptionButton()->isHidden());
}

// The duration is text in milliseconds and the seen position is in seconds: 600 of 1200 seconds
// gives 0.5, and 5000 is capped at 1. "900" is less than one whole second, and the empty and
// non-numeric texts give no usable duration, so all three stay at 0 instead of dividing by zero.
TEST_F(TileCellTest, ProgressShareOfTheDurationGuardedBelowOneSecond) {
  struct Case {
    const char* duration;
    long seen;
    double progress;
  } cases[] = {{"1200000", 0, 0}, {"1200000", 600, 0.5}, {"1200000", 5000, 1}, {"900", 30, 0}, {"", 30, 0},
               {"abc", 30, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.duration) + " seen " + std::to_string(c.seen));
    // Stored under the video's id before the bind, because the cell picks the value up when it
    // receives its tile. Every case reuses "v" and so overwrites the one before.
    AppSettings::setProgressForVideoWithProgress("v", c.seen);
    auto cell = bind<VideoTileCell>(videoTile("v", c.duration), CellScreenTypeHomeTrays);
    EXPECT_DOUBLE_EQ(cell->videoProgressView()->progress(), c.progress);
    // An empty bar is made transparent through its alpha, so checking isHidden would not show the
    // difference.
    EXPECT_EQ(cell->videoProgressView()->alpha(), c.progress > 0 ? 1 : 0);
  }
  // Progress stored while the cell is shown appears at the next refresh.
  auto cell = bind<VideoTileCell>(videoTile("w", "1200000"), CellScreenTypeHomeTrays);
  // 300 of 1200 seconds is the quarter expected after the refresh.
  AppSettings::setProgressForVideoWithProgress("w", 300);
  cell->updateData();
  EXPECT_DOUBLE_EQ(cell->videoProgressView()->progress(), 0.25);
}

TEST_F(TileCellTest, TextsAndSpokenDurationFromTheDurationInSeconds) {
  // 3930 seconds, passed as 3930000 milliseconds. The visible label drops the 30 seconds, while
  // the spoken value keeps them.
  auto cell = bind<VideoTileCell>(videoTile("7", std::to_string((3600 + 5 * 60 + 30) * 1000)), CellScreenTypeHomeTrays);
  EXPECT_EQ(cell->mainLabel()->text(), "Episode 7");
  // Only the label is in capitals; the spoken value below keeps the show's name as written.
  EXPECT_EQ(cell->secondaryLabel()->text(), "PIP AND THE PAPER BOATS");
  EXPECT_EQ(cell->videoDurationLabel()->text(), "1 hr 5 min");
  EXPECT_EQ(cell->accessibilityLabel(), "Video");
  EXPECT_EQ(cell->accessibilityValue(),
            "Pip and the Paper Boats - Episode 7 - Duration: 1 hour 5 minutes 30 seconds");
  // 59 seconds is shown as one minute, not as zero.
  EXPECT_EQ(bind<VideoTileCell>(videoTile("8", "59000"), CellScreenTypeHomeTrays)->videoDurationLabel()->text(), "1 min");
  // Two parts are read as minutes and seconds, with the singular for 1, and the result starts with
  // a space. Four parts are more than hours, minutes and seconds, so there is no result.
  EXPECT_EQ(VideoTileCell::getVideoDurationForAccessibility("2:1"), " 2 minutes 1 second");
  EXPECT_EQ(VideoTileCell::getVideoDurationForAccessibility("1:2:3:4"), std::nullopt);
  // The show page names the show in its header: no subtitle there.
  EXPECT_TRUE(bind<VideoTileCell>(videoTile("9", "60000"), CellScreenTypeShowPage)->secondaryLabel()->isHidden());
}

TEST_F(TileCellTest, LongTitlesKeepTheirHeadAndEndInAnEllipsis) {
  // Cutting the middle of "Pip and the Paper Boats: Episode 101" leaves fragments of words on the tile.
  std::shared_ptr<TileCell> cells[] = {bind<VideoTileCell>(videoTile("7", "60000"), CellScreenTypeHomeTrays),
                                       bind<VideoTileCell>(videoTile("8", "60000"), CellScreenTypeShowPage),
                                       bind<ShowTileCell>(tile(TileTypeShow), CellScreenTypeCollectionPage),
                                       bind<LinkTileCell>(tile(TileTypeLink), CellScreenTypeHomeTrays)};
  // The cells are held by their base type, so one check covers three cell classes, with the video
  // cell on two screens.
  for (auto& cell : cells) {
    SCOPED_TRACE(cell->className());
    EXPECT_EQ(cell->mainLabel()->lineBreakMode(), ui::LineBreakMode::TruncateTail);
  }
}

TEST_F(TileCellTest, DescriptionFoldsOutAboveTheChevronAndBack) {
  auto cell = bind<VideoTileCell>(videoTile("1", "600000"), CellScreenTypeShowPage);
  std::vector<bool> reported;
  // The block captures the local list by reference, so the list has to outlive both taps.
  cell->setOnDescriptionButtonTappedBlock([&](bool expanded) { reported.push_back(expanded); });
  ASSERT_FALSE(cell->expandDescriptionButton()->isHidden());
  // Taken before the first tap as the baseline for both the unfolded and the folded position.
  double titleBottom = cell->mainLabel()->frame().maxY();

  cell->expandDescriptionButtonTapped();
  // Moves time past the fold animation; the layout after it then gives final frames rather than
  // those of a moving cell.
  advance(0.35);
  cell->layoutIfNeeded();
  double descriptionHeight = cell->videoDescriptionLabel()->frame().height();
  EXPECT_GT(descriptionHeight, 0);
  EXPECT_TRUE(cell->isDescriptionExpanded());
  EXPECT_FALSE(cell->videoDescriptionLabel()->isHidden());
  EXPECT_DOUBLE_EQ(cell->videoDescriptionLabel()->alpha(), 1);
  // The title rests at offset -10 and moves to -(height + 15), so it rises by height + 5. A
  // description 40 high would give -55 and lift the title by 45, which is what the next check
  // measures.
  EXPECT_DOUBLE_EQ(cell->mainLabelYConstraintOffset(), -(descriptionHeight + 15));
  EXPECT_NEAR(cell->mainLabel()->frame().maxY(), titleBottom - descriptionHeight - 5, 1e-6);
  // A half turn of the chevron has sine 0 and cosine -1; the tolerance absorbs the rounding of pi.
  EXPECT_NEAR(cell->expandDescriptionButton()->transform().b, std::sin(std::numbers::pi), 1e-9);
  EXPECT_NEAR(cell->expandDescriptionButton()->transform().a, -1, 1e-9);

  cell->expandDescriptionButtonTapped();
  advance(0.35);
  cell->layoutIfNeeded();
  EXPECT_FALSE(cell->isDescriptionExpanded());
  EXPECT_TRUE(cell->videoDescriptionLabel()->isHidden());
  EXPECT_DOUBLE_EQ(cell->mainLabelYConstraintOffset(), -10);
  EXPECT_NEAR(cell->mainLabel()->frame().maxY(), titleBottom, 1e-6);
  // One report for each tap, in order, carrying the state after the tap.
  EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

// The cell is first given a lock, an expiry flag, progress, a picture and an open description. The
// two assertions before the reuse make sure there is something to clear, as the later checks would
// otherwise pass on a blank cell.
TEST_F(TileCellTest, ReusedCellKeepsNothingOfItsLastTile) {
  AppSettings::setProgressForVideoWithProgress("1", 300);
  auto t = videoTile("1", "600000", std::nullopt, fromNow(kDay));
  t->setAccessLevel(1);
  auto cell = bind<VideoTileCell>(t, CellScreenTypeShowPage);
  // An image without content is enough, because only the presence of the pointer is checked after
  // the reuse.
  cell->imageView()->setImage(std::make_shared<ui::Image>(nullptr, 1));
  cell->setDescriptionExpandedAnimated(true, false);
  ASSERT_TRUE(cell->isLocked());
  ASSERT_FALSE(cell->flagView()->isHidden());
  cell->prepareForReuse();
  EXPECT_FALSE(cell->isLocked());
  EXPECT_TRUE(cell->flagView()->isHidden());
  EXPECT_EQ(cell->mainLabel()->text(), "");
  EXPECT_EQ(cell->secondaryLabel()->text(), "");
  EXPECT_EQ(cell->videoDurationLabel()->text(), "");
  EXPECT_EQ(cell->imageView()->image(), nullptr);
  EXPECT_EQ(cell->videoProgressView()->progress(), 0);
  EXPECT_FALSE(cell->isDescriptionExpanded());
  // Left at the unfolded offset, the next tile's title would sit too high above its closed
  // description.
  EXPECT_DOUBLE_EQ(cell->mainLabelYConstraintOffset(), -10);
}

TEST_F(TileCellTest, ShowTileNameFormAndArtworkFallback) {
  // Makes a new tile on each call, so a change to one show's images cannot reach another cell. The
  // tile gets no images of its own, only the show does.
  auto makeShow = [] {
    auto t = tile(TileTypeShow);
    auto show = std::make_shared<ShowDataModel>();
    show->setTitle("Moonbase Mabel");
    show->setImages(ShowDataModel::Images{image("show.jpg", "1x1", "high")});
    t->setShowDataModel(show);
    return t;
  };
  auto tray = bind<ShowTileCell>(makeShow(), CellScreenTypeHomeTrays);
  EXPECT_EQ(tray->secondaryLabel()->text(), "MOONBASE MABEL");
  EXPECT_EQ(tray->mainLabel()->text(), "");
  EXPECT_EQ(tray->imageURLForTileDataModel(), "show.jpg") << "a tile without images uses the show's";
  auto grid = bind<ShowTileCell>(makeShow(), CellScreenTypeShowTileGrid);
  EXPECT_EQ(grid->mainLabel()->text(), "Moonbase Mabel");
  EXPECT_TRUE(grid->secondaryLabel()->isHidden());
  EXPECT_EQ(grid->titleAlignment(), 0);
  // The front of the subview list is drawn first, so later siblings cover the name.
  EXPECT_EQ(grid->containerView()->subviews().front(), grid->mainLabel()) << "behind the artwork";
  // Under a picture (fading in, or with see-through parts) the name read as a faint second title: it shows
  // only where there is no picture.
  EXPECT_TRUE(grid->mainLabel()->isHidden());
  // Once the picture is whole (or its load failed) the name stays behind it, for a picture with gaps.
  grid->artworkSettled();
  EXPECT_FALSE(grid->mainLabel()->isHidden());
  // Neither the tile nor its show has a picture now, so there is no URL and the name shows at
  // once, without waiting for artworkSettled.
  auto bare = makeShow();
  bare->showDataModel()->setImages(ShowDataModel::Images{});
  grid->prepareForReuse();
  grid->setTileDataModelCellType(bare, CellScreenTypeShowTileGrid);
  EXPECT_EQ(grid->imageURLForTileDataModel(), std::nullopt);
  EXPECT_FALSE(grid->mainLabel()->isHidden());
  // A tray tile reusing the cell shows its labels again.
  grid->prepareForReuse();
  grid->setTileDataModelCellType(makeShow(), CellScreenTypeHomeTrays);
  EXPECT_FALSE(grid->mainLabel()->isHidden());
}

TEST_F(TileCellTest, ThirdBrandTypeIconAndRoundedCornersByScreen) {
  // Replaces the brand chosen in SetUp; configure is called again after it, in the same order as
  // there.
  use(2, false);
  configure(7);
  for (long screen : {0L, 1L, 3L, 4L, 5L, 6L}) {
    SCOPED_TRACE(screen);
    auto cell = bind<VideoTileCell>(videoTile("1", "600000"), screen);
    ASSERT_NE(cell->cellTypeImageView(), nullptr);
    // An unlocked video has a type icon on each of these screens except 0.
    EXPECT_EQ(cell->cellTypeImageView()->image() != nullptr, screen != 0);
    // Screen 5 alone has square corners; the others round them by 13.
    EXPECT_EQ(cell->layer()->cornerRadius(), screen == 5 ? 0 : 13);
    EXPECT_TRUE(cell->expandDescriptionButton()->isHidden());
  }
  // Locked by access level 1 while signed out, the tile has no type icon even on the show page,
  // where the unlocked video gets one.
  auto locked = tile(TileTypeVideo, 1);
  locked->setVideoData(std::make_shared<VideoDataModel>());
  EXPECT_EQ(bind<VideoTileCell>(locked, CellScreenTypeShowPage)->cellTypeImageView()->image(), nullptr);
}

}  // namespace
