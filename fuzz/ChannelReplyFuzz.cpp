// Feeds arbitrary bytes to the reader of the channel reply of the start-up flow.

#include "playback/VideoManager.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  const platform::Value* channel = VideoManager::channelFromReply(&*reply);
  return channel && channel->is_discarded();
}
