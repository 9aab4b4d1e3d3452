#include "browse/TrayViewRowTitleLabel.h"

#include "config/ServiceCallDM.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "shell/MinimumLineSpacing.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <cctype>

using namespace ui;

std::shared_ptr<TrayViewRowTitleLabel> TrayViewRowTitleLabel::initWithTextTextColorBackgroundColor(
    const std::optional<std::string>& text, const std::optional<Color>& textColor,
    const std::optional<Color>& backgroundColor) {
  auto label = std::make_shared<TrayViewRowTitleLabel>();
  auto color = textColor ? textColor : ZelvorColors::trayRowTitleDefaultColor();
  if (color) label->setTextColor(*color);
  label->setNumberOfLines(2);
  label->setFont(ZelvorFonts::trayRowTitleFont());
  if (text) {
    std::string upper = *text;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ServiceCallDM::getBrand() == 0 && label->font()) {
      TextAttributes attributes;
      attributes.font = label->font();
      if (color) attributes.foregroundColor = *color;
      auto attributed = AttributedString::initWithStringAttributes(upper, attributes);
      MinimumLineSpacing::removeLineSpacingForFontWithAlignment(attributed, *label->font(), TextAlignment::Center);
      label->setAttributedText(attributed);
    } else {
      label->setText(upper);
      label->setTextAlignment(TextAlignment::Center);
    }
  }
  label->setBackgroundColor(backgroundColor ? backgroundColor : ZelvorColors::trayRowTitleDefaultBackgroundColor());
  return label;
}

Rect TrayViewRowTitleLabel::textRectForRect(const Rect& r) {
  if (ServiceCallDM::getBrand() == 1) return {r.minX() + 10, r.minY(), r.width() - 30, r.height()};
  return {r.minX() + 10, r.minY(), r.width() - 20, r.height()};
}

void TrayViewRowTitleLabel::drawTextInRect(const Rect& rect, GraphicsContext& context) {
  if (ServiceCallDM::getBrand() == 1) drawIndicatorWithRect(rect, context);
  Label::drawTextInRect(textRectForRect(rect), context);
}

void TrayViewRowTitleLabel::drawIndicatorWithRect(const Rect& r, GraphicsContext& context) {
  auto fill = ZelvorColors::defaultBackgroundColor();
  if (!fill) return;
  BezierPath notch;
  notch.moveToPoint({r.maxX(), r.midY() - 10});
  notch.addLineToPoint({r.maxX() - 10, r.midY()});
  notch.addLineToPoint({r.maxX(), r.midY() + 10});
  notch.closePath();
  context.saveGState();
  context.setFillColor(*fill);
  context.fillPath(notch);
  context.restoreGState();
}
