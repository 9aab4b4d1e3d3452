/*
 * Collects one statement's attributes, relation, target and modifiers, and turns them into one
 * constraint per attribute. Chained calls only store values until resolve() runs, either from
 * constraint() or constraints() in the block or from the maker's install(). After that, constant
 * and priority modifiers reach the constraints through refresh(), whereas attributes and the
 * relation must have been given before.
 */
#include "platform/ui/ConstraintMakerItem.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ConstraintMaker.h"

#include <algorithm>

namespace ui {

ConstraintMakerItem::ConstraintMakerItem(ConstraintMaker& maker, LayoutAttribute attribute) : maker_(maker) {
  attributes_.push_back(attribute);
}

// A repeated attribute is ignored, so m.top().top() yields one constraint.
ConstraintMakerItem& ConstraintMakerItem::with(LayoutAttribute attribute) {
  if (std::find(attributes_.begin(), attributes_.end(), attribute) == attributes_.end())
    attributes_.push_back(attribute);
  return *this;
}

ConstraintMakerItem& ConstraintMakerItem::relate(LayoutRelation relation, Target target) {
  relation_ = relation;
  target_ = std::move(target);
  return *this;
}

ConstraintMakerItem& ConstraintMakerItem::offset(double amount) {
  offset_ = amount;
  refresh();
  return *this;
}

ConstraintMakerItem& ConstraintMakerItem::insets(EdgeInsets insets) {
  insets_ = insets;
  refresh();
  return *this;
}

ConstraintMakerItem& ConstraintMakerItem::sizeOffset(Size amount) {
  sizeOffset_ = amount;
  refresh();
  return *this;
}

ConstraintMakerItem& ConstraintMakerItem::centerOffset(Point amount) {
  centerOffset_ = amount;
  refresh();
  return *this;
}

ConstraintMakerItem& ConstraintMakerItem::multipliedBy(double multiplier) {
  // The multiplier is passed in when a constraint is created and takes part in matching earlier
  // ones, so it is settled once resolve() has run.
  if (resolved_)
    platform::Log::line("Constraint builder: a multiplier given after constraint() is ignored");
  else
    multiplier_ = multiplier;
  return *this;
}

ConstraintMakerItem& ConstraintMakerItem::priority(LayoutPriority priority) {
  priority_ = priority;
  refresh();
  return *this;
}

// All modifiers add up. For a size of {82, 20} with offset 2 and inset 5, the width gives 82 + 2 -
// 5 - 5 = 74 and the height 20 + 2 - 5 - 5 = 12.
double ConstraintMakerItem::constantFor(LayoutAttribute attribute) const {
  double c = offset_;
  if (target_.kind == TargetKind::Constant) c += target_.constant;
  // Anything but width takes the height here; resolve() has already turned away a size target for
  // attributes that are not dimensions.
  if (target_.kind == TargetKind::Size)
    c += attribute == LayoutAttribute::Width ? target_.size.width : target_.size.height;
  switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
      c += insets_.left;
      break;
    case LayoutAttribute::Top: c += insets_.top; break;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
      c -= insets_.right;
      break;
    case LayoutAttribute::Bottom: c -= insets_.bottom; break;
    case LayoutAttribute::Width: c += sizeOffset_.width - insets_.left - insets_.right; break;
    case LayoutAttribute::Height: c += sizeOffset_.height - insets_.top - insets_.bottom; break;
    case LayoutAttribute::CenterX: c += centerOffset_.x; break;
    case LayoutAttribute::CenterY: c += centerOffset_.y; break;
    case LayoutAttribute::NotAnAttribute: break;
  }
  return c;
}

// Handles each attribute separately: one that cannot be related is logged and skipped while the
// rest still get their constraints. A second call returns at once, so install() does not build
// again what constraint() already gave out.
void ConstraintMakerItem::resolve() {
  if (resolved_) return;
  resolved_ = true;
  const std::shared_ptr<View>& view = maker_.view();
  for (LayoutAttribute attribute : attributes_) {
    std::shared_ptr<View> second;
    LayoutAttribute secondAttribute = LayoutAttribute::NotAnAttribute;
    const char* problem = nullptr;
    switch (target_.kind) {
      case TargetKind::None: problem = "no relation given"; break;
      case TargetKind::View:
        // The target is held weakly, so a view destroyed since the statement was written shows up
        // here as null.
        second = target_.view.lock();
        secondAttribute = attribute;
        if (!second) problem = "the target view is gone";
        break;
      case TargetKind::Anchor:
        second = target_.view.lock();
        secondAttribute = target_.attribute;
        if (!second) problem = "the target view is gone";
        break;
      case TargetKind::Superview:
      case TargetKind::Constant:
        // A number against an edge or a centre means the superview's same attribute, moved by the number.
        if (target_.kind == TargetKind::Constant && isSizeAttribute(attribute)) break;
        second = view->superview();
        secondAttribute = attribute;
        if (!second) problem = "the view has no superview";
        break;
      case TargetKind::Size:
        if (!isSizeAttribute(attribute)) problem = "a size given for an edge or a centre";
        break;
    }
    if (problem) {
      platform::Log::linef("Constraint builder: %s.%s left out: %s", view->className().c_str(),
                           toString(attribute), problem);
      continue;
    }
    // Without a second item the multiplier falls back to 1, so
    // m.width().equalTo(100).multipliedBy(0.5) still means 100.
    double multiplier = second ? multiplier_ : 1;
    std::shared_ptr<LayoutConstraint> c =
        maker_.claimExisting(attribute, relation_, second, secondAttribute, multiplier, priority_);
    bool existing = c != nullptr;
    if (!c) {
      c = LayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
          view, attribute, relation_, second, secondAttribute, multiplier, constantFor(attribute));
      if (!c) continue;
      c->setPriority(priority_);
    }
    // A claimed constraint still has its old constant at this point; install() sets the new one,
    // or refresh() sooner if a modifier follows constraint().
    results_.push_back({c, attribute, existing});
  }
}

void ConstraintMakerItem::refresh() {
  if (!resolved_) return;
  for (const Resolved& r : results_) {
    r.constraint->setConstant(constantFor(r.attribute));
    // An updated constraint was matched on its priority; it keeps it.
    if (!r.existing) r.constraint->setPriority(priority_);
  }
}

std::vector<std::shared_ptr<LayoutConstraint>> ConstraintMakerItem::constraints() {
  resolve();
  std::vector<std::shared_ptr<LayoutConstraint>> out;
  for (const Resolved& r : results_) out.push_back(r.constraint);
  return out;
}

// Null when every attribute was left out. Results keep the order in which attributes were added,
// so m.edges() normally gives the top constraint.
std::shared_ptr<LayoutConstraint> ConstraintMakerItem::constraint() {
  resolve();
  return results_.empty() ? nullptr : results_.front().constraint;
}

}  // namespace ui
