#include "shell/Snapshot.h"

#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include <cstdint>

std::shared_ptr<ui::Image> Snapshot::snapshot(ui::Window& window) {
  auto bitmap = ui::Renderer::snapshotWindow(window);
  if (!bitmap) return nullptr;
  // An opaque picture: what no view covers is black, as in an opaque bitmap context.
  for (int y = 0; y < bitmap->height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(bitmap->pixels.data() + size_t(y) * size_t(bitmap->stride));
    for (int x = 0; x < bitmap->width; ++x) row[x] |= 0xff000000u;
  }
  return std::make_shared<ui::Image>(std::move(bitmap), ui::Screen::mainScreen()->scale());
}
