/*
 * Adds a plus image and a label to the base tile's container and stacks them, centred across its
 * width. Both accessors call ensureSubviews before they hand out a view.
 */
#include "browse/MoreItensTileCell.h"

#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

using namespace ui;

void MoreItensTileCell::addSubviews() {
  // The base class adds its own views first, so these two are added after them.
  TileCell::addSubviews();
  createUIElements();
}

void MoreItensTileCell::createUIElements() {
  viewMoreImageView_ = std::make_shared<ImageView>(Image::imageNamed("cellPlusImage"));
  viewMoreLabel_ = std::make_shared<Label>();
  viewMoreLabel_->setText("View more");
  viewMoreLabel_->setTextColor(Color::whiteColor());
  viewMoreLabel_->setFont(ZelvorFonts::regularFontWithSize(26));
  auto container = containerView();
  container->addSubview(viewMoreImageView_);
  container->addSubview(viewMoreLabel_);
}

std::shared_ptr<ImageView> MoreItensTileCell::viewMoreImageView() {
  ensureSubviews();
  return viewMoreImageView_;
}

std::shared_ptr<Label> MoreItensTileCell::viewMoreLabel() {
  ensureSubviews();
  return viewMoreLabel_;
}

void MoreItensTileCell::layoutSubviews() {
  TileCell::layoutSubviews();
  // The default appearance runs after the views are made; the tray-title colour is this cell's own.
  containerView()->setBackgroundColor(ZelvorColors::trayRowTitleDefaultBackgroundColor());
  Rect c = containerView()->bounds();
  Rect plus{(c.width() - 40) / 2, 50, 40, 40};
  viewMoreImageView_->setFrame(plus);
  // The label is placed from the plus: in a container 200 wide the plus spans x 80 to 120 and y 50
  // to 90, so the words are centred on x = 100 and start at y = 100.
  Size text = viewMoreLabel_->intrinsicContentSize();
  viewMoreLabel_->setFrame({plus.midX() - text.width / 2, plus.maxY() + 10, text.width, text.height});
}
