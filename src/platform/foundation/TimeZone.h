#pragma once
// A time zone: a named zone of the time-zone database ("Europe/Madrid", "UTC") or a fixed offset from GMT.

#include "platform/foundation/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class TimeZone {
 public:
  static TimeZone utc();
  // The process's default zone: the one set with setDefaultZone, else the device's own (TZ, /etc/localtime).
  static TimeZone defaultZone();
  // The device's own zone, whatever the default was set to.
  static TimeZone systemZone();
  // Device profiles and tests choose the default zone; reset with the singletons.
  static void setDefaultZone(const TimeZone& zone);
  static void resetDefaultZone();

  // A zone of the database by identifier ("America/New_York"), or one of the abbreviations "UTC",
  // "GMT"; also "GMT+0100"-style fixed zones. nullopt when the name is unknown.
  static std::optional<TimeZone> withName(std::string_view name);
  // A fixed zone. Its name is "GMT" for 0, else "GMT+HHMM" / "GMT-HHMM" (minutes kept, seconds dropped
  // from the name but not from the offset).
  static TimeZone withSecondsFromGmt(long seconds);
  // A fixed zone from "+HHMM" / "-HHMM" (exactly a sign and four digits, minutes below 60); nullopt otherwise.
  static std::optional<TimeZone> fromOffsetText(std::string_view text);

  const std::string& name() const { return name_; }
  bool isFixedOffset() const { return fixedOffset_.has_value(); }
  // Seconds ahead of GMT at the given moment (summer time counts).
  long secondsFromGmt(Date at) const;
  long secondsFromGmt() const { return secondsFromGmt(Date::now()); }

  bool operator==(const TimeZone&) const = default;

 private:
  TimeZone(std::string name, std::optional<long> fixedOffset) : name_(std::move(name)), fixedOffset_(fixedOffset) {}
  std::string name_;
  std::optional<long> fixedOffset_;
};

}  // namespace platform
