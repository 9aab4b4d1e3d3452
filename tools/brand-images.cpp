// Draws the brand pictures kept in resources/<brand>/: the "BrandLogo" badge and the "LaunchErrorImage"
// background of the maintenance and start-up error screens. Run tools/make-brand-images after changing it;
// the pictures are committed, so the build never runs this.

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace {

struct Brand {
  const char* folder;
  const char* subtitle;
  unsigned light, dark;  // badge and background colours, 0xRRGGBB
  bool background;       // the third brand's screens draw a gradient instead of a picture
};

void rgb(cairo_t* cr, unsigned c, double a = 1) {
  cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, a);
}

// Sets the source to the brand's light-to-dark gradient over the given height.
void verticalGradient(cairo_t* cr, const Brand& b, double height) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, height);
  for (auto [offset, c] : {std::pair{0.0, b.light}, std::pair{1.0, b.dark}})
    cairo_pattern_add_color_stop_rgb(p, offset, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);  // the context keeps its own reference
}

void centredText(cairo_t* cr, const char* text, const char* font, double cx, double cy) {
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

void write(cairo_surface_t* s, const std::string& path) {
  if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  else std::printf("%s\n", path.c_str());
}

void logo(const Brand& b, const std::string& dir) {
  const int size = 480;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  double c = size / 2.0;
  cairo_arc(cr, c, c, c - 6, 0, 2 * M_PI);
  rgb(cr, 0xFFFFFF);
  cairo_fill(cr);
  cairo_arc(cr, c, c, c - 26, 0, 2 * M_PI);
  verticalGradient(cr, b, size);
  cairo_fill(cr);
  rgb(cr, 0xFFFFFF);
  centredText(cr, "zelvor", "Lato Heavy 118px", c, c - 22);
  centredText(cr, b.subtitle, "Lato Bold 56px", c, c + 82);
  cairo_destroy(cr);
  write(s, dir + "/BrandLogo@2x.png");
  cairo_surface_destroy(s);
}

void background(const Brand& b, const std::string& dir) {
  const int w = 1024, h = 1366;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  verticalGradient(cr, b, h);
  cairo_paint(cr);
  // Soft bubbles, fixed so the picture is the same on every run.
  const double bubbles[][3] = {{120, 180, 150}, {900, 260, 210}, {780, 980, 120}, {180, 1180, 240},
                               {520, 640, 90},  {60, 760, 70},   {960, 1300, 160}, {640, 90, 60}};
  for (auto& bub : bubbles) {
    cairo_arc(cr, bub[0], bub[1], bub[2], 0, 2 * M_PI);
    rgb(cr, 0xFFFFFF, 0.08);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  write(s, dir + "/LaunchErrorImage.png");
  cairo_surface_destroy(s);
}

}  // namespace

int main(int argc, char** argv) {
  std::string resources = argc > 1 ? argv[1] : "resources";
  const Brand brands[] = {{"zev", "channel", 0x7A2FD0, 0x3A0772, true},
                          {"zqv", "QV", 0x5EC0EC, 0x1F6FB8, true},
                          {"zsp", "sprig", 0x2C87D5, 0x1C5197, false}};
  for (auto& b : brands) {
    std::string dir = resources + "/" + b.folder;
    logo(b, dir);
    if (b.background) background(b, dir);
  }
  return 0;
}
