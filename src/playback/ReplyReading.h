#pragma once
// How the playback replies written from XML are read: a text or number as its text, a number from a text
// or a number, and the strict step into a sub-record. A sub-record that is missing or null reads as an
// empty one; one of another kind throws std::invalid_argument, which the request models turn into their
// failure callback.

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

class ReplyReading {
 public:
  // The member at key when the value is a dictionary; nullptr otherwise.
  static const platform::Value* member(const platform::Value& v, std::string_view key);
  // A text as it stands, a number in decimal; empty for anything else.
  static std::string text(const platform::Value& v, std::string_view key);
  // A number, or a text's leading decimal integer, cut to 32 bits; 0 for anything else.
  static int int32(const platform::Value& v, std::string_view key);
  // A number or a numeric text as a double; 0 for anything else.
  static double real(const platform::Value& v, std::string_view key);
  // The dictionary at key; an empty dictionary when missing or null; throws for any other kind.
  static const platform::Value& record(const platform::Value& v, std::string_view key);
};
