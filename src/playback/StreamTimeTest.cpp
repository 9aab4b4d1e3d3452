#include "playback/StreamTime.h"

#include <gtest/gtest.h>

#include <cmath>

using streamtime::Break;

namespace {
const std::vector<Break> kPrerollAndMid = streamtime::normalized({{630, 690}, {0, 30}});
}

TEST(StreamTime, AdTimeAndContentTimeAtStreamTimes) {
  struct Case {
    double stream, adTime, content;
  };
  // A position inside a break counts only the part of the break already passed: content time stays at the
  // break's content point and never goes below zero.
  const Case cases[] = {
      {0, 0, 0}, {10, 10, 0}, {30, 30, 0}, {31, 30, 1}, {630, 30, 600}, {631, 31, 600}, {690, 90, 600},
      {700, 90, 610},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(streamtime::adTimeBefore(c.stream, kPrerollAndMid), c.adTime) << c.stream;
    EXPECT_DOUBLE_EQ(streamtime::contentTime(c.stream, kPrerollAndMid), c.content) << c.stream;
  }
}

TEST(StreamTime, StreamTimeOfContentNeverLandsInsideABreak) {
  struct Case {
    std::vector<Break> breaks;
    double content, stream;
  };
  const std::vector<Break> castBreaks = {{0, 30}, {600, 660}};
  const Case cases[] = {
      {kPrerollAndMid, 0, 0},      // the pre-roll's content point: its start, so it plays
      {kPrerollAndMid, 10, 40},
      {kPrerollAndMid, 600, 630},  // the mid-roll's content point: its start
      {kPrerollAndMid, 601, 691},
      {kPrerollAndMid, 610, 700},  // content 610 is after the mid-roll, not at stream 640 inside it
      {castBreaks, 590, 680},
      {{}, 123.5, 123.5},
  };
  for (const Case& c : cases) {
    double s = streamtime::streamTime(c.content, c.breaks);
    EXPECT_DOUBLE_EQ(s, c.stream) << c.content;
    const Break* inside = streamtime::breakAt(s, c.breaks);
    EXPECT_TRUE(inside == nullptr || inside->start == s) << c.content << " lands inside a break";
    EXPECT_DOUBLE_EQ(streamtime::contentTime(s, c.breaks), c.content) << c.content;
  }
}

TEST(StreamTime, BreakAtAndNormalizedList) {
  EXPECT_EQ(streamtime::breakAt(629.9, kPrerollAndMid), nullptr);
  ASSERT_NE(streamtime::breakAt(630, kPrerollAndMid), nullptr);
  EXPECT_EQ(streamtime::breakAt(689.5, kPrerollAndMid)->start, 630);
  EXPECT_EQ(streamtime::breakAt(690, kPrerollAndMid), nullptr);
  auto list = streamtime::normalized({{50, 50}, {90, 80}, {-1, 5}, {NAN, 3}, {200, 230}, {20, 40}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].start, 20);
  EXPECT_EQ(list[1].start, 200);
}
