#pragma once
// Shared by the layout tests.

#include "platform/ui/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ui {

// Frames are kept as centre and bounds, so a written frame reads back to within rounding: compare to a
// millionth of a point, and print frames readably.
inline ::testing::AssertionResult sameRect(const Rect& actual, const Rect& expected) {
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
  if (near(actual.x(), expected.x()) && near(actual.y(), expected.y()) && near(actual.width(), expected.width()) &&
      near(actual.height(), expected.height()))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "frame " << toString(actual) << ", expected " << toString(expected);
}

}  // namespace ui
