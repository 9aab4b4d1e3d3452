/*
 * Builds a menu row, lays it out and recolours it while it is pressed. The constructor creates the
 * label, arrow and separator, and make() attaches them once the cell is owned. layoutSubviews()
 * then places them from the content view's bounds and the stored separator width, which is zero
 * until setSeparatorWidth() is called.
 */
#include "settings/SettingsCell.h"

#include "platform/ui/Image.h"
#include "shell/ZelvorColors.h"

using namespace ui;

namespace {
constexpr double kLabelInset = 20;
constexpr double kArrowWidth = 12, kArrowHeight = 20;
}  // namespace

SettingsCell::SettingsCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier) {
  // The menu draws its own separator line; the table's hairline stays off.
  setSeparatorColor(std::nullopt);
  setSelectionStyle(TableViewCellSelectionStyle::None);
  cellLabel_ = std::make_shared<Label>();
  arrow_ = std::make_shared<ImageView>(Image::imageNamed("SettingsNextArrow"));
  seperatorView_ = std::make_shared<View>();
}

std::shared_ptr<TableViewCell> SettingsCell::make(const std::string& reuseIdentifier) {
  auto cell = std::make_shared<SettingsCell>(TableViewCellStyle::Default, reuseIdentifier);
  auto content = cell->contentView();
  content->addSubview(cell->cellLabel_);
  content->addSubview(cell->arrow_);
  content->addSubview(cell->seperatorView_);
  return cell;
}

void SettingsCell::setSeparatorWidth(double width) {
  separatorWidth_ = width;
  // The width takes effect in layoutSubviews(), so a new value needs a layout pass.
  setNeedsLayout();
}

void SettingsCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  Rect b = contentView()->bounds();
  arrow_->setFrame(Rect(b.width() - kLabelInset - kArrowWidth, (b.height() - kArrowHeight) / 2, kArrowWidth,
                        kArrowHeight));
  // Three insets come off: before the label, between label and arrow, and after the arrow. At 300
  // wide the arrow starts at 268 and the label is 228 wide, ending at 248; a very narrow row gives
  // 0, never a negative width.
  cellLabel_->setFrame(Rect(kLabelInset, 0, std::max(0.0, b.width() - 3 * kLabelInset - kArrowWidth), b.height()));
  seperatorView_->setFrame(Rect(0, b.height() - 1, separatorWidth_, 1));
}

void SettingsCell::setHighlightedAnimated(bool highlighted, bool animated) {
  if (highlighted) {
    // The label's colour must be read here, before the next line turns it white.
    setBackgroundColor(cellLabel_->textColor());
    cellLabel_->setTextColor(Color::whiteColor());
    arrow_->setImage(Image::imageNamed("SettingsNextArrowWhite"));
    seperatorView_->setHidden(true);
  } else {
    setBackgroundColor(Color::whiteColor());
    if (auto brand = ZelvorColors::defaultBrandColor()) cellLabel_->setTextColor(*brand);
    arrow_->setImage(Image::imageNamed("SettingsNextArrow"));
    seperatorView_->setHidden(false);
  }
  TableViewCell::setHighlightedAnimated(highlighted, animated);
}
