/*
 * Keeps text legible by measuring the contrast between two colours and replacing the text colour
 * when it falls short. Everything rests on contrast(), which compares luminances computed from
 * linearised components; on() applies the minimum to the text, then to the alternatives, then to
 * mixed colours. For artwork, onImage() first reduces the image to one average colour and hands
 * that to on() as the background. No state is kept between calls.
 */
#include "settings/ReadableColor.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "shell/ZelvorFonts.h"

#include <algorithm>
#include <cmath>

namespace {

// Undoes the sRGB curve for one component in the range 0 to 1, since luminance weights apply to
// linear light. For example, 0.5 becomes about 0.214.
double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part.
double luminance(const ui::Color& c) {
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

// Moves each component the given share of the way: 0.4 toward 1 by 0.5 gives 0.7. Alpha stays as
// it was.
ui::Color mixed(const ui::Color& c, double toward, double amount) {
  auto mix = [&](double v) { return v + (toward - v) * amount; };
  return {mix(c.red), mix(c.green), mix(c.blue), c.alpha};
}

}  // namespace

double ReadableColor::contrast(const ui::Color& a, const ui::Color& b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ui::Color ReadableColor::on(const ui::Color& text, const ui::Color& background,
                            const std::vector<ui::Color>& alternatives) {
  if (contrast(text, background) >= kMinimumContrast) return text;
  for (const auto& a : alternatives)
    if (contrast(a, background) >= kMinimumContrast) return ui::Color{a.red, a.green, a.blue, text.alpha};
  // Toward black on a light background, toward white on a dark one: the end of that way always reads.
  const double toward = luminance(background) > 0.18 ? 0.0 : 1.0;
  // Tries steps of 5% and stops at the first that reads, which keeps the most of the original
  // colour. Even at the 0.18 boundary the ends pass 4.5: black gives 0.23 / 0.05 = 4.6, white 1.05
  // / 0.23, about 4.57.
  for (int step = 1; step <= 20; ++step) {
    ui::Color c = mixed(text, toward, step / 20.0);
    if (contrast(c, background) >= kMinimumContrast) return c;
  }
  return mixed(text, toward, 1.0);
}

std::optional<ui::Color> ReadableColor::averageColor(const ui::Image& image) {
  const auto& bitmap = image.bitmap();
  if (!bitmap || bitmap->empty()) return std::nullopt;
  // Every fourth pixel each way is plenty for an average, and keeps a large background cheap.
  double r = 0, g = 0, b = 0, weight = 0;
  for (int y = 0; y < bitmap->height; y += 4)
    for (int x = 0; x < bitmap->width; x += 4) {
      // Alpha is in the top byte, followed by red, green and blue.
      std::uint32_t p = bitmap->pixel(x, y);
      double a = ((p >> 24) & 0xff) / 255.0;
      if (a <= 0) continue;
      // Premultiplied: the components divided by alpha are the colour; weighted by alpha they add up.
      r += ((p >> 16) & 0xff) / 255.0;
      g += ((p >> 8) & 0xff) / 255.0;
      b += (p & 0xff) / 255.0;
      weight += a;
    }
  // Also reached when every sampled pixel is fully transparent, and it prevents a division by
  // zero.
  if (weight <= 0) return std::nullopt;
  return ui::Color{std::min(1.0, r / weight), std::min(1.0, g / weight), std::min(1.0, b / weight), 1};
}

ui::Color ReadableColor::onImage(const ui::Color& text, const std::shared_ptr<ui::Image>& image,
                                 const ui::Color& fallback, const std::vector<ui::Color>& alternatives) {
  std::optional<ui::Color> average = image ? averageColor(*image) : std::nullopt;
  return on(text, average.value_or(fallback), alternatives);
}

void ReadableColor::styleBackButton(ui::Button& button, const ui::Color& brand, double fontSize) {
  const ui::Color plate = ui::Color::whiteColor();
  button.setBackgroundColor(plate);
  button.layer()->setCornerRadius(8);
  button.setTitleColorForState(on(brand, plate), ui::ControlStateNormal);
  button.titleLabel()->setFont(ZelvorFonts::demiBoldFontWithSize(fontSize));
}
