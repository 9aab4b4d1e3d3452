#pragma once
// A layout constraint between two views' attributes:
//   firstItem.firstAttribute  relation  secondItem.secondAttribute × multiplier + constant
// or, without a second item, "firstItem.width/height relation constant".
//
// A constraint takes effect while it is active, that is installed on a view (the nearest common ancestor of its
// items) and so listed in that view's constraints(). The view owns it; the constraint refers to its items
// weakly, so no cycle forms. Changing the constant or the priority of an active constraint marks the layout for
// a new pass (which re-solves), so the change can be animated with a layoutIfNeeded inside an animation block.
//
// Leading and trailing are left and right: the application is laid out left to right only.

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class LayoutAttribute {
  NotAnAttribute,
  Left,
  Right,
  Top,
  Bottom,
  Leading,
  Trailing,
  Width,
  Height,
  CenterX,
  CenterY,
};

enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

inline constexpr LayoutPriority kLayoutPriorityMedium = 500;

// True for Width and Height, which may stand without a second item.
bool isSizeAttribute(LayoutAttribute attribute);
// The axis an attribute lies on.
LayoutConstraintAxis axisOfAttribute(LayoutAttribute attribute);
// "left", "centerX", ...
const char* toString(LayoutAttribute attribute);

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
 public:
  struct Private;  // construction goes through the factory, which checks the combination
  LayoutConstraint(const Private&, const std::shared_ptr<View>& firstItem, LayoutAttribute firstAttribute,
                   LayoutRelation relation, const std::shared_ptr<View>& secondItem,
                   LayoutAttribute secondAttribute, double multiplier, double constant);

  // Null (with one console line) for a combination that means nothing: no first item or attribute, a position
  // attribute without a second item, positions on different axes, or a position against a size. Dimensions
  // may be related across axes (height = width × 0.5625).
  static std::shared_ptr<LayoutConstraint> constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
      const std::shared_ptr<View>& firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
      const std::shared_ptr<View>& secondItem, LayoutAttribute secondAttribute, double multiplier, double constant);

  std::shared_ptr<View> firstItem() const { return firstItem_.lock(); }
  LayoutAttribute firstAttribute() const { return firstAttribute_; }
  LayoutRelation relation() const { return relation_; }
  std::shared_ptr<View> secondItem() const { return secondItem_.lock(); }
  LayoutAttribute secondAttribute() const { return secondAttribute_; }
  double multiplier() const { return multiplier_; }

  double constant() const { return constant_; }
  void setConstant(double constant);
  LayoutPriority priority() const { return priority_; }
  void setPriority(LayoutPriority priority);

  // Installs the constraint on the nearest common ancestor of its items, or removes it from the view it is
  // installed on. Items without a common ancestor cannot be related: activation then logs one line and leaves
  // the constraint inactive.
  bool isActive() const;
  void setActive(bool active);
  static void activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  static void deactivateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

  // The view holding the constraint: set on activation, and by the layout pass for constraints added with
  // View::addConstraint directly.
  std::shared_ptr<View> installedView() const { return installedView_.lock(); }
  void setInstalledView(const std::shared_ptr<View>& view) { installedView_ = view; }

  const std::string& identifier() const { return identifier_; }
  void setIdentifier(const std::string& identifier) { identifier_ = identifier; }

  // "Label.top == View.bottom × 1 + 8 @750", for console reports.
  std::string description() const;

 private:
  // The view whose layout pass must run again after a change.
  void invalidateLayout();

  std::weak_ptr<View> firstItem_;
  LayoutAttribute firstAttribute_;
  LayoutRelation relation_;
  std::weak_ptr<View> secondItem_;
  LayoutAttribute secondAttribute_;
  double multiplier_;
  double constant_;
  LayoutPriority priority_ = kLayoutPriorityRequired;
  std::weak_ptr<View> installedView_;
  std::string identifier_;
};

// The nearest view that is both a or an ancestor of a and b or an ancestor of b (b may be null: a itself).
std::shared_ptr<View> nearestCommonAncestor(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b);

}  // namespace ui
