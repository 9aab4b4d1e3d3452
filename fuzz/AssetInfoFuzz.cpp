// Feeds arbitrary bytes to the reader of the stream-session service's asset information and its rating
// text.

#include "playback/UplynkAssetInfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  auto info = UplynkAssetInfo::initWithReply(*reply);
  size_t n = info->ratingFromInfo().size() + info->description().size() + (info->assetIsMovie() ? 1 : 0);
  return n == ~size_t{0};
}
