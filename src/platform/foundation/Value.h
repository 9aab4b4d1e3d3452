#pragma once
// Service data, property lists and userInfo dictionaries are all one dynamic value.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Value = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// Limits on JSON text from outside. Both are checked on the text itself, before any value is built:
// values nest recursively (copying, comparing and writing them recurse once per level), so text that
// nests deeper than a service ever would is refused rather than allowed to exhaust the stack.
struct JsonLimits {
  static constexpr std::size_t kDefaultMaxDepth = 256;
  static constexpr std::size_t kDefaultMaxBytes = 64u << 20;
  std::size_t maxDepth = kDefaultMaxDepth;  // arrays and objects inside each other
  std::size_t maxBytes = kDefaultMaxBytes;
};

// Parses JSON text without throwing; nullopt when the text is not JSON or exceeds the limits.
std::optional<Value> parseJson(std::string_view text, const JsonLimits& limits = {});
// The deepest nesting of arrays and objects in JSON text (brackets inside strings do not count), stopping
// as soon as it exceeds `stopAbove`. Text that is not JSON gives some number, never an error.
std::size_t jsonNestingDepth(std::string_view text, std::size_t stopAbove);
// Compact serialisation; binary members (data, dates) are written as base64 / seconds.
std::string toJsonString(const Value& value);

// Byte strings and dates have no JSON kind of their own. They travel inside a Value as binary
// members with a subtype of their own, so that property lists and archives keep them apart.
constexpr std::uint64_t kValueDataSubtype = 0;
constexpr std::uint64_t kValueDateSubtype = 0xD7;

Value valueFromData(const Bytes& bytes);
Value valueFromDate(double secondsSince1970);
bool isData(const Value& v);
bool isDate(const Value& v);
Bytes dataOf(const Value& v);                       // empty when not data
std::optional<double> dateOf(const Value& v);       // nullopt when not a date

// Safe lookups that never insert and never throw.
const Value* find(const Value& v, std::string_view key);
// Key path "a.b.c" through nested dictionaries.
const Value* findPath(const Value& v, std::string_view dottedPath);
std::string stringOr(const Value& v, std::string_view key, std::string fallback = {});

}  // namespace platform
