#pragma once
// Frosted-glass copies of pictures (a snapshot of the window behind a gate or a picker).

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include <memory>
#include <optional>

class ImageEffects {
 public:
  // Blur radius 25 points, saturation times 1.8, black at alpha 0.5 over it, no mask.
  static std::shared_ptr<ui::Image> applyBlurEffect(const ui::Image& image);
  static std::shared_ptr<ui::Image> applyBlurWithRadiusTintColorSaturationDeltaFactorMaskImage(
      const ui::Image& image, double blurRadius, std::optional<ui::Color> tintColor, double saturationDeltaFactor,
      const ui::Image* maskImage);
};
