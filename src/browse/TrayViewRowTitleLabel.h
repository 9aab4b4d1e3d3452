#pragma once
// The title of a tray row, in upper case and the brand's font and colours; drawn with a margin at each end
// and, on the second brand, a small notch at its end (the top of the rotated title column). A word longer
// than a line (a short row on a phone) makes the font smaller until it fits, instead of being cut in two.

#include "platform/ui/Label.h"

#include <optional>
#include <string>

class TrayViewRowTitleLabel : public ui::Label {
 public:
  static std::shared_ptr<TrayViewRowTitleLabel> initWithTextTextColorBackgroundColor(
      const std::optional<std::string>& text, const std::optional<ui::Color>& textColor,
      const std::optional<ui::Color>& backgroundColor);
  std::string className() const override { return "TrayViewRowTitleLabel"; }

  // The rectangle the text is drawn in, inside the given one.
  static ui::Rect textRectForRect(const ui::Rect& rect);
  void drawTextInRect(const ui::Rect& rect, ui::GraphicsContext& context) override;
  bool drawingKey(ui::DrawingKey& key) const override;
  void drawIndicatorWithRect(const ui::Rect& rect, ui::GraphicsContext& context);
  void layoutSubviews() override;

  // The font's size scaled so that the longest word of text fits in width (never larger than the font).
  static double pointSizeFittingWordsInWidth(const std::string& text, const std::shared_ptr<ui::Font>& font,
                                             double width);

 private:
  void applyTitle(const std::shared_ptr<ui::Font>& font);
  std::string title_;
  std::optional<ui::Color> titleColor_;
  std::shared_ptr<ui::Font> baseFont_;
  double fittedWidth_ = -1;
};
