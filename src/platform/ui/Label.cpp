/*
 * Measures, shrinks and draws a read-only text. The setters store the properties and ask for a
 * redraw, and for a new natural size where it may change. Measuring and drawing both start from
 * spec(), which packs the properties into one layout description. Drawing, hit testing and range
 * lookup go on through drawnSpec(), which scales the fonts to fit, and drawnTextRect(), which
 * centres the result vertically, so positions reported for characters match the drawn ones.
 */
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
  // Wrapping, the shrink factor and the vertical centring all depend on the bounds, so a resize
  // has to draw the text again.
  setContentMode(ViewContentMode::Redraw);
}

void Label::textChanged() {
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void Label::setText(const std::string& text) {
  text_ = text;
  // spec() prefers the attributed text, so leaving it set would keep the old text on screen.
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
  // Negative counts become 0, which means no limit.
  numberOfLines_ = std::max(0l, n);
  textChanged();
}

void Label::setLineBreakMode(LineBreakMode m) {
  lineBreakMode_ = m;
  textChanged();
}

void Label::setPreferredMaxLayoutWidth(double w) {
  // An unchanged width returns early so that setting it repeatedly during layout does not
  // invalidate the size again. Drawing wraps in the bounds, so no redraw is asked for.
  if (w == preferredMaxLayoutWidth_) return;
  preferredMaxLayoutWidth_ = w;
  invalidateIntrinsicContentSize();
}

TextLayoutSpec Label::spec(double width, long lines) const {
  TextLayoutSpec s;
  s.text = attributed_ ? *attributed_ : AttributedString(text_);
  s.font = font_;
  // A disabled label keeps 45% of its colour's alpha: 0.8 becomes 0.36.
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
  // Without a preferred width the text wraps in the current bounds, so the natural height of a
  // multi-line label can change with its width.
  if (numberOfLines_ != 1) width = preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : bounds().width();
  return measureText(spec(width, numberOfLines_));
}

namespace {

// The text description with every font (its own and those of the text's runs) scaled by factor.
TextLayoutSpec scaled(const TextLayoutSpec& s, double factor) {
  if (factor == 1) return s;
  TextLayoutSpec out = s;
  if (s.font)
    if (auto f = s.font->fontWithSize(s.font->pointSize() * factor)) out.font = f;
  // The text is rebuilt run by run, with the same ranges, so the caller's description keeps its
  // unscaled fonts.
  AttributedString text(s.text.string());
  for (const auto& run : s.text.runs()) {
    TextAttributes a = run.attributes;
    if (a.font)
      if (auto f = a.font->fontWithSize(a.font->pointSize() * factor)) a.font = f;
    text.addAttributesRange(a, run.location, run.length);
  }
  out.text = text;
  return out;
}

// Several lines fit when the text wrapped in the width needs no more than the lines allowed (the height of the
// first `lines` lines is the height of them all) and no more than the height (when there is one).
bool fitsWrapped(const TextLayoutSpec& s, double height) {
  TextLayoutSpec all = s;
  all.numberOfLines = 0;
  double whole = measureText(all).height;
  // With two lines allowed at 20 points each, text that wraps to three measures 60 against 40 and
  // does not fit. The half point absorbs rounding.
  if (s.numberOfLines > 0 && whole > measureText(s).height + 0.5) return false;
  return height <= 0 || whole <= height + 0.5;
}

}  // namespace

double Label::fontScaleToFitRect(const Rect& rect) const {
  if (!adjustsFontSize_ || !font_ || text_.empty() || rect.width() <= 0) return 1;
  if (numberOfLines_ == 1) {
    // One line: the width of the whole text against the width offered.
    Size natural = measureText(spec(0, 1));
    if (natural.width <= rect.width() || natural.width <= 0) return 1;
    // Text 200 wide in a width of 100 gives 0.5; a minimum of 0.8 wins over that, and the text
    // then stays wider than the rect.
    return std::max(minimumScaleFactor_, rect.width() / natural.width);
  }
  TextLayoutSpec s = spec(rect.width(), numberOfLines_);
  if (fitsWrapped(s, rect.height())) return 1;
  // Without a minimum the text may go down to a one-point font.
  double low = std::min(1.0, std::max(minimumScaleFactor_, 1 / font_->pointSize()));
  // A 17-point font without a minimum starts from 1/17, about 0.059. When even the lowest factor
  // does not fit there is nothing to search, and that factor is used anyway.
  if (!fitsWrapped(scaled(s, low), rect.height())) return low;
  double high = 1;  // low fits, high does not
  // Each pass halves a gap that starts below 1, so nine passes bring it under 0.002; the count of
  // 12 is only a backstop.
  for (int i = 0; i < 12 && high - low > 0.002; ++i) {
    double mid = (low + high) / 2;
    (fitsWrapped(scaled(s, mid), rect.height()) ? low : high) = mid;
  }
  // The lower end is returned because it is the one known to fit.
  return low;
}

TextLayoutSpec Label::drawnSpec(const Rect& rect) const {
  return scaled(spec(rect.width(), numberOfLines_), fontScaleToFitRect(rect));
}

Rect Label::drawnTextRect(const TextLayoutSpec& s, const Rect& rect) const {
  // Capping the height at the rect's makes overlong text start at the top edge instead of above
  // it. Otherwise the offset is floored to whole points: 19 in 40 gives 10, not 10.5.
  double h = std::min(measureText(s).height, rect.height());
  return Rect(rect.x(), rect.y() + std::floor((rect.height() - h) / 2), rect.width(), h);
}

size_t Label::characterIndexAtPoint(Point point) const {
  if (text_.empty()) return 0;
  TextLayoutSpec s = drawnSpec(bounds());
  Rect r = drawnTextRect(s, bounds());
  // The layout works from the text's own corner, so the point is shifted first. The ui:: prefix is
  // needed because this method hides the free function of the same name.
  return ui::characterIndexAtPoint(s, Point{point.x - r.x(), point.y - r.y()});
}

Rect Label::rectForCharacterRange(size_t location, size_t length, double* baseline) const {
  // Set before the early return, so the caller never reads an unset baseline.
  if (baseline) *baseline = 0;
  if (text_.empty() || location >= text_.size()) return {};
  TextLayoutSpec s = drawnSpec(bounds());
  Rect r = drawnTextRect(s, bounds());
  // Clamping the length before adding it keeps a huge length from overflowing: at location 40 of
  // 44 bytes, a length of 100 ends at 44.
  TextSpanGeometry g = spanGeometry(s, location, location + std::min(length, text_.size() - location));
  if (baseline) *baseline = r.y() + g.baseline;
  return g.rect.offsetBy(r.x(), r.y());
}

Rect Label::textRectForBoundsLimitedToNumberOfLines(const Rect& b, long lines) const {
  if (text_.empty()) return Rect(b.origin, {0, 0});
  Size s = measureText(spec(b.width(), lines));
  return Rect(b.origin, {std::min(s.width, b.width()), std::min(s.height, b.height())});
}

void Label::drawTextInRect(const Rect& rect, GraphicsContext& context) {
  TextLayoutSpec s = drawnSpec(rect);
  Rect r = drawnTextRect(s, rect);
  if (shadowColor_) {
    TextLayoutSpec shadow = s;
    shadow.color = *shadowColor_;
    shadow.text = AttributedString(s.text.string());
    // The shadow goes first so that the text lies over it.
    drawText(shadow, context, r.offsetBy(shadowOffset_.width, shadowOffset_.height));
  }
  drawText(s, context, r);
}

void Label::drawRect(const Rect&, GraphicsContext& context) { drawTextInRect(bounds(), context); }

bool Label::drawingKey(DrawingKey& key) const {
  // Subclasses draw with their own insets and state: only a plain label knows all its drawing depends on.
  if (typeid(*this) != typeid(Label)) return false;
  addTextDrawingKey(key);
  return true;
}

// A property that changes the drawing must be added here too, or two different drawings could
// share a key. The preferred width is left out because it affects only measuring.
void Label::addTextDrawingKey(DrawingKey& key) const {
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
      // The flag after the value tells an offset of 0 from none at all; kern does the same.
      key.add(a.baselineOffset.value_or(0)).add(a.baselineOffset.has_value());
      key.add(a.kern.value_or(0)).add(a.kern.has_value());
    }
  }
}

void Label::describeProperties(std::string& out) const {
  out += " text=\"" + text_ + "\"";
  if (font_) {
    char buf[64];
    // snprintf cuts a long font name to the buffer, which shortens the description but cannot
    // overrun it.
    std::snprintf(buf, sizeof buf, " font=%s/%g", font_->fontName().c_str(), font_->pointSize());
    out += buf;
  }
  if (numberOfLines_ != 1) out += " lines=" + std::to_string(numberOfLines_);
}

}  // namespace ui
