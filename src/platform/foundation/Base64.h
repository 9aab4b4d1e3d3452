#pragma once
// Base64 text of byte strings (RFC 4648 alphabet, with "=" padding).

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Base64 {
 public:
  // lineLength 0 writes one line; 64 or 76 break the text into lines ended by "\r\n", as mail and
  // PEM readers expect (no line break after the last line).
  static std::string encode(const Bytes& bytes, size_t lineLength = 0);
  static std::string encode(std::string_view bytes, size_t lineLength = 0);

  // nullopt for anything that is not well-formed base64: a character outside the alphabet, a
  // length that is not a multiple of four, or misplaced padding. With ignoreUnknownCharacters,
  // characters outside the alphabet (line breaks, blanks) are skipped first.
  static std::optional<Bytes> decode(std::string_view text, bool ignoreUnknownCharacters = false);
};

}  // namespace platform
