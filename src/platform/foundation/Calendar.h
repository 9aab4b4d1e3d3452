#pragma once
// The Gregorian calendar in a time zone: the parts of a date, dates from parts, whole-unit differences
// and calendar arithmetic (adding months keeps the day where the month allows, else takes its last day).

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

#include <optional>

namespace platform {

struct DateComponents {
  int year = 0;
  int month = 0;    // 1-12
  int day = 0;      // 1-31
  int hour = 0;     // 0-23
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 1 = Sunday ... 7 = Saturday (read only; ignored when making a date)
  bool operator==(const DateComponents&) const = default;
};

enum class CalendarUnit { Year, Month, Day, Hour, Minute, Second };

class Calendar {
 public:
  explicit Calendar(TimeZone zone) : zone_(std::move(zone)) {}
  // Gregorian, in the process's default zone (the platform's "current calendar").
  static Calendar current() { return Calendar(TimeZone::defaultZone()); }
  static Calendar gregorian(TimeZone zone) { return Calendar(std::move(zone)); }

  const TimeZone& timeZone() const { return zone_; }
  void setTimeZone(TimeZone zone) { zone_ = std::move(zone); }

  DateComponents components(Date date) const;
  // nullopt when a part is out of range (month 13, 31 February, hour 24...).
  std::optional<Date> dateFromComponents(const DateComponents& parts) const;

  // Whole units from one date to the other, counted in this calendar and zone: the largest n for which
  // adding n units to `from` does not pass `to`. So 23 hours is 0 days (and a 23-hour day across the
  // spring change of clocks is 1 day), and since adding a month to 31 January gives 28 February, that
  // is 1 month (and 29 February 2000 to 28 February 2026 is 26 years), as the platform's calendar
  // counted. Negative when `to` is before `from`.
  long difference(CalendarUnit unit, Date from, Date to) const;
  long wholeDays(Date from, Date to) const { return difference(CalendarUnit::Day, from, to); }
  long wholeYears(Date from, Date to) const { return difference(CalendarUnit::Year, from, to); }

  Date adding(CalendarUnit unit, long amount, Date date) const;
  Date addingMonths(long months, Date date) const { return adding(CalendarUnit::Month, months, date); }
  Date addingDays(long days, Date date) const { return adding(CalendarUnit::Day, days, date); }

  // Midnight at the start of the date's day in this zone.
  Date startOfDay(Date date) const;

 private:
  TimeZone zone_;
};

}  // namespace platform
