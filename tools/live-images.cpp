// Draws the live player's pictures kept in resources/common/ at @2x: the full-screen button "MaximizeButtonImage"
// and its selected form "MinimizeButtonImage", and the thumb of the two-value scrubber "zev_v_scrubber_001".
// Run tools/make-live-images after changing it; the pictures are committed, so the build never runs this.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr double kScale = 2;

void picture(const std::string& dir, const std::string& name, double w, double h, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w * kScale), int(h * kScale));
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, kScale, kScale);
  draw(cr);
  cairo_destroy(cr);
  std::string path = dir + "/" + name + "@2x.png";
  if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  else std::printf("%s\n", path.c_str());
  cairo_surface_destroy(s);
}

// Four corner marks of a 20-point square centred in a 44-point button; outward for maximise, inward for
// minimise.
void corners(cairo_t* cr, bool inward) {
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_arc(cr, 22, 22, 17, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const double lo = 13, hi = 31, arm = 6;
  for (int sx : {-1, 1}) {
    for (int sy : {-1, 1}) {
      double cx = sx < 0 ? lo : hi, cy = sy < 0 ? lo : hi;
      if (inward) {
        // The corner point moves in; its arms point back out.
        cx -= sx * arm;
        cy -= sy * arm;
        cairo_move_to(cr, cx + sx * arm, cy);
        cairo_line_to(cr, cx, cy);
        cairo_line_to(cr, cx, cy + sy * arm);
      } else {
        cairo_move_to(cr, cx - sx * arm, cy);
        cairo_line_to(cr, cx, cy);
        cairo_line_to(cr, cx, cy - sy * arm);
      }
      cairo_stroke(cr);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: live-images <resources dir>\n");
    return 1;
  }
  std::string dir = std::string(argv[1]) + "/common";
  picture(dir, "MaximizeButtonImage", 44, 44, [](cairo_t* cr) { corners(cr, false); });
  picture(dir, "MinimizeButtonImage", 44, 44, [](cairo_t* cr) { corners(cr, true); });
  picture(dir, "zev_v_scrubber_001", 24, 24, [](cairo_t* cr) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_arc(cr, 12, 13, 10, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
    cairo_fill(cr);
  });
}
