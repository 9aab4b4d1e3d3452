#pragma once
// An RGBA colour with components in 0...1 (sRGB, not premultiplied).

#include <cstdint>
#include <string>

namespace ui {

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  static Color colorWithRedGreenBlueAlpha(double r, double g, double b, double a) { return {r, g, b, a}; }
  static Color colorWithWhiteAlpha(double white, double a) { return {white, white, white, a}; }
  // 0xRRGGBB with an alpha.
  static Color fromRgb(std::uint32_t rgb, double a = 1) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
  }
  static Color clearColor() { return {0, 0, 0, 0}; }
  static Color blackColor() { return {0, 0, 0, 1}; }
  static Color whiteColor() { return {1, 1, 1, 1}; }
  static Color grayColor() { return {0.5, 0.5, 0.5, 1}; }
  static Color darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
  static Color lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
  static Color redColor() { return {1, 0, 0, 1}; }
  static Color greenColor() { return {0, 1, 0, 1}; }
  static Color blueColor() { return {0, 0, 1, 1}; }
  static Color yellowColor() { return {1, 1, 0, 1}; }

  Color colorWithAlphaComponent(double a) const { return {red, green, blue, a}; }
  // True when both colours round to the same 8-bit components.
  bool isEqual(const Color& o) const;
  // "#RRGGBBAA", for tree dumps.
  std::string hexString() const;
  friend bool operator==(const Color& a, const Color& b) = default;
};

Color interpolate(const Color& from, const Color& to, double t);

}  // namespace ui
