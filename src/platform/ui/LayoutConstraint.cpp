/*
 * Creates, checks, installs and describes constraints between view attributes. The factory refuses
 * meaningless combinations, so a constraint that exists has a consistent pair of attributes and
 * finite numbers. Activation finds the nearest common ancestor of the items, records it as the
 * installed view and adds the constraint to that view's list; being active means both still hold.
 * Later changes to the constant or priority go through one helper that asks the installed view for
 * a new layout.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace ui {

// Defined only in this file, so other code cannot make one and has to use the factory, although
// the constructor is public for std::make_shared.
struct LayoutConstraint::Private {};

bool isSizeAttribute(LayoutAttribute a) { return a == LayoutAttribute::Width || a == LayoutAttribute::Height; }

LayoutConstraintAxis axisOfAttribute(LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::Top:
    case LayoutAttribute::Bottom:
    case LayoutAttribute::Height:
    case LayoutAttribute::CenterY:
      return LayoutConstraintAxis::Vertical;
    // Covers left, right, leading, trailing, width and centerX, and also NotAnAttribute, so
    // callers must rule that one out first.
    default:
      return LayoutConstraintAxis::Horizontal;
  }
}

const char* toString(LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::NotAnAttribute: return "notAnAttribute";
    case LayoutAttribute::Left: return "left";
    case LayoutAttribute::Right: return "right";
    case LayoutAttribute::Top: return "top";
    case LayoutAttribute::Bottom: return "bottom";
    case LayoutAttribute::Leading: return "leading";
    case LayoutAttribute::Trailing: return "trailing";
    case LayoutAttribute::Width: return "width";
    case LayoutAttribute::Height: return "height";
    case LayoutAttribute::CenterX: return "centerX";
    case LayoutAttribute::CenterY: return "centerY";
  }
  // Reached only for a value outside the enumeration.
  return "?";
}

// Collects a and all its ancestors, then climbs from b; the first view already collected is the
// nearest shared one. For a label inside a box and a button beside that box, it is the parent of
// the box and the button. Views in separate trees give null.
std::shared_ptr<View> nearestCommonAncestor(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) {
  if (!a) return b;
  if (!b || a == b) return a;
  std::unordered_set<const View*> chain;
  for (auto v = a; v; v = v->superview()) chain.insert(v.get());
  for (auto v = b; v; v = v->superview())
    if (chain.count(v.get())) return v;
  return nullptr;
}

LayoutConstraint::LayoutConstraint(const Private&, const std::shared_ptr<View>& firstItem,
                                   LayoutAttribute firstAttribute, LayoutRelation relation,
                                   const std::shared_ptr<View>& secondItem, LayoutAttribute secondAttribute,
                                   double multiplier, double constant)
    : firstItem_(firstItem),
      firstAttribute_(firstAttribute),
      relation_(relation),
      secondItem_(secondItem),
      secondAttribute_(secondItem ? secondAttribute : LayoutAttribute::NotAnAttribute),
      multiplier_(multiplier),
      constant_(constant) {}

std::shared_ptr<LayoutConstraint>
LayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
    const std::shared_ptr<View>& firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
    const std::shared_ptr<View>& secondItem, LayoutAttribute secondAttribute, double multiplier, double constant) {
  // The first problem found wins, and later tests lean on earlier ones: the comparisons of size
  // and axis run only once both attributes are known to be real.
  const char* problem = nullptr;
  if (!firstItem || firstAttribute == LayoutAttribute::NotAnAttribute)
    problem = "no first item or attribute";
  else if (!secondItem && secondAttribute != LayoutAttribute::NotAnAttribute)
    problem = "a second attribute without a second item";
  else if (secondItem && secondAttribute == LayoutAttribute::NotAnAttribute)
    problem = "a second item without an attribute";
  else if (!secondItem && !isSizeAttribute(firstAttribute))
    problem = "a position needs a second item";
  else if (secondItem && isSizeAttribute(firstAttribute) != isSizeAttribute(secondAttribute))
    problem = "a position related to a size";
  else if (secondItem && !isSizeAttribute(firstAttribute) &&
           axisOfAttribute(firstAttribute) != axisOfAttribute(secondAttribute))
    problem = "positions on different axes";  // (a height may follow a width: aspect ratios)
  else if (!std::isfinite(multiplier) || !std::isfinite(constant))
    problem = "a multiplier or constant that is not a number";
  if (problem) {
    platform::Log::linef("Layout constraint refused (%s): %s.%s", problem,
                         firstItem ? firstItem->className().c_str() : "nil", toString(firstAttribute));
    return nullptr;
  }
  // Must be owned by a shared_ptr, because setActive calls shared_from_this.
  return std::make_shared<LayoutConstraint>(Private{}, firstItem, firstAttribute, relation, secondItem,
                                            secondAttribute, multiplier, constant);
}

void LayoutConstraint::invalidateLayout() {
  auto view = installedView();
  if (!view) view = firstItem();
  // An inactive constraint affects no layout, so changing it costs no pass.
  if (view && isActive()) view->setNeedsLayout();
}

void LayoutConstraint::setConstant(double constant) {
  // A value that is not finite is ignored and the old constant stays. An equal value returns early
  // to spare a layout pass.
  if (!std::isfinite(constant) || constant == constant_) return;
  constant_ = constant;
  invalidateLayout();
}

void LayoutConstraint::setPriority(LayoutPriority priority) {
  // Clamped before the comparison, so setting 0 on a constraint already at 1 counts as no change.
  priority = std::clamp<LayoutPriority>(priority, 1, kLayoutPriorityRequired);
  if (priority == priority_) return;
  priority_ = priority;
  invalidateLayout();
}

// The recorded view alone is not enough: a constraint taken out of the view's list directly still
// remembers that view, yet counts as inactive. The search is linear in the number of constraints
// on the view.
bool LayoutConstraint::isActive() const {
  auto view = installedView();
  if (!view) return false;
  const auto& list = view->constraints();
  return std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; }) != list.end();
}

void LayoutConstraint::setActive(bool active) {
  if (active == isActive()) return;
  if (!active) {
    if (auto view = installedView()) view->removeConstraint(shared_from_this());
    installedView_.reset();
    return;
  }
  auto first = firstItem();
  auto second = secondItem();
  // Without a second item, as in a fixed width, the ancestor is the first item itself. A first
  // item that has gone gives null and ends in the log line below.
  auto ancestor = first ? nearestCommonAncestor(first, second) : nullptr;
  if (!ancestor) {
    platform::Log::linef("Layout constraint not activated, its items share no ancestor: %s", description().c_str());
    return;
  }
  // isActive needs both the recorded view and the entry in its list, so these two steps belong
  // together.
  installedView_ = ancestor;
  ancestor->addConstraint(shared_from_this());
}

void LayoutConstraint::activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  // Null entries are skipped because the factory returns null for refused combinations, so its
  // results can be listed unchecked. One failed activation does not stop the rest.
  for (const auto& c : constraints)
    if (c) c->setActive(true);
}

void LayoutConstraint::deactivateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  for (const auto& c : constraints)
    if (c) c->setActive(false);
}

// Leaves out whatever has its default value: a multiplier of 1, a zero offset, the required
// priority and an empty identifier. A width of at least 80 at priority 500 reads "Label.width >=
// 80 @500".
std::string LayoutConstraint::description() const {
  auto name = [](const std::shared_ptr<View>& v) { return v ? v->className() : std::string("nil"); };
  const char* relation = relation_ == LayoutRelation::Equal             ? "=="
                         : relation_ == LayoutRelation::LessThanOrEqual ? "<="
                                                                        : ">=";
  std::string out = name(firstItem()) + "." + toString(firstAttribute_) + " " + relation + " ";
  char buf[64];
  // Tests the stored attribute, not the weak item, so a second item that has gone still shows, as
  // "nil".
  if (secondAttribute_ != LayoutAttribute::NotAnAttribute) {
    out += name(secondItem()) + "." + toString(secondAttribute_);
    if (multiplier_ != 1) {
      std::snprintf(buf, sizeof buf, " * %g", multiplier_);
      out += buf;
    }
    if (constant_ != 0) {
      // The sign is written apart from the magnitude, so -8 reads " - 8" instead of " + -8".
      std::snprintf(buf, sizeof buf, " %c %g", constant_ < 0 ? '-' : '+', std::fabs(constant_));
      out += buf;
    }
  } else {
    // With no second item the constant is the whole right side, so it is printed even when zero.
    std::snprintf(buf, sizeof buf, "%g", constant_);
    out += buf;
  }
  if (priority_ != kLayoutPriorityRequired) {
    std::snprintf(buf, sizeof buf, " @%g", double(priority_));
    out += buf;
  }
  if (!identifier_.empty()) out += " (" + identifier_ + ")";
  return out;
}

}  // namespace ui
