// Feeds arbitrary bytes to the layout readers: the start-up layout of the content library and the
// module lists the page models take from a layout reply.

#include "config/BaseDataModel.h"
#include "platform/clients/RMQCorvo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto doc = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  size_t total = 0;
  if (auto layout = clients::RMQLayout::fromDocument(*doc); layout && layout->modules) {
    for (const auto& m : *layout->modules) {
      total += m->type.size() + (m->id ? m->id->size() : 0);
      if (auto* group = dynamic_cast<clients::RMQTileGroup*>(m.get())) total += group->tiles.size();
    }
  }
  static BaseDataModel model;
  total += model.modulesFromPresentation(*doc).size();
  for (const char* type : {"menu", "tilegroup", "slideshow", "profilelist"}) {
    total += model.filteredModulesFromPresentationForType(*doc, type).size();
  }
  return total == static_cast<size_t>(-1);
}
