// Feeds arbitrary bytes to the menu module reader of the start-up flow.

#include "config/ServiceCallManager.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  size_t total = 0;
  for (const auto& m : ServiceCallManager::menuModelsFromModuleData(*reply)) {
    total += m->title ? m->title->size() : 0;
    total += m->metaData.size();
  }
  return total == static_cast<size_t>(-1);
}
