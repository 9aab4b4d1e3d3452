#pragma once
// One statement of the declarative constraint builder: one or more attributes of the view being laid out, a
// relation to a target, and modifiers. Statements are written inside a ConstraintMaker block:
//
//   m.edges().equalToSuperview().insets({8, 8, 8, 8});
//   m.top().equalTo(LayoutAnchor::bottom(logo)).offset(26);
//   m.centerX().equalToSuperview().offset(-10);
//   m.width().equalTo(100);                        // a dimension against a constant
//   m.left().equalTo(20);                          // an edge against a constant: the superview's same edge + 20
//   m.size().equalTo(Size{82, 20});
//   m.width().equalTo(other).multipliedBy(0.5).priorityHigh();
//   topConstraint = m.top().equalTo(LayoutAnchor::bottom(self)).constraint();   // keep a handle
//
// Targets: a view (its same attribute), an anchor (that view and attribute), the superview, a number, a size.
// Modifiers: offset adds to every constant; inset/insets move edges inwards (left/top +, right/bottom -, and
// width/height shrink by both sides); sizeOffset and centerOffset adjust those pairs; multipliedBy/dividedBy set
// the multiplier; priority (default required). constraint()/constraints() give the layout constraints the
// statement stands for: call them last in the chain. Later modifiers still reach those constraints.

#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/LayoutConstraint.h"

#include <memory>
#include <vector>

namespace ui {

class ConstraintMaker;

class ConstraintMakerItem {
 public:
  ConstraintMakerItem(ConstraintMaker& maker, LayoutAttribute attribute);
  ConstraintMakerItem(const ConstraintMakerItem&) = delete;
  ConstraintMakerItem& operator=(const ConstraintMakerItem&) = delete;

  // More attributes in the same statement (m.top().left().equalToSuperview()).
  ConstraintMakerItem& left() { return with(LayoutAttribute::Left); }
  ConstraintMakerItem& right() { return with(LayoutAttribute::Right); }
  ConstraintMakerItem& top() { return with(LayoutAttribute::Top); }
  ConstraintMakerItem& bottom() { return with(LayoutAttribute::Bottom); }
  ConstraintMakerItem& leading() { return with(LayoutAttribute::Leading); }
  ConstraintMakerItem& trailing() { return with(LayoutAttribute::Trailing); }
  ConstraintMakerItem& width() { return with(LayoutAttribute::Width); }
  ConstraintMakerItem& height() { return with(LayoutAttribute::Height); }
  ConstraintMakerItem& centerX() { return with(LayoutAttribute::CenterX); }
  ConstraintMakerItem& centerY() { return with(LayoutAttribute::CenterY); }

  ConstraintMakerItem& equalTo(const std::shared_ptr<View>& view) { return relate(LayoutRelation::Equal, viewTarget(view)); }
  ConstraintMakerItem& equalTo(const LayoutAnchor& anchor) { return relate(LayoutRelation::Equal, anchorTarget(anchor)); }
  ConstraintMakerItem& equalTo(double constant) { return relate(LayoutRelation::Equal, constantTarget(constant)); }
  ConstraintMakerItem& equalTo(Size size) { return relate(LayoutRelation::Equal, sizeTarget(size)); }
  ConstraintMakerItem& equalToSuperview() { return relate(LayoutRelation::Equal, superviewTarget()); }

  ConstraintMakerItem& greaterThanOrEqualTo(const std::shared_ptr<View>& view) {
    return relate(LayoutRelation::GreaterThanOrEqual, viewTarget(view));
  }
  ConstraintMakerItem& greaterThanOrEqualTo(const LayoutAnchor& anchor) {
    return relate(LayoutRelation::GreaterThanOrEqual, anchorTarget(anchor));
  }
  ConstraintMakerItem& greaterThanOrEqualTo(double constant) {
    return relate(LayoutRelation::GreaterThanOrEqual, constantTarget(constant));
  }
  ConstraintMakerItem& greaterThanOrEqualTo(Size size) {
    return relate(LayoutRelation::GreaterThanOrEqual, sizeTarget(size));
  }
  ConstraintMakerItem& greaterThanOrEqualToSuperview() {
    return relate(LayoutRelation::GreaterThanOrEqual, superviewTarget());
  }

  ConstraintMakerItem& lessThanOrEqualTo(const std::shared_ptr<View>& view) {
    return relate(LayoutRelation::LessThanOrEqual, viewTarget(view));
  }
  ConstraintMakerItem& lessThanOrEqualTo(const LayoutAnchor& anchor) {
    return relate(LayoutRelation::LessThanOrEqual, anchorTarget(anchor));
  }
  ConstraintMakerItem& lessThanOrEqualTo(double constant) {
    return relate(LayoutRelation::LessThanOrEqual, constantTarget(constant));
  }
  ConstraintMakerItem& lessThanOrEqualTo(Size size) { return relate(LayoutRelation::LessThanOrEqual, sizeTarget(size)); }
  ConstraintMakerItem& lessThanOrEqualToSuperview() {
    return relate(LayoutRelation::LessThanOrEqual, superviewTarget());
  }

  ConstraintMakerItem& offset(double amount);
  ConstraintMakerItem& inset(double amount) { return insets({amount, amount, amount, amount}); }
  ConstraintMakerItem& insets(EdgeInsets insets);
  ConstraintMakerItem& sizeOffset(Size amount);
  ConstraintMakerItem& centerOffset(Point amount);
  ConstraintMakerItem& multipliedBy(double multiplier);
  ConstraintMakerItem& dividedBy(double divisor) { return multipliedBy(1.0 / divisor); }
  ConstraintMakerItem& priority(LayoutPriority priority);
  ConstraintMakerItem& priorityHigh() { return priority(kLayoutPriorityDefaultHigh); }
  ConstraintMakerItem& priorityMedium() { return priority(kLayoutPriorityMedium); }
  ConstraintMakerItem& priorityLow() { return priority(kLayoutPriorityDefaultLow); }

  // The statement's constraints (one per attribute that could be related); the first, or null.
  std::vector<std::shared_ptr<LayoutConstraint>> constraints();
  std::shared_ptr<LayoutConstraint> constraint();

 private:
  friend class ConstraintMaker;
  enum class TargetKind { None, View, Anchor, Superview, Constant, Size };
  struct Target {
    TargetKind kind = TargetKind::None;
    std::weak_ptr<View> view;
    LayoutAttribute attribute = LayoutAttribute::NotAnAttribute;
    double constant = 0;
    Size size;
  };
  struct Resolved {
    std::shared_ptr<LayoutConstraint> constraint;
    LayoutAttribute attribute;
    bool existing = false;  // an earlier constraint of the builder that this statement updates
  };

  static Target viewTarget(const std::shared_ptr<View>& view) {
    Target t;
    t.kind = TargetKind::View;
    t.view = view;
    return t;
  }
  static Target anchorTarget(const LayoutAnchor& anchor) {
    Target t;
    t.kind = TargetKind::Anchor;
    t.view = anchor.view();
    t.attribute = anchor.attribute();
    return t;
  }
  static Target superviewTarget() {
    Target t;
    t.kind = TargetKind::Superview;
    return t;
  }
  static Target constantTarget(double constant) {
    Target t;
    t.kind = TargetKind::Constant;
    t.constant = constant;
    return t;
  }
  static Target sizeTarget(Size size) {
    Target t;
    t.kind = TargetKind::Size;
    t.size = size;
    return t;
  }

  ConstraintMakerItem& with(LayoutAttribute attribute);
  ConstraintMakerItem& relate(LayoutRelation relation, Target target);
  // The constant of one attribute: the target's number, then offsets and insets.
  double constantFor(LayoutAttribute attribute) const;
  // Builds the constraints (or, when updating, finds the earlier ones they update) once.
  void resolve();
  // Carries modifiers given after resolve() to the constraints.
  void refresh();

  ConstraintMaker& maker_;
  std::vector<LayoutAttribute> attributes_;
  LayoutRelation relation_ = LayoutRelation::Equal;
  Target target_;
  double offset_ = 0;
  EdgeInsets insets_;
  Size sizeOffset_;
  Point centerOffset_;
  double multiplier_ = 1;
  LayoutPriority priority_ = kLayoutPriorityRequired;
  bool resolved_ = false;
  std::vector<Resolved> results_;
};

}  // namespace ui
