// Live schedule entries.

#include "config/ScheduleTileData.h"
#include "shell/DateFormatterUtility.h"
#include "testing/ZelvorTest.h"
#include "testing/JsonText.h"

#include <stdexcept>

namespace {

using platform::Value;

class ScheduleTileDataTest : public ZelvorTest {};

TEST_F(ScheduleTileDataTest, EntryFields) {
  // The air time is written with the same formatter the parser reads with, so the date must come
  // back as exactly kStartDate whatever the format is.
  std::string em = DateFormatterUtility::dateFormatEM().stringFromDate(platform::Date{kStartDate});
  ScheduleTileData entry;
  entry.parseScheduleData(json(R"({"video":{"showtitle":"Show","title":"Ep","description":"D","tvrating":"TV-Y",
      "airtime":")" + em + R"(","duration":90500},"images":{"image":[{"value":"a","quality":"high"},{"value":"b"}]}})"));
  EXPECT_EQ(entry.showTitle(), "Show");
  EXPECT_EQ(entry.episodeTitle(), "Ep");
  EXPECT_EQ(entry.descriptionText(), "D");
  EXPECT_EQ(entry.tvRating(), "TV-Y");
  EXPECT_EQ(entry.airtime(), em);
  EXPECT_DOUBLE_EQ(entry.duration(), 90.0);
  ASSERT_TRUE(entry.airTimeDate()) << em;
  EXPECT_DOUBLE_EQ(entry.airTimeDate()->secondsSince1970, kStartDate);
  ASSERT_EQ(entry.images().size(), 2u);
  EXPECT_EQ(entry.images()[0]->imageQuality(), "high");
}

// Missing or odd values leave defaults instead of failing. "1999ms" is read as 1999 and gives 1
// second, and an air time in another format keeps its text but has no date.
TEST_F(ScheduleTileDataTest, MissingAndOddValues) {
  struct Case {
    const char* reply;
    double duration;
    bool date;
    std::string airtime;
  } cases[] = {
      {R"({})", 0, false, ""},
      {R"({"video":{"duration":"999"}})", 0, false, ""},
      {R"({"video":{"duration":"1999ms","airtime":"2026-06-01 12:00"}})", 1, false, "2026-06-01 12:00"},
      {R"({"video":"text"})", 0, false, ""},
  };
  for (const auto& c : cases) {
    ScheduleTileData entry;
    // Parsing must overwrite a title set earlier, even when the reply has none.
    entry.setShowTitle("stale");
    entry.parseScheduleData(json(c.reply));
    EXPECT_DOUBLE_EQ(entry.duration(), c.duration) << c.reply;
    EXPECT_EQ(entry.airTimeDate().has_value(), c.date) << c.reply;
    EXPECT_EQ(entry.airtime(), c.airtime) << c.reply;
    EXPECT_EQ(entry.showTitle(), "") << c.reply;
    EXPECT_TRUE(entry.images().empty()) << c.reply;
  }
  ScheduleTileData entry;
  // A single image object where a list belongs is an error, unlike a missing image list, which
  // just leaves the entry without images.
  EXPECT_THROW(entry.parseScheduleData(json(R"({"images":{"image":{"value":"one"}}})")), std::invalid_argument);
}

}  // namespace
