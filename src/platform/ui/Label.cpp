#include "platform/ui/Label.h"

#include "platform/ui/DrawingKey.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace ui {

Label::Label() : Label(Rect()) {}

Label::Label(const Rect& frame) : View(frame) {
  font_ = Font::systemFontOfSize(17);
  setOpaque(false);
  setUserInteractionEnabled(false);
  // Labels hug their text a little more than plain views.
  setContentHuggingPriorityForAxis(251, LayoutConstraintAxis::Horizontal);
  setContentHuggingPriorityForAxis(251, LayoutConstraintAxis::Vertical);
  setContentMode(ViewContentMode::Redraw);
}

void Label::textChanged() {
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void Label::setText(const std::string& text) {
  text_ = text;
  attributed_.reset();
  textChanged();
}

void Label::setAttributedText(const std::optional<AttributedString>& t) {
  attributed_ = t;
  text_ = t ? t->string() : std::string();
  textChanged();
}

void Label::setFont(std::shared_ptr<Font> f) {
  font_ = f ? std::move(f) : Font::systemFontOfSize(17);
  textChanged();
}

void Label::setTextColor(const Color& c) {
  textColor_ = c;
  setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment a) {
  alignment_ = a;
  setNeedsDisplay();
}

void Label::setNumberOfLines(long n) {
  numberOfLines_ = std::max(0l, n);
  textChanged();
}

void Label::setLineBreakMode(LineBreakMode m) {
  lineBreakMode_ = m;
  textChanged();
}

void Label::setPreferredMaxLayoutWidth(double w) {
  if (w == preferredMaxLayoutWidth_) return;
  preferredMaxLayoutWidth_ = w;
  invalidateIntrinsicContentSize();
}

TextLayoutSpec Label::spec(double width, long lines) const {
  TextLayoutSpec s;
  s.text = attributed_ ? *attributed_ : AttributedString(text_);
  s.font = font_;
  s.color = enabled_ ? textColor_ : textColor_.colorWithAlphaComponent(textColor_.alpha * 0.45);
  s.alignment = alignment_;
  s.lineBreakMode = lineBreakMode_;
  s.numberOfLines = lines;
  s.width = width;
  return s;
}

Size Label::sizeThatFits(Size size) const {
  // One line measures the whole text; more lines wrap in the width offered.
  double width = numberOfLines_ == 1 ? 0 : size.width;
  if (text_.empty()) return {0, 0};
  return measureText(spec(width, numberOfLines_));
}

Size Label::intrinsicContentSize() const {
  if (text_.empty()) return {0, 0};
  double width = 0;
  if (numberOfLines_ != 1) width = preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : bounds().width();
  return measureText(spec(width, numberOfLines_));
}

size_t Label::characterIndexAtPoint(Point point) const {
  if (text_.empty()) return 0;
  Rect b = bounds();
  TextLayoutSpec s = spec(b.width(), numberOfLines_);
  // The text is drawn centred vertically, as drawTextInRect places it.
  double h = std::min(measureText(s).height, b.height());
  double top = b.y() + std::floor((b.height() - h) / 2);
  return ui::characterIndexAtPoint(s, Point{point.x - b.x(), point.y - top});
}

Rect Label::textRectForBoundsLimitedToNumberOfLines(const Rect& b, long lines) const {
  if (text_.empty()) return Rect(b.origin, {0, 0});
  Size s = measureText(spec(b.width(), lines));
  return Rect(b.origin, {std::min(s.width, b.width()), std::min(s.height, b.height())});
}

void Label::drawTextInRect(const Rect& rect, GraphicsContext& context) {
  TextLayoutSpec s = spec(rect.width(), numberOfLines_);
  if (adjustsFontSize_ && numberOfLines_ == 1 && font_) {
    // Shrink (down to the minimum factor) until one line fits the width.
    Size natural = measureText(spec(0, 1));
    if (natural.width > rect.width() && natural.width > 0) {
      double factor = std::max(minimumScaleFactor_, rect.width() / natural.width);
      if (auto smaller = font_->fontWithSize(font_->pointSize() * factor)) s.font = smaller;
    }
  }
  Size used = measureText(s);
  double h = std::min(used.height, rect.height());
  Rect r(rect.x(), rect.y() + std::floor((rect.height() - h) / 2), rect.width(), h);
  if (shadowColor_) {
    TextLayoutSpec shadow = s;
    shadow.color = *shadowColor_;
    shadow.text = AttributedString(s.text.string());
    drawText(shadow, context, r.offsetBy(shadowOffset_.width, shadowOffset_.height));
  }
  drawText(s, context, r);
}

void Label::drawRect(const Rect&, GraphicsContext& context) { drawTextInRect(bounds(), context); }

bool Label::drawingKey(DrawingKey& key) const {
  // Subclasses draw with their own insets and state: only a plain label knows all its drawing depends on.
  if (typeid(*this) != typeid(Label)) return false;
  key.add(bounds()).add(text_).addObject(font_).add(textColor_).add(enabled_).add(long(alignment_));
  key.add(long(lineBreakMode_)).add(numberOfLines_).add(adjustsFontSize_).add(minimumScaleFactor_);
  key.add(shadowColor_).add(shadowOffset_).add(attributed_.has_value());
  if (attributed_) {
    key.add(attributed_->string());
    for (const auto& run : attributed_->runs()) {
      const TextAttributes& a = run.attributes;
      key.add(long(run.location)).add(long(run.length)).addObject(a.font).add(a.foregroundColor);
      key.add(a.paragraphStyle.has_value());
      if (const auto& p = a.paragraphStyle) {
        key.add(long(p->alignment)).add(long(p->lineBreakMode)).add(p->lineSpacing).add(p->minimumLineHeight);
        key.add(p->maximumLineHeight);
      }
      key.add(a.baselineOffset.value_or(0)).add(a.baselineOffset.has_value());
      key.add(a.kern.value_or(0)).add(a.kern.has_value());
    }
  }
  return true;
}

void Label::describeProperties(std::string& out) const {
  out += " text=\"" + text_ + "\"";
  if (font_) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " font=%s/%g", font_->fontName().c_str(), font_->pointSize());
    out += buf;
  }
  if (numberOfLines_ != 1) out += " lines=" + std::to_string(numberOfLines_);
}

}  // namespace ui
