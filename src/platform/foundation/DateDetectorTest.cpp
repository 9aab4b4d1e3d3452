#include "platform/foundation/DateDetector.h"

#include "platform/foundation/TimeZone.h"
#include "testing/ZelvorTest.h"

#include <string>

using platform::DateDetector;
using platform::TimeZone;

namespace {
constexpr double kDec15 = 1797292800.0;  // 2026-12-15 00:00:00 UTC, a Tuesday
constexpr double kHour = 3600;
constexpr double kNoonInNewYork = 17 * kHour;  // December: UTC-5
}  // namespace

class DateDetectorTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    TimeZone::setDefaultZone(*TimeZone::withName("America/New_York"));
  }
};

TEST_F(DateDetectorTest, FindsTheServiceDateFormsAnywhereInTheText) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      // ISO 8601: a zone decides; no zone is the default zone; no time is noon.
      {"2026-12-15", kDec15 + kNoonInNewYork},
      {"2026-12-15T10:00:00Z", kDec15 + 10 * kHour},
      {"2026-12-15T10:00:00+01:00", kDec15 + 9 * kHour},
      {"2026-12-15T10:00:00.250-0500", kDec15 + 15 * kHour},
      {"2026-12-15T10:00+0530", kDec15 + 4.5 * kHour},
      {"2026-12-15 10:00", kDec15 + 15 * kHour},
      {"2026-12-15 10:00:00 UTC", kDec15 + 10 * kHour},
      {"new on 2026/12/15", kDec15 + kNoonInNewYork},
      // RFC 822 / 1123 and day-first English dates.
      {"Tue, 15 Dec 2026 10:00:00 +0100", kDec15 + 9 * kHour},
      {"Tue, 15 Dec 2026 10:00:00 -0500 ", kDec15 + 15 * kHour},
      {"Aired: 15 December 2026 10:00 GMT (repeat)", kDec15 + 10 * kHour},
      {"15 dec 2026", kDec15 + kNoonInNewYork},
      // Month first.
      {"December 15, 2026", kDec15 + kNoonInNewYork},
      {"Tuesday, Dec. 15th, 2026 at 10:00 PM EST", kDec15 + 27 * kHour},
      {"Dec 15 2026 12:00 AM", kDec15 + 5 * kHour},
      {"Dec 15, 2026 12:30 p.m. PST", kDec15 + 20.5 * kHour},
      // US numeric, month first.
      {"12/15/2026 10:00:00 AM", kDec15 + 15 * kHour},
      {"12/15/26", kDec15 + kNoonInNewYork},
      // Around other text, non-ASCII included.
      {"Émission du 2026-12-15 à 20h", kDec15 + kNoonInNewYork},
      {"«Dec 15, 2026»", kDec15 + kNoonInNewYork},
  };
  for (const auto& c : cases) {
    auto date = DateDetector::firstDate(c.text);
    ASSERT_TRUE(date.has_value()) << c.text;
    EXPECT_EQ(date->secondsSince1970, *c.expected) << c.text;
  }
}

TEST_F(DateDetectorTest, TakesTheLeftmostPossibleDateAndFindsNoneInOtherTexts) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      // The first date in the text wins, whatever its form.
      {"from 01/02/2027 until 2026-12-15", kDec15 + 18 * 24 * kHour + kNoonInNewYork},
      {"until 2026-12-15, then Jan 2, 2027", kDec15 + kNoonInNewYork},
      // Impossible dates are passed over.
      {"2026-02-30 or 2026-12-15", kDec15 + kNoonInNewYork},
      {"31 Apr 2026, 15 Dec 2026", kDec15 + kNoonInNewYork},
      {"13/45/2026 12/15/2026", kDec15 + kNoonInNewYork},
      // An impossible time drops the whole reading rather than the time alone.
      {"2026-12-15 25:00", std::nullopt},
      {"Dec 15, 2026 13:00 PM", std::nullopt},
      // Nothing that looks like a date.
      {"", std::nullopt},
      {"no date here", std::nullopt},
      {"version 10.2.3, build 20261215", std::nullopt},
      {"call 555-1234 at 10:30", std::nullopt},
      {"Dec 15", std::nullopt},
      {"15/12/2026", std::nullopt},
      {"12026-12-15", std::nullopt},
  };
  for (const auto& c : cases) {
    auto date = DateDetector::firstDate(c.text);
    ASSERT_EQ(date.has_value(), c.expected.has_value()) << c.text;
    if (date) {
      EXPECT_EQ(date->secondsSince1970, *c.expected) << c.text;
    }
  }
}

TEST_F(DateDetectorTest, DatesWithoutAZoneFollowTheDefaultZone) {
  TimeZone::setDefaultZone(*TimeZone::fromOffsetText("+0100"));
  EXPECT_EQ(DateDetector::firstDate("2026-12-15 10:00")->secondsSince1970, kDec15 + 9 * kHour);
  EXPECT_EQ(DateDetector::firstDate("2026-12-15")->secondsSince1970, kDec15 + 11 * kHour);
  EXPECT_EQ(DateDetector::firstDate("2026-12-15T10:00:00Z")->secondsSince1970, kDec15 + 10 * kHour);
}

// A whole text in one of the common service forms is read without the general search: it must give
// what the search gives for the same date inside a sentence, whether it is read directly or not.
TEST_F(DateDetectorTest, AWholeServiceDateReadsAsTheSameDateInsideText) {
  const char* const texts[] = {
      "Tue, 15 Dec 2026 10:00:00 +0100", "Fri, 15 May 2026 17:00:00 -0400", "Sat, 29 Feb 2020 23:59:59 GMT",
      "Mon, 01 Jan 1900 00:00:00 +1400", "Thu, 31 Dec 2199 12:30:45 -1200", "Wed, 01 Mar 2100 00:00:00 +0000",
      "2026-12-15T10:00:00Z", "2027-12-31T00:00:00Z", "2026-12-15T10:00:00+01:00", "2026-12-15T10:00:00-0530",
      "2024-02-29T12:00:00Z", "1969-07-20T20:17:40Z", "2300-01-01T00:00:00Z",
      // Not read directly (impossible, unusual or zone-less), so taken by the search either way.
      "Thu, 31 Apr 2026 10:00:00 +0100", "Sun, 29 Feb 2100 10:00:00 GMT", "tue, 15 dec 2026 10:00:00 +0100",
      "Tue, 15 Dec 2026 24:00:00 +0100", "Tue, 15 Dec 2026 10:00:00 +1900", "2026-12-15t10:00:00z",
      "2026-13-15T10:00:00Z", "2026-12-15T10:00:00+01:60", "2026-12-15T10:00:00 UTC",
  };
  for (const char* text : texts) {
    auto direct = DateDetector::firstDate(text);
    auto searched = DateDetector::firstDate(std::string("aired ") + text);
    ASSERT_EQ(direct.has_value(), searched.has_value()) << text;
    if (direct) {
      EXPECT_EQ(direct->secondsSince1970, searched->secondsSince1970) << text;
    }
  }
  EXPECT_EQ(DateDetector::firstDate("Tue, 15 Dec 2026 10:00:00 -0500")->secondsSince1970, kDec15 + 15 * kHour);
  EXPECT_EQ(DateDetector::firstDate("2026-12-15T10:00:00+01:00")->secondsSince1970, kDec15 + 9 * kHour);
}
