#pragma once
// Formats dates as text and reads them back, with a pattern (Unicode date-field symbols such as
// "EEE, dd MMM yyyy HH:mm:ss zzzz " or "yyyy-MM-dd'T'HH:mm:ssZ") or with date and time styles, in a
// locale and a time zone.
//
// Making a formatter is costly (locale data, zone data); changing its pattern is not. Callers that
// format often keep one formatter per thread and change only the pattern. A formatter is not safe for
// use from two threads at once.
//
// Reading is strict: every field must be in range and the whole text must be used ("2026-12-15T10:00"
// does not read as "yyyy-MM-dd"). Two tolerances follow the platform's reader: a blank in the pattern
// may match no blank at the end of the text (so "... zzzz " reads "... +0100" as well as "... +0100 "),
// and a zone field ("z", "zzzz", "Z") reads any zone form: "+0100", "-05:00", "GMT+1", "UTC", "Z" or a
// zone name. The day name ("EEE") is read but not checked against the date.
// Both tolerances are ICU's own in its strict mode (measured with ICU 72): its zone parser tries every
// zone style whatever the field's width, and a pattern blank at the end of the text matches nothing.
// Lenient mode is not used: it would also accept "2026-13-45" (rolled over into the next year).

#include "platform/foundation/Date.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class DateFormatter {
 public:
  enum class Style { None, Short, Medium, Long, Full };

  // Current locale, default time zone, no pattern.
  DateFormatter();
  DateFormatter(std::string_view dateFormat, Locale locale, TimeZone zone);
  ~DateFormatter();
  DateFormatter(DateFormatter&&) noexcept;
  DateFormatter& operator=(DateFormatter&&) noexcept;
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  // Setting a pattern replaces any styles; setting a style replaces the pattern with the locale's one.
  void setDateFormat(std::string_view pattern);
  const std::string& dateFormat() const;
  void setDateStyle(Style style);
  void setTimeStyle(Style style);
  Style dateStyle() const;
  Style timeStyle() const;

  void setLocale(const Locale& locale);
  const Locale& locale() const;
  void setTimeZone(const TimeZone& zone);
  const TimeZone& timeZone() const;

  std::string stringFromDate(Date date) const;
  // nullopt when the text does not follow the pattern.
  std::optional<Date> dateFromString(std::string_view text) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
