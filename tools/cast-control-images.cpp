// Draws the pictures of the expanded cast controls kept in resources/common/ at @2x: the receiver volume's
// "VolumeTrackImage", "VolumeTrackLoadedImage", "VolumeHandleImage" and the speaker "VolumeButtonImage", the
// stop button "StopButtonImage" (the same disc as the play and pause buttons), and the live controls'
// background "ChromecastExpandedLiveBackground".
// Run tools/make-cast-control-images after changing it; the pictures are committed, so the build never runs this.

#include "drawing.h"

#include <cmath>
#include <string>

namespace {

using namespace drawing;

void picture(const std::string& dir, const std::string& name, double w, double h, const std::function<void(cairo_t*)>& draw) {
  drawPng(dir + "/" + name + "@2x.png", int(w * 2), int(h * 2), draw, 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cast-control-images RESOURCES\n");
    return 2;
  }
  std::string dir = std::string(argv[1]) + "/common";

  // The volume track is drawn lying down, as the slider's own track is; the controls turn the slider upright.
  picture(dir, "VolumeTrackImage", 200, 8, [](cairo_t* cr) {
    rgb(cr, 0xffffff, 0.35);
    roundedRect(cr, 0, 2, 200, 4, 2);
    cairo_fill(cr);
  });
  picture(dir, "VolumeTrackLoadedImage", 200, 8, [](cairo_t* cr) {
    rgb(cr, 0xffffff);
    roundedRect(cr, 0, 2, 200, 4, 2);
    cairo_fill(cr);
  });
  picture(dir, "VolumeHandleImage", 22, 22, [](cairo_t* cr) {
    rgb(cr, 0x000000, 0.3);
    cairo_arc(cr, 11, 12, 9, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 0xffffff);
    cairo_arc(cr, 11, 11, 8, 0, 2 * M_PI);
    cairo_fill(cr);
  });

  // A speaker with two sound waves.
  picture(dir, "VolumeButtonImage", 44, 44, [](cairo_t* cr) {
    rgb(cr, 0xffffff);
    cairo_move_to(cr, 10, 18);
    cairo_line_to(cr, 16, 18);
    cairo_line_to(cr, 24, 11);
    cairo_line_to(cr, 24, 33);
    cairo_line_to(cr, 16, 26);
    cairo_line_to(cr, 10, 26);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double r : {6.0, 11.0}) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, 25, 22, r, -M_PI / 4, M_PI / 4);
    }
    cairo_stroke(cr);
  });

  // Stop: a white square in the dark translucent disc of the play and pause buttons.
  picture(dir, "StopButtonImage", 80, 80, [](cairo_t* cr) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_arc(cr, 40, 40, 38, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 0xffffff);
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, 40, 40, 37, 0, 2 * M_PI);
    cairo_stroke(cr);
    roundedRect(cr, 27, 27, 26, 26, 3);
    cairo_fill(cr);
  });

  // The live controls' background: a deep evening gradient with a television outline, under the texts.
  picture(dir, "ChromecastExpandedLiveBackground", 375, 300, [](cairo_t* cr) {
    linearGradient(cr, 0, 0, 0x1b2a4a, 375, 300, 0x4a1f5c);
    cairo_paint(cr);
    rgb(cr, 0xffffff, 0.12);
    cairo_set_line_width(cr, 6);
    roundedRect(cr, 117, 90, 141, 92, 8);
    cairo_stroke(cr);
    cairo_move_to(cr, 160, 200);
    cairo_line_to(cr, 215, 200);
    cairo_stroke(cr);
  });
  return 0;
}
