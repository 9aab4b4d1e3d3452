// Draws the brand pictures kept in resources/: the "BrandLogo" badge and the "LaunchErrorImage" background of
// the maintenance and start-up error screens per brand, the slideshow's corner "TopCornerSwoosh" per brand,
// the second brand's web-page toolbar ("SettingsWebBackground", "TVProviderBackGround"), and the small pictures
// of the tiles (lock, chevron, plus, flag background, kind icons). Run
// tools/make-brand-images after changing them; those pictures are committed.
//
// With --artwork OUT DATA it draws instead the tile artwork the back end serves: for every picture address
// under "/media/artwork/" in the module and layout replies and live schedules of DATA (backend/data), a card
// with the tile's title (a live programme's: its show's) at the size its type and quality ask for, into OUT.
// The build runs this (the cards are not committed).

#include <nlohmann/json.hpp>
#include "drawing.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace {

using namespace drawing;

struct Brand {
  const char* folder;
  const char* subtitle;
  unsigned light, dark;  // badge and background colours, 0xRRGGBB
  bool background;       // the third brand's screens draw a gradient instead of a picture
  // Top and bottom of "BackgroundImage", and the colour of its bubbles. The live tab's sign-in prompt and the
  // provider lists are written over it in the brand's own text colours: the brand blue or purple on the first
  // two brands (so their picture is pale), white on the third (so its picture stays deep blue).
  unsigned backdropTop, backdropBottom, backdropBubble;
  double backdropBubbleAlpha;
};

// Sets the source to the brand's light-to-dark gradient over the given height.
void verticalGradient(cairo_t* cr, const Brand& b, double height) { linearGradient(cr, 0, 0, b.light, 0, height, b.dark); }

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
  writePng(s, dir + "/BrandLogo@2x.png");
  cairo_surface_destroy(s);
}

// The slideshow's corner swoosh: a sweep of the brand colours out of one corner, top left on the first brand
// and bottom left on the others (the slideshow shows it at its natural size in that corner).
void swoosh(const Brand& b, const std::string& dir, bool top) {
  const int w = 320, h = 150;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  if (!top) {  // mirrored upside down: the sweep comes out of the bottom corner
    cairo_translate(cr, 0, h);
    cairo_scale(cr, 1, -1);
  }
  const struct { double reach, depth, alpha; unsigned colour; } bands[] = {
      {w, h, 0.6, b.dark}, {w * 0.7, h * 0.7, 0.75, b.light}, {w * 0.32, h * 0.3, 0.9, 0xFFFFFF}};
  for (const auto& band : bands) {
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, band.reach, 0);
    cairo_curve_to(cr, band.reach * 0.55, band.depth * 0.12, band.reach * 0.12, band.depth * 0.45, 0, band.depth);
    cairo_close_path(cr);
    rgb(cr, band.colour, band.alpha);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  writePng(s, dir + "/TopCornerSwoosh@2x.png");
  cairo_surface_destroy(s);
}

void bubbles(unsigned top, unsigned bottom, unsigned bubble, double bubbleAlpha, const std::string& path) {
  const int w = 1024, h = 1366;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  linearGradient(cr, 0, 0, top, 0, h, bottom);
  cairo_paint(cr);
  // Soft bubbles, fixed so the picture is the same on every run.
  const double bubbles[][3] = {{120, 180, 150}, {900, 260, 210}, {780, 980, 120}, {180, 1180, 240},
                               {520, 640, 90},  {60, 760, 70},   {960, 1300, 160}, {640, 90, 60}};
  for (auto& bub : bubbles) {
    cairo_arc(cr, bub[0], bub[1], bub[2], 0, 2 * M_PI);
    rgb(cr, bubble, bubbleAlpha);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  writePng(s, path);
  cairo_surface_destroy(s);
}

void background(const Brand& b, const std::string& dir) {
  bubbles(b.light, b.dark, 0xFFFFFF, 0.08, dir + "/LaunchErrorImage.png");
}

// The picture behind the live tab's provider picker, its more-providers list and the live screen, and behind
// the tile grids that show one (the Spanish section on every brand).
void gridBackground(const Brand& b, const std::string& dir) {
  bubbles(b.backdropTop, b.backdropBottom, b.backdropBubble, b.backdropBubbleAlpha, dir + "/BackgroundImage.png");
}

// The toolbar of the in-app web pages on the second brand: its buttons are white (and reload green), so the
// bar is the brand's dark blue rather than the light grey it has without a picture. 375 x 44 points,
// stretched to the bar's width.
void toolbarBackground(const Brand& b, const std::string& dir) {
  for (const char* name : {"SettingsWebBackground", "TVProviderBackGround"}) {
    drawPng(dir + "/" + name + "@2x.png", 750, 88, [&](cairo_t* cr) {
      linearGradient(cr, 0, 0, b.dark, 0, 88, 0x17599A);
      cairo_paint(cr);
      rgb(cr, 0xFFFFFF, 0.25);
      cairo_rectangle(cr, 0, 86, 750, 2);
      cairo_fill(cr);
    });
  }
}

// --- Tile pictures (committed) ---

cairo_surface_t* surface(int w, int h) { return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h); }

void finish(cairo_t* cr, cairo_surface_t* s, const std::string& path) {
  cairo_destroy(cr);
  writePng(s, path);
  cairo_surface_destroy(s);
}

// Pictures at twice their size in points.
void tileIcons(const std::string& common, const std::string& qv, const std::string& sprig) {
  {  // "lock-thumbnail", 46 x 24: a dark pill with a padlock.
    auto* s = surface(92, 48);
    cairo_t* cr = cairo_create(s);
    roundedRect(cr, 0, 0, 92, 48, 24);
    rgb(cr, 0x000000, 0.6);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 4);
    cairo_arc(cr, 46, 20, 9, M_PI, 2 * M_PI);
    cairo_stroke(cr);
    roundedRect(cr, 32, 20, 28, 20, 3);
    cairo_fill(cr);
    finish(cr, s, common + "/lock-thumbnail@2x.png");
  }
  {  // "chevron", 30 x 30: an upward chevron in a soft circle.
    auto* s = surface(60, 60);
    cairo_t* cr = cairo_create(s);
    cairo_arc(cr, 30, 30, 26, 0, 2 * M_PI);
    rgb(cr, 0x000000, 0.35);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 18, 35);
    cairo_line_to(cr, 30, 23);
    cairo_line_to(cr, 42, 35);
    cairo_stroke(cr);
    finish(cr, s, common + "/chevron@2x.png");
  }
  {  // "cellPlusImage", 40 x 40: a white plus in a ring.
    auto* s = surface(80, 80);
    cairo_t* cr = cairo_create(s);
    rgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 5);
    cairo_arc(cr, 40, 40, 36, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 7);
    cairo_move_to(cr, 40, 20);
    cairo_line_to(cr, 40, 60);
    cairo_move_to(cr, 20, 40);
    cairo_line_to(cr, 60, 40);
    cairo_stroke(cr);
    finish(cr, s, common + "/cellPlusImage@2x.png");
  }
  {  // "new-flag-background" (second brand), 30 points high: a green banner with a notched start.
    auto* s = surface(240, 60);
    cairo_t* cr = cairo_create(s);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 240, 0);
    cairo_line_to(cr, 240, 60);
    cairo_line_to(cr, 0, 60);
    cairo_line_to(cr, 18, 30);
    cairo_close_path(cr);
    rgb(cr, 0x08EE59);
    cairo_fill(cr);
    finish(cr, s, qv + "/new-flag-background@2x.png");
  }
  // Kind icons of the third brand, 24 x 24 in a white disc.
  auto kindIcon = [&](const std::string& name, auto&& draw) {
    auto* s = surface(48, 48);
    cairo_t* cr = cairo_create(s);
    cairo_arc(cr, 24, 24, 23, 0, 2 * M_PI);
    rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
    rgb(cr, 0xE82A29);
    draw(cr);
    finish(cr, s, sprig + "/" + name + "@2x.png");
  };
  kindIcon("cellTypeVideo", [](cairo_t* cr) {
    cairo_move_to(cr, 18, 13);
    cairo_line_to(cr, 35, 24);
    cairo_line_to(cr, 18, 35);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  kindIcon("cellTypeShortVideo", [](cairo_t* cr) {
    cairo_move_to(cr, 20, 16);
    cairo_line_to(cr, 32, 24);
    cairo_line_to(cr, 20, 32);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 14, 15);
    cairo_line_to(cr, 14, 33);
    cairo_stroke(cr);
  });
  kindIcon("cellTypeGame", [](cairo_t* cr) {
    roundedRect(cr, 10, 16, 28, 16, 7);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    cairo_rectangle(cr, 15, 23, 8, 2);
    cairo_rectangle(cr, 18, 20, 2, 8);
    cairo_fill(cr);
    cairo_arc(cr, 31, 22, 2, 0, 2 * M_PI);
    cairo_arc(cr, 33, 27, 2, 0, 2 * M_PI);
    cairo_fill(cr);
  });
}

// --- Tile artwork (made by the build) ---

// Pixel size of a card of a size type ("1x1", "2x1", ...) and quality: the tray's 16:9 tile per unit.
std::pair<int, int> artworkSize(const std::string& type, const std::string& quality) {
  int units_w = 1, units_h = 1;
  if (std::sscanf(type.c_str(), "%dx%d", &units_w, &units_h) != 2 || units_w < 1 || units_h < 1 || units_w > 4 ||
      units_h > 4) {
    units_w = units_h = 1;
  }
  int unit = quality == "low" ? 160 : quality == "medium" ? 240 : 320;
  // Slideshow pictures (5:4, cropped to a square on phones and to a wide strip on tablets), the show logo of
  // a slide (5:2) and a sponsor's logo (5:1).
  if (type == "slide") return {unit * 4, unit * 16 / 5};
  if (type == "logo") return {unit * 2, unit * 4 / 5};
  if (type == "sponsor") return {unit * 2, unit * 2 / 5};
  return {unit * 2 * units_w, unit * 9 / 8 * units_h};
}

// The size a picture record gives itself ("width" and "height" in pixels): a tile shown square names a square
// picture, so that it shows whole. Records without a size, or with one out of bounds, take their type's.
std::pair<int, int> artworkSize(const nlohmann::json& image) {
  auto pixels = [&](const char* key) {
    const auto it = image.find(key);
    return it != image.end() && it->is_number_integer() ? it->get<long>() : 0L;
  };
  long w = pixels("width"), h = pixels("height");
  if (w >= 16 && h >= 16 && w <= 4096 && h <= 4096) return {int(w), int(h)};
  return artworkSize(image.value("type", "1x1"), image.value("quality", "high"));
}

unsigned colourOf(const std::string& title) {
  static const unsigned palette[] = {0xE8553E, 0x2C87D5, 0x3FA34D, 0x8E44AD, 0xF39C12, 0x16A085, 0xD35400, 0x5D6D7E};
  unsigned h = 2166136261u;
  for (unsigned char c : title) h = (h ^ c) * 16777619u;
  return palette[h % (sizeof palette / sizeof *palette)];
}

// Where a card's title goes, as fractions of the card: its centre's height, and the most height and width it
// may take. Each keeps the title clear of what the app lays over the picture.
struct TitleBand {
  double centre, height, width;
};

TitleBand titleBand(const std::string& type) {
  // A slide: under the show logo in the top corner (tablets) and the brand logo button and sponsor (phones),
  // above the slide's own texts at the bottom, and inside the square that phones crop from the middle.
  if (type == "slide") return {0.47, 0.26, 0.58};
  // Logos are the whole picture.
  if (type == "logo" || type == "sponsor") return {0.5, 0.6, 0.8};
  // A tile: below the lock and flag badges along the top, above the duration, subtitle and title at the
  // bottom.
  return {0.43, 0.22, 0.66};
}

void card(const std::string& path, const std::string& title, const std::string& type, int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  unsigned c = colourOf(title);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(p, 0, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, ((c >> 16) & 255) / 400.0, ((c >> 8) & 255) / 400.0, (c & 255) / 400.0);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_paint(cr);
  const double bubbles[][3] = {{0.15, 0.2, 0.18}, {0.85, 0.3, 0.25}, {0.6, 0.9, 0.2}};
  for (auto& b : bubbles) {
    cairo_arc(cr, b[0] * w, b[1] * h, b[2] * h, 0, 2 * M_PI);
    rgb(cr, 0xFFFFFF, 0.12);
    cairo_fill(cr);
  }
  PangoLayout* layout = pango_cairo_create_layout(cr);
  const TitleBand band = titleBand(type);
  const int maxW = int(w * band.width), maxH = int(h * band.height);
  pango_layout_set_width(layout, maxW * PANGO_SCALE);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  pango_layout_set_text(layout, title.c_str(), -1);
  // The title in a seventh of the card's height, smaller where a long word or many lines would not fit its
  // band (square and narrow cards).
  int tw = 0, th = 0;
  for (int px = std::max(10, h / 7);; px = px * 9 / 10) {
    std::string font = "Lato Heavy " + std::to_string(px) + "px";
    PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    tw = std::max(logical.width, ink.x + ink.width);
    th = logical.height;
    if (px <= 10 || (tw <= maxW && th <= maxH)) break;
  }
  cairo_move_to(cr, (w - maxW) / 2.0, std::max(0.0, h * band.centre - th / 2.0));
  rgb(cr, 0xFFFFFF);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  cairo_surface_destroy(s);
}

// Every picture of a module reply's tiles whose address has "/media/artwork/", with the tile's title.
void collectArtwork(const nlohmann::json& v, const std::string& title, std::map<std::string, nlohmann::json>& out,
                    std::map<std::string, std::string>& titles) {
  if (v.is_object()) {
    std::string here = title;
    // A live programme's card names its show ("showtitle"), its episode title being the "title".
    const char* titleKey = v.contains("showtitle") ? "showtitle" : "title";
    if (v.contains(titleKey) && v[titleKey].is_string()) here = v[titleKey].get<std::string>();
    // Pictures name their address "value"; a sponsor's logo names it "asset", a live programme "image", an end
    // card's tile "assetURL".
    const char* key = v.contains("value")                              ? "value"
                      : v.contains("image") && v["image"].is_string() ? "image"
                      : v.contains("assetURL")                         ? "assetURL"
                                                                       : "asset";
    if (v.contains(key) && v[key].is_string()) {
      const std::string url = v[key].get<std::string>();
      size_t at = url.find("/media/artwork/");
      if (at != std::string::npos) {
        std::string name = url.substr(at + 15);
        if (name.find('/') == std::string::npos && name.find("..") == std::string::npos) {
          out[name] = v;
          titles[name] = here;
        }
      }
    }
    for (auto& [key, item] : v.items()) collectArtwork(item, here, out, titles);
  } else if (v.is_array()) {
    for (auto& item : v) collectArtwork(item, title, out, titles);
  }
}

int artwork(const std::string& out, const std::string& data) {
  namespace fs = std::filesystem;
  std::map<std::string, nlohmann::json> images;
  std::map<std::string, std::string> titles;
  for (auto& entry : fs::recursive_directory_iterator(data)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    // Module replies, layouts with tiles of their own (the end card's), the sponsor logos of the slideshow's ad
    // markers and the live schedules' programmes.
    const auto folder = entry.path().parent_path().filename();
    if (folder != "module" && folder != "layout" && entry.path().filename() != "sponsors.json" &&
        entry.path().filename() != "schedule.json")
      continue;
    std::ifstream in(entry.path());
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_discarded()) collectArtwork(doc, "", images, titles);
  }
  fs::create_directories(out);
  for (auto& [name, image] : images) {
    // A live programme's picture fills its schedule cell, a square under the air time.
    auto [w, h] = image.contains("showtitle") ? std::pair<int, int>{640, 640} : artworkSize(image);
    card(out + "/" + name, titles[name], image.value("type", ""), w, h);
  }
  std::printf("%zu artwork cards in %s\n", images.size(), out.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--artwork") return artwork(argv[2], argv[3]);
  std::string resources = argc > 1 ? argv[1] : "resources";
  const Brand brands[] = {{"zev", "channel", 0x7A2FD0, 0x3A0772, true, 0xFAF7FF, 0xEEE6FC, 0x7A2FD0, 0.05},
                          {"zqv", "QV", 0x5EC0EC, 0x1F6FB8, true, 0xF0F9FE, 0xCDEBFA, 0xFFFFFF, 0.35},
                          {"zsp", "sprig", 0x2C87D5, 0x1C5197, false, 0x2C87D5, 0x1C5197, 0xFFFFFF, 0.08}};
  for (auto& b : brands) {
    std::string dir = resources + "/" + b.folder;
    logo(b, dir);
    swoosh(b, dir, std::string(b.folder) == "zev");
    if (b.background) background(b, dir);
    gridBackground(b, dir);
    if (std::string(b.folder) == "zqv") toolbarBackground(b, dir);
  }
  tileIcons(resources + "/common", resources + "/zqv", resources + "/zsp");
  return 0;
}
