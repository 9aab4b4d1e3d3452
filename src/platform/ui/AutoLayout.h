#pragma once
// Constraint layout of a view tree, solved with our Cassowary solver.
//
// solve(root) turns the tree under root into one linear system, in root's own coordinate space:
// - every view that a constraint installed in the tree names gets four variables (left, top, width, height);
//   root keeps its bounds, and a view that translates its autoresizing mask keeps its frame (relative to its
//   superview, wherever that lands), both as required constraints;
// - every active constraint installed on root or a descendant, with its priority (1000 is required);
// - the intrinsic size of each constrained view, per axis: width <= intrinsic at the hugging priority and
//   width >= intrinsic at the compression resistance priority (likewise for height);
// - a very weak wish to keep a constrained view where it is along any direction the constraints leave free,
//   so that an underdetermined view does not jump.
// The solution is written back with setFrame, in each view's superview coordinates, only for the views whose
// translatesAutoresizingMaskIntoConstraints is false and only when the frame changes. A required constraint that
// contradicts those before it (tree order, then installation order) is left out with one console line; the rest
// is laid out. When a view's intrinsic size depends on the width it was just given (wrapping text), the system
// is solved again, at most twice more.
//
// fittingSize(view, target) solves the tree under view alone with view's size free, wishing it to be target at
// the fitting-size priority (50), and returns that size without moving anything. Constraints tying view to
// its superview are not part of that tree and so play no part, as the fitting size should be.

#include "platform/ui/Geometry.h"

namespace ui {

class View;

class AutoLayout {
 public:
  static void solve(View& root);
  static Size fittingSize(View& view, Size target);
};

}  // namespace ui
