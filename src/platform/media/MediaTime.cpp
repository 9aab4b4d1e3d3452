/*
 * Makes, rescales, adds, compares and prints media times. A special time carries its meaning in
 * the flags, with value and timescale 0, so the flags are looked at before any division. Sums and
 * differences first bring both sides to one scale, which may round; comparing two numeric times
 * cross-multiplies and does not.
 */
#include "platform/media/MediaTime.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace media {

MediaTime MediaTime::make(std::int64_t value, std::int32_t timescale) {
  if (timescale <= 0) return invalid();
  return {value, timescale, kValid};
}

MediaTime MediaTime::makeWithSeconds(double seconds, std::int32_t preferredTimescale) {
  if (std::isnan(seconds) || preferredTimescale <= 0) return invalid();
  // Infinity has to leave before the rounding below, since llround has no defined result for it.
  if (std::isinf(seconds)) return seconds > 0 ? positiveInfinity() : MediaTime{0, 0, kValid | kNegativeInfinity};
  return make(static_cast<std::int64_t>(std::llround(seconds * preferredTimescale)), preferredTimescale);
}

double MediaTime::seconds() const {
  if (!isValid() || (flags & kIndefinite)) return std::numeric_limits<double>::quiet_NaN();
  // The infinities have timescale 0: tested later, they would come out as NaN.
  if (flags & kPositiveInfinity) return std::numeric_limits<double>::infinity();
  if (flags & kNegativeInfinity) return -std::numeric_limits<double>::infinity();
  if (timescale <= 0) return std::numeric_limits<double>::quiet_NaN();
  return double(value) / double(timescale);
}

MediaTime MediaTime::convertScale(std::int32_t newTimescale) const {
  if (!isNumeric() || newTimescale <= 0) return *this;
  if (newTimescale == timescale) return *this;
  // value * new / old, rounded half away from zero, in 128-bit to keep long clips exact.
  __int128 num = static_cast<__int128>(value) * newTimescale;
  // Division truncates toward zero and r keeps the sign of num. For 2/3 at scale 1, num is 2, q 0
  // and r 2; 4 >= 3 then makes q 1.
  __int128 q = num / timescale;
  __int128 r = num % timescale;
  if (2 * (r < 0 ? -r : r) >= timescale) q += (num < 0 ? -1 : 1);
  return make(static_cast<std::int64_t>(q), newTimescale);
}

std::string MediaTime::description() const {
  if (!isValid()) return "invalid";
  if (flags & kIndefinite) return "indefinite";
  if (flags & kPositiveInfinity) return "+inf";
  if (flags & kNegativeInfinity) return "-inf";
  return std::to_string(value) + "/" + std::to_string(timescale);
}

namespace {
std::int32_t commonScale(std::int32_t a, std::int32_t b) {
  // Scales 3 and 2 give 6, at which both sides are exact. A multiple past 32 bits falls back to
  // the larger scale, and the conversion may round.
  std::int64_t l = std::lcm<std::int64_t>(a, b);
  if (l <= std::numeric_limits<std::int32_t>::max()) return static_cast<std::int32_t>(l);
  return std::max(a, b);
}
}  // namespace

MediaTime operator+(const MediaTime& a, const MediaTime& b) {
  if (!a.isNumeric() || !b.isNumeric()) {
    // Positive infinity absorbs any valid time, even negative infinity or indefinite; every other
    // non-numeric sum is invalid.
    if (a.isValid() && b.isValid() && (a.flags & MediaTime::kPositiveInfinity)) return a;
    if (a.isValid() && b.isValid() && (b.flags & MediaTime::kPositiveInfinity)) return b;
    return MediaTime::invalid();
  }
  std::int32_t s = commonScale(a.timescale, b.timescale);
  return MediaTime::make(a.convertScale(s).value + b.convertScale(s).value, s);
}

MediaTime operator-(const MediaTime& a, const MediaTime& b) {
  // Infinity has no case of its own here: +inf minus one second is invalid.
  if (!a.isNumeric() || !b.isNumeric()) return MediaTime::invalid();
  std::int32_t s = commonScale(a.timescale, b.timescale);
  return MediaTime::make(a.convertScale(s).value - b.convertScale(s).value, s);
}

int compare(const MediaTime& a, const MediaTime& b) {
  if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid() ? 0 : (a.isValid() ? 1 : -1);
  if (a.isNumeric() && b.isNumeric()) {
    // Timescales are positive here, so the products keep the order: 1/3 against 1/2 compares 1*2
    // with 1*3 and gives -1.
    __int128 l = static_cast<__int128>(a.value) * b.timescale;
    __int128 r = static_cast<__int128>(b.value) * a.timescale;
    return l < r ? -1 : (l > r ? 1 : 0);
  }
  double x = a.seconds(), y = b.seconds();
  // An indefinite time is NaN here and sorts after every other time, +inf included; two of them
  // are equal.
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? 1 : -1);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace media
