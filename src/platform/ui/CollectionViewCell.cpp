/*
 * Keeps a cell's stacked layers in order and at the cell's size. The setters, the first
 * contentView call and prepareForReuse change one piece of state and then run arrangeBackgrounds,
 * which rebuilds the lower layers from the fields, so no caller works out an index itself.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

std::shared_ptr<View> CollectionViewCell::contentView() {
  if (!contentView_) {
    contentView_ = std::make_shared<View>(Rect(Point{}, bounds().size));
    contentView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
    arrangeBackgrounds();
  }
  return contentView_;
}

// Passing the view already in place returns early, so it is not detached and attached again.
void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_ == view) return;
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  arrangeBackgrounds();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_ == view) return;
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  arrangeBackgrounds();
}

void CollectionViewCell::setSelected(bool selected) {
  selected_ = selected;
  arrangeBackgrounds();
}

void CollectionViewCell::prepareForReuse() {
  CollectionReusableView::prepareForReuse();
  // Written straight to the fields, so overrides of setSelected and setHighlighted don't run
  // during recycling.
  selected_ = false;
  highlighted_ = false;
  arrangeBackgrounds();
}

void CollectionViewCell::layoutSubviews() {
  CollectionReusableView::layoutSubviews();
  Rect whole(Point{}, bounds().size);
  // The selected background is resized even while it is detached.
  for (auto* v : {&backgroundView_, &selectedBackgroundView_, &contentView_})
    if (*v) (*v)->setFrame(whole);
}

// Content is never moved here: inserting from index 0 upwards keeps it in front.
void CollectionViewCell::arrangeBackgrounds() {
  // Back to front: background, selected background (only while selected), content.
  Rect whole(Point{}, bounds().size);
  long index = 0;
  if (backgroundView_) {
    backgroundView_->setFrame(whole);
    insertSubviewAtIndex(backgroundView_, index++);
  }
  if (selectedBackgroundView_) {
    if (selected_) {
      selectedBackgroundView_->setFrame(whole);
      insertSubviewAtIndex(selectedBackgroundView_, index++);
    } else {
      selectedBackgroundView_->removeFromSuperview();
    }
  }
}

}  // namespace ui
