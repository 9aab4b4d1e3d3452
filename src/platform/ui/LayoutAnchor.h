#pragma once
// An attribute of a view (an edge, a centre or a dimension) from which constraints are made:
//   LayoutAnchor::top(label).constraintEqualToAnchor(LayoutAnchor::bottom(logo), 26)->setActive(true);
//   LayoutAnchor::width(button).constraintEqualToConstant(80)->setActive(true);
// An anchor refers to its view weakly. Constraints come back inactive; a combination that means nothing (an
// edge against a dimension, or across axes) gives null and one console line.

#include "platform/ui/LayoutConstraint.h"

#include <memory>

namespace ui {

class LayoutAnchor {
 public:
  LayoutAnchor(const std::shared_ptr<View>& view, LayoutAttribute attribute) : view_(view), attribute_(attribute) {}

  static LayoutAnchor left(const std::shared_ptr<View>& v) { return {v, LayoutAttribute::Left}; }
  static LayoutAnchor right(const std::shared_ptr<View>& v) { return {v, LayoutAttribute::Right}; }
  static LayoutAnchor top(const std::shared_ptr<View>& v) { return {v, LayoutAttribute::Top}; }
  static LayoutAnchor bottom(const std::shared_ptr<View>& v) { return {v, LayoutAttribute::Bottom}; }
  static LayoutAnchor leading(const std::shared_ptr<View>& v) { return {v, LayoutAttribute::Leading}; }
  static LayoutAnchor trailing(const std::shared_ptr<View>& v) { return {v, LayoutAttribute::Trailing}; }
  static LayoutAnchor centerX(const std::shared_ptr<View>& v) { return {v, LayoutAttribute::CenterX}; }
  static LayoutAnchor centerY(const std::shared_ptr<View>& v) { return {v, LayoutAttribute::CenterY}; }
  static LayoutAnchor width(const std::shared_ptr<View>& v) { return {v, LayoutAttribute::Width}; }
  static LayoutAnchor height(const std::shared_ptr<View>& v) { return {v, LayoutAttribute::Height}; }

  std::shared_ptr<View> view() const { return view_.lock(); }
  LayoutAttribute attribute() const { return attribute_; }

  // this = anchor × multiplier + constant (and the inequalities); the multiplier is meant for dimensions.
  std::shared_ptr<LayoutConstraint> constraintEqualToAnchor(const LayoutAnchor& anchor, double constant = 0) const;
  std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToAnchor(const LayoutAnchor& anchor,
                                                                         double constant = 0) const;
  std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToAnchor(const LayoutAnchor& anchor,
                                                                      double constant = 0) const;
  std::shared_ptr<LayoutConstraint> constraintEqualToAnchorMultiplier(const LayoutAnchor& anchor, double multiplier,
                                                                      double constant = 0) const;
  std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToAnchorMultiplier(const LayoutAnchor& anchor,
                                                                                   double multiplier,
                                                                                   double constant = 0) const;
  std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToAnchorMultiplier(const LayoutAnchor& anchor,
                                                                                double multiplier,
                                                                                double constant = 0) const;

  // Dimensions only: this = constant (and the inequalities).
  std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const;
  std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const;
  std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const;

  // The general form the others use.
  std::shared_ptr<LayoutConstraint> constraint(LayoutRelation relation, const LayoutAnchor* anchor,
                                               double multiplier, double constant) const;

 private:
  std::weak_ptr<View> view_;
  LayoutAttribute attribute_;
};

}  // namespace ui
