// Draws the tab bar pictures kept in resources/<brand>/ at @2x: the bar background "nav-bar", the tab icons
// "nav-bar-icon-<type>" and "nav-bar-icon-<type>-selected", the lock key "nav-bar-icon-key", the more-list row
// icons "more-icon-<type>", the logo button's frames "nav-logo-0" .. "nav-logo-22" and, for the second brand,
// the selection burst "nav-bar-icon-active-state-0" ... Run tools/make-tab-images after changing it; the
// pictures are committed, so the build never runs this.

#include "drawing.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace drawing;

constexpr double kScale = 2;  // @2x

struct Brand {
  const char* folder;
  unsigned light, dark;   // bar gradient, 0xRRGGBB
  unsigned glyph;         // unselected icon colour
  double glyphAlpha;
  unsigned selected;      // selected icon colour
  unsigned plate;         // selected plate behind the icon (0: none)
  unsigned rowGlyph;      // more-list icon colour
  double iconPoints;      // tab icon size
  double barPoints;       // bar image height (the top 14 points are the bar's soft edge)
  unsigned logoLight, logoDark;  // the logo badge's gradient
};

// Glyphs are drawn in a 100 x 100 box with the source already set.
using Glyph = std::function<void(cairo_t*)>;

void house(cairo_t* cr) {
  cairo_move_to(cr, 50, 8);
  cairo_line_to(cr, 94, 48);
  cairo_line_to(cr, 82, 48);
  cairo_line_to(cr, 82, 92);
  cairo_line_to(cr, 60, 92);
  cairo_line_to(cr, 60, 64);
  cairo_line_to(cr, 40, 64);
  cairo_line_to(cr, 40, 92);
  cairo_line_to(cr, 18, 92);
  cairo_line_to(cr, 18, 48);
  cairo_line_to(cr, 6, 48);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void grid(cairo_t* cr) {
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) roundedRect(cr, 8 + c * 46, 8 + r * 46, 38, 38, 8);
  cairo_fill(cr);
}

void gamepad(cairo_t* cr) {
  roundedRect(cr, 4, 26, 92, 52, 26);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, 20, 47, 24, 10);
  cairo_rectangle(cr, 27, 40, 10, 24);
  cairo_fill(cr);
  cairo_arc(cr, 68, 44, 6, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, 80, 58, 6, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void bubbleES(cairo_t* cr) {
  roundedRect(cr, 4, 10, 92, 64, 18);
  cairo_move_to(cr, 24, 70);
  cairo_line_to(cr, 20, 94);
  cairo_line_to(cr, 46, 72);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  centredText(cr, "ES", "Lato Heavy 40px", 50, 42);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void heart(cairo_t* cr) {
  cairo_move_to(cr, 50, 92);
  cairo_curve_to(cr, 10, 64, 2, 44, 6, 30);
  cairo_curve_to(cr, 12, 8, 42, 4, 50, 26);
  cairo_curve_to(cr, 58, 4, 88, 8, 94, 30);
  cairo_curve_to(cr, 98, 44, 90, 64, 50, 92);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void tvLive(cairo_t* cr) {
  cairo_set_line_width(cr, 7);
  cairo_move_to(cr, 34, 6);
  cairo_line_to(cr, 50, 20);
  cairo_line_to(cr, 66, 6);
  cairo_stroke(cr);
  roundedRect(cr, 4, 20, 92, 64, 12);
  cairo_fill(cr);
  cairo_rectangle(cr, 30, 86, 40, 8);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  centredText(cr, "LIVE", "Lato Heavy 30px", 50, 52);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void gear(cairo_t* cr) {
  const int teeth = 8;
  for (int i = 0; i < teeth; ++i) {
    double a = i * 2 * M_PI / teeth;
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, a);
    roundedRect(cr, -9, -48, 18, 24, 4);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_arc(cr, 50, 50, 34, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_arc(cr, 50, 50, 14, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void radio(cairo_t* cr, bool stop) {
  cairo_set_line_width(cr, 6);
  cairo_move_to(cr, 24, 30);
  cairo_line_to(cr, 78, 6);
  cairo_stroke(cr);
  roundedRect(cr, 4, 28, 92, 64, 12);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_arc(cr, 34, 60, 18, 0, 2 * M_PI);
  cairo_fill(cr);
  if (stop) {
    cairo_rectangle(cr, 62, 46, 24, 28);
    cairo_fill(cr);
  } else {
    for (int i = 0; i < 3; ++i) cairo_rectangle(cr, 62, 44 + i * 11, 24, 5);
    cairo_fill(cr);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_arc(cr, 34, 60, 8, 0, 2 * M_PI);
  cairo_fill(cr);
}

void dots(cairo_t* cr) {
  for (int i = 0; i < 3; ++i) cairo_arc(cr, 18 + i * 32, 50, 11, 0, 2 * M_PI), cairo_fill(cr);
}

void key(cairo_t* cr) {
  cairo_set_line_width(cr, 10);
  cairo_arc(cr, 30, 50, 18, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_rectangle(cr, 46, 45, 48, 10);
  cairo_rectangle(cr, 72, 55, 9, 16);
  cairo_rectangle(cr, 84, 55, 9, 12);
  cairo_fill(cr);
}

struct Type {
  const char* name;
  Glyph glyph;
};

const Type kTypes[] = {
    {"featured", house},  {"allshows", grid}, {"games", gamepad},
    {"en_espanol", bubbleES}, {"favorites", heart}, {"live", tvLive},
    {"settings", gear},   {"radio", [](cairo_t* cr) { radio(cr, false); }}, {"more", dots},
};

// One icon: the glyph in `colour`, in a box of `points` with `pad` points free around it and optionally a
// rounded plate behind it.
void icon(const std::string& path, double points, double padTop, double padSide, double padBottom, const Glyph& g,
          unsigned colour, double alpha, unsigned plate = 0) {
  int px = int(points * kScale);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, kScale, kScale);
  if (plate) {
    roundedRect(cr, 1, 1, points - 2, points - 2, points * 0.24);
    rgb(cr, plate, 1);
    cairo_fill(cr);
  }
  double w = points - 2 * padSide, h = points - padTop - padBottom;
  double side = std::min(w, h);
  cairo_translate(cr, (points - side) / 2, padTop + (h - side) / 2);
  cairo_scale(cr, side / 100, side / 100);
  // Draw on a group so that the cut-outs stay transparent whatever lies under the glyph.
  cairo_push_group(cr);
  rgb(cr, colour, 1);
  g(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_destroy(cr);
  writePng(s, path);
  cairo_surface_destroy(s);
}

void bar(const Brand& b, const std::string& dir) {
  const double wPoints = 375, hPoints = b.barPoints, edge = 14;
  int w = int(wPoints * kScale), h = int(hPoints * kScale);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, kScale, kScale);
  // A soft arch along the top edge, then the bar.
  cairo_move_to(cr, 0, edge);
  cairo_curve_to(cr, wPoints * 0.3, 2, wPoints * 0.7, 2, wPoints, edge);
  cairo_line_to(cr, wPoints, hPoints);
  cairo_line_to(cr, 0, hPoints);
  cairo_close_path(cr);
  linearGradient(cr, 0, 0, b.light, 0, hPoints, b.dark);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  writePng(s, dir + "/nav-bar@2x.png");
  cairo_surface_destroy(s);
}

// The logo badge: a white ring around the brand gradient with the name; frames bounce it in.
void logoFrames(const Brand& b, const std::string& dir) {
  const double points = 72;
  const int frames = 23;
  for (int i = 0; i < frames; ++i) {
    double t = double(i) / (frames - 1);
    // Grows past full size and settles, with a small swing.
    double scale = t < 0.6 ? 0.55 + 0.6 * (t / 0.6) : 1.15 - 0.15 * ((t - 0.6) / 0.4);
    double angle = std::sin(t * 3 * M_PI) * (1 - t) * 0.35;
    int px = int(points * kScale);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, kScale, kScale);
    cairo_translate(cr, points / 2, points / 2);
    cairo_scale(cr, std::min(scale, 1.0) * 0.98, std::min(scale, 1.0) * 0.98);
    cairo_rotate(cr, angle);
    double r = points / 2 - 1;
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
    cairo_arc(cr, 0, 0, r - 4, 0, 2 * M_PI);
    linearGradient(cr, 0, -r, b.logoLight, 0, r, b.logoDark);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    centredText(cr, "zelvor", "Lato Heavy 17px", 0, 0);
    cairo_destroy(cr);
    writePng(s, dir + "/nav-logo-" + std::to_string(i) + "@2x.png");
    cairo_surface_destroy(s);
  }
}

// The second brand's selection: a ring that spreads and settles into a soft disc under the icon. The tab bar
// places a frame's centre at the item's centre moved by ((icon - frame) / 2 + 8 on tablets or + 4 on phones,
// (icon - frame) / 2 + 9): a frame 18 points larger than the icon has its centre 1 point left of the icon's
// centre on tablets and 5 points on phones, and level with it. The disc is drawn 3 points right of the
// frame's centre, so that it sits within 2 points of the icon's centre on both.
void activeStateFrames(const Brand& b, const std::string& dir) {
  const double points = b.iconPoints + 18;
  const int frames = 10;
  for (int i = 0; i < frames; ++i) {
    double t = double(i) / (frames - 1);
    int px = int(points * kScale);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, kScale, kScale);
    const double cx = points / 2 + 3, c = points / 2, radius = b.iconPoints / 2 + 3;
    cairo_arc(cr, cx, c, 6 + (radius - 6) * t, 0, 2 * M_PI);
    rgb(cr, 0xFFE04A, 0.35 + 0.6 * t);
    cairo_fill(cr);
    if (i < frames - 1) {
      cairo_set_line_width(cr, 3);
      cairo_arc(cr, cx, c, std::min(c - 4.5, 10 + (radius - 4) * t * 1.2), 0, 2 * M_PI);
      rgb(cr, 0xFFFFFF, 1 - t);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    writePng(s, dir + "/nav-bar-icon-active-state-" + std::to_string(i) + "@2x.png");
    cairo_surface_destroy(s);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string resources = argc > 1 ? argv[1] : "resources";
  const Brand brands[] = {
      // folder, bar light, bar dark, glyph, alpha, selected, plate, row glyph, icon, bar, logo light, logo dark
      {"zev", 0x7A2FD0, 0x3A0772, 0xFFFFFF, 0.7, 0xFFD23F, 0, 0x7A2FD0, 30, 64, 0x7A2FD0, 0x3A0772},
      // The second brand's tablet items climb 3 points each from 8 points above the bar's bottom: its bar is
      // tall enough, and its icons small enough, that a row of seven stays inside the bar.
      {"zqv", 0xEAF7FD, 0xB9E3F7, 0x1F6FB8, 1.0, 0x1F6FB8, 0, 0x5EC0EC, 40, 76, 0x5EC0EC, 0x1F6FB8},
      {"zsp", 0x2C87D5, 0x1C5197, 0xFFFFFF, 0.75, 0x1C5197, 0xFFFFFF, 0x2C87D5, 36, 76, 0x2C87D5, 0x1C5197},
  };
  for (int bi = 0; bi < 3; ++bi) {
    const Brand& b = brands[bi];
    std::string dir = resources + "/" + b.folder;
    bar(b, dir);
    double p = b.iconPoints;
    // The first brand's titles sit under the icons on tablets, so its glyphs keep clear of the bottom.
    double top = bi == 0 ? 1 : p * 0.12, bottom = bi == 0 ? 5 : p * 0.12, side = bi == 0 ? 3 : p * 0.12;
    for (auto& t : kTypes) {
      icon(dir + "/nav-bar-icon-" + t.name + "@2x.png", p, top, side, bottom, t.glyph, b.glyph, b.glyphAlpha);
      icon(dir + "/nav-bar-icon-" + t.name + "-selected@2x.png", p, top + (b.plate ? p * 0.08 : 0),
           side + (b.plate ? p * 0.08 : 0), bottom + (b.plate ? p * 0.08 : 0), t.glyph, b.selected, 1, b.plate);
      if (std::string(t.name) != "more")
        icon(dir + "/more-icon-" + t.name + "@2x.png", 30, 3, 3, 3, t.glyph, b.rowGlyph, 1);
    }
    icon(dir + "/more-icon-radio-stop@2x.png", 30, 3, 3, 3, [](cairo_t* cr) { radio(cr, true); }, b.rowGlyph, 1);
    icon(dir + "/nav-bar-icon-key@2x.png", 26, 2, 1, 2, key, bi == 1 ? 0x1F6FB8 : 0xFFFFFF, 1);
    logoFrames(b, dir);
    if (bi == 1) activeStateFrames(b, dir);
  }
  return 0;
}
