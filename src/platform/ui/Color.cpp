/*
 * Compares and prints colours through one shared 8-bit rounding, while blending works on the
 * unrounded components.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {
// Clamping comes first, so out-of-range components still fit two hex digits; halves round away
// from zero, so 0.5 gives 127.5, then 128.
int byte(double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }
}  // namespace

bool Color::isEqual(const Color& o) const {
  return byte(red) == byte(o.red) && byte(green) == byte(o.green) && byte(blue) == byte(o.blue) &&
         byte(alpha) == byte(o.alpha);
}

std::string Color::hexString() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
  return buf;
}

Color interpolate(const Color& f, const Color& t, double p) {
  return {f.red + (t.red - f.red) * p, f.green + (t.green - f.green) * p, f.blue + (t.blue - f.blue) * p,
          f.alpha + (t.alpha - f.alpha) * p};
}

}  // namespace ui
