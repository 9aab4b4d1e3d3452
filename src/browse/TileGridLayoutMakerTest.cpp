// Item frames of the grid layout makers, by item count and device kind.

#include "browse/CustomGridLayoutMaker_Evenly.h"
#include "browse/TileGridLayoutMaker_A.h"
#include "browse/TileGridLayoutMaker_G.h"
#include "browse/TileGridLayoutMaker_GroupedBySections.h"
#include "shell/BrandDeviceTest.h"

#include <memory>
#include <vector>

using ui::Rect;

namespace {

class TileGridLayoutMakerTest : public BrandDeviceTest {};

// The size check comes first because the loop indexes both lists. A failed ASSERT leaves only this
// helper, so the calling test goes on with its next case.
void expectFrames(const std::vector<Rect>& got, const std::vector<Rect>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(got[i].x(), want[i].x()) << what << " item " << i;
    EXPECT_DOUBLE_EQ(got[i].y(), want[i].y()) << what << " item " << i;
    EXPECT_DOUBLE_EQ(got[i].width(), want[i].width()) << what << " item " << i;
    EXPECT_DOUBLE_EQ(got[i].height(), want[i].height()) << what << " item " << i;
  }
}

TEST_F(TileGridLayoutMakerTest, EvenlySpacedRowsStartOneGapDownAndWrap) {
  // Left at its defaults, the maker puts two square items in a row with gaps of 10. The width of
  // 320 less three gaps leaves 290, so each item is 145 wide; the second column starts at 10 + 145
  // + 10 = 165 and the third row at 320.
  CustomGridLayoutMaker_Evenly maker;
  Rect bounds(50, 70, 320, 480);  // the origin does not count
  expectFrames(maker.framesForItemsInGridViewWithBoundsNumberOfItemsInSection(bounds, 5, 3),
               {{10, 10, 145, 145}, {165, 10, 145, 145}, {10, 165, 145, 145}, {165, 165, 145, 145}, {10, 320, 145, 145}},
               "two a row");
  EXPECT_TRUE(maker.framesForItemsInGridViewWithBoundsNumberOfItemsInSection(bounds, 0, 0).empty());
  // A negative count is treated like zero and gives no frames.
  EXPECT_TRUE(maker.framesForItemsInGridViewWithBoundsNumberOfItemsInSection(bounds, -2, 0).empty());
}

// Every maker by item count on a phone (375 wide) and a tablet (1024 wide, landscape width of the examples).
TEST_F(TileGridLayoutMakerTest, FramesByItemCountAndDevice) {
  struct Case {
    const char* what;
    bool tablet;
    int maker;  // 0 A, 1 grouped, 2 G
    long count;
    std::vector<Rect> frames;
  };
  const double h9 = 184.5;  // 328 / (16 / 9)
  // Item widths are what remains after a gap on both sides and between items: (375 - 30) / 2 =
  // 172.5 and (1024 - 50) / 4 = 243.5 for the square tiles, and 375 - 20 = 355 and (1024 - 40) / 3
  // = 328 for the 16:9 ones. The large G tile spans two columns and two rows with their gap: 2 *
  // 328 + 10 = 666 by 2 * 184.5 + 10 = 379. The row under it starts at 10 + 379 + 10 = 399.
  std::vector<Case> cases = {
      {"A phone 3", false, 0, 3, {{10, 10, 172.5, 172.5}, {192.5, 10, 172.5, 172.5}, {10, 192.5, 172.5, 172.5}}},
      {"A tablet 5", true, 0, 5,
       {{10, 10, 243.5, 243.5}, {263.5, 10, 243.5, 243.5}, {517, 10, 243.5, 243.5}, {770.5, 10, 243.5, 243.5},
        {10, 263.5, 243.5, 243.5}}},
      {"grouped phone 2", false, 1, 2, {{10, 10, 355, 199.6875}, {10, 219.6875, 355, 199.6875}}},
      {"grouped tablet 4", true, 1, 4,
       {{10, 10, 328, h9}, {348, 10, 328, h9}, {686, 10, 328, h9}, {10, 204.5, 328, h9}}},
      {"G phone 2", false, 2, 2, {{10, 10, 355, 199.6875}, {10, 219.6875, 355, 199.6875}}},
      {"G tablet 1", true, 2, 1, {{10, 10, 328, h9}}},
      {"G tablet 2", true, 2, 2, {{10, 10, 328, h9}, {348, 10, 328, h9}}},
      {"G tablet 3", true, 2, 3, {{10, 10, 666, 379}, {686, 10, 328, h9}, {686, 204.5, 328, h9}}},
      {"G tablet 9", true, 2, 9,
       {{10, 10, 666, 379}, {686, 10, 328, h9}, {686, 204.5, 328, h9}, {10, 399, 328, h9}, {348, 399, 328, h9},
        {686, 399, 328, h9}, {10, 593.5, 328, h9}, {348, 593.5, 328, h9}, {686, 593.5, 328, h9}}},
      {"G tablet 0", true, 2, 0, {}},
  };
  for (const auto& c : cases) {
    // The device kind has to be set before the makers are built below, since A and G read it in
    // their constructors to choose the items per row.
    use(2, c.tablet);
    Rect bounds(0, 0, c.tablet ? 1024 : 375, 700);
    std::vector<Rect> got;
    if (c.maker == 0) got = TileGridLayoutMaker_A().framesForItemsInGridViewWithBoundsNumberOfItemsInSection(bounds, c.count, 0);
    if (c.maker == 1)
      got = TileGridLayoutMaker_GroupedBySections().framesForItemsInGridViewWithBoundsNumberOfItemsInSection(bounds, c.count, 1);
    if (c.maker == 2) got = TileGridLayoutMaker_G().framesForItemsInGridViewWithBoundsNumberOfItemsInSection(bounds, c.count, 2);
    expectFrames(got, c.frames, c.what);
  }
}

// Two tiles of 100 enclose one gap of 10, which makes 210; a single tile encloses none and keeps
// its size.
TEST_F(TileGridLayoutMakerTest, ScaledSizeAddsTheGapsBetweenScaledTiles) {
  TileGridLayoutMaker_G maker;
  EXPECT_DOUBLE_EQ(maker.sizeForScaleOrginalSize(2, 100), 210);
  EXPECT_DOUBLE_EQ(maker.sizeForScaleOrginalSize(1, 100), 100);
}

}  // namespace
