/*
 * Moves messages over the socket between the program and the engine's process, and turns
 * navigations and errors into JSON values and back. The writer sends two lengths, the header's
 * text and then the bytes, and the reader takes them in that same order, so both must change
 * together. A failed read can leave the stream in the middle of a message, after which nothing
 * more can be read from it reliably.
 */
#include "platform/web/WebLink.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace web {

namespace {

// A stream socket may hand over fewer bytes than asked for, so this loops until size is used up;
// the end of the stream counts as a failure, even midway. A size of 0 succeeds without reading.
bool readAll(int fd, void* into, std::size_t size) {
  auto* p = static_cast<char*>(into);
  while (size > 0) {
    ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

bool writeAll(int fd, const void* from, std::size_t size) {
  auto* p = static_cast<const char*>(from);
  while (size > 0) {
    // No SIGPIPE when the other end is gone: the write fails instead.
    ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

}  // namespace

std::optional<LinkMessage> readLinkMessage(int fd) {
  std::uint32_t lengths[2];
  if (!readAll(fd, lengths, sizeof lengths)) return std::nullopt;
  // Checked before any memory is taken for the message, so a garbled length cannot ask for up to 4
  // GB.
  if (lengths[0] > kLinkMaxHeader || lengths[1] > kLinkMaxBytes) return std::nullopt;
  std::string text(lengths[0], '\0');
  if (!readAll(fd, text.data(), text.size())) return std::nullopt;
  auto header = platform::parseJson(text, {platform::JsonLimits::kDefaultMaxDepth, kLinkMaxHeader});
  if (!header || !header->is_object()) return std::nullopt;
  LinkMessage message;
  message.header = std::move(*header);
  message.bytes.resize(lengths[1]);
  if (!readAll(fd, message.bytes.data(), message.bytes.size())) return std::nullopt;
  return message;
}

bool LinkWriter::send(const platform::Value& header, const std::uint8_t* bytes, std::size_t size) {
  std::string text = platform::toJsonString(header);
  if (text.size() > kLinkMaxHeader || size > kLinkMaxBytes) return false;
  std::uint32_t lengths[2] = {std::uint32_t(text.size()), std::uint32_t(size)};
  // Held across all three writes, so that messages from two threads cannot mix in the stream. A
  // message over the limits was refused above with nothing written.
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return false;
  return writeAll(fd_, lengths, sizeof lengths) && writeAll(fd_, text.data(), text.size()) &&
         (size == 0 || writeAll(fd_, bytes, size));
}

platform::Value linkValueOf(const NavigationAction& a) {
  return platform::Value{{"url", a.url},         {"type", int(a.type)},         {"newWindow", a.newWindow},
                         {"redirect", a.redirect}, {"userGesture", a.userGesture}};
}

NavigationAction navigationActionOf(const platform::Value& v) {
  NavigationAction a;
  a.url = v.value("url", "");
  int type = v.value("type", int(NavigationType::Other));
  // A number outside the enum's range, such as -1, becomes Other instead of an invalid value.
  a.type = type >= 0 && type <= int(NavigationType::Other) ? NavigationType(type) : NavigationType::Other;
  a.newWindow = v.value("newWindow", false);
  a.redirect = v.value("redirect", false);
  a.userGesture = v.value("userGesture", false);
  return a;
}

platform::Value linkValueOf(const platform::Error& e) {
  return platform::Value{{"domain", e.domain}, {"code", e.code}, {"userInfo", e.userInfo}};
}

platform::Error errorOf(const platform::Value& v) {
  platform::Error e;
  e.domain = v.value("domain", kWebKitErrorDomain);
  e.code = v.value("code", 0L);
  if (auto it = v.find("userInfo"); it != v.end() && it->is_object()) e.userInfo = *it;
  return e;
}

}  // namespace web
