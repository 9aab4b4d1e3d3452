// Draws the radio's pictures into resources/common/: the radio's logo (an on-air badge with sound waves),
// the flyout's stretchable body and its arrow, and the frames of the loading animation (three dots that
// light up in turn). Sizes in points, drawn at @2x.
//
//   radio-images RESOURCES

#include "drawing.h"

#include <string>

namespace {

using namespace drawing;

constexpr unsigned kRed = 0xE82A29, kInk = 0x333333, kPale = 0xFFFFFF, kDim = 0xBBBBBB;

void logo(cairo_t* cr) {
  // 87 x 25: waves, then "RADIO" on a red pill.
  rgb(cr, kRed);
  cairo_set_line_width(cr, 2);
  cairo_arc(cr, 6, 12.5, 3, 0, 2 * M_PI);
  cairo_fill(cr);
  for (double r : {6.5, 10.0}) {
    cairo_arc(cr, 6, 12.5, r, -M_PI / 4, M_PI / 4);
    cairo_stroke(cr);
  }
  roundedRect(cr, 22, 2.5, 63, 20, 10);
  cairo_fill(cr);
  rgb(cr, kPale);
  centredText(cr, "RADIO", "Sans Bold 11", 53.5, 12.5);
}

void flyout(cairo_t* cr) {
  // 60 x 90, stretched between 20-point caps: a white card with a thin grey edge.
  rgb(cr, kDim);
  roundedRect(cr, 0.5, 0.5, 59, 89, 10);
  cairo_fill(cr);
  rgb(cr, kPale);
  roundedRect(cr, 1.5, 1.5, 57, 87, 9);
  cairo_fill(cr);
}

void arrow(cairo_t* cr) {
  // 20 x 14, pointing down; its top overlaps the card's bottom edge.
  rgb(cr, kDim);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 20, 0);
  cairo_line_to(cr, 10, 14);
  cairo_close_path(cr);
  cairo_fill(cr);
  rgb(cr, kPale);
  cairo_move_to(cr, 1.5, 0);
  cairo_line_to(cr, 18.5, 0);
  cairo_line_to(cr, 10, 12);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void loadingFrame(cairo_t* cr, int lit) {
  // 33 x 10: three dots, the lit one red.
  for (int i = 0; i < 3; ++i) {
    rgb(cr, i == lit ? kRed : kInk, i == lit ? 1 : 0.35);
    cairo_arc(cr, 5.5 + 11 * i, 5, 4, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: radio-images RESOURCES\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/common/";
  bool ok = drawPng(dir + "LogoRadio@2x.png", 174, 50, logo, 2);
  ok = drawPng(dir + "Flyout@2x.png", 120, 180, flyout, 2) && ok;
  ok = drawPng(dir + "Flyout_arrow@2x.png", 40, 28, arrow, 2) && ok;
  for (int i = 0; i < 3; ++i)
    ok = drawPng(dir + "radioLoading_" + std::to_string(i + 1) + "@2x.png", 66, 20,
                 [i](cairo_t* cr) { loadingFrame(cr, i); }, 2) && ok;
  return ok ? 0 : 1;
}
