// Draws the loading animations' pictures: the splash (its first frame, the frames of its intro and loop clips
// and its exit frames) and the game loading (backgrounds, spinner frames, the frames of the preloader clips),
// per brand. The stills are committed to resources/<brand>/; the clip frames go to a folder that
// scripts/media/make-loading-clips encodes. Every frame is a function of time, so the first frame of the
// intro is the "splash" picture, the loop runs seamlessly, and the exit starts where the clips rest.
//
//   loading-images stills RESOURCES                write the stills of every brand
//   loading-images frames BRAND KIND FOLDER        write frame-%04d.png of one clip
//                                                  (KIND: intro, loop, game_portrait, game_landscape)

#include "drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace {

using namespace drawing;

struct Brand {
  const char* folder;
  const char* name;      // the name under the badge
  const char* subtitle;  // the badge's second line
  unsigned light, dark;  // background colours, 0xRRGGBB
  unsigned accent;       // bubbles and the spinner
  unsigned ground;       // a hill along the splash's bottom, under its small print; 0 for none
};

// The splash's small print (the advertising disclosure, the copyright line) has the brand's colour: the third
// brand's dark grey rests on a pale green hill and the first brand's mid blue on a hill of night purple, which
// the purple sky behind would leave too faint; the second brand's white needs none.
const Brand kBrands[] = {{"zev", "Zelvor Channel", "channel", 0x7A2FD0, 0x3A0772, 0xFFC83D, 0x14022E},
                         {"zqv", "Zelvor QV", "QV", 0x5EC0EC, 0x1F6FB8, 0xFFFFFF, 0},
                         {"zsp", "Zelvor Sprig", "sprig", 0x2C87D5, 0x1C5197, 0x9BE15D, 0xE6F6D8}};

constexpr int kSplashW = 720, kSplashH = 1280;  // portrait, like the phones the splash was made for
constexpr double kFps = 25;
constexpr double kIntroSeconds = 3, kLoopSeconds = 2, kGameLoopSeconds = 2;
constexpr int kExitFirst = 54, kExitCount = 12;  // 0.8 s at 15 frames per second
constexpr int kSpinnerFrames = 24;               // game loading spinner, 30 frames per second

double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }
double easeOut(double v) { v = clamp01(v); return 1 - (1 - v) * (1 - v) * (1 - v); }
// Overshoots a little and settles: the badge's landing.
double easeOutBack(double v) {
  v = clamp01(v);
  const double c1 = 1.70158, c3 = c1 + 1;
  return 1 + c3 * std::pow(v - 1, 3) + c1 * std::pow(v - 1, 2);
}

// The brand's gradient with bubbles drifting upwards; `phase` in [0, 1) moves them one full period, so the
// same picture comes back at phase 1. The splash's pictures also draw the brand's hill (`ground`).
void background(cairo_t* cr, const Brand& b, double w, double h, double phase, bool ground = false) {
  linearGradient(cr, 0, 0, b.light, 0, h, b.dark);
  cairo_paint(cr);
  // Fixed bubbles (x, y as fractions, radius as a fraction of the width, drift periods per loop).
  const double bubbles[][4] = {{0.12, 0.15, 0.20, 1}, {0.88, 0.22, 0.28, 1}, {0.76, 0.72, 0.16, 2},
                               {0.18, 0.86, 0.32, 1}, {0.50, 0.48, 0.12, 2}, {0.06, 0.56, 0.09, 3},
                               {0.94, 0.95, 0.22, 1}, {0.62, 0.07, 0.08, 3}, {0.34, 0.34, 0.06, 2}};
  for (auto& bub : bubbles) {
    double y = std::fmod(bub[1] - phase * bub[3] * 0.12 + 2.0, 1.2) - 0.1;
    double x = bub[0] + 0.015 * std::sin(2 * M_PI * (phase * bub[3] + bub[1]));
    cairo_arc(cr, x * w, y * h, bub[2] * w, 0, 2 * M_PI);
    rgb(cr, 0xFFFFFF, 0.07);
    cairo_fill(cr);
  }
  for (int i = 0; i < 14; ++i) {  // small sparkles in the accent colour
    double fx = std::fmod(0.37 * i + 0.11, 1.0), fy = std::fmod(0.61 * i + 0.23 - phase * 0.2 * (1 + i % 2) + 2, 1.0);
    double twinkle = 0.5 + 0.5 * std::sin(2 * M_PI * (phase * (1 + i % 3) + i * 0.17));
    cairo_arc(cr, fx * w, fy * h, 3 + 3 * twinkle, 0, 2 * M_PI);
    rgb(cr, b.accent, 0.25 + 0.45 * twinkle);
    cairo_fill(cr);
  }
  if (ground && b.ground) {
    // Two rolling hills, the far one fainter, under the small print: it sits some 8 % of the picture's height
    // above the bottom on phones, and some 17 % on tablets, whose wider screens crop the picture's ends.
    for (int layer = 0; layer < 2; ++layer) {
      double top = h * (layer == 0 ? 0.745 : 0.77);
      double rise = h * 0.02;
      cairo_move_to(cr, 0, top + (layer == 0 ? rise : 0));
      cairo_curve_to(cr, w * 0.3, top - rise * (layer == 0 ? 1.0 : 0.2), w * 0.65, top + rise * 1.5,
                     w, top + (layer == 0 ? -rise * 0.5 : rise));
      cairo_line_to(cr, w, h);
      cairo_line_to(cr, 0, h);
      cairo_close_path(cr);
      rgb(cr, b.ground, layer == 0 ? 0.45 : 1.0);
      cairo_fill(cr);
    }
  }
}

// The round badge, centred at (cx, cy) with radius r.
void badge(cairo_t* cr, const Brand& b, double cx, double cy, double r, double alpha = 1) {
  cairo_save(cr);
  cairo_push_group(cr);
  cairo_arc(cr, cx, cy + r * 0.06, r, 0, 2 * M_PI);  // shadow
  rgb(cr, 0x000000, 0.18);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  rgb(cr, 0xFFFFFF);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r * 0.9, 0, 2 * M_PI);
  linearGradient(cr, 0, cy - r, b.light, 0, cy + r, b.dark);
  cairo_fill(cr);
  rgb(cr, 0xFFFFFF);
  char font[64];
  std::snprintf(font, sizeof font, "Lato Heavy %dpx", int(r * 0.5));
  centredText(cr, "zelvor", font, cx, cy - r * 0.09);
  std::snprintf(font, sizeof font, "Lato Bold %dpx", int(r * 0.23));
  centredText(cr, b.subtitle, font, cx, cy + r * 0.34);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void name(cairo_t* cr, const Brand& b, double cx, double cy, double alpha) {
  if (alpha <= 0) return;
  rgb(cr, 0xFFFFFF, alpha);
  centredText(cr, b.name, "Lato Bold 52px", cx, cy);
}

const double kBadgeR = kSplashW * 0.27;
const double kBadgeY = kSplashH * 0.44;
const double kNameY = kBadgeY + kBadgeR + 70;

// Intro: the badge drops in and lands with a bounce, the name fades in under it; rests on the last frame.
void introFrame(cairo_t* cr, const Brand& b, double t) {
  background(cr, b, kSplashW, kSplashH, std::fmod(t / kLoopSeconds, 1.0), true);
  double drop = easeOutBack(t / 1.4);
  double y = -kBadgeR * 1.2 + (kBadgeY + kBadgeR * 1.2) * drop;
  double squash = t > 1.0 && t < 1.6 ? 1 + 0.05 * std::sin((t - 1.0) / 0.6 * M_PI) : 1;
  cairo_save(cr);
  cairo_translate(cr, kSplashW / 2.0, y);
  cairo_scale(cr, squash, 2 - squash);
  badge(cr, b, 0, 0, kBadgeR);
  cairo_restore(cr);
  name(cr, b, kSplashW / 2.0, kNameY + 30 * (1 - easeOut((t - 1.3) / 0.8)), easeOut((t - 1.3) / 0.8));
}

// Loop: the resting picture breathing gently; its start equals the intro's end, its end its start.
void loopFrame(cairo_t* cr, const Brand& b, double t) {
  double phase = t / kLoopSeconds;
  background(cr, b, kSplashW, kSplashH, std::fmod(phase + kIntroSeconds / kLoopSeconds, 1.0), true);
  double s = 1 + 0.04 * std::sin(2 * M_PI * phase);
  cairo_save(cr);
  cairo_translate(cr, kSplashW / 2.0, kBadgeY);
  cairo_scale(cr, s, s);
  badge(cr, b, 0, 0, kBadgeR);
  cairo_restore(cr);
  name(cr, b, kSplashW / 2.0, kNameY, 1);
}

// Exit: the badge grows and the whole picture dissolves into what lies under the splash.
void exitFrame(cairo_t* cr, const Brand& b, double v) {
  cairo_push_group(cr);
  background(cr, b, kSplashW, kSplashH, std::fmod(kIntroSeconds / kLoopSeconds, 1.0), true);
  double s = 1 + 0.6 * easeOut(v);
  cairo_save(cr);
  cairo_translate(cr, kSplashW / 2.0, kBadgeY);
  cairo_scale(cr, s, s);
  badge(cr, b, 0, 0, kBadgeR, 1 - 0.6 * v);
  cairo_restore(cr);
  name(cr, b, kSplashW / 2.0, kNameY + 40 * v, 1 - clamp01(v * 2));
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 1 - easeOut(v));
}

// A ring of dots, one brighter dot running round: `phase` in [0, 1).
void spinner(cairo_t* cr, const Brand& b, double cx, double cy, double r, double phase) {
  const int dots = 12;
  for (int i = 0; i < dots; ++i) {
    double a = 2 * M_PI * i / dots - M_PI / 2;
    double lag = std::fmod(phase * dots - i + 2.0 * dots, double(dots));
    double glow = std::max(0.0, 1 - lag / 5.0);
    cairo_arc(cr, cx + r * std::cos(a), cy + r * std::sin(a), r * (0.11 + 0.05 * glow), 0, 2 * M_PI);
    rgb(cr, glow > 0.01 ? b.accent : 0xFFFFFF, 0.35 + 0.65 * glow);
    cairo_fill(cr);
  }
}

void gameFrame(cairo_t* cr, const Brand& b, double w, double h, double t) {
  double phase = t / kGameLoopSeconds;
  background(cr, b, w, h, phase);
  double unit = std::min(w, h);
  double bounce = std::fabs(std::sin(2 * M_PI * phase));
  badge(cr, b, w / 2, h / 2 - unit * 0.08 - unit * 0.04 * bounce, unit * 0.16);
  spinner(cr, b, w / 2, h / 2 + unit * 0.22, unit * 0.06, std::fmod(phase * 2, 1.0));
  rgb(cr, 0xFFFFFF);
  char font[64];
  std::snprintf(font, sizeof font, "Lato Bold %dpx", int(unit * 0.055));
  centredText(cr, "Loading game", font, w / 2, h / 2 + unit * 0.33);
}

template <typename Draw>
bool picture(int w, int h, bool alpha, const std::string& path, Draw draw, bool quiet = false) {
  return drawPng(path, w, h, draw, 1, alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, quiet);
}

const Brand* brandNamed(const std::string& folder) {
  for (auto& b : kBrands)
    if (folder == b.folder) return &b;
  return nullptr;
}

int stills(const std::string& resources) {
  for (size_t i = 0; i < 3; ++i) {
    const Brand& b = kBrands[i];
    std::string dir = resources + "/" + b.folder;
    picture(kSplashW, kSplashH, false, dir + "/splash@2x.png", [&](cairo_t* cr) { introFrame(cr, b, 0); });
    for (int k = 0; k < kExitCount; ++k) {
      picture(kSplashW, kSplashH, true, dir + "/splash_000" + std::to_string(kExitFirst + k) + "@2x.png",
              [&](cairo_t* cr) { exitFrame(cr, b, double(k + 1) / kExitCount); });
    }
    if (i == 0) {
      picture(750, 1334, false, dir + "/gameloading_background@2x.png",
              [&](cairo_t* cr) { background(cr, b, 750, 1334, 0); });
      for (int k = 0; k < kSpinnerFrames; ++k) {
        picture(240, 240, true, dir + "/gameloading-" + std::to_string(k) + "@2x.png", [&](cairo_t* cr) {
          spinner(cr, b, 120, 120, 80, double(k) / kSpinnerFrames);
        });
      }
    } else {
      picture(750, 1334, false, dir + "/gamespreloader_background@2x.png",
              [&](cairo_t* cr) { background(cr, b, 750, 1334, 0); });
    }
  }
  return 0;
}

int frames(const std::string& folder, const std::string& kind, const std::string& out) {
  const Brand* b = brandNamed(folder);
  if (!b) {
    std::fprintf(stderr, "unknown brand %s\n", folder.c_str());
    return 2;
  }
  int w = kSplashW, h = kSplashH;
  double seconds;
  std::function<void(cairo_t*, double)> draw;
  if (kind == "intro") {
    seconds = kIntroSeconds;
    draw = [b](cairo_t* cr, double t) { introFrame(cr, *b, t); };
  } else if (kind == "loop") {
    seconds = kLoopSeconds;
    draw = [b](cairo_t* cr, double t) { loopFrame(cr, *b, t); };
  } else if (kind == "game_portrait" || kind == "game_landscape") {
    seconds = kGameLoopSeconds;
    w = kind == "game_portrait" ? 540 : 960;
    h = kind == "game_portrait" ? 960 : 540;
    draw = [b, w, h](cairo_t* cr, double t) { gameFrame(cr, *b, w, h, t); };
  } else {
    std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
    return 2;
  }
  int count = int(std::lround(seconds * kFps));
  for (int k = 0; k < count; ++k) {
    char file[32];
    std::snprintf(file, sizeof file, "/frame-%04d.png", k);
    if (!picture(w, h, false, out + file, [&](cairo_t* cr) { draw(cr, k / kFps); }, true)) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "stills") == 0) return stills(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "frames") == 0) return frames(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "usage: loading-images stills RESOURCES | frames BRAND KIND FOLDER\n");
  return 2;
}
