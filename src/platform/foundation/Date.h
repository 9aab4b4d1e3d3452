#pragma once
// A moment in time: seconds since 1970, read from the main run loop's clock (so the manual clock of
// tests moves it too).

#include <optional>

namespace platform {

struct Date {
  double secondsSince1970 = 0;

  static constexpr double kReferenceDate2001 = 978307200.0;  // 2001-01-01 00:00:00 UTC

  static Date now();
  static Date fromSecondsSince1970(double s) { return Date{s}; }
  static Date fromSecondsSince2001(double s) { return Date{s + kReferenceDate2001}; }
  double secondsSince2001() const { return secondsSince1970 - kReferenceDate2001; }
  double timeIntervalSinceNow() const;
  double timeIntervalSince(const Date& other) const { return secondsSince1970 - other.secondsSince1970; }
  Date addingSeconds(double s) const { return Date{secondsSince1970 + s}; }

  auto operator<=>(const Date&) const = default;
};

}  // namespace platform
