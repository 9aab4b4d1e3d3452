#pragma once
// Strengths of constraints. A required constraint must hold; every other constraint adds its weighted error to
// the objective the solver minimises. Layout priorities 1-999 map onto an exponential scale, so that each
// step of 250 (low 250, medium 500, high 750) weighs about 180 times the one below: a higher priority wins
// against any realistic number of lower ones, and neighbouring priorities (250 and 251) still keep their
// order. Priority 1000 is required.

#include <algorithm>
#include <cmath>

namespace ui::cassowary::strength {

inline constexpr double required = 1e12;

// The weight of a layout priority; 1000 and above are required, 0 and below give the smallest weight.
inline double fromPriority(double priority) {
  if (priority >= 1000) return required;
  return std::pow(10.0, 9.0 * std::max(priority, 0.0) / 1000.0);
}

inline const double strong = fromPriority(750);
inline const double medium = fromPriority(500);
inline const double weak = fromPriority(250);

inline double clip(double value) { return std::clamp(value, 0.0, required); }

}  // namespace ui::cassowary::strength
