/*
 * Feeds scripted playback steps to a monitor and counts the stalls it reports, then checks
 * separately that level changes are announced once. Each scripted case gets its own monitor, so no
 * state passes between cases.
 */
#include "platform/media/BufferingMonitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace media;

namespace {

// One step of a playback: a buffering level arrives, a seek starts, or playback (re)starts.
struct Step {
  // Start reads only the position and Seek reads no field, so the 0 in {Start, 0, 6.0} is an
  // unused percent.
  enum Kind { Level, Seek, Start } kind;
  int percent = 100;
  double position = 0;
  bool playing = true;
};

// The cases pair each emptying that counts with ones that must not: paused, seeking, or within
// 0.25 s of the last start, as with 6.05 after a start at 6.0.
TEST(BufferingMonitorTest, OnlyRunningDryWhilePlaybackMovesIsAStall) {
  struct Case {
    std::string name;
    std::vector<Step> steps;
    int stalls;
  } cases[] = {
      {"empty at the start", {{Step::Start, 0, 0}, {Step::Level, 0, 0.0}, {Step::Level, 100, 0.1}}, 0},
      {"ran dry while playing", {{Step::Start, 0, 0}, {Step::Level, 0, 3.0}}, 1},
      {"ran dry while paused", {{Step::Start, 0, 0}, {Step::Level, 0, 3.0, false}}, 0},
      {"a seek's flush, level during the seek",
       {{Step::Start, 0, 0}, {Step::Seek}, {Step::Level, 0, 6.0}, {Step::Start, 0, 6.0}, {Step::Level, 100, 6.0}},
       0},
      {"a seek's flush, level after it completed",
       {{Step::Start, 0, 0}, {Step::Seek}, {Step::Start, 0, 6.0}, {Step::Level, 0, 6.05}, {Step::Level, 100, 6.1}},
       0},
      {"a seek back",
       {{Step::Start, 0, 5.0}, {Step::Seek}, {Step::Start, 0, 1.0}, {Step::Level, 0, 1.0}, {Step::Level, 100, 1.0}},
       0},
      {"ran dry after a seek, once playback moved on",
       {{Step::Start, 0, 0}, {Step::Seek}, {Step::Start, 0, 4.0}, {Step::Level, 100, 4.0}, {Step::Level, 0, 5.5}},
       1},
      {"one stall per emptying",
       {{Step::Start, 0, 0}, {Step::Level, 0, 2.0}, {Step::Level, 0, 2.0}, {Step::Level, 100, 2.0},
        {Step::Level, 0, 3.0}},
       2},
      {"partly filled is not empty", {{Step::Start, 0, 0}, {Step::Level, 40, 3.0}, {Step::Level, 10, 3.5}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BufferingMonitor m;
    int stalls = 0;
    for (const auto& s : c.steps) {
      if (s.kind == Step::Start) m.playbackStarted(s.position);
      if (s.kind == Step::Seek) m.seekStarted();
      if (s.kind == Step::Level && m.bufferingChanged(s.percent, s.position, s.playing).stalled) ++stalls;
    }
    EXPECT_EQ(stalls, c.stalls);
  }
}

TEST(BufferingMonitorTest, ReportsLevelChangesOnce) {
  BufferingMonitor m;
  m.playbackStarted(0);
  // A new monitor already assumes a full buffer, so a first report of 100 changes nothing.
  EXPECT_FALSE(m.bufferingChanged(100, 0, true).changed);  // starts full
  auto low = m.bufferingChanged(50, 0.5, true);
  EXPECT_TRUE(low.changed);
  EXPECT_FALSE(low.likelyToKeepUp);
  EXPECT_FALSE(low.bufferEmpty);
  // Both 50 and 60 lie between empty and full, so neither flag moves.
  EXPECT_FALSE(m.bufferingChanged(60, 0.6, true).changed);
  auto empty = m.bufferingChanged(0, 0.7, true);
  EXPECT_TRUE(empty.changed && empty.bufferEmpty && !empty.likelyToKeepUp);
}

}  // namespace
