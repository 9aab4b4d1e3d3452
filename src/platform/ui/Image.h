#pragma once
// Decoded images with a scale: size() is in points (pixels / scale). Named images come from the main bundle:
// "name" finds name@2x.png / name@3x.png / name.png (the screen's own scale first), then the JPEG of the same
// stem; a name with an extension or an "@2x" suffix is looked up as given, then as the JPEG of its stem.
// Images read from files keep their PNG bytes and decode them on first use (most frames of an animation, a
// splash's exit frames, icons of screens not shown yet are never drawn): the size comes from the header, and
// pixels that then fail to decode draw as nothing.

#include <cstddef>  // before Bitmap.h, which uses size_t

#include "platform/foundation/Bitmap.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace ui {

enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

class Image {
 public:
  Image(std::shared_ptr<const platform::Bitmap> bitmap, double scale);

  static std::shared_ptr<Image> imageNamed(const std::string& name);
  static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
  // PNG or JPEG bytes; nullptr when they do not decode.
  static std::shared_ptr<Image> imageWithDataScale(const platform::Bytes& data, double scale = 1);
  // The same, decoded on first use when the bytes are a PNG whose header gives an acceptable size (nullptr
  // when they are not an image); other images are decoded at once.
  static std::shared_ptr<Image> imageWithDataScaleDecodedOnUse(platform::Bytes data, double scale = 1);

  Size size() const;
  double scale() const { return scale_; }
  // Decodes the pixels on the first call (safe on any thread); nullptr when they do not decode.
  const std::shared_ptr<const platform::Bitmap>& bitmap() const;
  // Decodes pixels not decoded yet on a worker thread, so that the first drawing finds them ready (an image
  // shown soon, while the main loop waits for something else); a draw that comes first decodes them itself.
  void decodeInBackground() const;
  // Every pixel fully opaque (decodes the pixels; false when they do not decode).
  bool isOpaque() const;
  ImageRenderingMode renderingMode() const { return renderingMode_; }
  std::shared_ptr<Image> imageWithRenderingMode(ImageRenderingMode mode) const;
  // The bundle path it came from, when named (for tree dumps and tests).
  const std::string& sourcePath() const { return sourcePath_; }

 private:
  // The pixels, or the bytes they are decoded from on first use; shared by copies of the image.
  struct Pixels {
    std::once_flag decoded;
    std::atomic<bool> pending{false};  // encoded bytes wait to be decoded
    std::atomic<int> opaque{-1};       // unknown, false, true
    platform::Bytes encoded;
    std::shared_ptr<const platform::Bitmap> bitmap;
    int width = 0, height = 0;
  };
  Image() = default;
  static const std::shared_ptr<const platform::Bitmap>& decodedBitmap(Pixels& pixels);
  std::shared_ptr<Pixels> pixels_;
  double scale_ = 1;
  ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
  std::string sourcePath_;
};

}  // namespace ui
