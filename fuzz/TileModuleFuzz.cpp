// Feeds arbitrary bytes to the tile-group reader of module replies and, through it, to the tile, image,
// link, video, show and game readers. A reply of the wrong shape may be refused with an exception, which
// the models that read replies turn into a parsing error; anything else (a crash, a leak) is a finding.

#include "config/TileGroupDataModel.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  try {
    auto group = TileGroupDataModel::initWithDictionaryAtPosition(*reply, 1);
    for (const auto& tile : *group->tiles()) (void)tile->copy();
  } catch (const std::exception&) {
  }
  try {
    (void)TileDataModel::initWithDictionary(*reply);
  } catch (const std::exception&) {
  }
  return 0;
}
