/*
 * Makes a tray title in upper case, centred on at most two lines, and fits its font to the width
 * the label gets. The factory keeps the text, colour and full-size font; each layout at a new
 * width measures the longest word and applies the title again if the point size has to change.
 * Measuring and drawing share textRectForRect(), so the width that was fitted is the width that is
 * drawn. The brand decides the inset, the line spacing and whether a notch is drawn.
 */
#include "browse/TrayViewRowTitleLabel.h"

#include "config/ServiceCallDM.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/DrawingKey.h"
#include "platform/ui/GraphicsContext.h"
#include "shell/MinimumLineSpacing.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <typeinfo>

using namespace ui;

std::shared_ptr<TrayViewRowTitleLabel> TrayViewRowTitleLabel::initWithTextTextColorBackgroundColor(
    const std::optional<std::string>& text, const std::optional<Color>& textColor,
    const std::optional<Color>& backgroundColor) {
  auto label = std::make_shared<TrayViewRowTitleLabel>();
  auto color = textColor ? textColor : ZelvorColors::trayRowTitleDefaultColor();
  if (color) label->setTextColor(*color);
  label->setNumberOfLines(2);
  label->setFont(ZelvorFonts::trayRowTitleFont());
  // The full-size font is kept apart from the current one, so that a later, wider layout can
  // return to it.
  label->baseFont_ = label->font();
  label->titleColor_ = color;
  if (text) {
    std::string upper = *text;
    // toupper() is undefined for negative values, hence the cast to unsigned char first. It works
    // byte by byte.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    label->title_ = upper;
    label->applyTitle(label->font());
  }
  label->setBackgroundColor(backgroundColor ? backgroundColor : ZelvorColors::trayRowTitleDefaultBackgroundColor());
  return label;
}

void TrayViewRowTitleLabel::applyTitle(const std::shared_ptr<Font>& font) {
  if (font) setFont(font);
  // Brand 0 needs an attributed string to take the line spacing out, so font, colour and alignment
  // are handed over with the text.
  if (ServiceCallDM::getBrand() == 0 && font) {
    TextAttributes attributes;
    attributes.font = font;
    if (titleColor_) attributes.foregroundColor = *titleColor_;
    auto attributed = AttributedString::initWithStringAttributes(title_, attributes);
    MinimumLineSpacing::removeLineSpacingForFontWithAlignment(attributed, *font, TextAlignment::Center);
    setAttributedText(attributed);
  } else {
    setText(title_);
    setTextAlignment(TextAlignment::Center);
  }
}

// Splits at spaces and scales by the widest word. With a 20-point font, a width of 50 and a widest
// word of 70, the ratio gives 14.28, cut to 14.2, less 0.1: 14.1. A width of 0 or less, as before
// the first layout, leaves the size as it is.
double TrayViewRowTitleLabel::pointSizeFittingWordsInWidth(const std::string& text, const std::shared_ptr<Font>& font,
                                                           double width) {
  if (!font) return 0;
  double size = font->pointSize();
  if (width <= 0) return size;
  Label probe;
  probe.setFont(font);
  double widest = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      probe.setText(text.substr(start, end - start));
      widest = std::max(widest, probe.intrinsicContentSize().width);
    }
    start = end + 1;
  }
  if (widest <= width) return size;
  // Measured sizes are whole points: a little under the exact ratio keeps the word on its line.
  return std::floor(size * width / widest * 10) / 10 - 0.1;
}

void TrayViewRowTitleLabel::layoutSubviews() {
  Label::layoutSubviews();
  double width = textRectForRect(bounds()).width();
  // Skips widths already fitted; the initial -1 lets the first layout through. Fitting starts from
  // baseFont_, never from the current font, or each narrower layout would shrink an already
  // shrunken size.
  if (title_.empty() || !baseFont_ || width == fittedWidth_) return;
  fittedWidth_ = width;
  double size = pointSizeFittingWordsInWidth(title_, baseFont_, width);
  auto wanted = size < baseFont_->pointSize() ? baseFont_->fontWithSize(size) : baseFont_;
  if (wanted && (!font() || font()->pointSize() != wanted->pointSize())) applyTitle(wanted);
}

Rect TrayViewRowTitleLabel::textRectForRect(const Rect& r) {
  // Brand 1 gives up 10 points more at the end, the depth of the notch: a width of 80 leaves 50
  // for text, against 60 elsewhere.
  if (ServiceCallDM::getBrand() == 1) return {r.minX() + 10, r.minY(), r.width() - 30, r.height()};
  return {r.minX() + 10, r.minY(), r.width() - 20, r.height()};
}

void TrayViewRowTitleLabel::drawTextInRect(const Rect& rect, GraphicsContext& context) {
  if (ServiceCallDM::getBrand() == 1) drawIndicatorWithRect(rect, context);
  Label::drawTextInRect(textRectForRect(rect), context);
}

bool TrayViewRowTitleLabel::drawingKey(DrawingKey& key) const {
  // A subclass may draw more than this key describes, so it gets none.
  if (typeid(*this) != typeid(TrayViewRowTitleLabel)) return false;
  addTextDrawingKey(key);
  // The brand decides the text's inset and the notch, drawn in the default background colour.
  key.add(long(ServiceCallDM::getBrand())).add(ZelvorColors::defaultBackgroundColor());
  return true;
}

void TrayViewRowTitleLabel::drawIndicatorWithRect(const Rect& r, GraphicsContext& context) {
  auto fill = ZelvorColors::defaultBackgroundColor();
  if (!fill) return;
  BezierPath notch;
  // A triangle pointing inwards from the end: in a 100 by 40 rectangle its corners are (100, 10),
  // (90, 20) and (100, 30).
  notch.moveToPoint({r.maxX(), r.midY() - 10});
  notch.addLineToPoint({r.maxX() - 10, r.midY()});
  notch.addLineToPoint({r.maxX(), r.midY() + 10});
  notch.closePath();
  // The text is drawn afterwards in the same context, so the fill colour must not stay set.
  context.saveGState();
  context.setFillColor(*fill);
  context.fillPath(notch);
  context.restoreGState();
}
