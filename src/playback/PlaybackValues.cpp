/*
 * Converts loosely typed reply values into numbers and texts without throwing. The readings build
 * on each other: floatValue narrows what doubleValue returns, and doubleValue hands texts to
 * doubleText. int32Value goes its own way and leaves all but floating-point numbers to
 * ValueReading.
 */
#include "playback/PlaybackValues.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

double PlaybackValues::doubleText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  // The sign is taken off here and put back at the end, because std::from_chars does not accept a
  // leading plus.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Decimal digits, a point and an exponent only: hexadecimal, "inf" and "nan" read as 0.
  size_t start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  }
  // Without a digit there is no number: "", "abc" and "." give 0, while "5." and ".5" go on.
  if (i == start || (i == start + 1 && text[start] == '.')) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t digits = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    // The exponent counts only if digits follow it, so "2e3" is 2000 but "2em" is 2.
    if (j > digits) i = j;
  }
  double value = 0;
  auto result = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    value = std::numeric_limits<double>::infinity();
  } else if (result.ec != std::errc()) {
    return 0;
  }
  return negative ? -value : value;
}

double PlaybackValues::doubleValue(const platform::Value* v) {
  if (!v) return 0;
  if (v->is_number()) return v->get<double>();
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_string()) return doubleText(v->get_ref<const std::string&>());
  return 0;
}

double PlaybackValues::floatValue(const platform::Value* v) {
  double d = doubleValue(v);
  if (std::isnan(d)) return 0;
  // Out of the float's range the narrowing is undefined: hold it at infinity, as a float reading would.
  if (std::fabs(d) > std::numeric_limits<float>::max()) return std::copysign(std::numeric_limits<double>::infinity(), d);
  // The result carries the float's precision: 0.1 comes back as about 0.1000000015.
  return static_cast<double>(static_cast<float>(d));
}

std::int32_t PlaybackValues::int32Value(const platform::Value* v) {
  long n = 0;
  // Floating-point numbers are held at the ends before the cast, which would be undefined beyond
  // them. Within the range the fraction is cut off towards zero: -2.9 gives -2, and 1e10 gives
  // 2147483647.
  if (v && v->is_number_float()) {
    double d = v->get<double>();
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (d <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
  }
  n = ValueReading::integerValue(v);
  if (n > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (n < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(n);
}

std::optional<std::string> PlaybackValues::textField(const platform::Value* v) {
  if (!ValueReading::isPresent(v) || v->is_structured()) return std::nullopt;
  return RecordValues::textOf(v);
}
