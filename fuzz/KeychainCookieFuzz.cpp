// Feeds arbitrary bytes to the reader of the identity cookie kept in the keychain (a property list of the
// cookie's properties), and a cookie it accepts through the cookie store.

#include "platform/foundation/PropertyList.h"
#include "platform/net/CookieStorage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static net::CookieStorage storage;
  auto props = platform::PropertyList::read(data, size);
  if (!props) return 0;
  auto cookie = net::HttpCookie::cookieWithProperties(*props);
  if (!cookie) return 0;
  // What it writes back (when its dates fit a property list) reads to a cookie again.
  if (auto bytes = platform::PropertyList::writeBinary(cookie->properties())) {
    auto again = platform::PropertyList::read(*bytes);
    if (!again || !net::HttpCookie::cookieWithProperties(*again)) __builtin_trap();
  }
  storage.setCookie(*cookie);
  size_t total = storage.cookies().size();
  storage.deleteCookie(*cookie);
  return total == static_cast<size_t>(-1);
}
