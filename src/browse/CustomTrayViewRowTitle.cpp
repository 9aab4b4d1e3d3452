/*
 * Holds a label supplied from outside, turned a quarter turn and stretched over the view.
 */
#include "browse/CustomTrayViewRowTitle.h"

#include <numbers>

using namespace ui;

void CustomTrayViewRowTitle::setTitleLabel(std::shared_ptr<Label> label) {
  if (titleLabel_ && titleLabel_ != label) titleLabel_->removeFromSuperview();
  titleLabel_ = std::move(label);
  if (!titleLabel_) return;
  addSubview(titleLabel_);
  titleLabel_->setTransform(AffineTransform::makeRotation(-std::numbers::pi / 2));
  setNeedsLayout();
}

// The label is let go, so a reused view stays blank until setTitleLabel is called again.
void CustomTrayViewRowTitle::prepareForReuse() {
  CollectionReusableView::prepareForReuse();
  if (titleLabel_) titleLabel_->removeFromSuperview();
  titleLabel_ = nullptr;
}

void CustomTrayViewRowTitle::layoutSubviews() {
  if (!titleLabel_) return;
  // Turned a quarter turn: the label's width runs along the column's height.
  Rect b = bounds();
  // A column 40 by 200 gives the label bounds of 200 by 40, which cover it once turned.
  titleLabel_->setBounds({0, 0, b.height(), b.width()});
  titleLabel_->setCenter({b.midX(), b.midY()});
}
