// Draws the cast button's and the cast menu's pictures kept in resources/common/ at @2x: the button's
// "ChromecastButtonOff" (not connected), "ChromecastButtonOn" (connected or casting) and the connecting frames
// "ChromecastButtonConnecting_0" .. "_2" (one, two, then three waves lit), in white for the tab bar and the
// player bars; the menu's title icons "ChromecastButtonOff_Settings" and "ChromecastButtonOn_Settings" in dark
// grey for its light bar; the now-casting row's "ChromecastMenuPlay", "ChromecastMenuPause",
// "ChromecastMenuStop" and its picture while the media's own has not come, "castmenu-fallback-image".
// Run tools/make-cast-images after changing it; the pictures are committed, so the build never runs this.

#include "drawing.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace drawing;

void picture(const std::string& dir, const std::string& name, double w, double h, const std::function<void(cairo_t*)>& draw) {
  drawPng(dir + "/" + name + "@2x.png", int(w * 2), int(h * 2), draw, 2);
}

// The cast glyph in a 30 x 24 box at (x, y): a screen whose lower left corner gives way to three waves rising
// from that corner. litWaves: how many waves are drawn at full strength (the rest faint); filled: the screen
// is filled (connected).
void castGlyph(cairo_t* cr, double x, double y, unsigned colour, int litWaves, bool filled) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  rgb(cr, colour);
  // The screen's frame: top edge, right edge, bottom edge from the right to where the waves start, and the left
  // edge down to the waves.
  cairo_move_to(cr, 1.5, 8);
  cairo_line_to(cr, 1.5, 3);
  cairo_curve_to(cr, 1.5, 1.9, 2.4, 1, 3.5, 1);
  cairo_line_to(cr, 26.5, 1);
  cairo_curve_to(cr, 27.6, 1, 28.5, 1.9, 28.5, 3);
  cairo_line_to(cr, 28.5, 21);
  cairo_curve_to(cr, 28.5, 22.1, 27.6, 23, 26.5, 23);
  cairo_line_to(cr, 17, 23);
  cairo_stroke(cr);
  if (filled) {
    // The inner panel, leaving room for the waves at the lower left.
    cairo_move_to(cr, 7, 5);
    cairo_line_to(cr, 25, 5);
    cairo_line_to(cr, 25, 19.5);
    cairo_line_to(cr, 19, 19.5);
    cairo_curve_to(cr, 18.5, 12, 13, 6.5, 7, 5.8);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  // The waves: a dot in the corner, then two arcs around it.
  const double cx = 1.5, cy = 23;
  rgb(cr, colour, litWaves >= 1 ? 1 : 0.35);
  cairo_move_to(cr, cx, cy - 4);
  cairo_arc(cr, cx, cy, 4, -M_PI / 2, 0);
  cairo_line_to(cr, cx, cy);
  cairo_close_path(cr);
  cairo_fill(cr);
  for (int i = 0; i < 2; ++i) {
    const double r = 9 + i * 5.5;
    rgb(cr, colour, litWaves >= i + 2 ? 1 : 0.35);
    cairo_arc(cr, cx, cy, r, -M_PI / 2, 0);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// The round button of the now-casting row, 50 x 50 points, with its symbol drawn by the block.
void menuButton(cairo_t* cr, const std::function<void(cairo_t*)>& symbol) {
  rgb(cr, 0x5a6270);
  cairo_set_line_width(cr, 2);
  cairo_arc(cr, 25, 25, 17, 0, 2 * M_PI);
  cairo_stroke(cr);
  symbol(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cast-images RESOURCES\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/common";
  constexpr unsigned kWhite = 0xffffff, kGrey = 0x5a6270;

  // The button: a 44 x 44 picture, the glyph in its middle; the container decides the button's size and the
  // image stays centred in it.
  picture(dir, "ChromecastButtonOff", 44, 44, [&](cairo_t* cr) { castGlyph(cr, 7, 10, kWhite, 3, false); });
  picture(dir, "ChromecastButtonOn", 44, 44, [&](cairo_t* cr) { castGlyph(cr, 7, 10, kWhite, 3, true); });
  for (int i = 0; i < 3; ++i)
    picture(dir, "ChromecastButtonConnecting_" + std::to_string(i), 44, 44,
            [&](cairo_t* cr) { castGlyph(cr, 7, 10, kWhite, i + 1, false); });
  picture(dir, "ChromecastButtonOff_Settings", 32, 26, [&](cairo_t* cr) { castGlyph(cr, 1, 1, kGrey, 3, false); });
  picture(dir, "ChromecastButtonOn_Settings", 32, 26, [&](cairo_t* cr) { castGlyph(cr, 1, 1, kGrey, 3, true); });

  picture(dir, "ChromecastMenuPlay", 50, 50, [](cairo_t* cr) {
    menuButton(cr, [](cairo_t* c) {
      cairo_move_to(c, 20, 16);
      cairo_line_to(c, 34, 25);
      cairo_line_to(c, 20, 34);
      cairo_close_path(c);
      cairo_fill(c);
    });
  });
  picture(dir, "ChromecastMenuPause", 50, 50, [](cairo_t* cr) {
    menuButton(cr, [](cairo_t* c) {
      roundedRect(c, 18, 16, 5, 18, 1);
      roundedRect(c, 27, 16, 5, 18, 1);
      cairo_fill(c);
    });
  });
  picture(dir, "ChromecastMenuStop", 50, 50, [](cairo_t* cr) {
    menuButton(cr, [](cairo_t* c) {
      roundedRect(c, 18, 18, 14, 14, 2);
      cairo_fill(c);
    });
  });
  // The row's picture before (or without) the media's own: a grey card with the cast glyph.
  picture(dir, "castmenu-fallback-image", 82, 82, [&](cairo_t* cr) {
    roundedRect(cr, 1, 11, 80, 60, 4);
    rgb(cr, 0xd9dce2);
    cairo_fill(cr);
    castGlyph(cr, 26, 29, 0x9aa1ad, 3, false);
  });
  return 0;
}
