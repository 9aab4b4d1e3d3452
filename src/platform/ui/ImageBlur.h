#pragma once
// A blurred copy of an image, for frosted backgrounds behind sheets and gates: a Gaussian-like blur (three
// box passes) of the given radius in points, colour saturation multiplied by a factor, an optional tint laid
// over it, and an optional mask that limits the blurred part (elsewhere the original shows).

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include <memory>
#include <optional>

namespace ui {

// nullptr when the image has no pixels. The result has the image's size and scale.
std::shared_ptr<Image> blurredImage(const Image& image, double blurRadius, std::optional<Color> tintColor,
                                    double saturationDeltaFactor, const Image* maskImage = nullptr);

}  // namespace ui
