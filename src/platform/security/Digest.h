#pragma once
// Message digests of the security layer. The back end's request log writes identifiers as a short SHA-256
// of their text, so that a reader can follow one identifier through the log without learning it.

#include <string>
#include <string_view>

namespace security {

class Digest {
 public:
  // The SHA-256 of the bytes as 64 lower-case hexadecimal digits.
  static std::string sha256Hex(std::string_view bytes);
};

}  // namespace security
