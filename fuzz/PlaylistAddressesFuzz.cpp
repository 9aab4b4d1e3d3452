// HLS playlists come from servers: whatever their bytes, reading the addresses they name must end with an
// answer, and an address given as forbidden must be one the policy refuses.

#include "platform/media/MediaAddressPolicy.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto found = media::MediaAddressPolicy::forbiddenAddressInPlaylist("https://cdn.example/live/index.m3u8", text);
  if (found && media::MediaAddressPolicy::mayOpen("https://cdn.example/live/index.m3u8", *found)) std::abort();
  return 0;
}
