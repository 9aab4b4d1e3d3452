#include "shell/TabBarMoreCell.h"

#include "config/ServiceCallDM.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <cctype>

using namespace ui;

namespace {

// The rows' face: condensed bold for the first brand, regular for the third; the second brand's rows have
// no text.
std::shared_ptr<Font> moreMenuItemFont() {
  switch (ServiceCallDM::getBrand()) {
    case 0: return ZelvorFonts::condensedBoldFontWithSize(18);
    case 2: return ZelvorFonts::regularFontWithSize(18);
    default: return nullptr;
  }
}

}  // namespace

TabBarMoreCell::TabBarMoreCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier) {
  setSelectionStyle(TableViewCellSelectionStyle::None);
  setBackgroundColor(Color::clearColor());
}

void TabBarMoreCell::applyStyle() {
  // The content view and its labels are made on first use, once the cell is owned: a view made in the
  // constructor could not find its superview.
  if (styled_) return;
  styled_ = true;
  if (auto font = moreMenuItemFont()) textLabel()->setFont(font);
  if (auto color = ZelvorColors::moreMenuItemTextColor()) textLabel()->setTextColor(*color);
  contentView()->setBackgroundColor(ZelvorColors::moreMenuBackgroundColor());
}

void TabBarMoreCell::setMenuModel(std::shared_ptr<MenuModel> model) {
  applyStyle();
  menuModel_ = std::move(model);
  std::string text;
  if (menuModel_ && ServiceCallDM::getBrand() != 1) {
    text = menuModel_->title.value_or("");
    for (auto& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  }
  textLabel()->setText(text);
  imageView()->setImage(menuModel_ ? Image::imageNamed("more-icon-" + menuModel_->type.value_or("")) : nullptr);
  setIsAccessibilityElement(menuModel_ != nullptr);
  setAccessibilityLabel(menuModel_ ? menuModel_->title.value_or("") : "");
  setNeedsLayout();
}

void TabBarMoreCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  textLabel()->setText("");
  imageView()->setImage(nullptr);
}

void TabBarMoreCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // The second brand's rows are an icon alone, centred.
  if (ServiceCallDM::getBrand() == 1) {
    auto iv = imageView();
    Rect content = contentView()->bounds();
    iv->setCenter({content.midX(), content.midY()});
  }
}
