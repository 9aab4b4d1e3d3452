/*
 * Turns a TextLayoutSpec into a Pango layout and reads sizes, drawings, caret places, hit tests
 * and span boxes from it. Each public function builds its own layout through makeLayout and
 * releases it before returning, so the one thing shared between calls is the Pango context.
 * Answers about the same text agree only when the specs do, the width above all, since it decides
 * where lines wrap. Indices are byte offsets, and Pango's integer units are divided by PANGO_SCALE
 * on the way out.
 */
#include "platform/ui/TextLayout.h"

#include "platform/ui/FontSystem.h"
#include "platform/ui/GraphicsContext.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

// Built on the first call and kept for the rest of the process; callers borrow the pointer and
// must not unref it. The font warm-up has to finish before the font map is made.
PangoContext* textPangoContext() {
  static PangoContext* ctx = [] {
    FontSystem::waitForWarmUp();
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* c = pango_font_map_create_context(map);
    g_object_unref(map);  // the context keeps the map
    // A 12 point font comes out 12 units high this way; at 96 dpi it would be 16.
    pango_cairo_context_set_resolution(c, 72);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(c, o);
    cairo_font_options_destroy(o);
    // Without this Pango would still round glyph positions to whole units, even with hinting off,
    // and the measured widths would shift with it.
    pango_context_set_round_glyph_positions(c, FALSE);
    return c;
  }();
  return ctx;
}

namespace {

// Maps a 0 to 1 channel to Pango's 16 bits: 0.5 * 65535 = 32767.5 rounds to 32768. The clamp comes
// first because a value above 1 would otherwise wrap round in the cast.
guint16 c16(double v) { return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

// The list takes ownership of the attribute. The range must be set before inserting, because the
// list sorts by start index; among equal starts the later insertion comes last and wins.
void insert(PangoAttrList* list, PangoAttribute* a, size_t start, size_t end) {
  a->start_index = guint(start);
  a->end_index = guint(end);
  pango_attr_list_insert(list, a);
}

// The caller owns the returned layout and must unref it. Whole-text attributes go in first and the
// runs after them, so that a run starting at byte 0 still overrides the defaults.
PangoLayout* makeLayout(const TextLayoutSpec& spec) {
  PangoLayout* layout = pango_layout_new(textPangoContext());
  const std::string& text = spec.text.string();
  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  auto font = spec.font ? spec.font : Font::systemFontOfSize(17);
  PangoFontDescription* base = pango_font_description_from_string(font->pangoDescription().c_str());
  pango_layout_set_font_description(layout, base);
  pango_font_description_free(base);

  PangoAttrList* attrs = pango_attr_list_new();
  insert(attrs, pango_attr_foreground_new(c16(spec.color.red), c16(spec.color.green), c16(spec.color.blue)), 0,
         text.size());
  if (spec.color.alpha < 1) insert(attrs, pango_attr_foreground_alpha_new(c16(spec.color.alpha)), 0, text.size());
  double lineHeight = font->lineHeight();
  for (auto& r : spec.text.runs()) {
    size_t s = r.location, e = r.location + r.length;
    const TextAttributes& a = r.attributes;
    if (a.font) {
      PangoFontDescription* d = pango_font_description_from_string(a.font->pangoDescription().c_str());
      insert(attrs, pango_attr_font_desc_new(d), s, e);
      pango_font_description_free(d);
      // The tallest font in use sets the natural line height that the paragraph style's limits are
      // applied to below.
      lineHeight = std::max(lineHeight, a.font->lineHeight());
    }
    if (a.foregroundColor) {
      const Color& c = *a.foregroundColor;
      insert(attrs, pango_attr_foreground_new(c16(c.red), c16(c.green), c16(c.blue)), s, e);
      // Set even for an opaque run: the base colour may have put a lower alpha on the whole text,
      // which the run has to override.
      insert(attrs, pango_attr_foreground_alpha_new(c16(c.alpha)), s, e);
    }
    if (a.baselineOffset) insert(attrs, pango_attr_rise_new(int(*a.baselineOffset * PANGO_SCALE)), s, e);
    if (a.kern) insert(attrs, pango_attr_letter_spacing_new(int(*a.kern * PANGO_SCALE)), s, e);
  }

  TextAlignment alignment = spec.alignment;
  LineBreakMode mode = spec.lineBreakMode;
  if (auto ps = spec.text.paragraphStyle()) {
    // Natural in the paragraph style means no choice, so the spec's alignment stands.
    if (ps->alignment != TextAlignment::Natural) alignment = ps->alignment;
    if (ps->lineSpacing > 0) pango_layout_set_spacing(layout, int(ps->lineSpacing * PANGO_SCALE));
    if (ps->minimumLineHeight > 0 || ps->maximumLineHeight > 0) {
      // The maximum is applied last and so beats the minimum: a natural height of 20 with minimum
      // 24 and maximum 22 gives 24, then 22. With just a maximum of 30, the height stays 20.
      double h = std::max(lineHeight, ps->minimumLineHeight);
      if (ps->maximumLineHeight > 0) h = std::min(h, ps->maximumLineHeight);
      insert(attrs, pango_attr_line_height_new_absolute(int(h * PANGO_SCALE)), 0, text.size());
    }
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);

  switch (alignment) {
    case TextAlignment::Center:
      pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
      break;
    case TextAlignment::Right:
      pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
      break;
    case TextAlignment::Justified:
      pango_layout_set_justify(layout, TRUE);
      break;
    default:
      pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
  }

  // With no width set Pango breaks lines at paragraph ends alone, and neither wrapping nor
  // truncation applies.
  if (spec.width > 0) {
    pango_layout_set_width(layout, int(spec.width * PANGO_SCALE));
    // Word-char wrapping falls back to breaking inside a word that is wider than the line by
    // itself.
    pango_layout_set_wrap(layout, mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    PangoEllipsizeMode ell = PANGO_ELLIPSIZE_NONE;
    if (mode == LineBreakMode::TruncateTail) ell = PANGO_ELLIPSIZE_END;
    if (mode == LineBreakMode::TruncateHead) ell = PANGO_ELLIPSIZE_START;
    if (mode == LineBreakMode::TruncateMiddle) ell = PANGO_ELLIPSIZE_MIDDLE;
    long lines = spec.numberOfLines;
    // Both conditions matter: ellipsizing with Pango's default height would cut every paragraph to
    // one line, even when numberOfLines is 0.
    if (ell != PANGO_ELLIPSIZE_NONE && lines > 0) {
      pango_layout_set_ellipsize(layout, ell);
      // A negative height is a line count, but Pango counts it per paragraph. Text with several
      // paragraphs can therefore still hold more lines than asked for, which is why callers go
      // through heightOfLines.
      pango_layout_set_height(layout, int(-lines));
    }
  }
  return layout;
}

// The height of the first n lines (all when n <= 0).
double heightOfLines(PangoLayout* layout, long n) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  int count = pango_layout_get_line_count(layout);
  if (n <= 0 || n >= count) return logical.height / double(PANGO_SCALE);
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  double bottom = 0;
  for (long i = 0; i < n; ++i) {
    int y0, y1;
    pango_layout_iter_get_line_yrange(it, &y0, &y1);
    bottom = y1 / double(PANGO_SCALE);
    if (!pango_layout_iter_next_line(it)) break;
  }
  pango_layout_iter_free(it);
  return bottom;
}

}  // namespace

Size measureText(const TextLayoutSpec& spec) {
  if (spec.text.string().empty()) return {0, 0};
  PangoLayout* layout = makeLayout(spec);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  double w = logical.width / double(PANGO_SCALE);
  double h = heightOfLines(layout, spec.numberOfLines);
  g_object_unref(layout);
  // A single character can be wider than the limit; the reported width still stays within it.
  if (spec.width > 0) w = std::min(w, spec.width);
  // The small subtraction keeps rounding noise from adding a point: 40.0000001 gives 40, while
  // 40.2 gives 41. A real excess is at least one Pango unit, far more than 1e-6.
  return {std::ceil(w - 1e-6), std::ceil(h - 1e-6)};
}

void drawText(const TextLayoutSpec& spec, GraphicsContext& context, const Rect& rect) {
  if (spec.text.string().empty()) return;
  TextLayoutSpec s = spec;
  // A width in the spec wins over the rect's, so the text wraps as it was measured.
  if (s.width <= 0) s.width = rect.width();
  PangoLayout* layout = makeLayout(s);
  cairo_t* cr = static_cast<cairo_t*>(context.cairo());
  cairo_save(cr);
  // Clips to the height of the allowed lines, hiding those past numberOfLines. The rect's own
  // height is not used, so a caller that wants the text cut at its box must clip first.
  cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), heightOfLines(layout, s.numberOfLines));
  cairo_clip(cr);
  cairo_move_to(cr, rect.x(), rect.y());
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

Rect caretRect(const TextLayoutSpec& spec, size_t index) {
  // An empty text still has one line for the caret to stand on: lay out a zero-width space instead.
  TextLayoutSpec s = spec;
  if (s.text.string().empty()) s.text = AttributedString("\u200b");
  index = std::min(index, spec.text.string().size());
  PangoLayout* layout = makeLayout(s);
  PangoRectangle strong;
  pango_layout_get_cursor_pos(layout, int(index), &strong, nullptr);
  g_object_unref(layout);
  double x = strong.x / double(PANGO_SCALE);
  // Keeps the caret inside the box when the position lies past the edge: x = 203 in a width of 200
  // becomes 200.
  if (spec.width > 0) x = std::clamp(x, 0.0, spec.width);
  return Rect{x, strong.y / double(PANGO_SCALE), 0, strong.height / double(PANGO_SCALE)};
}

size_t characterIndexAtPoint(const TextLayoutSpec& spec, Point point) {
  if (spec.text.string().empty()) return 0;
  PangoLayout* layout = makeLayout(spec);
  // The trailing value tells which part of the character was hit. It is dropped, so a point on a
  // character's far half still gives the offset where that character starts.
  int index = 0, trailing = 0;
  // Outside the text Pango answers the nearest position of the nearest line.
  pango_layout_xy_to_index(layout, int(point.x * PANGO_SCALE), int(point.y * PANGO_SCALE), &index, &trailing);
  g_object_unref(layout);
  return size_t(std::max(0, index));
}

TextSpanGeometry spanGeometry(const TextLayoutSpec& spec, size_t start, size_t end) {
  const std::string& text = spec.text.string();
  // An end past the text is cut to it, and a start past the text then fails the next test and
  // gives the zero geometry.
  end = std::min(end, text.size());
  if (start >= end) return {};
  PangoLayout* layout = makeLayout(spec);
  int line = 0, x0 = 0, x1 = 0;
  pango_layout_index_to_line_x(layout, int(start), FALSE, &line, &x0);
  int endLine = 0;
  // The trailing edge of the last character; a span that wraps stops at the end of the first line.
  size_t last = end - 1;
  while (last > start && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
  // Here last is the first byte of a character. In "aé", bytes 0 to 3, end - 1 = 2 is a
  // continuation byte, so last becomes 1.
  pango_layout_index_to_line_x(layout, int(last), TRUE, &endLine, &x1);
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  // Walks to the span's first line, because the iterator gives extents and baseline relative to
  // the whole layout, whereas a line taken by itself knows nothing of its vertical place.
  for (int i = 0; i < line; ++i)
    if (!pango_layout_iter_next_line(it)) break;
  PangoRectangle logical;
  pango_layout_iter_get_line_extents(it, nullptr, &logical);
  int baseline = pango_layout_iter_get_baseline(it);
  pango_layout_iter_free(it);
  // x1 was measured on another line and can't be compared with x0, so the first line's right end
  // replaces it.
  if (endLine != line) {
    PangoLayoutLine* first = pango_layout_get_line_readonly(layout, line);
    PangoRectangle lineLogical;
    pango_layout_line_get_extents(first, nullptr, &lineLogical);
    x1 = lineLogical.x + lineLogical.width;
  }
  g_object_unref(layout);
  // Line x positions are relative to the line's own start, which alignment moves.
  double left = (logical.x + std::min(x0, x1)) / double(PANGO_SCALE);
  // In right-to-left text the leading edge lies right of the trailing one: x0 = 30 and x1 = 10
  // still give a left of 10 and a width of 20, before scaling.
  double width = std::abs(x1 - x0) / double(PANGO_SCALE);
  TextSpanGeometry g;
  g.rect = Rect(left, logical.y / double(PANGO_SCALE), width, logical.height / double(PANGO_SCALE));
  g.baseline = baseline / double(PANGO_SCALE);
  return g;
}

}  // namespace ui
