/*
 * Describes a zone by its name and an optional fixed offset, and asks ICU when a name has to be
 * checked or an offset worked out for a date. The default zone is the override if one is set,
 * otherwise the host's zone, detected anew on each call. Offsets from text, custom ids and the
 * host fallback go through withSecondsFromGmt, so they are all named alike.
 */
#include "platform/foundation/TimeZone.h"

#include "platform/foundation/Singletons.h"

#include <unicode/simpletz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform {

// Shared with the other ICU-backed classes of this folder (declared again in their .cpp files, so
// that no ICU type reaches a header).
icu::TimeZone* createIcuTimeZone(const TimeZone& zone);

namespace {

std::mutex& defaultMutex() {
  static std::mutex m;
  return m;
}

std::optional<TimeZone>& defaultOverride() {
  static std::optional<TimeZone> value;
  return value;
}

std::string offsetName(long seconds) {
  if (seconds == 0) return "GMT";
  long a = std::labs(seconds);
  char buf[32];
  // 19800 gives 5 hours and 330 % 60 = 30 minutes, hence "GMT+0530"; -12600 gives "GMT-0330".
  snprintf(buf, sizeof buf, "GMT%c%02ld%02ld", seconds < 0 ? '-' : '+', a / 3600, (a / 60) % 60);
  return buf;
}

}  // namespace

// The caller owns the returned zone.
icu::TimeZone* createIcuTimeZone(const TimeZone& zone) {
  if (zone.isFixedOffset()) {
    // A fixed offset is the same at any date, so an arbitrary one will do. ICU counts in
    // milliseconds, hence the factor below.
    long offset = zone.secondsFromGmt(Date{});
    return new icu::SimpleTimeZone(static_cast<int32_t>(offset * 1000),
                                   icu::UnicodeString::fromUTF8(zone.name()));
  }
  return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.name()));
}

TimeZone TimeZone::utc() { return TimeZone("UTC", std::nullopt); }

TimeZone TimeZone::systemZone() {
  std::unique_ptr<icu::TimeZone> detected(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString id;
  detected->getID(id);
  std::string name;
  id.toUTF8String(name);
  if (name.empty() || name == "Etc/Unknown") return utc();
  if (auto z = withName(name)) return *z;
  // The host's id was not accepted as a name, so only its standard offset is kept, without
  // daylight saving.
  return withSecondsFromGmt(detected->getRawOffset() / 1000);
}

TimeZone TimeZone::defaultZone() {
  {
    std::lock_guard lock(defaultMutex());
    // Copied while the lock is held, so a concurrent set or reset cannot change it midway.
    if (defaultOverride()) return *defaultOverride();
  }
  return systemZone();
}

void TimeZone::setDefaultZone(const TimeZone& zone) {
  static std::once_flag hook;
  // Once is enough, because resetForTesting keeps its hooks. The hook locks defaultMutex itself
  // when it runs.
  std::call_once(hook, [] { Singletons::addResetHook([] { TimeZone::resetDefaultZone(); }); });
  std::lock_guard lock(defaultMutex());
  defaultOverride() = zone;
}

void TimeZone::resetDefaultZone() {
  std::lock_guard lock(defaultMutex());
  defaultOverride().reset();
}

std::optional<TimeZone> TimeZone::withName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name == "UTC" || name == "GMT") return TimeZone(std::string(name), std::nullopt);
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
  // For a name it does not know, ICU returns its unknown zone and not null.
  if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
  icu::UnicodeString canonical;
  UErrorCode status = U_ZERO_ERROR;
  UBool isSystem = false;
  icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8(name), canonical, isSystem, status);
  // "GMT+05:30" is valid but no system zone: its raw offset of 19800000 ms becomes 19800 s, named
  // "GMT+0530".
  if (U_SUCCESS(status) && !isSystem) {
    // A custom "GMT+hh:mm" id: keep it as a fixed zone with the platform's naming.
    return withSecondsFromGmt(zone->getRawOffset() / 1000);
  }
  return TimeZone(std::string(name), std::nullopt);
}

TimeZone TimeZone::withSecondsFromGmt(long seconds) { return TimeZone(offsetName(seconds), seconds); }

// Takes a sign and four digits: "-0330" gives 3 * 3600 + 30 * 60 = 12600, returned as -12600
// seconds.
std::optional<TimeZone> TimeZone::fromOffsetText(std::string_view text) {
  if (text.size() != 5 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  for (size_t i = 1; i < 5; ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  long hours = (text[1] - '0') * 10 + (text[2] - '0');
  long minutes = (text[3] - '0') * 10 + (text[4] - '0');
  if (minutes >= 60 || hours > 18) return std::nullopt;
  long seconds = hours * 3600 + minutes * 60;
  return withSecondsFromGmt(text[0] == '-' ? -seconds : seconds);
}

long TimeZone::secondsFromGmt(Date at) const {
  if (fixedOffset_) return *fixedOffset_;
  if (name_ == "UTC" || name_ == "GMT") return 0;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name_)));
  int32_t raw = 0, dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // The false says that the time is in UTC and not local. Raw and daylight parts come back
  // separately in milliseconds: 3600000 + 3600000 gives 7200 seconds.
  zone->getOffset(at.secondsSince1970 * 1000.0, false, raw, dst, status);
  if (U_FAILURE(status)) return 0;
  return (raw + dst) / 1000;
}

}  // namespace platform
