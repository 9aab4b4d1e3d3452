// Draws the external-route overlay's pictures kept in resources/common/ at @2x: the television
// "Airplay-iPad-AppleTVImage", "Airplay-iPad-AppleTVLiveImage", "Airplay-iPhone-AppleTVImage" and
// "Airplay-iPhone-AppleTVPortraitImage", and the buttons over its screen "Airplay-iPad-Play", "Airplay-iPad-Pause",
// "Airplay-iPhone-Play" and "Airplay-iPhone-Pause".
// Run tools/make-route-images after changing it; the pictures are committed, so the build never runs this.

#include "drawing.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace drawing;

constexpr double kScale = 2;

void picture(const std::string& dir, const std::string& name, double w, double h, const std::function<void(cairo_t*)>& draw) {
  drawPng(dir + "/" + name + "@2x.png", int(w * kScale), int(h * kScale), draw, kScale);
}

// A flat television: a white frame round a dark screen on a short stand. `bottom` is how far the frame's
// lower edge lies above the picture's bottom (the stand's height).
void television(cairo_t* cr, double w, double h, double bottom) {
  double frame = w * 0.025;
  roundedRect(cr, 0, 0, w, h - bottom, frame * 1.5);
  rgb(cr, 0xffffff);
  cairo_fill(cr);
  roundedRect(cr, frame, frame, w - 2 * frame, h - bottom - 2 * frame, frame * 0.5);
  linearGradient(cr, 0, frame, 0x2a2f3a, 0, h - bottom, 0x10131a);
  cairo_fill(cr);
  rgb(cr, 0xffffff, 0.9);
  cairo_rectangle(cr, w * 0.46, h - bottom, w * 0.08, bottom * 0.6);
  cairo_fill(cr);
  roundedRect(cr, w * 0.34, h - bottom * 0.4, w * 0.32, bottom * 0.4, bottom * 0.2);
  cairo_fill(cr);
}

void playButton(cairo_t* cr, double s) {
  rgb(cr, 0xffffff, 0.9);
  cairo_arc(cr, s / 2, s / 2, s / 2 - 1, 0, 6.2832);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_move_to(cr, s * 0.40, s * 0.30);
  cairo_line_to(cr, s * 0.72, s * 0.50);
  cairo_line_to(cr, s * 0.40, s * 0.70);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void pauseButton(cairo_t* cr, double s) {
  rgb(cr, 0xffffff, 0.9);
  cairo_arc(cr, s / 2, s / 2, s / 2 - 1, 0, 6.2832);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_rectangle(cr, s * 0.36, s * 0.30, s * 0.10, s * 0.40);
  cairo_rectangle(cr, s * 0.54, s * 0.30, s * 0.10, s * 0.40);
  cairo_fill(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: route-images <resources dir>\n");
    return 1;
  }
  std::string dir = std::string(argv[1]) + "/common";
  picture(dir, "Airplay-iPad-AppleTVImage", 360, 230, [](cairo_t* cr) { television(cr, 360, 230, 20); });
  picture(dir, "Airplay-iPad-AppleTVLiveImage", 300, 190, [](cairo_t* cr) { television(cr, 300, 190, 16); });
  picture(dir, "Airplay-iPhone-AppleTVImage", 200, 128, [](cairo_t* cr) { television(cr, 200, 128, 12); });
  picture(dir, "Airplay-iPhone-AppleTVPortraitImage", 140, 90, [](cairo_t* cr) { television(cr, 140, 90, 9); });
  picture(dir, "Airplay-iPad-Play", 72, 72, [](cairo_t* cr) { playButton(cr, 72); });
  picture(dir, "Airplay-iPad-Pause", 72, 72, [](cairo_t* cr) { pauseButton(cr, 72); });
  picture(dir, "Airplay-iPhone-Play", 44, 44, [](cairo_t* cr) { playButton(cr, 44); });
  picture(dir, "Airplay-iPhone-Pause", 44, 44, [](cairo_t* cr) { pauseButton(cr, 44); });
  return 0;
}
