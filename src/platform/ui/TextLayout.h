#pragma once
// Internal to the view toolkit: measuring and drawing text with Pango. One Pango context at 72 dpi, so that one
// Pango point is one of our points, with hinting off so that sizes do not depend on the output scale.

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"

#include <memory>

typedef struct _PangoContext PangoContext;

namespace ui {

class GraphicsContext;

PangoContext* textPangoContext();

struct TextLayoutSpec {
  AttributedString text;
  std::shared_ptr<Font> font;  // for bytes without a font run
  Color color = Color::blackColor();
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
  long numberOfLines = 1;  // 0: as many as needed
  double width = 0;        // <= 0: no limit (one line per paragraph)
};

// The size of the laid-out text, rounded up to whole points.
Size measureText(const TextLayoutSpec& spec);
// Draws the text with its top-left at rect's origin, wrapped in rect's width.
void drawText(const TextLayoutSpec& spec, GraphicsContext& context, const Rect& rect);
// The byte offset of the character under (or nearest to) a point given relative to the text's top-left.
size_t characterIndexAtPoint(const TextLayoutSpec& spec, Point point);
// Where the bytes [start, end) are laid out, relative to the text's top-left: the box of their characters (on
// the line of the first one) and the baseline of that line. An empty or out-of-range span gives a zero rect.
struct TextSpanGeometry {
  Rect rect;
  double baseline = 0;
};
TextSpanGeometry spanGeometry(const TextLayoutSpec& spec, size_t start, size_t end);
// Where a caret before the byte at index stands, relative to the text's top-left: a zero-width rect as tall as
// its line, on the line that wrapping (soft or at a newline) puts that position on.
Rect caretRect(const TextLayoutSpec& spec, size_t index);

}  // namespace ui
