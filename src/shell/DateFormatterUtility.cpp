#include "shell/DateFormatterUtility.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

std::optional<double> DateFormatterUtility::dateFromEMString(const std::string& text) {
  // Formatters are kept per thread: they are costly to make and not safe to share.
  thread_local platform::DateFormatter formatter = [] {
    platform::DateFormatter f;
    f.setLocale(platform::Locale("en_US_POSIX"));
    f.setDateFormat(kDateFormatEM);
    return f;
  }();
  std::string withBlank = text;
  if (withBlank.empty() || withBlank.back() != ' ') withBlank += ' ';
  auto date = formatter.dateFromString(withBlank);
  if (!date) return std::nullopt;
  return date->secondsSince1970;
}
