#pragma once
// Limits on every HTTP request by the kind of reply it expects: how many body bytes are accepted (counted
// after decompression) and how long the whole request may take, however steadily bytes keep arriving.
// A reply past either limit fails the request (-1103 data length exceeds maximum, -1001 timed out), so no
// outside service can make the process hold an unbounded reply or wait for ever.
//
// These are deployment settings: the program may change them before the first request; a request or a
// response reader may state its own. Defaults are in docs/net.md. Reset with the other singletons.

#include <cstddef>

namespace net {

// What a reply is read as: the session's response reader decides.
enum class ReplyKind { Data, Json, Xml, Image };

class RequestLimits {
 public:
  struct Limits {
    std::size_t maximumBodyBytes;
    double deadlineSeconds;
  };

  static Limits forKind(ReplyKind kind);
  static void setForKind(ReplyKind kind, Limits limits);

  static constexpr Limits kJsonDefault{8u << 20, 90};
  static constexpr Limits kXmlDefault{8u << 20, 90};
  static constexpr Limits kDataDefault{16u << 20, 120};
  static constexpr Limits kImageDefault{16u << 20, 120};
};

}  // namespace net
