/*
 * Builds one appearance from whichever of title and icon are given and centres the pair through
 * constraints. Creation and the offset setters only mark the constraints as stale;
 * updateConstraints does the positioning on a later pass, from the offsets, font and image it
 * finds then.
 */
#include "shell/CustomTabBarItemView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace ui;

std::shared_ptr<CustomTabBarItemView> CustomTabBarItemView::initWithTitleIcon(const std::optional<std::string>& title,
                                                                              std::shared_ptr<Image> icon) {
  auto v = std::make_shared<CustomTabBarItemView>();
  // An empty title still makes a label; only nullopt leaves it out.
  if (title) {
    v->titleLabel_ = std::make_shared<Label>();
    v->titleLabel_->setText(*title);
    v->addSubview(v->titleLabel_);
  }
  if (icon) {
    v->iconImageView_ = std::make_shared<ImageView>(icon);
    v->iconImageView_->setContentMode(ViewContentMode::ScaleAspectFit);
    v->addSubview(v->iconImageView_);
  }
  v->setNeedsUpdateConstraints();
  return v;
}

void CustomTabBarItemView::setTitleOffsets(CustomTabBarItemViewOffsets o) {
  titleOffsets_ = o;
  setNeedsUpdateConstraints();
}

void CustomTabBarItemView::setIconOffsets(CustomTabBarItemViewOffsets o) {
  iconOffsets_ = o;
  setNeedsUpdateConstraints();
}

void CustomTabBarItemView::updateConstraints() {
  auto self = shared_from_this();
  if (iconImageView_) {
    // With a title under it, the icon rises by half a line so that the pair stays centred.
    double titleLift = 0;
    if (titleLabel_) {
      auto font = titleLabel_->font() ? titleLabel_->font() : Font::systemFontOfSize(17);
      titleLift = font ? font->lineHeight() / 2 : 0;
    }
    // This runs on every constraint pass, so existing constraints are updated where making them
    // would add duplicates.
    ConstraintMaker::updateConstraints(iconImageView_, [&](ConstraintMaker& m) {
      m.centerX().equalTo(self).offset(iconOffsets_.horizontalOffset);
      m.centerY().equalTo(self).offset(iconOffsets_.verticalOffset - titleLift);
      m.width().lessThanOrEqualTo(self);
      m.height().lessThanOrEqualTo(self);
    });
  }
  if (titleLabel_) {
    auto icon = iconImageView_ ? iconImageView_->image() : nullptr;
    // The title drops by half the icon's height. With an icon 24 high and a line of 20, the icon's
    // centre sits 10 above the middle and the title's 12 below: the icon spans -22 to 2 and the
    // title 2 to 22, touching and centred together.
    double iconHalf = icon ? icon->size().height / 2 : 0;
    ConstraintMaker::updateConstraints(titleLabel_, [&](ConstraintMaker& m) {
      m.centerX().equalTo(self).offset(titleOffsets_.horizontalOffset);
      m.centerY().equalTo(self).offset(titleOffsets_.verticalOffset + iconHalf);
    });
  }
  // The base class goes last, after this view's own constraints are in place.
  View::updateConstraints();
}
