#pragma once
// Date helpers for service dates.

#include <optional>
#include <string>

class DateFormatterUtility {
 public:
  // The geolocation form "EEE, dd MMM yyyy HH:mm:ss zzzz " (one trailing blank).
  static constexpr const char* kDateFormatEM = "EEE, dd MMM yyyy HH:mm:ss zzzz ";
  // Seconds since 1970 of a text in that form (the trailing blank may be missing); nullopt otherwise.
  static std::optional<double> dateFromEMString(const std::string& text);
};
