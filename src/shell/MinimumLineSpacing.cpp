/*
 * Derives a line height and a baseline shift from a font's metrics and applies both to the whole
 * attributed text in place.
 */
#include "shell/MinimumLineSpacing.h"

// With point size 20, ascender 19 and cap height 14 this gives 20 - 19 + 14 + 7 = 22, and the
// baseline offset is 14 - 19 + 3.5 = -1.5.
double MinimumLineSpacing::lineHeightForFont(const ui::Font& font) {
  return font.pointSize() - font.ascender() + font.capHeight() + 7;
}

double MinimumLineSpacing::baselineOffsetForFont(const ui::Font& font) { return font.capHeight() - font.ascender() + 3.5; }

void MinimumLineSpacing::removeLineSpacingForFontWithAlignment(ui::AttributedString& text, const ui::Font& font,
                                                               ui::TextAlignment alignment) {
  ui::ParagraphStyle style;
  style.minimumLineHeight = lineHeightForFont(font);
  // Equal minimum and maximum fix the height, so no tall glyph can stretch its line.
  style.maximumLineHeight = style.minimumLineHeight;
  style.alignment = alignment;
  ui::TextAttributes paragraph;
  paragraph.paragraphStyle = style;
  text.addAttributesRange(paragraph, 0, text.length());
  ui::TextAttributes baseline;
  baseline.baselineOffset = baselineOffsetForFont(font);
  text.addAttributesRange(baseline, 0, text.length());
}

void MinimumLineSpacing::removeLineSpacingForFont(ui::AttributedString& text, const ui::Font& font) {
  removeLineSpacingForFontWithAlignment(text, font, ui::TextAlignment::Left);
}
