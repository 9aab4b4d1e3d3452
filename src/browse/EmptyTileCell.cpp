/*
 * Shows a message centred vertically over a background that falls back to the tile colour. The
 * label is made on first use, so reuse and layout can both ask for it without checking.
 */
#include "browse/EmptyTileCell.h"

#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

using namespace ui;

EmptyTileCell::EmptyTileCell(const Rect& frame) : CollectionViewCell(frame) {}

std::shared_ptr<AutoHeightLabel> EmptyTileCell::messageLabel() {
  if (!messageLabel_) {
    messageLabel_ = std::make_shared<AutoHeightLabel>();
    messageLabel_->setFont(ZelvorFonts::tileEmptyCellFont());
    messageLabel_->setTextColor(Color::whiteColor());
    messageLabel_->setNumberOfLines(0);
    contentView()->addSubview(messageLabel_);
  }
  return messageLabel_;
}

void EmptyTileCell::setBackgroundColor(const std::optional<Color>& color) {
  // Clearing the colour brings back the tile colour, not transparency.
  CollectionViewCell::setBackgroundColor(color ? color : ZelvorColors::tileBackgroundColor());
}

void EmptyTileCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  messageLabel()->setText("");
}

void EmptyTileCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  auto label = messageLabel();
  Rect b = contentView()->bounds();
  // 20 points stay free on each side: a content width of 300 leaves 260 for the text, and below 40
  // the width is held at 0.
  double width = std::max(0.0, b.width() - 40);
  double height = label->sizeThatFits({width, 1e6}).height;
  label->setFrame({20, (b.height() - height) / 2, width, height});
}
