// Feeds arbitrary bytes to the video records: the video service's record (cues, thumbnails, show) and
// the tile-level video record.

#include "config/VideoDataModel.h"
#include "config/VideoModel.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  try {
    (void)VideoOnDemandDataModel::initWithDictionary(*reply);
    (void)VideoDataModel::initWithDictionary(*reply)->copy();
  } catch (const std::exception&) {
  }
  return 0;
}
