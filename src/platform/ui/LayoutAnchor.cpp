/*
 * Turns anchors into layout constraints. The named methods only choose the relation, the
 * multiplier and whether there is a second anchor; the general method then locks the views and
 * hands everything to the LayoutConstraint factory, which does the checking. Callers must be ready
 * for null and must activate what they get.
 */
#include "platform/ui/LayoutAnchor.h"

namespace ui {

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraint(LayoutRelation relation, const LayoutAnchor* anchor,
                                                           double multiplier, double constant) const {
  // The weak views are locked here, so one that has gone arrives as null and the factory refuses
  // the constraint. A null anchor also passes NotAnAttribute, which is how the factory tells a
  // plain constant from a second item that was lost.
  return LayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
      view(), attribute_, relation, anchor ? anchor->view() : nullptr,
      anchor ? anchor->attribute() : LayoutAttribute::NotAnAttribute, multiplier, constant);
}

// With a multiplier of 1 the constant is a plain offset: an anchor at 40 and a constant of 26 ask
// for 66.
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToAnchor(const LayoutAnchor& a, double c) const {
  return constraint(LayoutRelation::Equal, &a, 1, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToAnchor(const LayoutAnchor& a,
                                                                                     double c) const {
  return constraint(LayoutRelation::GreaterThanOrEqual, &a, 1, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToAnchor(const LayoutAnchor& a,
                                                                                  double c) const {
  return constraint(LayoutRelation::LessThanOrEqual, &a, 1, c);
}
// The constant is added after scaling: against a width of 200, m 0.5 and c 10 ask for 110.
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToAnchorMultiplier(const LayoutAnchor& a, double m,
                                                                                  double c) const {
  return constraint(LayoutRelation::Equal, &a, m, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToAnchorMultiplier(const LayoutAnchor& a,
                                                                                               double m,
                                                                                               double c) const {
  return constraint(LayoutRelation::GreaterThanOrEqual, &a, m, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToAnchorMultiplier(const LayoutAnchor& a,
                                                                                            double m,
                                                                                            double c) const {
  return constraint(LayoutRelation::LessThanOrEqual, &a, m, c);
}
// Without a second anchor the multiplier has nothing to scale. The factory accepts this form for
// width and height only and returns null for an edge or centre.
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToConstant(double c) const {
  return constraint(LayoutRelation::Equal, nullptr, 1, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToConstant(double c) const {
  return constraint(LayoutRelation::GreaterThanOrEqual, nullptr, 1, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToConstant(double c) const {
  return constraint(LayoutRelation::LessThanOrEqual, nullptr, 1, c);
}

}  // namespace ui
