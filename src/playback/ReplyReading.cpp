/*
 * Reads single members of a reply leniently: every reader starts from member(), and a missing key
 * or unsuitable kind gives an empty text or zero. Only record() is strict, throwing for a member
 * that is present but neither null nor a dictionary.
 */
#include "playback/ReplyReading.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

const platform::Value* ReplyReading::member(const platform::Value& v, std::string_view key) {
  return RecordValues::at(v, key);
}

std::string ReplyReading::text(const platform::Value& v, std::string_view key) {
  const platform::Value* m = member(v, key);
  if (!m || m->is_boolean()) return {};
  return RecordValues::textOf(m);
}

int ReplyReading::int32(const platform::Value& v, std::string_view key) {
  long n = ValueReading::integerValue(member(v, key));
  // Cut before the cast: 3000000000 becomes 2147483647 instead of wrapping to a negative number.
  if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(n);
}

double ReplyReading::real(const platform::Value& v, std::string_view key) {
  const platform::Value* m = member(v, key);
  if (!m) return 0;
  if (m->is_number()) {
    double d = m->get<double>();
    return std::isfinite(d) ? d : 0;
  }
  if (m->is_string()) {
    const std::string& s = m->get_ref<const std::string&>();
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // strtod stops at the first character that doesn't fit, so "15.0s" gives 15; no digits, "inf"
    // or "nan" give 0.
    return end == s.c_str() || !std::isfinite(d) ? 0 : d;
  }
  return 0;
}

const platform::Value& ReplyReading::record(const platform::Value& v, std::string_view key) {
  // Static, because the caller receives a reference that must outlive this call.
  static const platform::Value empty = platform::Value::object();
  const platform::Value* m = member(v, key);
  if (!m || m->is_null()) return empty;
  if (!m->is_object()) throw std::invalid_argument(std::string(key) + " is not a record");
  return *m;
}
