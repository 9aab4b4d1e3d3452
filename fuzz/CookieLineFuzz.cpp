// Feeds arbitrary text to the reader of curl's cookie list, one line at a time, and every cookie it reads
// through the store: set, listed back from curl's engine, deleted.

#include "platform/net/CookieStorage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static net::CookieStorage storage;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t total = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    auto cookie = net::HttpCookie::fromCookieListLine(line);
    if (!cookie) continue;
    // Its property dictionary reads back to a cookie (or is refused as a whole).
    if (auto again = net::HttpCookie::cookieWithProperties(cookie->properties())) total += again->name.size();
    storage.setCookie(*cookie);
    for (const auto& c : storage.cookies()) total += c.value.size();
    storage.deleteCookie(*cookie);
  }
  for (const auto& c : storage.cookies()) storage.deleteCookie(c);
  return total == static_cast<size_t>(-1);
}
