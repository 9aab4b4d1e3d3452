// Draws the player's control pictures kept in resources/common/ at @2x: the caption button "CCButtonImage" and
// "CCButtonImageSelected", "CloseButtonImage", the external-display button "Airplay-ButtonImage" and
// "Airplay-ButtonImageSelected", the progress bar's "HandleImage", "SliderTrackImage", "SliderTrackLoadedImage"
// and the ad-break tick "AdBreakImage", and the lock-screen "Artwork".
// Run tools/make-player-images after changing it; the pictures are committed, so the build never runs this.

#include "drawing.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace drawing;

constexpr double kScale = 2;

// Draws a picture of w x h points into <dir>/<name>@2x.png; the block draws in points.
void picture(const std::string& dir, const std::string& name, double w, double h, const std::function<void(cairo_t*)>& draw) {
  drawPng(dir + "/" + name + "@2x.png", int(w * kScale), int(h * kScale), draw, kScale);
}

void captionButton(cairo_t* cr, bool selected) {
  roundedRect(cr, 8, 12, 28, 20, 4);
  if (selected) {
    rgb(cr, 0xffffff);
    cairo_fill(cr);
    rgb(cr, 0x000000);
  } else {
    rgb(cr, 0xffffff);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  centredText(cr, "CC", "Sans Bold 9", 22, 22);
}

void screenButton(cairo_t* cr, bool selected) {
  unsigned c = selected ? 0x3fa9f5 : 0xffffff;
  rgb(cr, c);
  cairo_set_line_width(cr, 2);
  roundedRect(cr, 9, 10, 26, 18, 2);
  cairo_stroke(cr);
  cairo_move_to(cr, 22, 25);
  cairo_line_to(cr, 30, 35);
  cairo_line_to(cr, 14, 35);
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: player-images <resources dir>\n");
    return 1;
  }
  std::string dir = std::string(argv[1]) + "/common";
  picture(dir, "CCButtonImage", 44, 44, [](cairo_t* cr) { captionButton(cr, false); });
  picture(dir, "CCButtonImageSelected", 44, 44, [](cairo_t* cr) { captionButton(cr, true); });
  picture(dir, "CloseButtonImage", 44, 44, [](cairo_t* cr) {
    rgb(cr, 0x000000, 0.35);
    cairo_arc(cr, 22, 22, 15, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 0xffffff);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 16, 16);
    cairo_line_to(cr, 28, 28);
    cairo_move_to(cr, 28, 16);
    cairo_line_to(cr, 16, 28);
    cairo_stroke(cr);
  });
  picture(dir, "Airplay-ButtonImage", 44, 44, [](cairo_t* cr) { screenButton(cr, false); });
  picture(dir, "Airplay-ButtonImageSelected", 44, 44, [](cairo_t* cr) { screenButton(cr, true); });
  // The handle is as wide as the slider's thumb travel inset (28 points), so ticks line up with it.
  picture(dir, "HandleImage", 28, 28, [](cairo_t* cr) {
    rgb(cr, 0x000000, 0.3);
    cairo_arc(cr, 14, 15, 11, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 0xffffff);
    cairo_arc(cr, 14, 14, 10, 0, 2 * M_PI);
    cairo_fill(cr);
  });
  picture(dir, "SliderTrackImage", 400, 8, [](cairo_t* cr) {
    rgb(cr, 0xffffff, 0.35);
    roundedRect(cr, 0, 2, 400, 4, 2);
    cairo_fill(cr);
  });
  picture(dir, "SliderTrackLoadedImage", 400, 8, [](cairo_t* cr) {
    rgb(cr, 0xffc20e);
    roundedRect(cr, 0, 2, 400, 4, 2);
    cairo_fill(cr);
  });
  picture(dir, "AdBreakImage", 4, 12, [](cairo_t* cr) {
    rgb(cr, 0xffffff);
    roundedRect(cr, 0, 0, 4, 12, 1.5);
    cairo_fill(cr);
  });
  picture(dir, "Artwork", 300, 300, [](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 300, 300);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.32, 0.18, 0.62);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.96, 0.45, 0.22);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    rgb(cr, 0xffffff, 0.9);
    cairo_move_to(cr, 118, 96);
    cairo_line_to(cr, 200, 150);
    cairo_line_to(cr, 118, 204);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  return 0;
}
