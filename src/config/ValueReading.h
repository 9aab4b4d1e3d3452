#pragma once
// How every reader of service replies looks at a value: the presence test and the integer, boolean and
// text readings. A value is absent when its key is missing, when it is null, or when it is an empty
// text, list, dictionary or data; a number, 0 included, is present.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

class ValueReading {
 public:
  static bool isPresent(const platform::Value* v);
  // The member of a dictionary when it passes the presence test, else nullptr (also for a non-dictionary).
  static const platform::Value* present(const platform::Value& dictionary, std::string_view key);
  // A number's integer value; a text's leading decimal integer (0 when there is none); 0 otherwise.
  static long integerValue(const platform::Value* v);
  // True for a non-zero number, a JSON true, and a text beginning (after leading blanks, a sign and zeros)
  // with Y, y, T, t or a digit 1 to 9; false otherwise and for a missing value.
  static bool boolValue(const platform::Value* v);
  static bool boolText(std::string_view text);
  static long integerText(std::string_view text);
  // The text of a string value; nullopt for anything else.
  static std::optional<std::string> text(const platform::Value* v);
  // A value reached by a dotted path of dictionary keys ("user.xff.ip"); nullptr when a step is missing.
  static const platform::Value* path(const platform::Value& root, std::string_view dottedPath);
};
