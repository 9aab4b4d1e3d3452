#pragma once
// Decoded pixels shared by the image decoder, the media layer's video frames and the renderer.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct Bitmap {
  int width = 0;
  int height = 0;
  int stride = 0;                     // bytes per row
  std::vector<std::uint8_t> pixels;   // 32-bit ARGB, premultiplied alpha, native byte order (cairo's ARGB32)

  bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  std::uint32_t pixel(int x, int y) const {
    return *reinterpret_cast<const std::uint32_t*>(pixels.data() + size_t(y) * size_t(stride) + size_t(x) * 4);
  }
};

}  // namespace platform
