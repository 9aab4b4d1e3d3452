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

// Parses JSON text without throwing; nullopt when the text is not JSON.
std::optional<Value> parseJson(std::string_view text);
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
