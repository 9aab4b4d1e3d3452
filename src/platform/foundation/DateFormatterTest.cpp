/*
 * Checks reading, writing, reuse after changed settings and use from two threads, then the time
 * zones and locales that formatters take. The table tests build a fresh formatter for each row, so
 * no setting carries over, while the reuse test keeps a single one so that its setters meet a
 * formatter already in use. The default zone and current locale are shared by the whole process;
 * the tests that change them in their bodies end by resetting the singletons.
 */
#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/TimeZone.h"
#include "testing/ZelvorTest.h"

#include <thread>

using platform::Date;
using platform::DateFormatter;
using platform::Locale;
using platform::TimeZone;

namespace {

constexpr double kFormatterDec15 = 1797292800.0;  // 2026-12-15 00:00:00 UTC, a Tuesday
// The blank at the end counts: written text carries it, and reading takes text with or without it.
constexpr const char* kEM = "EEE, dd MMM yyyy HH:mm:ss zzzz ";

// Turns a table entry into a zone: the default one, a numeric offset or a name. The entry must be
// valid, as the optional is dereferenced without a check. "default" is looked up when the row
// runs, after SetUp has chosen the zone.
TimeZone zone(const std::string& name) {
  if (name == "default") return TimeZone::defaultZone();
  if (name[0] == '+' || name[0] == '-') return *TimeZone::fromOffsetText(name);
  return *TimeZone::withName(name);
}

}  // namespace

// Tests start with New York as the default zone, five hours behind UTC in December and four in
// June; rows marked "default" count on these offsets.
class DateFormatterTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    // The machine's own zone must not leak into the expectations.
    TimeZone::setDefaultZone(*TimeZone::withName("America/New_York"));
  }
};

// Compares whole moments, so a row fails on a wrong zone as well as on a wrong field. An expected
// nullopt means the text must be refused.
TEST_F(DateFormatterTest, ReadsTheServiceFormatsAndRefusesOtherTexts) {
  struct Case {
    const char* pattern;
    const char* zone;
    const char* text;
    std::optional<double> expected;
  };
  // A text without a zone takes the formatter's: 10:00 in New York is 15:00 UTC, and midnight at
  // +0100 is 23:00 UTC of the day before, hence the minus 3600. Fields missing from the pattern
  // come from 1970-01-01, so "10:30" in UTC is 37800 seconds.
  const Case cases[] = {
      // The offset decides, whatever the formatter's zone; the trailing blank may be there or not.
      {kEM, "default", "Tue, 15 Dec 2026 10:00:00 +0100 ", kFormatterDec15 + 9 * 3600},
      {kEM, "default", "Tue, 15 Dec 2026 10:00:00 -0500 ", kFormatterDec15 + 15 * 3600},
      {kEM, "default", "Tue, 15 Dec 2026 10:00:00 -0500", kFormatterDec15 + 15 * 3600},
      {kEM, "UTC", "Tue, 15 Dec 2026 10:00:00 +0530 ", kFormatterDec15 + 4 * 3600 + 1800},
      {kEM, "default", "Tue, 15 Dec 2026 10:00:00 GMT ", kFormatterDec15 + 10 * 3600},
      {kEM, "default", "Tue, 15 Dec 2026 10:00:00 Eastern Standard Time ", kFormatterDec15 + 15 * 3600},
      {kEM, "default", "Tue, 15 Dec 2026 10:00:00", std::nullopt},  // no zone
      {kEM, "default", "15 Dec 2026 10:00:00 +0100 ", std::nullopt},
      {kEM, "default", "Tue, 32 Dec 2026 10:00:00 +0100 ", std::nullopt},
      {kEM, "default", "Tue, 15 Dec 2026 10:00:00 +0100 trailing", std::nullopt},
      {"EEE, dd MMM yyyy HH:mm:ss", "default", "Tue, 15 Dec 2026 10:00:00", kFormatterDec15 + 15 * 3600},
      {"yyyy-MM-dd'T'HH:mm:ssZ", "UTC", "2026-12-15T10:00:00+0100", kFormatterDec15 + 9 * 3600},
      {"yyyy-MM-dd'T'HH:mm:ssZ", "UTC", "2026-12-15T10:00:00-0500", kFormatterDec15 + 15 * 3600},
      {"yyyy-MM-dd'T'HH:mm:ssZ", "UTC", "2026-12-15T10:00:00", std::nullopt},
      {"yyyy-MM-dd", "UTC", "2026-12-15", kFormatterDec15},
      {"yyyy-MM-dd", "UTC", "2026-12-15T10:00", std::nullopt},  // the whole text must be read
      {"yyyy-MM-dd", "UTC", "2026-13-01", std::nullopt},
      {"yyyy-MM-dd", "UTC", "2026-02-29", std::nullopt},
      {"yyyy-MM-dd", "UTC", "", std::nullopt},
      {"yyyy-MM-dd HH:mm:ss", "UTC", "2026-12-15 10:00:00", kFormatterDec15 + 10 * 3600},
      {"yyyy-MM-dd HH:mm:ss", "UTC", "2026-12-15 24:00:00", std::nullopt},
      {"yyyyMMdd", "UTC", "20261215", kFormatterDec15},
      {"yyyyMMdd", "+0100", "20261215", kFormatterDec15 - 3600},
      {"HH:mm", "UTC", "10:30", 10 * 3600 + 30 * 60},
      {"HH", "UTC", "x7", std::nullopt},
  };
  for (const auto& c : cases) {
    DateFormatter f(c.pattern, Locale::posix(), zone(c.zone));
    auto date = f.dateFromString(c.text);
    // Asserted before the value is used; a mismatch ends the test, so later rows do not run.
    ASSERT_EQ(date.has_value(), c.expected.has_value()) << c.pattern << " | " << c.text;
    if (date) {
      // Exact comparison works because these moments are whole seconds, which a double holds
      // without rounding.
      EXPECT_EQ(date->secondsSince1970, *c.expected) << c.pattern << " | " << c.text;
    }
  }
}

// Writes one moment through various patterns and zones, then reads back the texts that go down to
// the second.
TEST_F(DateFormatterTest, WritesInTheFormattersZoneAndReadsItsOwnTextBack) {
  struct Case {
    const char* pattern;
    const char* zone;
    const char* expected;
  };
  // The extra 0.75 s shows that the patterns drop fractions and do not round up. Reading back
  // therefore gives kStartDate and not this date.
  const Date date{kStartDate + 0.75};  // 2026-06-01 12:00:00.750 UTC, a Monday
  // The same moment falls on different days: 12:00 UTC is 21:00 in Tokyo but 02:00 on 2 June in
  // Kiritimati, at +14. A zone made from an offset has no name to write, so "zzzz" gives
  // "GMT-05:00".
  const Case cases[] = {
      {kEM, "UTC", "Mon, 01 Jun 2026 12:00:00 Coordinated Universal Time "},
      {kEM, "Europe/Madrid", "Mon, 01 Jun 2026 14:00:00 Central European Summer Time "},
      {kEM, "-0500", "Mon, 01 Jun 2026 07:00:00 GMT-05:00 "},
      {"EEE, dd MMM yyyy HH:mm:ss", "default", "Mon, 01 Jun 2026 08:00:00"},
      {"yyyy-MM-dd'T'HH:mm:ssZ", "UTC", "2026-06-01T12:00:00+0000"},
      {"yyyy-MM-dd'T'HH:mm:ssZ", "+0530", "2026-06-01T17:30:00+0530"},
      {"yyyy-MM-dd", "UTC", "2026-06-01"},
      {"yyyy-MM-dd HH:mm:ss", "Asia/Tokyo", "2026-06-01 21:00:00"},
      {"yyyyMMdd", "Pacific/Kiritimati", "20260602"},
      {"HH", "default", "08"},
      {"HH:mm", "UTC", "12:00"},
  };
  for (const auto& c : cases) {
    DateFormatter f(c.pattern, Locale::posix(), zone(c.zone));
    EXPECT_EQ(f.stringFromDate(date), c.expected) << c.pattern << " in " << c.zone;
    // Every pattern down to the second reads its own text back to the whole second.
    if (std::string(c.pattern).find("ss") != std::string::npos) {
      auto back = f.dateFromString(f.stringFromDate(date));
      ASSERT_TRUE(back.has_value()) << c.pattern << " in " << c.zone;
      EXPECT_EQ(back->secondsSince1970, kStartDate);
    }
  }
}

// The order of the steps matters, since each change acts on what the steps before it left in the
// same formatter.
TEST_F(DateFormatterTest, OneFormatterTakesNewPatternsZonesAndStylesAfterUse) {
  DateFormatter f("yyyy-MM-dd'T'HH:mm:ssZ", Locale::posix(), TimeZone::utc());
  const Date date{kStartDate};
  // This first use creates the ICU object, so the setters that follow have to change a live object
  // and not just stored settings.
  EXPECT_EQ(f.stringFromDate(date), "2026-06-01T12:00:00+0000");
  f.setDateFormat("yyyy-MM-dd");
  EXPECT_EQ(f.dateFormat(), "yyyy-MM-dd");
  EXPECT_EQ(f.stringFromDate(date), "2026-06-01");
  // The old text must now be refused, which shows that the new pattern governs reading as well as
  // writing.
  EXPECT_FALSE(f.dateFromString("2026-06-01T12:00:00+0000").has_value());
  f.setTimeZone(*TimeZone::withName("Pacific/Kiritimati"));  // +14: already the next day
  EXPECT_EQ(f.stringFromDate(date), "2026-06-02");
  EXPECT_EQ(f.dateFromString("2026-06-02")->secondsSince1970, kStartDate - 2 * 3600);  // 00:00 at +14 is 10:00 UTC

  // A style replaces the pattern with the locale's own; a pattern replaces the styles again.
  f.setLocale(Locale("en_US"));
  // Back to UTC, or the times expected below would still be 14 hours ahead.
  f.setTimeZone(TimeZone::utc());
  f.setTimeStyle(DateFormatter::Style::Short);
  std::string shortTime = f.stringFromDate(date);
  // The start and the "PM" are checked apart, because locale data differ in the kind of space they
  // put between them.
  EXPECT_EQ(shortTime.rfind("12:00", 0), 0u) << shortTime;
  EXPECT_NE(shortTime.find("PM"), std::string::npos) << shortTime;
  // The time style stays set, so the text now holds both parts and the date is searched for within
  // it.
  f.setDateStyle(DateFormatter::Style::Short);
  EXPECT_NE(f.stringFromDate(date).find("6/1/26"), std::string::npos) << f.stringFromDate(date);
  f.setDateFormat("HH");
  // Setting a pattern must clear both styles; otherwise a later change of locale would bring the
  // style's pattern back.
  EXPECT_EQ(f.dateStyle(), DateFormatter::Style::None);
  EXPECT_EQ(f.stringFromDate(date), "12");
}

// Runs two formatters side by side and checks that neither disturbs the other's results.
TEST_F(DateFormatterTest, FormattersOnTwoThreadsWorkAtOnce) {
  // Each thread keeps its own formatter, as the application's per-thread cache does.
  auto work = [](double offset, std::string* out) {
    DateFormatter f(kEM, Locale::posix(), TimeZone::utc());
    for (int i = 0; i < 200; ++i) {
      // Writes a moment and reads it back. The threads cover seconds 0 to 199 and 5000 to 5199,
      // ranges that do not overlap, so a value leaking from one to the other would show as a
      // mismatch.
      auto d = f.dateFromString(f.stringFromDate(Date{kFormatterDec15 + offset + i}));
      if (!d || d->secondsSince1970 != kFormatterDec15 + offset + i) {
        *out = "mismatch";
        return;
      }
    }
    *out = "ok";
  };
  // Each thread writes to its own string, and both are read after the joins, so no lock is needed.
  std::string a, b;
  std::thread ta(work, 0.0, &a), tb(work, 5000.0, &b);
  ta.join();
  tb.join();
  EXPECT_EQ(a, "ok");
  EXPECT_EQ(b, "ok");
}

// Covers the ways to make a zone (offset text, name, seconds) and the life of the default zone.
TEST_F(DateFormatterTest, TimeZonesFromOffsetTextNamesAndSeconds) {
  struct Case {
    const char* text;
    std::optional<long> seconds;
    const char* name;
  };
  // Offset text needs a sign and four digits with minutes below 60, so "+01", "+01:00" and "+0160"
  // are refused. Both signs of zero give the plain name "GMT".
  const Case cases[] = {
      {"+0100", 3600, "GMT+0100"},   {"-0500", -18000, "GMT-0500"}, {"+0530", 19800, "GMT+0530"},
      {"+0000", 0, "GMT"},           {"-0000", 0, "GMT"},           {"0100", std::nullopt, ""},
      {"+01", std::nullopt, ""},     {"+01:00", std::nullopt, ""},  {"+0160", std::nullopt, ""},
      {"+01a0", std::nullopt, ""},   {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    auto z = TimeZone::fromOffsetText(c.text);
    ASSERT_EQ(z.has_value(), c.seconds.has_value()) << c.text;
    // Rows that expect a refusal end here, as there is no zone to inspect.
    if (!z) continue;
    EXPECT_EQ(z->secondsFromGmt(), *c.seconds) << c.text;
    EXPECT_EQ(z->name(), c.name);
    EXPECT_TRUE(z->isFixedOffset());
  }

  auto ny = TimeZone::withName("America/New_York");
  ASSERT_TRUE(ny.has_value());
  // A named zone has no single offset, so the date must be given: -18000 is five hours behind,
  // -14400 four.
  EXPECT_EQ(ny->secondsFromGmt(Date{kFormatterDec15}), -18000);      // winter
  EXPECT_EQ(ny->secondsFromGmt(Date{kStartDate}), -14400);  // summer time
  EXPECT_FALSE(TimeZone::withName("Nowhere/Atlantis").has_value());
  EXPECT_FALSE(TimeZone::withName("").has_value());
  EXPECT_EQ(TimeZone::withName("GMT+01:00")->secondsFromGmt(), 3600);
  EXPECT_EQ(TimeZone::withName("UTC")->secondsFromGmt(), 0);
  // The sign covers hours and minutes together: 9 * 3600 + 30 * 60 is 34200.
  EXPECT_EQ(TimeZone::withSecondsFromGmt(-34200).name(), "GMT-0930");

  // The default zone is the one set, until the singletons are reset.
  EXPECT_EQ(TimeZone::defaultZone().name(), "America/New_York");
  TimeZone::setDefaultZone(*TimeZone::fromOffsetText("+0200"));
  // 12:00 UTC is 14:00 at +0200, which shows that defaultZone returns the new setting at once.
  EXPECT_EQ(DateFormatter("HH", Locale::posix(), TimeZone::defaultZone()).stringFromDate(Date{kStartDate}), "14");
  // Drops the zone set above, so the default falls back to the system's.
  platform::Singletons::resetForTesting();
  EXPECT_EQ(TimeZone::defaultZone(), TimeZone::systemZone());
}

// Checks how an identifier splits into language and country, with an empty country when it has
// none, and how the current locale is set and reset.
TEST_F(DateFormatterTest, LocalesGiveTheirParts) {
  EXPECT_EQ(Locale::posix().identifier(), "en_US_POSIX");
  EXPECT_EQ(Locale("es_US").languageCode(), "es");
  EXPECT_EQ(Locale("es_US").countryCode(), "US");
  EXPECT_EQ(Locale("fr").countryCode(), "");
  // Changes the locale for the whole process, so the reset at the end is needed to undo it.
  Locale::setCurrent("es_MX");
  EXPECT_EQ(Locale::current().identifier(), "es_MX");
  // The current locale names the months in its language.
  DateFormatter f("MMMM", Locale::current(), TimeZone::utc());
  EXPECT_EQ(f.stringFromDate(Date{kStartDate}), "junio");
  platform::Singletons::resetForTesting();
  // Holds as long as the machine's own locale is not es_MX.
  EXPECT_NE(Locale::current().identifier(), "es_MX");
}
