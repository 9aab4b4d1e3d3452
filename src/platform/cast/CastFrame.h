#pragma once
// Frames of the cast connection: a 4-byte big-endian length, then one serialised CastMessage. The protobuf
// types stay inside CastFrame.cpp; everything else sees the plain Message below.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cast {

// The protocol's own ceiling for one message; nothing a receiver legitimately sends comes near it.
inline constexpr std::size_t kMaxFrameBytes = 64 * 1024;
// Nesting allowed in the JSON payloads of the namespaces (a media status nests about six deep).
inline constexpr std::size_t kMaxJsonDepth = 32;

struct Message {
  std::string sourceId;
  std::string destinationId;
  std::string nameSpace;
  std::string payload;  // UTF-8 text; binary payloads are carried as their bytes
  bool binary = false;
};

// The frame of a message (length prefix included); empty when the message would exceed kMaxFrameBytes.
std::string encodeFrame(const Message& message);

// Gathers bytes from the connection and cuts them into messages.
class FrameReader {
 public:
  enum class Status { NeedMore, Message, TooLarge, Malformed };
  explicit FrameReader(std::size_t maxFrameBytes = kMaxFrameBytes) : max_(maxFrameBytes) {}
  void append(const char* data, std::size_t size) { buffer_.append(data, size); }
  // The next message in `out` when one is complete. TooLarge and Malformed are final: the connection that
  // sent them must be closed, since its stream can no longer be cut into frames.
  Status next(Message& out);

 private:
  std::size_t max_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace cast
