#pragma once
// Readings that the content records add to ValueReading: a value's text as the reply gives it, and the
// strict look-ups of the places where a reply must hold a dictionary or a list. A value of the wrong kind
// there throws std::invalid_argument, which the models that read replies under a guard turn into
// "sServiceParsingError".

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

class RecordValues {
 public:
  // The member of a dictionary, or nullptr (also when the container is not a dictionary).
  static const platform::Value* at(const platform::Value* dictionary, std::string_view key);
  static const platform::Value* at(const platform::Value& dictionary, std::string_view key) {
    return at(&dictionary, key);
  }
  // A text as it stands, a number in decimal, a boolean as "1" or "0"; empty for anything else.
  static std::string textOf(const platform::Value* v);
  // The list at key: nullptr when missing or null; throws when the value is there but not a list.
  static const platform::Value* listOrNull(const platform::Value& dictionary, std::string_view key);
  // The dictionary at key: nullptr when missing or null; throws when the value is there but not a dictionary.
  static const platform::Value* dictionaryOrNull(const platform::Value& dictionary, std::string_view key);
  // Throws unless v is a dictionary.
  static const platform::Value& requireDictionary(const platform::Value& v, std::string_view what);
};
