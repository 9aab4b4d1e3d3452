#pragma once
// Number readings of the ads, asset-information and play-manifest replies, beside the integer and presence
// readings of ValueReading: texts are read by their leading decimal number ("15.5s" is 15.5, "abc" is 0),
// numbers as they are, booleans as 1 and 0; anything else is 0.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class PlaybackValues {
 public:
  static double doubleValue(const platform::Value* v);
  // The value narrowed to a 32-bit float, as the services' durations are read.
  static double floatValue(const platform::Value* v);
  // A 32-bit reading: integers beyond the range are held at its ends instead of wrapping.
  static std::int32_t int32Value(const platform::Value* v);
  // The leading decimal number of a text (after blanks), or 0.
  static double doubleText(std::string_view text);
  // A text kept as a field: a text as it stands, a number in decimal; nullopt for a missing, null or empty
  // value and for lists and objects.
  static std::optional<std::string> textField(const platform::Value* v);
};
