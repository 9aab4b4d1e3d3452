#pragma once
// The link between the program and its web engine's process (RemoteWebEngine.h, the host in
// src/platform/webhost): a stream socket carrying messages, each a JSON header and an optional block of bytes (a
// page's picture). A message is two 32-bit lengths in the machine's byte order (both ends are the same
// program's build on the same machine), then the header's text, then the bytes.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/web/WebView.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace web {

struct LinkMessage {
  platform::Value header;
  std::vector<std::uint8_t> bytes;
};

// Larger lengths are a broken link, not a message.
inline constexpr std::uint32_t kLinkMaxHeader = 64u << 20;
inline constexpr std::uint32_t kLinkMaxBytes = 512u << 20;

// Blocking; null at the end of the stream or on a malformed message.
std::optional<LinkMessage> readLinkMessage(int fd);

// One writer at a time per socket; blocking. False when the other end is gone.
class LinkWriter {
 public:
  explicit LinkWriter(int fd = -1) : fd_(fd) {}
  void setFd(int fd) { fd_ = fd; }
  bool send(const platform::Value& header, const std::uint8_t* bytes = nullptr, std::size_t size = 0);

 private:
  std::mutex mutex_;
  int fd_;
};

// What travels of a navigation to decide and of a failure.
platform::Value linkValueOf(const NavigationAction& action);
NavigationAction navigationActionOf(const platform::Value& value);
platform::Value linkValueOf(const platform::Error& error);
platform::Error errorOf(const platform::Value& value);

}  // namespace web
