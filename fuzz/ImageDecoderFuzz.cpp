// Feeds arbitrary bytes to the image decoder (PNG and JPEG from the network and the image cache): a
// bitmap it gives must hold every pixel of its size.

#include "platform/net/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A megapixel reaches every path of the decoders (the limit's refusal included) without filling
  // hundreds of megabytes for a header that claims a huge image.
  static const bool limited = (net::ImageDecoder::setMaxPixels(size_t(1) << 20), true);
  (void)limited;
  auto image = net::ImageDecoder::decode(platform::Bytes(data, data + size));
  if (!image) return 0;
  if (image->width <= 0 || image->height <= 0) __builtin_trap();
  if (image->pixels.size() < size_t(image->stride) * size_t(image->height)) __builtin_trap();
  // Touch the last pixel so that a short buffer shows.
  return image->pixels[size_t(image->stride) * size_t(image->height) - 1] == 0x5A && image->width == -1;
}
