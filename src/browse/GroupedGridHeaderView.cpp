/*
 * Builds the section header's label and picture view on first request, so a header never asked for
 * a picture holds no image view. Reuse empties the views that exist and keeps them as subviews,
 * and layout places just those.
 */
#include "browse/GroupedGridHeaderView.h"

#include "shell/ZelvorFonts.h"

using namespace ui;

std::shared_ptr<Label> GroupedGridHeaderView::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setFont(ZelvorFonts::regularFontWithSize(21));
    textLabel_->setLineBreakMode(LineBreakMode::TruncateTail);
    addSubview(textLabel_);
  }
  return textLabel_;
}

std::shared_ptr<ImageView> GroupedGridHeaderView::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    addSubview(imageView_);
  }
  return imageView_;
}

void GroupedGridHeaderView::prepareForReuse() {
  CollectionReusableView::prepareForReuse();
  if (textLabel_) textLabel_->setText("");
  if (imageView_) imageView_->setImage(nullptr);
}

void GroupedGridHeaderView::layoutSubviews() {
  Rect b = bounds();
  if (imageView_) {
    // Without an image the frame shrinks to zero size. A picture 100 wide in a header 300 wide
    // starts at x = 100.
    Size size = imageView_->image() ? imageView_->image()->size() : Size{0, 0};
    imageView_->setFrame({(b.width() - size.width) / 2, 34, size.width, size.height});
  }
  if (textLabel_) {
    double height = textLabel_->intrinsicContentSize().height;
    textLabel_->setFrame({10, b.height() - height, b.width() - 20, height});
  }
}
