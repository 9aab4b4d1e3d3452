#pragma once
// The declarative builder of layout constraints. A block states a view's constraints; the builder turns the
// view's translatesAutoresizingMaskIntoConstraints off and installs them on the nearest common ancestors:
//
//   ConstraintMaker::makeConstraints(label, [&](ConstraintMaker& m) {
//     m.top().equalTo(LayoutAnchor::bottom(logo)).offset(26);
//     m.leading().equalToSuperview().offset(24);
//     m.trailing().equalToSuperview().offset(-24);
//   });
//
// - makeConstraints adds the block's constraints to those the builder made before for the view;
// - updateConstraints changes the constant of each earlier constraint the block states again (same attribute,
//   relation, target, multiplier and priority) and adds the others, so that a block run on every constraint
//   pass moves views instead of piling constraints up;
// - remakeConstraints removes every constraint the builder made for the view, then adds the block's.
// Each returns the block's constraints in order (for update, the earlier ones where they were reused). See
// ConstraintMakerItem for the statements.
//
// The builder remembers, per view, the constraints it installed (weakly: a constraint lives while installed).

#include "platform/ui/ConstraintMakerItem.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class ConstraintMaker {
 public:
  using Block = std::function<void(ConstraintMaker&)>;
  using Constraints = std::vector<std::shared_ptr<LayoutConstraint>>;

  static Constraints makeConstraints(const std::shared_ptr<View>& view, const Block& block);
  static Constraints updateConstraints(const std::shared_ptr<View>& view, const Block& block);
  static Constraints remakeConstraints(const std::shared_ptr<View>& view, const Block& block);
  // The builder's constraints of the view that are still active.
  static Constraints installedConstraints(const std::shared_ptr<View>& view);

  ConstraintMakerItem& left() { return add(LayoutAttribute::Left); }
  ConstraintMakerItem& right() { return add(LayoutAttribute::Right); }
  ConstraintMakerItem& top() { return add(LayoutAttribute::Top); }
  ConstraintMakerItem& bottom() { return add(LayoutAttribute::Bottom); }
  ConstraintMakerItem& leading() { return add(LayoutAttribute::Leading); }
  ConstraintMakerItem& trailing() { return add(LayoutAttribute::Trailing); }
  ConstraintMakerItem& width() { return add(LayoutAttribute::Width); }
  ConstraintMakerItem& height() { return add(LayoutAttribute::Height); }
  ConstraintMakerItem& centerX() { return add(LayoutAttribute::CenterX); }
  ConstraintMakerItem& centerY() { return add(LayoutAttribute::CenterY); }
  // top, left, bottom, right
  ConstraintMakerItem& edges();
  // width, height
  ConstraintMakerItem& size();
  // centerX, centerY
  ConstraintMakerItem& center();

  const std::shared_ptr<View>& view() const { return view_; }

 private:
  friend class ConstraintMakerItem;
  enum class Mode { Make, Update, Remake };

  ConstraintMaker(std::shared_ptr<View> view, Mode mode);
  static Constraints run(const std::shared_ptr<View>& view, Mode mode, const Block& block);
  ConstraintMakerItem& add(LayoutAttribute attribute);
  // An earlier constraint of the builder that the statement states again, not yet claimed by this block.
  std::shared_ptr<LayoutConstraint> claimExisting(LayoutAttribute attribute, LayoutRelation relation,
                                                  const std::shared_ptr<View>& secondItem,
                                                  LayoutAttribute secondAttribute, double multiplier,
                                                  LayoutPriority priority);
  Constraints install();

  std::shared_ptr<View> view_;
  Mode mode_;
  std::vector<std::unique_ptr<ConstraintMakerItem>> items_;
  Constraints existing_;
};

}  // namespace ui
