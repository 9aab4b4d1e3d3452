#pragma once
// Turns PNG and JPEG bytes into the shared bitmap the renderer draws.

#include <cstddef>  // Bitmap.h uses size_t without including it

#include "platform/foundation/Bitmap.h"
#include "platform/foundation/Value.h"

#include <memory>

namespace net {

class ImageDecoder {
 public:
  // The decoded image (cairo ARGB32, premultiplied), or nullptr when the bytes are neither a PNG nor a
  // JPEG, or are damaged. Safe on any thread.
  static std::shared_ptr<const platform::Bitmap> decode(const platform::Bytes& bytes);

  // Images claiming more pixels than this are refused (64 megapixels by default). The fuzz target lowers
  // it: small images reach the same code, and a header claiming a huge size costs no time.
  static void setMaxPixels(size_t pixels);
  static size_t maxPixels();

  static bool isPng(const platform::Bytes& bytes);
  static bool isJpeg(const platform::Bytes& bytes);
};

}  // namespace net
