/*
 * Pins down calendar behaviour with fixed dates, mostly in New York because its clock changes
 * separate calendar days from blocks of 24 hours. Expected dates are built with the at() helper,
 * which itself goes through dateFromComponents(), so the first two tests, on parts and dates,
 * support the later ones. The remaining tests cover whole-unit differences, additions and the
 * default zone. The shared start instant is noon UTC on 1 June 2026, as the first case below
 * shows.
 */
#include "platform/foundation/Calendar.h"

#include "testing/ZelvorTest.h"

using platform::Calendar;
using platform::CalendarUnit;
using platform::Date;
using platform::DateComponents;
using platform::TimeZone;

namespace {

TimeZone newYork() { return *TimeZone::withName("America/New_York"); }

// The result is dereferenced unchecked, so the parts must name a time that exists in the zone.
Date at(const TimeZone& zone, int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *Calendar(zone).dateFromComponents(DateComponents{y, mo, d, h, mi, s});
}

}  // namespace

class CalendarTest : public ZelvorTest {};

TEST_F(CalendarTest, ComponentsOfADateDependOnTheZone) {
  struct Case {
    TimeZone zone;
    DateComponents expected;
  };
  // One instant seen from four zones. Kiritimati is 14 hours ahead, so noon UTC is already 02:00
  // on Tuesday there; at -0930 it is 02:30 on Monday.
  const Case cases[] = {
      {TimeZone::utc(), {2026, 6, 1, 12, 0, 0, 2}},  // a Monday
      {newYork(), {2026, 6, 1, 8, 0, 0, 2}},
      {*TimeZone::withName("Pacific/Kiritimati"), {2026, 6, 2, 2, 0, 0, 3}},
      {*TimeZone::fromOffsetText("-0930"), {2026, 6, 1, 2, 30, 0, 2}},
  };
  for (const auto& c : cases) {
    // The extra 0.9 seconds must be dropped, not rounded up to second 1.
    EXPECT_EQ(Calendar(c.zone).components(Date{kStartDate + 0.9}), c.expected) << c.zone.name();
    // The weekday in the expected parts plays no role on the way back, and the result is the whole
    // second.
    auto back = Calendar(c.zone).dateFromComponents(c.expected);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->secondsSince1970, kStartDate) << c.zone.name();
  }
}

TEST_F(CalendarTest, ImpossibleComponentsGiveNoDate) {
  // Each entry has one part just out of range. 2026 is not a leap year, so 29 February fails here,
  // while the check after the loop accepts the same day in 2028.
  const DateComponents bad[] = {
      {2026, 2, 29, 0, 0, 0}, {2026, 4, 31, 0, 0, 0}, {2026, 13, 1, 0, 0, 0},
      {2026, 0, 1, 0, 0, 0},  {2026, 1, 1, 24, 0, 0}, {2026, 1, 1, 0, 60, 0},
  };
  for (const auto& c : bad) EXPECT_FALSE(Calendar(TimeZone::utc()).dateFromComponents(c).has_value()) << c.month << "/" << c.day;
  EXPECT_TRUE(Calendar(TimeZone::utc()).dateFromComponents({2028, 2, 29, 0, 0, 0}).has_value());
}

TEST_F(CalendarTest, WholeUnitDifferencesCountCompletedUnitsInTheZone) {
  const TimeZone ny = newYork();
  struct Case {
    CalendarUnit unit;
    Date from, to;
    long expected;
  };
  // Swapping the two dates gives the same count with a minus sign: 47 hours are 1 day forwards and
  // -1 backwards, not -2. On 1 November the clocks go back, so 00:00 to 23:59 lasts 24 hours and
  // 59 minutes and still counts as 0 days. The March pair appears twice, as 1 day and as 23 hours.
  const Case cases[] = {
      {CalendarUnit::Day, at(ny, 2026, 6, 1, 12), at(ny, 2026, 6, 2, 11), 0},         // 23 hours
      {CalendarUnit::Day, at(ny, 2026, 6, 1, 12), at(ny, 2026, 6, 3, 11), 1},         // 47 hours
      {CalendarUnit::Day, at(ny, 2026, 6, 3, 11), at(ny, 2026, 6, 1, 12), -1},
      {CalendarUnit::Day, at(ny, 2026, 3, 7, 12), at(ny, 2026, 3, 8, 12), 1},         // 23 real hours: clocks go forward
      {CalendarUnit::Day, at(ny, 2026, 11, 1, 0), at(ny, 2026, 11, 1, 23, 59), 0},    // 25-hour day
      {CalendarUnit::Year, at(ny, 2016, 6, 2), at(ny, 2026, 6, 1), 9},
      {CalendarUnit::Year, at(ny, 2016, 6, 1), at(ny, 2026, 6, 1), 10},
      {CalendarUnit::Year, at(ny, 2026, 6, 1), at(ny, 2016, 6, 2), -9},
      {CalendarUnit::Month, at(ny, 2026, 1, 31), at(ny, 2026, 2, 27), 0},
      {CalendarUnit::Month, at(ny, 2026, 1, 31), at(ny, 2026, 2, 28), 1},  // a month on from 31 January
      {CalendarUnit::Month, at(ny, 2026, 1, 31), at(ny, 2026, 3, 31), 2},
      {CalendarUnit::Hour, at(ny, 2026, 3, 7, 12), at(ny, 2026, 3, 8, 12), 23},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Calendar(ny).difference(c.unit, c.from, c.to), c.expected)
        << static_cast<int>(c.unit) << " " << c.from.secondsSince1970 << " -> " << c.to.secondsSince1970;
  }
  EXPECT_EQ(Calendar(ny).wholeDays(at(ny, 2026, 6, 1), at(ny, 2026, 6, 11)), 10);
  // 2026 has no 29 February, so the 26th year is complete on the 28th; one day earlier it is still
  // 25.
  EXPECT_EQ(Calendar(ny).wholeYears(at(ny, 2000, 2, 29), at(ny, 2026, 2, 28)), 26);
  EXPECT_EQ(Calendar(ny).wholeYears(at(ny, 2000, 2, 29), at(ny, 2026, 2, 27)), 25);
}

TEST_F(CalendarTest, AddingMonthsAndDaysKeepsTheLocalTime) {
  const TimeZone ny = newYork();
  const Calendar cal(ny);
  // The month's last day when the day does not exist in the target month.
  EXPECT_EQ(cal.addingMonths(1, at(ny, 2026, 1, 31, 9)), at(ny, 2026, 2, 28, 9));
  // 2028 is a leap year, so the same step from 31 January stops at the 29th instead of the 28th.
  EXPECT_EQ(cal.addingMonths(1, at(ny, 2028, 1, 31, 9)), at(ny, 2028, 2, 29, 9));
  // Six months across a change of summer time stay at the same wall-clock hour.
  EXPECT_EQ(cal.addingMonths(6, Date{kStartDate}), at(ny, 2026, 12, 1, 8));
  // The start instant is 08:00 in New York summer time. December is on winter time, so the real
  // distance differs from whole days by an hour while the clock reading stays at 08:00.
  EXPECT_EQ(cal.addingMonths(-6, Date{kStartDate}), at(ny, 2025, 12, 1, 8));
  EXPECT_EQ(cal.addingDays(1, at(ny, 2026, 3, 7, 12)), at(ny, 2026, 3, 8, 12));
  // From 1 March, 28 days back is 1 February and three more reach 29 January.
  EXPECT_EQ(cal.addingDays(-31, at(ny, 2026, 3, 1, 12)), at(ny, 2026, 1, 29, 12));
  // Fractions of a second survive the arithmetic.
  EXPECT_EQ(cal.adding(CalendarUnit::Day, 2, Date{kStartDate + 0.5}).secondsSince1970, kStartDate + 2 * 86400 + 0.5);
  // Midnight in New York, which is 04:00 UTC on that day, not midnight UTC.
  EXPECT_EQ(cal.startOfDay(Date{kStartDate}), at(ny, 2026, 6, 1));
}

TEST_F(CalendarTest, CurrentCalendarUsesTheDefaultZone) {
  // The default zone is shared by the whole process, and current() reads it on each call, so the
  // change shows up at once: 12:00 UTC plus nine hours is 21:00.
  TimeZone::setDefaultZone(*TimeZone::fromOffsetText("+0900"));
  EXPECT_EQ(Calendar::current().components(Date{kStartDate}).hour, 21);
  EXPECT_EQ(Calendar::current().timeZone().name(), "GMT+0900");
}
