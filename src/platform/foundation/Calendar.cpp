/*
 * Does calendar arithmetic by handing each question to a fresh ICU Gregorian calendar in the
 * object's zone. Dates are seconds since 1970 and ICU counts milliseconds, so values are scaled on
 * the way in and out. Building a date from parts is strict and can fail, while differences,
 * additions and the start of a day run in lenient mode. As no ICU object is kept between calls,
 * the zone is the only state.
 */
#include "platform/foundation/Calendar.h"

#include <unicode/gregocal.h>

#include <cmath>
#include <memory>

namespace platform {

icu::TimeZone* createIcuTimeZone(const TimeZone& zone);

namespace {

std::unique_ptr<icu::Calendar> makeCalendar(const TimeZone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  // The ICU calendar takes ownership of the zone object, so nothing here deletes it.
  auto cal = std::make_unique<icu::GregorianCalendar>(createIcuTimeZone(zone), icu::Locale::getRoot(), status);
  // Proleptic from 1582 like the platform's calendar, and no lenient roll-over of bad parts.
  cal->setLenient(false);
  return cal;
}

UCalendarDateFields fieldOf(CalendarUnit unit) {
  switch (unit) {
    case CalendarUnit::Year: return UCAL_YEAR;
    case CalendarUnit::Month: return UCAL_MONTH;
    case CalendarUnit::Day: return UCAL_DATE;
    case CalendarUnit::Hour: return UCAL_HOUR_OF_DAY;
    case CalendarUnit::Minute: return UCAL_MINUTE;
    case CalendarUnit::Second: return UCAL_SECOND;
  }
  return UCAL_DATE;
}

}  // namespace

DateComponents Calendar::components(Date date) const {
  auto cal = makeCalendar(zone_);
  UErrorCode status = U_ZERO_ERROR;
  // Rounds down rather than towards zero, so half a second before 1970 belongs to 23:59:59 of the
  // day before in UTC.
  cal->setTime(std::floor(date.secondsSince1970) * 1000.0, status);
  DateComponents c;
  int era = cal->get(UCAL_ERA, status);
  int year = cal->get(UCAL_YEAR, status);
  // Turns years BC into a continuous count: 1 BC is 0 and 2 BC is -1. dateFromComponents() sets
  // the extended year, which counts the same way.
  c.year = era == 0 ? 1 - year : year;
  // ICU months start at 0, hence the +1 here and the -1 wherever a month is set.
  c.month = cal->get(UCAL_MONTH, status) + 1;
  c.day = cal->get(UCAL_DATE, status);
  c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
  c.minute = cal->get(UCAL_MINUTE, status);
  c.second = cal->get(UCAL_SECOND, status);
  c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
  return c;
}

std::optional<Date> Calendar::dateFromComponents(const DateComponents& parts) const {
  auto cal = makeCalendar(zone_);
  // A new calendar holds the current time; without clearing it, the present milliseconds would end
  // up in the result.
  cal->clear();
  cal->set(UCAL_EXTENDED_YEAR, parts.year);
  cal->set(UCAL_MONTH, parts.month - 1);
  cal->set(UCAL_DATE, parts.day);
  cal->set(UCAL_HOUR_OF_DAY, parts.hour);
  cal->set(UCAL_MINUTE, parts.minute);
  cal->set(UCAL_SECOND, parts.second);
  UErrorCode status = U_ZERO_ERROR;
  // Setting a field checks nothing. The parts are validated here, when the time is computed, so
  // this is where month 13 fails.
  UDate ms = cal->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return Date{ms / 1000.0};
}

long Calendar::difference(CalendarUnit unit, Date from, Date to) const {
  auto cal = makeCalendar(zone_);
  cal->setLenient(true);
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(from.secondsSince1970 * 1000.0, status);
  long n = cal->fieldDifference(to.secondsSince1970 * 1000.0, fieldOf(unit), status);
  // A failure reads as 0, which callers cannot tell from two dates less than one unit apart.
  return U_FAILURE(status) ? 0 : n;
}

Date Calendar::adding(CalendarUnit unit, long amount, Date date) const {
  auto cal = makeCalendar(zone_);
  cal->setLenient(true);
  UErrorCode status = U_ZERO_ERROR;
  double whole = std::floor(date.secondsSince1970);
  cal->setTime(whole * 1000.0, status);
  cal->add(fieldOf(unit), static_cast<int32_t>(amount), status);
  UDate ms = cal->getTime(status);
  if (U_FAILURE(status)) return date;
  // The fraction was set aside before the calendar step and is added back: 10.25 plus one minute
  // goes through 10 and 70 to 70.25.
  return Date{ms / 1000.0 + (date.secondsSince1970 - whole)};
}

Date Calendar::startOfDay(Date date) const {
  auto c = components(date);
  c.hour = c.minute = c.second = 0;
  auto cal = makeCalendar(zone_);
  // In lenient mode a day whose midnight is skipped by a clock change still gets a start, where
  // strict mode would report an error.
  cal->setLenient(true);
  cal->clear();
  cal->set(c.year, c.month - 1, c.day, 0, 0, 0);
  UErrorCode status = U_ZERO_ERROR;
  UDate ms = cal->getTime(status);
  return U_FAILURE(status) ? date : Date{ms / 1000.0};
}

}  // namespace platform
