#pragma once
// Date helpers for service dates: formatters cached per thread, durations as text, day and second
// differences with now, a date found in free text, and the time zone of the viewer's location.

#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"

#include <optional>
#include <string>

class DateFormatterUtility {
 public:
  static constexpr const char* kDateFormatEM = "EEE, dd MMM yyyy HH:mm:ss zzzz ";

  // Each thread has one UTC formatter and one default-zone formatter; every getter sets its format on
  // that thread's formatter of its kind and returns it.
  static platform::DateFormatter& responseDateFormatterWithFormat(const std::string& format);
  static platform::DateFormatter& dateFormatWithFormat(const std::string& format);
  static platform::DateFormatter& dateFormatRFC3339();
  static platform::DateFormatter& dateFormatYMD();
  static platform::DateFormatter& dateFormatStandard();
  static platform::DateFormatter& responseDefaultDateFormatterWithFormat(const std::string& format);
  static platform::DateFormatter& dateFormatEM();
  static platform::DateFormatter& defaultDateTimeFormat();

  // Seconds since 1970 of a text in the geolocation form (the trailing blank may be missing).
  static std::optional<double> dateFromEMString(const std::string& text);

  static std::string formatTimeInterval(double milliseconds);
  static long daysSinceDate(platform::Date date);
  static double elapsedSecondsFromDate(platform::Date date);
  static double remainingSecondsToDate(platform::Date date);
  static std::optional<platform::Date> detectDateFromStringFormat(const std::string& text);
  // The fixed-offset zone of the stored geolocation reply's "user"."time" (its last five characters,
  // "+hhmm" or "-hhmm"); nullopt when there is no such text.
  static std::optional<platform::TimeZone> timeZoneWithGeoUserOffset();
};
