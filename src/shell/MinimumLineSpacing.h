#pragma once
// Tightens the lines of an attributed text set in one font: a fixed line height of
// pointSize - ascender + capHeight + 7 and a baseline offset of capHeight - ascender + 3.5 points, so that
// lines sit close together under their cap height.

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"

class MinimumLineSpacing {
 public:
  static void removeLineSpacingForFontWithAlignment(ui::AttributedString& text, const ui::Font& font,
                                                    ui::TextAlignment alignment);
  static void removeLineSpacingForFont(ui::AttributedString& text, const ui::Font& font);
  // The two values, for a font's metrics.
  static double lineHeightForFont(const ui::Font& font);
  static double baselineOffsetForFont(const ui::Font& font);
};
