#pragma once
// A read-only text view: plain or attributed text, font, colour, alignment, number of lines and truncation.
// Its natural size comes from the font metrics of the laid-out text (rounded up to whole points); the text is
// drawn centred vertically in the bounds, as labels do.

#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class Label : public View {
 public:
  Label();
  explicit Label(const Rect& frame);
  std::string className() const override { return "Label"; }

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  // Set: the attributed text replaces text, font and colour for drawing; reading text gives its string.
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(const std::optional<AttributedString>& text);
  std::shared_ptr<Font> font() const { return font_; }
  void setFont(std::shared_ptr<Font> font);  // null restores the default (system 17)
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a);
  long numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(long n);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode m);
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double w);
  // With it the text shrinks (not below the minimum factor, when one is set) until it fits: one line in the
  // width, or, with several lines, wrapped in the width within the number of lines and the height.
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool v) { adjustsFontSize_ = v; setNeedsDisplay(); }
  double minimumScaleFactor() const { return minimumScaleFactor_; }
  void setMinimumScaleFactor(double v) { minimumScaleFactor_ = v; setNeedsDisplay(); }
  // The factor the fonts are scaled by to draw the text in rect: 1 unless the label shrinks its text to fit.
  double fontScaleToFitRect(const Rect& rect) const;
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v) { enabled_ = v; setNeedsDisplay(); }
  std::optional<Color> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> c) { shadowColor_ = c; }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size s) { shadowOffset_ = s; }

  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override;
  // The rectangle the text takes inside bounds, for at most `lines` lines (0: no limit).
  virtual Rect textRectForBoundsLimitedToNumberOfLines(const Rect& bounds, long lines) const;
  // Draws the text in rect (subclasses inset it or draw around it).
  virtual void drawTextInRect(const Rect& rect, GraphicsContext& context);
  void drawRect(const Rect& rect, GraphicsContext& context) override;
  bool drawingKey(DrawingKey& key) const override;
  // The byte offset in text() of the character nearest to a point in the label's coordinates, as drawn.
  size_t characterIndexAtPoint(Point point) const;
  // Where the bytes [location, location + length) of text() are drawn in the bounds (label coordinates, with
  // the font the text is drawn in), and the baseline of their line; a span running onto a second line stops
  // at the end of the first. `baseline` may be null.
  Rect rectForCharacterRange(size_t location, size_t length, double* baseline = nullptr) const;

 protected:
  void describeProperties(std::string& out) const override;
  // Everything the label's own text drawing depends on, for subclasses whose drawingKey adds what they draw
  // besides.
  void addTextDrawingKey(DrawingKey& key) const;

 private:
  struct TextLayoutSpec spec(double width, long lines) const;
  // The text description the label draws with in rect: its width, and its fonts scaled to fit when the label
  // adjusts them.
  struct TextLayoutSpec drawnSpec(const Rect& rect) const;
  // That description's text laid out in the rect, centred vertically as drawn.
  Rect drawnTextRect(const struct TextLayoutSpec& s, const Rect& rect) const;
  void textChanged();
  std::string text_;
  std::optional<AttributedString> attributed_;
  std::shared_ptr<Font> font_;
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  long numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  double preferredMaxLayoutWidth_ = 0;
  bool adjustsFontSize_ = false;
  double minimumScaleFactor_ = 0;
  bool enabled_ = true;
  std::optional<Color> shadowColor_;
  Size shadowOffset_{0, -1};
};

}  // namespace ui
