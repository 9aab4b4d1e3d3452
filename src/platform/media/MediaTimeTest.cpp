/*
 * Checks the arithmetic, ordering and rounding of MediaTime and the equality and bounds of
 * TimeRange. EXPECT_EQ on these types goes through compare(), so it accepts equal instants at
 * different timescales; the tests read the value field where the count of units matters.
 */
#include "platform/media/MediaTime.h"

#include <gtest/gtest.h>

#include <cmath>

using media::MediaTime;
using media::TimeRange;

TEST(MediaTimeTest, ArithmeticAndComparisonAcrossTimescales) {
  struct Case {
    MediaTime a, b, sum;
    int order;
  } cases[] = {
      {MediaTime::make(1, 3), MediaTime::make(1, 3), MediaTime::make(2, 3), 0},
      {MediaTime::make(1, 3), MediaTime::make(1, 2), MediaTime::make(5, 6), -1},
      {MediaTime::make(2500, 1000), MediaTime::make(3, 1), MediaTime::make(5500, 1000), -1},
      {MediaTime::make(7, 1), MediaTime::make(600, 600), MediaTime::make(4800, 600), 1},
      {MediaTime::zero(), MediaTime::make(0, 90000), MediaTime::zero(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a.description() + " + " + c.b.description());
    // 1/3 + 1/2 becomes 2/6 + 3/6 = 5/6. The seconds are checked as well because two invalid times
    // count as equal, while NaN fails EXPECT_DOUBLE_EQ.
    EXPECT_EQ(c.a + c.b, c.sum);
    EXPECT_DOUBLE_EQ((c.a + c.b).seconds(), c.sum.seconds());
    EXPECT_EQ(compare(c.a, c.b), c.order);
    // Swapping the sides must flip the sign, or a < b and b > a could disagree.
    EXPECT_EQ(compare(c.b, c.a), -c.order);
  }
}

TEST(MediaTimeTest, InvalidAndSpecialTimes) {
  // A default time has flags 0, so the valid bit is missing.
  EXPECT_FALSE(MediaTime().isValid());
  EXPECT_TRUE(std::isnan(MediaTime::invalid().seconds()));
  EXPECT_FALSE((MediaTime::invalid() + MediaTime::make(1, 1)).isValid());
  EXPECT_FALSE(MediaTime::make(1, 0).isValid());
  EXPECT_TRUE(MediaTime::indefinite().isValid());
  EXPECT_FALSE(MediaTime::indefinite().isNumeric());
  EXPECT_TRUE(std::isnan(MediaTime::indefinite().seconds()));
  EXPECT_TRUE(MediaTime::invalid() < MediaTime::zero());
  EXPECT_TRUE(MediaTime::make(5, 1) < MediaTime::positiveInfinity());
  EXPECT_FALSE(MediaTime::makeWithSeconds(NAN, 600).isValid());
}

TEST(MediaTimeTest, SecondsRoundToTheTimescale) {
  EXPECT_EQ(MediaTime::makeWithSeconds(1.0 / 3.0, 600).value, 200);
  // 2000.4 units round down to 2000.
  EXPECT_EQ(MediaTime::makeWithSeconds(2.0004, 1000).value, 2000);
  EXPECT_EQ(MediaTime::makeWithSeconds(-1.5, 2).value, -3);
  // 1 * 600 / 3 leaves no remainder, so nothing is rounded here.
  EXPECT_EQ(MediaTime::make(1, 3).convertScale(600).value, 200);
  EXPECT_EQ(MediaTime::make(2, 3).convertScale(1).value, 1);  // 0.67 rounds to 1
}

TEST(MediaTimeTest, RangesCompareByStartAndDuration) {
  auto r = TimeRange::make(MediaTime::zero(), MediaTime::make(4000, 1000));
  EXPECT_EQ(r, TimeRange::make(MediaTime::make(0, 600), MediaTime::make(4, 1)));
  EXPECT_FALSE(r == TimeRange::zero());
  EXPECT_EQ(TimeRange::zero(), TimeRange::make(MediaTime::zero(), MediaTime::zero()));
  EXPECT_TRUE(TimeRange::zero().isEmpty());
  EXPECT_EQ(r.end(), MediaTime::make(4, 1));
  // The range is half-open: 3999/1000 lies inside, the end at 4/1 does not.
  EXPECT_TRUE(r.containsTime(MediaTime::make(3999, 1000)));
  EXPECT_FALSE(r.containsTime(MediaTime::make(4, 1)));
}
