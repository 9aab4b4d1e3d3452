/*
 * Runs a block against a temporary maker and installs the constraints its statements describe. The
 * block records items, and install() then resolves them in order, except those that a constraint()
 * call inside the block has resolved sooner. A static registry carries the installed constraints
 * from one run to the next: update matches statements against it, and remake clears the view's
 * entry first.
 */
#include "platform/ui/ConstraintMaker.h"

#include <map>

namespace ui {

namespace {

// Per view, the constraints the builder installed for it. Both sides are weak: an entry goes when its view
// dies, a constraint when it is no longer installed anywhere.
using Registry = std::map<std::weak_ptr<View>, std::vector<std::weak_ptr<LayoutConstraint>>,
                          std::owner_less<std::weak_ptr<View>>>;

Registry& registry() {
  static Registry r;
  return r;
}

// Constraints deactivated elsewhere are dropped too, so a later update builds such a constraint
// anew instead of changing an inactive one.
void prune() {
  Registry& r = registry();
  for (auto it = r.begin(); it != r.end();) {
    if (it->first.expired()) {
      it = r.erase(it);
      continue;
    }
    auto& list = it->second;
    std::erase_if(list, [](const std::weak_ptr<LayoutConstraint>& w) {
      auto c = w.lock();
      return !c || !c->isActive();
    });
    ++it;
  }
}

}  // namespace

ConstraintMaker::ConstraintMaker(std::shared_ptr<View> view, Mode mode) : view_(std::move(view)), mode_(mode) {}

ConstraintMaker::Constraints ConstraintMaker::installedConstraints(const std::shared_ptr<View>& view) {
  prune();
  Constraints out;
  if (!view) return out;
  auto it = registry().find(view);
  if (it == registry().end()) return out;
  for (const auto& w : it->second)
    if (auto c = w.lock()) out.push_back(c);
  return out;
}

ConstraintMaker::Constraints ConstraintMaker::makeConstraints(const std::shared_ptr<View>& view, const Block& block) {
  return run(view, Mode::Make, block);
}

ConstraintMaker::Constraints ConstraintMaker::updateConstraints(const std::shared_ptr<View>& view,
                                                                const Block& block) {
  return run(view, Mode::Update, block);
}

ConstraintMaker::Constraints ConstraintMaker::remakeConstraints(const std::shared_ptr<View>& view,
                                                                const Block& block) {
  return run(view, Mode::Remake, block);
}

ConstraintMaker::Constraints ConstraintMaker::run(const std::shared_ptr<View>& view, Mode mode, const Block& block) {
  if (!view) return {};
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  ConstraintMaker maker(view, mode);
  if (mode == Mode::Remake) {
    // The list must be read before the entry is erased, since installedConstraints() finds it
    // through the registry.
    LayoutConstraint::deactivateConstraints(installedConstraints(view));
    registry().erase(view);
  } else if (mode == Mode::Update) {
    // Taken before the block runs, because constraint() inside the block already claims from this
    // list. Earlier constraints that no statement claims stay installed unchanged.
    maker.existing_ = installedConstraints(view);
  }
  if (block) block(maker);
  return maker.install();
}

ConstraintMakerItem& ConstraintMaker::add(LayoutAttribute attribute) {
  // Items are held by pointer so that the reference a chain works on stays valid when the vector
  // grows.
  items_.push_back(std::make_unique<ConstraintMakerItem>(*this, attribute));
  return *items_.back();
}

ConstraintMakerItem& ConstraintMaker::edges() {
  return add(LayoutAttribute::Top).left().bottom().right();
}

ConstraintMakerItem& ConstraintMaker::size() { return add(LayoutAttribute::Width).height(); }

ConstraintMakerItem& ConstraintMaker::center() { return add(LayoutAttribute::CenterX).centerY(); }

// The constant is not compared, as it is what an update changes: a top constraint made with offset
// 26 is found again by the same statement with offset 30. A claimed constraint leaves the list, so
// two identical statements cannot share one.
std::shared_ptr<LayoutConstraint> ConstraintMaker::claimExisting(LayoutAttribute attribute, LayoutRelation relation,
                                                                 const std::shared_ptr<View>& secondItem,
                                                                 LayoutAttribute secondAttribute,
                                                                 double multiplier, LayoutPriority priority) {
  for (auto it = existing_.begin(); it != existing_.end(); ++it) {
    const auto& c = *it;
    if (c->firstItem() == view_ && c->firstAttribute() == attribute && c->relation() == relation &&
        c->secondItem() == secondItem && c->secondAttribute() == secondAttribute &&
        c->multiplier() == multiplier && c->priority() == priority) {
      // Copied first, because c refers into the vector and erase() invalidates it.
      auto found = c;
      existing_.erase(it);
      return found;
    }
  }
  return nullptr;
}

ConstraintMaker::Constraints ConstraintMaker::install() {
  Constraints out;
  for (auto& item : items_) {
    item->resolve();
    for (const auto& r : item->results_) {
      if (r.existing) {
        r.constraint->setConstant(item->constantFor(r.attribute));
      } else {
        r.constraint->setActive(true);
        // Only constraints that really became active are recorded; reused ones are in the registry
        // already.
        if (r.constraint->isActive()) registry()[view_].push_back(r.constraint);
      }
      out.push_back(r.constraint);
    }
  }
  return out;
}

}  // namespace ui
