#pragma once
// Decoded images with a scale: size() is in points (pixels / scale). Named images come from the main bundle:
// "name" finds name@2x.png / name@3x.png / name.png (the screen's own scale first), then the JPEG of the same
// stem; a name with an extension or an "@2x" suffix is looked up as given, then as the JPEG of its stem.

#include <cstddef>  // before Bitmap.h, which uses size_t

#include "platform/foundation/Bitmap.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

#include <memory>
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

  Size size() const;
  double scale() const { return scale_; }
  const std::shared_ptr<const platform::Bitmap>& bitmap() const { return bitmap_; }
  ImageRenderingMode renderingMode() const { return renderingMode_; }
  std::shared_ptr<Image> imageWithRenderingMode(ImageRenderingMode mode) const;
  // The bundle path it came from, when named (for tree dumps and tests).
  const std::string& sourcePath() const { return sourcePath_; }

 private:
  std::shared_ptr<const platform::Bitmap> bitmap_;
  double scale_ = 1;
  ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
  std::string sourcePath_;
};

}  // namespace ui
