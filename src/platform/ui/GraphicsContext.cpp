/*
 * Turns drawing calls into cairo calls on a borrowed context. The colours and line width live in
 * this object and are handed to cairo just before each fill or stroke, so saving and restoring the
 * graphics state covers cairo's transform, clip and source but not these fields. Paths are built,
 * used and consumed within one call, while clips and transforms stay until the matching restore.
 */
#include "platform/ui/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>

namespace ui {

void appendBezierPathToCairo(void* cr, const BezierPath& path);

namespace {
cairo_t* C(void* p) { return static_cast<cairo_t*>(p); }
void source(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }
}  // namespace

void GraphicsContext::saveGState() { cairo_save(C(cr_)); }
void GraphicsContext::restoreGState() { cairo_restore(C(cr_)); }
void GraphicsContext::translateCTM(double dx, double dy) { cairo_translate(C(cr_), dx, dy); }

void GraphicsContext::concatCTM(const AffineTransform& t) {
  cairo_matrix_t m;
  // Points go through t first and then through the transform already in place: x becomes a * x + c
  // * y + tx before the older matrix applies.
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(C(cr_), &m);
}

void GraphicsContext::fillRect(const Rect& r) {
  // Cairo's current path is not part of its saved state, so anything left in it would be filled
  // along with the rectangle.
  cairo_new_path(C(cr_));
  cairo_rectangle(C(cr_), r.x(), r.y(), r.width(), r.height());
  source(C(cr_), fill_);
  cairo_fill(C(cr_));
}

void GraphicsContext::strokeRect(const Rect& r) {
  cairo_new_path(C(cr_));
  cairo_rectangle(C(cr_), r.x(), r.y(), r.width(), r.height());
  source(C(cr_), stroke_);
  // The line is centred on the edge: with a width of 2, an edge at x = 10 covers 9 to 11.
  cairo_set_line_width(C(cr_), lineWidth_);
  cairo_stroke(C(cr_));
}

void GraphicsContext::appendPath(const BezierPath& path) { appendBezierPathToCairo(cr_, path); }

void GraphicsContext::fillPath(const BezierPath& path) {
  appendPath(path);
  // Cairo keeps the fill rule between calls, so it is set for each path; otherwise the previous
  // path's rule would apply.
  cairo_set_fill_rule(C(cr_), path.usesEvenOddFillRule() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  source(C(cr_), fill_);
  cairo_fill(C(cr_));
}

void GraphicsContext::strokePath(const BezierPath& path) {
  appendPath(path);
  source(C(cr_), stroke_);
  cairo_set_line_width(C(cr_), lineWidth_);
  cairo_stroke(C(cr_));
}

void GraphicsContext::clipToRect(const Rect& r) {
  cairo_new_path(C(cr_));
  cairo_rectangle(C(cr_), r.x(), r.y(), r.width(), r.height());
  // Clips intersect with the current one and can only shrink it; restoring a saved state is the
  // way back.
  cairo_clip(C(cr_));
}

void GraphicsContext::clipToPath(const BezierPath& path) {
  appendPath(path);
  cairo_set_fill_rule(C(cr_), path.usesEvenOddFillRule() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_clip(C(cr_));
}

void GraphicsContext::drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations,
                                         Point start, Point end) {
  if (colors.empty()) return;
  cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
  for (size_t i = 0; i < colors.size(); ++i) {
    // Colours without a location are spread evenly by index: three colours land at 0, 0.5 and 1. A
    // single colour takes 0, which avoids dividing by zero.
    double at = i < locations.size() ? locations[i]
                                     : (colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1));
    const Color& c = colors[i];
    cairo_pattern_add_color_stop_rgba(p, std::clamp(at, 0.0, 1.0), c.red, c.green, c.blue, c.alpha);
  }
  cairo_set_source(C(cr_), p);
  // Paints the whole current clip, not just the stretch between the two points, so callers clip to
  // the wanted shape first.
  cairo_paint(C(cr_));
  cairo_pattern_destroy(p);
}

namespace {

// The bitmap as a pattern placed over `rect` (clipped to it), for painting or as a mask.
template <typename Use>
void withBitmapPattern(cairo_t* cr, const platform::Bitmap& bitmap, const Rect& rect, Use use) {
  // The surface borrows the bitmap's pixels without copying them, so the bitmap must outlive this
  // call. Cairo wants a mutable pointer but only reads from a source.
  cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<unsigned char*>(bitmap.pixels.data()),
                                                           CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height,
                                                           bitmap.stride);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(cr);
  cairo_translate(cr, rect.x(), rect.y());
  cairo_scale(cr, rect.width() / bitmap.width, rect.height() / bitmap.height);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  // Repeats the edge pixels outwards, so that filtering at the border does not blend in
  // transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  use(pattern);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

}  // namespace

void GraphicsContext::drawBitmapInRect(const platform::Bitmap& bitmap, const Rect& rect) {
  if (bitmap.empty() || rect.isEmpty()) return;
  cairo_t* cr = C(cr_);
  withBitmapPattern(cr, bitmap, rect, [cr](cairo_pattern_t* p) {
    cairo_set_source(cr, p);
    cairo_paint(cr);
  });
}

void GraphicsContext::drawBitmapMaskInRect(const platform::Bitmap& bitmap, const Rect& rect, const Color& color) {
  if (bitmap.empty() || rect.isEmpty()) return;
  cairo_t* cr = C(cr_);
  withBitmapPattern(cr, bitmap, rect, [cr, &color](cairo_pattern_t* p) {
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_mask(cr, p);
  });
}

void GraphicsContext::beginTransparencyLayer(double alpha) {
  cairo_push_group(C(cr_));
  layerAlphas_.push_back(alpha);
}

void GraphicsContext::endTransparencyLayer() {
  // Ignores an end without a begin; popping a group that was never pushed would put the cairo
  // context into an error state.
  if (layerAlphas_.empty()) return;
  double a = layerAlphas_.back();
  layerAlphas_.pop_back();
  cairo_pop_group_to_source(C(cr_));
  cairo_paint_with_alpha(C(cr_), a);
}

}  // namespace ui
