/*
 * Formats points, sizes and rectangles as short text; %g keeps six significant digits, so 0.5
 * prints as 0.5 and 1234567 as 1.23457e+06.
 */
#include "platform/ui/Geometry.h"

#include <cstdio>

namespace ui {

std::string toString(Point p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g %g", p.x, p.y);
  return buf;
}

std::string toString(Size s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g %g", s.width, s.height);
  return buf;
}

std::string toString(const Rect& r) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "(%g %g; %g %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
  return buf;
}

}  // namespace ui
