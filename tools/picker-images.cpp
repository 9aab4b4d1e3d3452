// Draws the pictures of the provider pickers.
//
// With --resources RESOURCES it draws the committed screen pictures into resources/common/ at @2x: the
// more-providers list's back arrows "MoreProvidersBackButtonWhite" and "MoreProvidersBackButtonLive" and the
// live picker's "MVPDLogoImage" (a television with a key). Run tools/make-picker-images after changing them.
//
// With --media OUT DISTRIBUTORS it draws what the back end serves, into OUT: for every thumbnail address under
// "/media/providers/" in the provider list DISTRIBUTORS (backend/data/common/distributors.json), a logo of that
// provider (its name on a card of its own colour), and under OUT/picker/ the square artwork of the in-context
// picker at each quality. The build runs this (the logos are not committed).

#include <nlohmann/json.hpp>
#include "drawing.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace drawing;

void draw(const std::string& path, double w, double h, double scale, const std::function<void(cairo_t*)>& body) {
  drawPng(path, int(w * scale), int(h * scale), body, scale, CAIRO_FORMAT_ARGB32, /*quiet=*/true);
}

// Text centred on (cx, cy), shrunk until it fits maxWidth.
void centredText(cairo_t* cr, const std::string& text, const std::string& family, double size, double cx, double cy,
                 double maxWidth) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_layout_set_text(layout, text.c_str(), -1);
  int w = 0, h = 0;
  for (; size > 6; size -= 1) {
    PangoFontDescription* desc = pango_font_description_from_string((family + " " + std::to_string(int(size))).c_str());
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_get_pixel_size(layout, &w, &h);
    if (w <= maxWidth) break;
  }
  cairo_move_to(cr, cx - w / 2.0, cy - h / 2.0);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

// A stable colour per provider, from its id.
unsigned colourOf(const std::string& id) {
  static const unsigned palette[] = {0x1F6FB2, 0xD9482B, 0x2E9E5B, 0x7A4BC2, 0xE0A11B, 0x1B9AAA, 0xC2366E, 0x4F6D7A};
  unsigned h = 2166136261u;
  for (unsigned char c : id) h = (h ^ c) * 16777619u;
  return palette[h % (sizeof palette / sizeof *palette)];
}

// A wordmark: the provider's name in its colour with an underline swoosh, on a white plate with rounded
// corners. The same picture shows on the pickers' white tiles and on the tab bar's provider button, which
// stretches it to 82 x 20 over a bar of the brand's colour: the plate keeps the name readable on any bar,
// and the picture has the button's shape so that the name is not squeezed.
void providerLogo(const std::string& path, const std::string& id, const std::string& name) {
  const double w = 246, h = 60;
  unsigned c = colourOf(id);
  draw(path, w, h, 2, [&](cairo_t* cr) {
    const double r = 10;
    cairo_new_sub_path(cr);
    cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
    rgb(cr, c);
    cairo_arc(cr, 26, h / 2, 16, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    centredText(cr, name.substr(0, 1), "DejaVu Sans Bold", 18, 26, h / 2, 30);
    rgb(cr, c);
    centredText(cr, name, "DejaVu Sans Bold", 26, 48 + (w - 52) / 2, h / 2 - 4, w - 58);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 60, h / 2 + 15);
    cairo_curve_to(cr, 110, h / 2 + 22, 170, h / 2 + 8, w - 12, h / 2 + 15);
    cairo_stroke(cr);
  });
}

// The in-context picker's artwork: a square of sky and hills with a friendly sun.
void artwork(const std::string& path, double side) {
  draw(path, side, side, 1, [&](cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, side);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.75, 0.98);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.85, 0.94, 1.0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    rgb(cr, 0xFFC83D);
    cairo_arc(cr, side * 0.72, side * 0.3, side * 0.14, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 0x49A84B);
    cairo_move_to(cr, 0, side * 0.75);
    cairo_curve_to(cr, side * 0.3, side * 0.55, side * 0.6, side * 0.9, side, side * 0.68);
    cairo_line_to(cr, side, side);
    cairo_line_to(cr, 0, side);
    cairo_close_path(cr);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    centredText(cr, "Full episodes", "DejaVu Sans Bold", side * 0.1, side / 2, side * 0.86, side * 0.9);
  });
}

void backArrow(const std::string& path, unsigned colour) {
  // Drawn in the bottom-right part of its box: the button shows it bottom-right.
  draw(path, 30, 30, 2, [&](cairo_t* cr) {
    rgb(cr, colour);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 19, 6);
    cairo_line_to(cr, 9, 16);
    cairo_line_to(cr, 19, 26);
    cairo_stroke(cr);
  });
}

void tvLogo(const std::string& path) {
  draw(path, 107, 107, 2, [&](cairo_t* cr) {
    rgb(cr, 0xFFFFFF);
    cairo_arc(cr, 53.5, 53.5, 52, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 0x2B4C7E);
    roundedRect(cr, 18, 30, 71, 48, 8);
    cairo_fill(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 42, 20);
    cairo_line_to(cr, 53.5, 30);
    cairo_line_to(cr, 65, 20);
    cairo_stroke(cr);
    cairo_move_to(cr, 38, 86);
    cairo_line_to(cr, 69, 86);
    cairo_stroke(cr);
    // The key on the screen.
    rgb(cr, 0xFFC83D);
    cairo_arc(cr, 40, 54, 8, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, 46, 51, 28, 6);
    cairo_rectangle(cr, 66, 57, 4, 6);
    cairo_rectangle(cr, 60, 57, 4, 5);
    cairo_fill(cr);
    rgb(cr, 0x2B4C7E);
    cairo_arc(cr, 40, 54, 3, 0, 2 * M_PI);
    cairo_fill(cr);
  });
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc == 3 && std::string(argv[1]) == "--resources") {
    std::string dir = std::string(argv[2]) + "/common/";
    backArrow(dir + "MoreProvidersBackButtonWhite@2x.png", 0xFFFFFF);
    backArrow(dir + "MoreProvidersBackButtonLive@2x.png", 0x2B4C7E);
    tvLogo(dir + "MVPDLogoImage@2x.png");
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--media") {
    fs::path out = argv[2];
    std::ifstream in(argv[3]);
    nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    if (list.is_discarded()) {
      std::fprintf(stderr, "cannot read %s\n", argv[3]);
      return 1;
    }
    fs::create_directories(out / "providers");
    fs::create_directories(out / "picker");
    const std::string prefix = "/media/providers/";
    for (const auto& d : list["distributors"]["distributor"]) {
      std::string id = d.value("@id", ""), name = d.value("name", id);
      const auto* thumbs = d.contains("thumbnails") ? &d["thumbnails"]["thumbnail"] : nullptr;
      if (!thumbs || !thumbs->is_array()) continue;
      for (const auto& t : *thumbs) {
        if (!t.contains("$") || !t["$"].is_string()) continue;
        std::string url = t["$"];
        auto at = url.find(prefix);
        if (at == std::string::npos) continue;
        std::string file = url.substr(at + prefix.size());
        if (file.find('/') != std::string::npos || file.find("..") != std::string::npos) continue;
        providerLogo((out / "providers" / file).string(), id, name);
      }
    }
    for (auto [name, side] : {std::pair{"artwork-high.png", 326.0}, std::pair{"artwork-low.png", 163.0}})
      artwork((out / "picker" / name).string(), side);
    return 0;
  }
  std::fprintf(stderr, "usage: picker-images --resources RESOURCES | --media OUT DISTRIBUTORS\n");
  return 2;
}
