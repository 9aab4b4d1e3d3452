/*
 * Hands out date formatters and does the small sums on service dates. Behind all the formatter
 * getters stand two objects per thread, one in UTC and one in the device's default zone, and a
 * getter only changes the format of one of them. Durations and differences are plain arithmetic on
 * seconds or milliseconds, while the viewer's zone is read from the stored geolocation reply.
 * Input that can't be read gives nullopt, or the shortest duration text.
 */
#include "shell/DateFormatterUtility.h"

#include "config/AppSettings.h"
#include "config/ValueReading.h"
#include "platform/foundation/DateDetector.h"
#include "platform/foundation/Locale.h"

#include <cmath>
#include <cstdio>

namespace {
// Formatters are costly to make and not safe to share between threads: one of each kind per thread.
platform::DateFormatter& utcFormatter() {
  thread_local platform::DateFormatter f("yyyy-MM-dd", platform::Locale("en_US_POSIX"), platform::TimeZone::utc());
  return f;
}
platform::DateFormatter& defaultFormatter() {
  thread_local platform::DateFormatter f("yyyy-MM-dd", platform::Locale("en_US_POSIX"),
                                         platform::TimeZone::defaultZone());
  return f;
}
}  // namespace

// The reference stays shared within the thread: a later call to any UTC getter changes the format
// under an earlier caller. Use the formatter before asking for the next one, and don't keep it.
platform::DateFormatter& DateFormatterUtility::responseDateFormatterWithFormat(const std::string& format) {
  auto& f = utcFormatter();
  f.setDateFormat(format);
  return f;
}
platform::DateFormatter& DateFormatterUtility::dateFormatWithFormat(const std::string& format) {
  return responseDateFormatterWithFormat(format);
}
platform::DateFormatter& DateFormatterUtility::dateFormatRFC3339() {
  return responseDateFormatterWithFormat("yyyy-MM-dd'T'HH:mm:ssZ");
}
platform::DateFormatter& DateFormatterUtility::dateFormatYMD() { return responseDateFormatterWithFormat("yyyy-MM-dd"); }
platform::DateFormatter& DateFormatterUtility::dateFormatStandard() {
  return responseDateFormatterWithFormat("yyyy-MM-dd HH:mm:ss");
}
platform::DateFormatter& DateFormatterUtility::responseDefaultDateFormatterWithFormat(const std::string& format) {
  auto& f = defaultFormatter();
  f.setDateFormat(format);
  return f;
}
platform::DateFormatter& DateFormatterUtility::dateFormatEM() { return responseDefaultDateFormatterWithFormat(kDateFormatEM); }
platform::DateFormatter& DateFormatterUtility::defaultDateTimeFormat() {
  return responseDefaultDateFormatterWithFormat("HH:mm");
}

std::optional<double> DateFormatterUtility::dateFromEMString(const std::string& text) {
  std::string withBlank = text;
  // The format itself ends in a blank, so the text must too. The test for empty comes first
  // because back() must not be called on an empty string.
  if (withBlank.empty() || withBlank.back() != ' ') withBlank += ' ';
  auto date = dateFormatEM().dateFromString(withBlank);
  if (!date) return std::nullopt;
  return date->secondsSince1970;
}

std::string DateFormatterUtility::formatTimeInterval(double milliseconds) {
  // Converting a NaN, an infinity or a value beyond the range of long long is undefined, so such
  // input counts as 0 and reads "1 min".
  long long m = std::isfinite(milliseconds) && std::fabs(milliseconds) < 9e18 ? static_cast<long long>(milliseconds) : 0;
  long long hours = m / 3600000;
  long long minutes = (m / 60000) % 60;
  char buf[64];
  // Parts of a minute are dropped: 5400000 gives "1 hr 30 min" and 150000 gives "2 min". Less than
  // a minute, or a negative duration, still shows "1 min".
  if (m < 3600000) {
    if (minutes <= 0) return "1 min";
    std::snprintf(buf, sizeof buf, "%lld min", minutes);
  } else {
    std::snprintf(buf, sizeof buf, "%lld hr %lld min", hours, minutes);
  }
  return buf;
}

long DateFormatterUtility::daysSinceDate(platform::Date date) {
  // Counts full spans of 86400 seconds, not calendar days, and the cast cuts towards zero: 36
  // hours ago gives 1, 12 hours ahead gives 0.
  return static_cast<long>((platform::Date::now().secondsSince1970 - date.secondsSince1970) / 86400);
}

double DateFormatterUtility::elapsedSecondsFromDate(platform::Date date) {
  // Each side is floored before subtracting, so the result is a whole number that changes as the
  // clock's second does: from 99.9 to 100.2 is 1.
  return std::floor(platform::Date::now().secondsSince1970) - std::floor(date.secondsSince1970);
}

double DateFormatterUtility::remainingSecondsToDate(platform::Date date) {
  return std::floor(date.secondsSince1970) - std::floor(platform::Date::now().secondsSince1970);
}

std::optional<platform::Date> DateFormatterUtility::detectDateFromStringFormat(const std::string& text) {
  return platform::DateDetector::firstDate(text);
}

std::optional<platform::TimeZone> DateFormatterUtility::timeZoneWithGeoUserOffset() {
  auto reply = AppSettings::getGeoLocationData();
  if (!reply) return std::nullopt;
  // The stored reply has "user" at its top level (as the geolocation service sends it).
  auto time = ValueReading::text(ValueReading::path(*reply, "user.time"));
  // The length check keeps the substr start below from wrapping round on a short text.
  if (!time || time->size() < 5) return std::nullopt;
  std::string five = time->substr(time->size() - 5);
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : -1; };
  int h1 = digit(five[1]), h2 = digit(five[2]), m1 = digit(five[3]), m2 = digit(five[4]);
  if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0) return std::nullopt;
  // "-0330" gives 3 * 3600 + 30 * 60 = 12600 seconds, which the sign then turns into -12600.
  long offset = (h1 * 10 + h2) * 3600L + (m1 * 10 + m2) * 60L;
  if (five[0] == '-') offset = -offset;
  return platform::TimeZone::withSecondsFromGmt(offset);
}
