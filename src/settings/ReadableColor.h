#pragma once
// Text colours that can be read. The brands' colours were picked for their own artwork; some pairs of them
// (white on a pale background, pale blue on white) are too faint to read. These helpers keep a brand's colour
// where it reads and otherwise pick one that does, judged by the contrast ratio of the two colours' relative
// luminances (1:1 for equal colours, 21:1 for black on white).

#include "platform/ui/Color.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {
class Button;
class Image;
}

class ReadableColor {
 public:
  // What ordinary text needs to be read with ease.
  static constexpr double kMinimumContrast = 4.5;

  static double contrast(const ui::Color& a, const ui::Color& b);
  // text when it reads on background; else the first of alternatives that does; else text darkened (on a light
  // background) or lightened (on a dark one) just enough to read. The alpha of text is kept.
  static ui::Color on(const ui::Color& text, const ui::Color& background,
                      const std::vector<ui::Color>& alternatives = {});
  // The average colour of an image's opaque pixels; nullopt for an image without pixels.
  static std::optional<ui::Color> averageColor(const ui::Image& image);
  // on() against the average of a background image, or against fallback where there is no image.
  static ui::Color onImage(const ui::Color& text, const std::shared_ptr<ui::Image>& image, const ui::Color& fallback,
                           const std::vector<ui::Color>& alternatives = {});
  // A tablet's own "Back" (where no navigation bar shows one): a white plate with the brand's colour made
  // readable on it, in type large enough to find, over whatever artwork lies behind.
  static void styleBackButton(ui::Button& button, const ui::Color& brand, double fontSize = 18);
};
