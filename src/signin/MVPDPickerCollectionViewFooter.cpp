#include "signin/MVPDPickerCollectionViewFooter.h"

#include "platform/ui/ConstraintMaker.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <stdexcept>

bool MVPDPickerCollectionViewFooter::isTablet() { return DeviceUtility::isTablet(); }

ui::AttributedString MVPDPickerCollectionViewFooter::faqButtonAttributedTitle() {
  ui::TextAttributes attributes;
  attributes.font = ZelvorFonts::mvpdFAQButtonTitleFont();
  attributes.foregroundColor = footerLabelTextColor();
  // The toolkit's text has no underline attribute: the underline is a hairline view (faqUnderline) under the
  // three letters of "FAQ".
  return ui::AttributedString::initWithStringAttributes(kFAQTitle, attributes);
}

std::shared_ptr<ui::Button> MVPDPickerCollectionViewFooter::faqButton() {
  if (!faqButton_) {
    faqButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    faqButton_->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    faqButton_->setAttributedTitleForState(faqButtonAttributedTitle(), ui::ControlStateNormal);
    faqButton_->titleLabel()->sizeToFit();
    addSubview(faqButton_);
    faqButton_->addSubview(faqUnderline());
  }
  return faqButton_;
}

std::shared_ptr<ui::View> MVPDPickerCollectionViewFooter::faqUnderline() {
  if (!faqUnderline_) {
    faqUnderline_ = std::make_shared<ui::View>();
    faqUnderline_->setUserInteractionEnabled(false);
    if (auto colour = footerLabelTextColor()) faqUnderline_->setBackgroundColor(*colour);
    else faqUnderline_->setBackgroundColor(ui::Color::blackColor());
  }
  return faqUnderline_;
}

std::shared_ptr<ui::Label> MVPDPickerCollectionViewFooter::footerLabel() {
  if (!footerLabel_) {
    footerLabel_ = std::make_shared<ui::Label>();
    footerLabel_->setText(kNote);
    footerLabel_->setTextAlignment(ui::TextAlignment::Center);
    if (auto colour = footerLabelTextColor()) footerLabel_->setTextColor(*colour);
    footerLabel_->setFont(ZelvorFonts::mvpdFooterLabelFont());
    footerLabel_->sizeToFit();
    addSubview(footerLabel_);
  }
  return footerLabel_;
}

void MVPDPickerCollectionViewFooter::addFAQButtonTargetAction(const void* target, ui::Control::Action action) {
  faqButton()->addTargetActionForControlEvents(target, std::move(action), ui::ControlEventTouchUpInside);
}

std::optional<ui::Color> MVPDPickerCollectionViewFooter::footerLabelTextColor() {
  throw std::logic_error("You must override footerLabelTextColor in a subclass");
}

double MVPDPickerCollectionViewFooter::footerLabelPaddingBottom() {
  throw std::logic_error("You must override footerLabelPaddingBottom in a subclass");
}

void MVPDPickerCollectionViewFooter::layoutView() {
  layoutFAQButton();
  layoutFooterLabel();
}

void MVPDPickerCollectionViewFooter::layoutFAQButton() {
  auto self = shared_from_this();
  ui::ConstraintMaker::remakeConstraints(faqButton(), [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::top(self)).offset(isTablet() ? 15 : 10);
    m.centerX().equalTo(self);
  });
}

void MVPDPickerCollectionViewFooter::layoutFooterLabel() {
  auto self = shared_from_this();
  auto button = faqButton();
  double padding = footerLabelPaddingBottom();
  ui::ConstraintMaker::remakeConstraints(footerLabel(), [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::bottom(button));
    m.centerX().equalTo(self);
    m.bottom().equalTo(ui::LayoutAnchor::bottom(self)).offset(padding);
  });
}

void MVPDPickerCollectionViewFooter::updateConstraints() {
  layoutView();
  ui::View::updateConstraints();
}

void MVPDPickerCollectionViewFooter::layoutSubviews() {
  ui::View::layoutSubviews();
  // Under "FAQ": the title's width up to the word and the word's own, measured in the title's font.
  auto label = faqButton()->titleLabel();
  auto title = faqButtonAttributedTitle();
  auto widthOf = [&title](size_t length) {
    ui::Label measure;
    auto part = ui::AttributedString::initWithStringAttributes(title.string().substr(0, length),
                                                          title.runs().empty() ? ui::TextAttributes{} : title.runs().front().attributes);
    measure.setAttributedText(part);
    return measure.intrinsicContentSize().width;
  };
  // Measured in the title's own font: up to the end of the word, less the word alone.
  double whole = widthOf(title.length());
  double upToWordEnd = widthOf(kUnderlineLocation + kUnderlineLength);
  ui::Label wordMeasure;
  wordMeasure.setAttributedText(ui::AttributedString::initWithStringAttributes(
      title.string().substr(kUnderlineLocation, kUnderlineLength),
      title.runs().empty() ? ui::TextAttributes{} : title.runs().front().attributes));
  double word = wordMeasure.intrinsicContentSize().width;
  double before = upToWordEnd - word;
  ui::Rect frame = label->frame();
  double start = frame.origin.x + (frame.size.width - whole) / 2 + before;
  faqUnderline()->setFrame({start, frame.origin.y + frame.size.height - 1, word, 1});
}

std::optional<ui::Color> SettingsMVPDPickerCollectionViewFooter::footerLabelTextColor() {
  return ZelvorColors::settingsMVPDLabelFontColor();
}
std::optional<ui::Color> ContextMVPDPickerCollectionViewFooter::footerLabelTextColor() {
  return ZelvorColors::contextMVPDLabelFontColor();
}
std::optional<ui::Color> LiveMVPDPickerCollectionViewFooter::footerLabelTextColor() {
  return ZelvorColors::liveMVPDFooterLabelFontColor();
}
