#pragma once
// Rational media times and time ranges: a value counted in units of 1/timescale seconds, so that clip
// lengths and frame times add up without rounding. An invalid time (the default) stands for "no time".

#include <cstdint>
#include <string>

namespace media {

struct MediaTime {
  std::int64_t value = 0;
  std::int32_t timescale = 0;
  enum Flags : std::uint32_t { kValid = 1, kPositiveInfinity = 4, kNegativeInfinity = 8, kIndefinite = 16 };
  std::uint32_t flags = 0;

  static MediaTime make(std::int64_t value, std::int32_t timescale);
  // Rounds to the nearest unit of the timescale.
  static MediaTime makeWithSeconds(double seconds, std::int32_t preferredTimescale);
  static MediaTime zero() { return make(0, 1); }
  static MediaTime invalid() { return {}; }
  static MediaTime indefinite() { return {0, 0, kValid | kIndefinite}; }
  static MediaTime positiveInfinity() { return {0, 0, kValid | kPositiveInfinity}; }

  bool isValid() const { return (flags & kValid) != 0; }
  bool isNumeric() const { return isValid() && (flags & (kIndefinite | kPositiveInfinity | kNegativeInfinity)) == 0 && timescale > 0; }
  bool isIndefinite() const { return isValid() && (flags & kIndefinite); }
  // NaN for an invalid or indefinite time, +-infinity for the infinities.
  double seconds() const;
  // The same instant at another timescale (rounded).
  MediaTime convertScale(std::int32_t newTimescale) const;
  std::string description() const;
};

// Sum at the larger timescale; invalid when either side is not numeric.
MediaTime operator+(const MediaTime& a, const MediaTime& b);
MediaTime operator-(const MediaTime& a, const MediaTime& b);
// -1, 0, 1 as the times compare; invalid times order before every valid one.
int compare(const MediaTime& a, const MediaTime& b);
inline bool operator==(const MediaTime& a, const MediaTime& b) { return compare(a, b) == 0; }
inline bool operator<(const MediaTime& a, const MediaTime& b) { return compare(a, b) < 0; }
inline bool operator<=(const MediaTime& a, const MediaTime& b) { return compare(a, b) <= 0; }
inline bool operator>(const MediaTime& a, const MediaTime& b) { return compare(a, b) > 0; }

struct TimeRange {
  MediaTime start;
  MediaTime duration;

  static TimeRange make(MediaTime start, MediaTime duration) { return {start, duration}; }
  // start 0 and duration 0, both at timescale 1 (the "empty range" of clip bookkeeping).
  static TimeRange zero() { return {MediaTime::zero(), MediaTime::zero()}; }
  MediaTime end() const { return start + duration; }
  bool isEmpty() const { return !duration.isNumeric() || duration.value == 0; }
  bool containsTime(const MediaTime& t) const { return start <= t && t < end(); }
};

inline bool operator==(const TimeRange& a, const TimeRange& b) {
  return a.start == b.start && a.duration == b.duration;
}

}  // namespace media
