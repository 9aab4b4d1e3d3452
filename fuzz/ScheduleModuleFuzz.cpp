// Feeds arbitrary bytes to the schedule entry reader, one entry per element of the module's tile list.

#include "config/RecordValues.h"
#include "config/ScheduleTileData.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  const platform::Value* tiles = platform::findPath(*reply, "tilegroup.tiles.tile");
  try {
    if (tiles && tiles->is_array()) {
      for (const auto& tile : *tiles) ScheduleTileData().parseScheduleData(tile);
    } else {
      ScheduleTileData().parseScheduleData(*reply);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
