/*
 * Reads loosely typed values without throwing on an unexpected kind: a null pointer or a kind that
 * does not fit gives 0, false, nullopt or nullptr. The number and boolean readings hand texts over
 * to parsers of their own, which take a leading part and ignore the rest. The look-ups return
 * pointers into the value they were given, so that value must outlive the result.
 */
#include "config/ValueReading.h"

#include <cctype>
#include <climits>

bool ValueReading::isPresent(const platform::Value* v) {
  if (!v || v->is_null()) return false;
  if (v->is_string()) return !v->get_ref<const std::string&>().empty();
  if (v->is_array() || v->is_object()) return !v->empty();
  // A date is held as a binary value too, so it is tested first and counts as present whatever its
  // bytes.
  if (v->is_binary()) return platform::isDate(*v) || !v->get_binary().empty();
  return true;
}

const platform::Value* ValueReading::present(const platform::Value& dictionary, std::string_view key) {
  if (!dictionary.is_object()) return nullptr;
  const platform::Value* v = platform::find(dictionary, key);
  return isPresent(v) ? v : nullptr;
}

long ValueReading::integerText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // Only one sign is taken: "-12ab" gives -12, while "--5" has no digit after the sign and gives
  // 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  bool any = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    any = true;
    if (value < LLONG_MAX / 10) value = value * 10 + (text[i] - '0');
    else value = LLONG_MAX;  // saturate rather than overflow
    ++i;
  }
  if (!any) return 0;
  if (value > LONG_MAX) value = LONG_MAX;
  // The magnitude is at most LONG_MAX, so negating it cannot overflow.
  return negative ? -static_cast<long>(value) : static_cast<long>(value);
}

long ValueReading::integerValue(const platform::Value* v) {
  if (!v) return 0;
  if (v->is_number_integer()) return v->get<long>();
  if (v->is_number_unsigned()) {
    auto u = v->get<unsigned long>();
    return u > static_cast<unsigned long>(LONG_MAX) ? LONG_MAX : static_cast<long>(u);
  }
  if (v->is_number_float()) {
    double d = v->get<double>();
    // NaN is the one value unequal to itself; converting it or an out-of-range double to long
    // would be undefined, hence the limits below.
    if (d != d) return 0;
    if (d >= static_cast<double>(LONG_MAX)) return LONG_MAX;
    if (d <= static_cast<double>(LONG_MIN)) return LONG_MIN;
    // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<long>(d);
  }
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_string()) return integerText(v->get_ref<const std::string&>());
  return 0;
}

bool ValueReading::boolText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  char c = text[i];
  // Only the first character after the zeros decides: "007" is true by its 7, "0.5" is false
  // because a dot follows the zero.
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

bool ValueReading::boolValue(const platform::Value* v) {
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number_integer()) return v->get<long>() != 0;
  if (v->is_number_unsigned()) return v->get<unsigned long>() != 0;
  if (v->is_number_float()) return v->get<double>() != 0.0;
  if (v->is_string()) return boolText(v->get_ref<const std::string&>());
  return false;
}

std::optional<std::string> ValueReading::text(const platform::Value* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Walks one key at a time; "user.xff" looks up "user", then "xff" inside it. A step into something
// that is no dictionary ends with nullptr, but a null found at the last key is returned as a
// value. Keys that contain a dot cannot be reached.
const platform::Value* ValueReading::path(const platform::Value& root, std::string_view dottedPath) {
  const platform::Value* cur = &root;
  size_t start = 0;
  while (true) {
    size_t dot = dottedPath.find('.', start);
    std::string_view key = dottedPath.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!cur->is_object()) return nullptr;
    cur = platform::find(*cur, key);
    if (!cur) return nullptr;
    if (dot == std::string_view::npos) return cur;
    start = dot + 1;
  }
}
