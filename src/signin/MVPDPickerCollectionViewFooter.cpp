/*
 * Lays out the button and the note as a chain: the button hangs from the top edge, the note from
 * the button, and the note's bottom is tied to the footer's bottom, so the footer's height follows
 * from its content. The views are built on first use and add themselves to their parent then. The
 * kinds supply colour and bottom padding through virtual calls. The underline is placed by frame
 * from inside the button's own layout, because its position depends on how the title was last
 * drawn.
 */
#include "signin/MVPDPickerCollectionViewFooter.h"

#include "platform/ui/ConstraintMaker.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The FAQ button lays the underline out right after its own layout has placed (and perhaps shrunk) the title.
class FAQButton : public ui::Button {
 public:
  // Weak because the footer owns the button: a strong pointer back would keep both alive for good.
  std::weak_ptr<MVPDPickerCollectionViewFooter> footer;
  void layoutSubviews() override {
    // Must run first, since placeFAQUnderline reads the label frame and text scale that this
    // settles.
    ui::Button::layoutSubviews();
    if (auto f = footer.lock()) f->placeFAQUnderline();
  }
};

}  // namespace

bool MVPDPickerCollectionViewFooter::isTablet() { return DeviceUtility::isTablet(); }

ui::AttributedString MVPDPickerCollectionViewFooter::faqButtonAttributedTitle() {
  ui::TextAttributes attributes;
  attributes.font = ZelvorFonts::mvpdFAQButtonTitleFont();
  attributes.foregroundColor = footerLabelTextColor();
  // The toolkit's text has no underline attribute: the underline is a hairline view (faqUnderline) under the
  // three letters of "FAQ".
  return ui::AttributedString::initWithStringAttributes(kFAQTitle, attributes);
}

// Uses shared_from_this, so the footer must already be held by a shared_ptr; a constructor cannot
// call this.
std::shared_ptr<ui::Button> MVPDPickerCollectionViewFooter::faqButton() {
  if (!faqButton_) {
    auto button = std::make_shared<FAQButton>();  // a custom-type button
    button->footer = std::static_pointer_cast<MVPDPickerCollectionViewFooter>(shared_from_this());
    // Stored before the rest of the setup, so a nested call to faqButton() finds this button
    // instead of building a second one.
    faqButton_ = button;
    faqButton_->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    // A phone is narrower than the title at its own size: it shrinks to the footer's width on one line.
    faqButton_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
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

// The base class cannot stand alone: create<T>() on it reaches this through layoutView and
// faqButton and throws at once.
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
    // Both margins are inequalities, so a short title keeps its own width in the centre. In a
    // footer 320 points wide the button gets at most 320 - 26 = 294, and a longer title shrinks to
    // that.
    m.left().greaterThanOrEqualTo(ui::LayoutAnchor::left(self)).offset(kSideMargin);
    m.right().lessThanOrEqualTo(ui::LayoutAnchor::right(self)).offset(-kSideMargin);
  });
}

void MVPDPickerCollectionViewFooter::layoutFooterLabel() {
  auto self = shared_from_this();
  auto button = faqButton();
  double padding = footerLabelPaddingBottom();
  ui::ConstraintMaker::remakeConstraints(footerLabel(), [&](ui::ConstraintMaker& m) {
    // The padding below is negative for the note to end above the footer's edge: -20 leaves 20
    // points under it.
    m.top().equalTo(ui::LayoutAnchor::bottom(button));
    m.centerX().equalTo(self);
    m.bottom().equalTo(ui::LayoutAnchor::bottom(self)).offset(padding);
  });
}

void MVPDPickerCollectionViewFooter::updateConstraints() {
  layoutView();
  ui::View::updateConstraints();
}

void MVPDPickerCollectionViewFooter::placeFAQUnderline() {
  // Where the title label draws "FAQ", a tenth of the drawn font size below the letters' baseline.
  auto label = faqButton()->titleLabel();
  double baseline = 0;
  // The range depends on the wording: "Have Questions? Check out the " is 30 characters long, so a
  // change to kFAQTitle needs a new location.
  ui::Rect word = label->rectForCharacterRange(kUnderlineLocation, kUnderlineLength, &baseline);
  double size = label->font() ? label->font()->pointSize() : 17;
  if (auto title = label->attributedText(); title && !title->runs().empty() && title->runs().front().attributes.font)
    size = title->runs().front().attributes.font->pointSize();
  // A 20-point title drawn at 0.8 gives 1.6, rounded to 2; a result that rounds to 0 is raised to
  // 1.
  double below = std::max(1.0, std::round(0.1 * size * label->fontScaleToFitRect(label->bounds())));
  ui::Rect frame = label->frame();
  faqUnderline()->setFrame({frame.origin.x + word.x(), frame.origin.y + baseline + below, word.width(), 1});
}

// Read when a view is first built, so a later change of colour does not reach views that already
// exist.
std::optional<ui::Color> SettingsMVPDPickerCollectionViewFooter::footerLabelTextColor() {
  return ZelvorColors::settingsMVPDLabelFontColor();
}
std::optional<ui::Color> ContextMVPDPickerCollectionViewFooter::footerLabelTextColor() {
  return ZelvorColors::contextMVPDLabelFontColor();
}
std::optional<ui::Color> LiveMVPDPickerCollectionViewFooter::footerLabelTextColor() {
  return ZelvorColors::liveMVPDFooterLabelFontColor();
}
