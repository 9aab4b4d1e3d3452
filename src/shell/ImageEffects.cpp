/*
 * Passes pictures to the platform's blur, the short form through the long one with fixed settings.
 */
#include "shell/ImageEffects.h"

#include "platform/ui/ImageBlur.h"

std::shared_ptr<ui::Image> ImageEffects::applyBlurEffect(const ui::Image& image) {
  // The tint is passed with its own alpha, so the darkening is set here and not by the blur.
  return applyBlurWithRadiusTintColorSaturationDeltaFactorMaskImage(image, 25, ui::Color::colorWithWhiteAlpha(0, 0.5),
                                                                    1.8, nullptr);
}

std::shared_ptr<ui::Image> ImageEffects::applyBlurWithRadiusTintColorSaturationDeltaFactorMaskImage(
    const ui::Image& image, double blurRadius, std::optional<ui::Color> tintColor, double saturationDeltaFactor,
    const ui::Image* maskImage) {
  return ui::blurredImage(image, blurRadius, tintColor, saturationDeltaFactor, maskImage);
}
