// Draws the pictures of the on-demand player and the quality page kept in resources/common/ at @2x: the
// choice marks "SettingsRadioNormal" and "SettingsRadioSelected", the player's "PlayButtonImage" and
// "PauseButtonImage", the TV-rating badges "zev_v_<rating>_rating", and the settings menu's row arrows
// "SettingsNextArrow" and "SettingsNextArrowWhite" and back image "SettingsBackButton". Run tools/make-vod-images after
// changing it; the pictures are committed, so the build never runs this.

#include "drawing.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace drawing;

constexpr double kScale = 2;

void draw(const std::string& path, double w, double h, const std::function<void(cairo_t*)>& body) {
  drawPng(path, int(w * kScale), int(h * kScale), body, kScale);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vod-images RESOURCES_DIR\n");
    return 2;
  }
  std::string dir = std::string(argv[1]) + "/common/";

  // Choice marks: a ring, and the ring with a filled centre.
  for (bool selected : {false, true}) {
    draw(dir + (selected ? "SettingsRadioSelected@2x.png" : "SettingsRadioNormal@2x.png"), 24, 24, [&](cairo_t* cr) {
      cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
      cairo_set_line_width(cr, 2);
      cairo_arc(cr, 12, 12, 10, 0, 2 * M_PI);
      cairo_stroke(cr);
      if (selected) {
        cairo_set_source_rgb(cr, 0.17, 0.53, 0.84);
        cairo_arc(cr, 12, 12, 6, 0, 2 * M_PI);
        cairo_fill(cr);
      }
    });
  }

  // Play and pause: a white glyph in a dark translucent disc.
  for (bool pauseGlyph : {false, true}) {
    draw(dir + (pauseGlyph ? "PauseButtonImage@2x.png" : "PlayButtonImage@2x.png"), 80, 80, [&](cairo_t* cr) {
      cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
      cairo_arc(cr, 40, 40, 38, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, 3);
      cairo_arc(cr, 40, 40, 37, 0, 2 * M_PI);
      cairo_stroke(cr);
      if (pauseGlyph) {
        cairo_rectangle(cr, 27, 24, 9, 32);
        cairo_rectangle(cr, 44, 24, 9, 32);
      } else {
        cairo_move_to(cr, 31, 22);
        cairo_line_to(cr, 60, 40);
        cairo_line_to(cr, 31, 58);
        cairo_close_path(cr);
      }
      cairo_fill(cr);
    });
  }

  // Settings arrows: a chevron, grey on a plain row, white on a highlighted one; the back image points left
  // and is dark so that it reads on the settings navigation bar.
  struct Arrow {
    const char* name;
    double r, g, b;
    bool left;
  } arrows[] = {{"SettingsNextArrow", 0.55, 0.55, 0.55, false},
                {"SettingsNextArrowWhite", 1, 1, 1, false},
                {"SettingsBackButton", 0.2, 0.2, 0.2, true}};
  for (const auto& a : arrows) {
    double w = a.left ? 24 : 12, h = a.left ? 24 : 20;
    draw(dir + a.name + "@2x.png", w, h, [&](cairo_t* cr) {
      cairo_set_source_rgb(cr, a.r, a.g, a.b);
      cairo_set_line_width(cr, a.left ? 3 : 2.5);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      if (a.left) {
        cairo_move_to(cr, 15, 4);
        cairo_line_to(cr, 7, 12);
        cairo_line_to(cr, 15, 20);
      } else {
        cairo_move_to(cr, 3, 3);
        cairo_line_to(cr, 9, 10);
        cairo_line_to(cr, 3, 17);
      }
      cairo_stroke(cr);
    });
  }

  // Rating badges: the rating in a white-framed black square.
  struct Rating {
    const char* name;
    const char* text;
  } ratings[] = {{"g", "G"}, {"pg", "PG"}, {"nr", "NR"}, {"tv14", "14"}, {"y", "Y"}, {"y7", "Y7"}, {"y7fv", "Y7\nFV"}};
  for (const auto& r : ratings) {
    draw(dir + "zev_v_" + r.name + "_rating@2x.png", 40, 40, [&](cairo_t* cr) {
      cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
      cairo_rectangle(cr, 1, 1, 38, 38);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, 2);
      cairo_rectangle(cr, 2, 2, 36, 36);
      cairo_stroke(cr);
      centredText(cr, "TV", "Sans Bold 7", 20, 9);
      centredText(cr, r.text, std::string(r.text).size() > 3 ? "Sans Bold 8" : "Sans Bold 13", 20, 24);
    });
  }
  return 0;
}
