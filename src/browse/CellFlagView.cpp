/*
 * Shows a short text as a badge and works out the size that text needs. The subviews are built
 * once, by whichever accessor, sizing or layout call comes first. preferredSize and layoutSubviews
 * share their paddings, so a change to one form's numbers has to be made in both.
 */
#include "browse/CellFlagView.h"

#include "config/ServiceCallDM.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <cmath>

using namespace ui;

CellFlagView::CellFlagView(std::optional<std::string> backgroundImageName)
    : backgroundImageName_(std::move(backgroundImageName)) {
  // Nothing in this class unhides the badge; its owner does that.
  setHidden(true);
  setBackgroundColor(ZelvorColors::tileFlagBackgroundColor());
}

std::shared_ptr<CellFlagView> CellFlagView::initWithBackgroundImageName(const std::optional<std::string>& name) {
  return std::make_shared<CellFlagView>(name);
}

void CellFlagView::build() {
  if (built_) return;
  built_ = true;
  if (backgroundImageName_) {
    // The picture is added before the label so that the label is drawn over it.
    backgroundImageView_ = std::make_shared<ImageView>(Image::imageNamed(*backgroundImageName_));
    backgroundImageView_->setBackgroundColor(Color::clearColor());
    addSubview(backgroundImageView_);
  }
  label_ = std::make_shared<Label>();
  label_->setTextAlignment(TextAlignment::Center);
  if (auto c = ZelvorColors::tileFlagLabelColor()) label_->setTextColor(*c);
  label_->setFont(ZelvorFonts::tileFlagLabelFont());
  addSubview(label_);
}

std::shared_ptr<Label> CellFlagView::label() {
  build();
  return label_;
}

std::shared_ptr<ImageView> CellFlagView::backgroundImageView() {
  build();
  return backgroundImageView_;
}

std::string CellFlagView::text() { return label()->text(); }

void CellFlagView::setText(const std::string& text) {
  label()->setText(text);
  setNeedsLayout();
  // The badge's preferred size changes with its text, so the parent has to lay out again as well.
  if (auto parent = superview()) parent->setNeedsLayout();
}

std::shared_ptr<Font> CellFlagView::font() { return label()->font(); }
void CellFlagView::setFont(std::shared_ptr<Font> font) { label()->setFont(std::move(font)); }

Size CellFlagView::preferredSize() {
  build();
  Size text = label_->intrinsicContentSize();
  if (backgroundImageView_) {
    // Room for the text and the picture's pointed end, which takes a third of the text's width again.
    double height = backgroundImageView_->image() ? backgroundImageView_->image()->size().height : text.height;
    // A text 60 wide gives 60 + 40 = 100. Without a loaded image the height falls back to the
    // text's.
    return {std::ceil(text.width + text.width / 1.5), height};
  }
  if (ServiceCallDM::getBrand() == 2) return {text.width + 16, text.height + 10};
  return {text.width + 10, text.height};
}

void CellFlagView::layoutSubviews() {
  build();
  Rect b = bounds();
  Size text = label_->intrinsicContentSize();
  double trailing = 5, centreShift = 0;
  if (backgroundImageView_) {
    backgroundImageView_->setFrame(b);
    trailing = 10;
  } else if (ServiceCallDM::getBrand() == 2) {
    trailing = 11;
    centreShift = 2.5;
  }
  // The label is placed from the right edge. On the third brand the 16 extra points split into 5
  // on the left and 11 on the right, and the 10 extra in height into 7.5 above and 2.5 below.
  label_->setFrame({b.width() - trailing - text.width, (b.height() - text.height) / 2 + centreShift, text.width,
                    text.height});
}
