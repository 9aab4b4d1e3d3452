// Drawing helpers shared by the picture tools in this folder (cairo and Pango): colours given as 0xRRGGBB,
// gradients, centred text, rounded rectangles and PNG files.
#pragma once

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace drawing {

inline void rgb(cairo_t* cr, unsigned c, double a = 1) {
  cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, a);
}

// Sets the source to a linear gradient from `from` at (x0, y0) to `to` at (x1, y1).
inline void linearGradient(cairo_t* cr, double x0, double y0, unsigned from, double x1, double y1, unsigned to) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  for (auto [offset, c] : {std::pair{0.0, from}, std::pair{1.0, to}})
    cairo_pattern_add_color_stop_rgb(p, offset, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);  // the context keeps its own reference
}

// One line of text in the given Pango font, centred on (cx, cy), in the current source.
inline void centredText(cairo_t* cr, const char* text, const char* font, double cx, double cy) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string(font);
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_text(layout, text, -1);
  int w, h;
  pango_layout_get_pixel_size(layout, &w, &h);
  cairo_move_to(cr, cx - w / 2.0, cy - h / 2.0);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(desc);
  g_object_unref(layout);
}

inline void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Writes the surface as a PNG file and prints its path (unless quiet); false, with a line on stderr, when it
// cannot be written.
inline bool writePng(cairo_surface_t* s, const std::string& path, bool quiet = false) {
  if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  if (!quiet) std::printf("%s\n", path.c_str());
  return true;
}

// Draws a picture of w x h pixels into path; the block draws in units of `scale` pixels (points at @2x).
inline bool drawPng(const std::string& path, int w, int h, const std::function<void(cairo_t*)>& draw, double scale = 1,
                    cairo_format_t format = CAIRO_FORMAT_ARGB32, bool quiet = false) {
  cairo_surface_t* s = cairo_image_surface_create(format, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, scale, scale);
  draw(cr);
  cairo_destroy(cr);
  bool ok = writePng(s, path, quiet);
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace drawing
