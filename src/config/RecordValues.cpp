/*
 * Looks up members of reply values and checks their kind. The two look-ups for lists and
 * dictionaries build on at, treat missing and null alike, and throw only when a value of another
 * kind is present.
 */
#include "config/RecordValues.h"

#include <stdexcept>

const platform::Value* RecordValues::at(const platform::Value* dictionary, std::string_view key) {
  if (!dictionary || !dictionary->is_object()) return nullptr;
  return platform::find(*dictionary, key);
}

std::string RecordValues::textOf(const platform::Value* v) {
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_boolean()) return v->get<bool>() ? "1" : "0";
  if (v->is_number_integer()) return std::to_string(v->get<long long>());
  if (v->is_number_unsigned()) return std::to_string(v->get<unsigned long long>());
  // std::to_string would write six decimals, turning 0.5 into "0.500000", so the value's own
  // output is used.
  if (v->is_number_float()) return v->dump();
  return {};
}

const platform::Value* RecordValues::listOrNull(const platform::Value& dictionary, std::string_view key) {
  const platform::Value* v = at(dictionary, key);
  // Null must be handled before the kind check, which would otherwise throw for it.
  if (!v || v->is_null()) return nullptr;
  if (!v->is_array()) throw std::invalid_argument("expected a list at " + std::string(key));
  return v;
}

const platform::Value* RecordValues::dictionaryOrNull(const platform::Value& dictionary, std::string_view key) {
  const platform::Value* v = at(dictionary, key);
  if (!v || v->is_null()) return nullptr;
  if (!v->is_object()) throw std::invalid_argument("expected a dictionary at " + std::string(key));
  return v;
}

// Returns the same reference it was given, so the check can wrap an argument; what serves only the
// error message.
const platform::Value& RecordValues::requireDictionary(const platform::Value& v, std::string_view what) {
  if (!v.is_object()) throw std::invalid_argument("expected a dictionary for " + std::string(what));
  return v;
}
