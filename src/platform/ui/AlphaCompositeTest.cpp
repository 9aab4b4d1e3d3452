/*
 * Checks the compositor against cairo itself, with seeded noise so that a failure repeats. The
 * first test draws one scene twice, through cairo_paint_with_alpha and through the compositor, and
 * counts the pixels that differ. The second hands the compositor cases outside its scope and
 * expects both a refusal and an untouched target. A Case carries the context's set-up, so both
 * tests prepare clips, groups and transforms the same way.
 */
#include "platform/ui/AlphaComposite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace {

// Premultiplied ARGB32 noise with fully clear, fully opaque and translucent pixels.
cairo_surface_t* noise(int w, int h, std::uint32_t seed) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  std::mt19937 random(seed);
  auto* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A quarter of the pixels are clear, a quarter opaque and the rest take a random alpha. Each
      // colour is drawn from 0 to a, because a premultiplied channel may not exceed its alpha:
      // with a = 100, colours run from 0 to 100.
      std::uint32_t kind = random() % 4, a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256, p = a << 24;
      for (int shift = 0; shift < 24; shift += 8) p |= (a ? random() % (a + 1) : 0) << shift;
      reinterpret_cast<std::uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x] = p;
    }
  // cairo must be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(s);
  return s;
}

cairo_surface_t* copyOf(cairo_surface_t* s) {
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  cairo_surface_t* c = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(s);
  // One copy of stride times height is enough, since equal format and width give both images the
  // same stride.
  std::memcpy(cairo_image_surface_get_data(c), cairo_image_surface_get_data(s), size_t(cairo_image_surface_get_stride(s)) * h);
  cairo_surface_mark_dirty(c);
  return c;
}

// Pixels that differ between two surfaces of the same size.
long differing(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  long n = 0;
  int h = cairo_image_surface_get_height(a), w = cairo_image_surface_get_width(a);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a))[x] !=
          reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b))[x])
        ++n;
  return n;
}

struct Case {
  std::string name;
  std::function<void(cairo_t*)> setUp;  // clip, groups
  // Tells the test that setUp has pushed a group, which must be popped before the target shows
  // anything.
  bool inGroup;
};

// The same scene drawn twice, once with cairo_paint_with_alpha and once with the compositor: every pixel equal.
TEST(AlphaCompositeTest, GivesTheVeryPixelsOfCairosPaintWithAlpha) {
  const Case cases[] = {
      {"one clip rectangle", [](cairo_t* cr) { cairo_rectangle(cr, 3, 2, 61, 37); cairo_clip(cr); }, false},
      {"two clip rectangles",
       [](cairo_t* cr) {
         cairo_rectangle(cr, 0, 0, 20, 50);
         cairo_rectangle(cr, 30, 10, 47, 21);
         cairo_clip(cr);
       },
       false},
      {"inside a group with a device offset",
       [](cairo_t* cr) {
         cairo_rectangle(cr, 5, 7, 50, 30);
         cairo_clip(cr);
         cairo_push_group(cr);
       },
       true},
      {"source over the target's edges", [](cairo_t* cr) { cairo_rectangle(cr, 0, 0, 80, 60); cairo_clip(cr); }, false},
      {"no clip", [](cairo_t*) {}, false},
  };
  // The fractions of 0xffff sit on both sides of the points where the high byte changes: 0x00ff
  // gives 0 and 0x0100 gives 1, 0xfeff gives 254 and 0xff00 gives 255.
  const double alphas[] = {0.001, double(0x00ff) / 0xffff, double(0x0100) / 0xffff, 0.01, 0.1, 0.25, 1.0 / 3, 0.5,
                           0.77, 0.9, double(0xfeff) / 0xffff, double(0xff00) / 0xffff, 0.999};
  for (const Case& c : cases)
    for (double alpha : alphas) {
      SCOPED_TRACE(c.name + ", alpha " + std::to_string(alpha));
      cairo_surface_t* source = noise(45, 29, 7);
      cairo_surface_t* expected = noise(80, 60, 11);
      cairo_surface_t* actual = copyOf(expected);
      bool overEdges = c.name == "source over the target's edges" || c.name == "no clip";
      // At (-9, 40) the 45 by 29 source spans columns -9 to 35 and rows 40 to 68, so the 80 by 60
      // target cuts it at the left and the bottom. At (11, 5) it lies wholly inside the target.
      int x = overEdges ? -9 : 11, y = overEdges ? 40 : 5;
      for (int pass = 0; pass < 2; ++pass) {
        cairo_t* cr = cairo_create(pass == 0 ? expected : actual);
        c.setUp(cr);
        if (pass == 0) {
          cairo_set_source_surface(cr, source, x, y);
          cairo_paint_with_alpha(cr, alpha);
        } else {
          // The answer is checked as well as the pixels: at alpha 0.001 the high byte is 0, so a
          // refusal that drew nothing could leave the same picture.
          EXPECT_TRUE(ui::paintWithAlphaOnWholePixels(cr, source, x, y, alpha));
        }
        if (c.inGroup) {
          cairo_pop_group_to_source(cr);
          cairo_paint(cr);
        }
        cairo_destroy(cr);
      }
      EXPECT_EQ(differing(expected, actual), 0);
      cairo_surface_destroy(source);
      cairo_surface_destroy(expected);
      cairo_surface_destroy(actual);
    }
}

TEST(AlphaCompositeTest, LeavesToCairoWhatItDoesNotHandle) {
  const Case cases[] = {
      {"a clip off whole pixels", [](cairo_t* cr) { cairo_rectangle(cr, 0.5, 0, 20, 20); cairo_clip(cr); }, false},
      {"a round clip", [](cairo_t* cr) { cairo_arc(cr, 20, 20, 10, 0, 6.3); cairo_clip(cr); }, false},
      {"a transform",
       [](cairo_t* cr) {
         cairo_rectangle(cr, 0, 0, 20, 20);
         // Clipping before scaling keeps the clip on whole pixels, so the transform alone is the
         // reason to refuse.
         cairo_clip(cr);
         cairo_scale(cr, 2, 2);
       },
       false},
      {"another operator",
       [](cairo_t* cr) {
         cairo_rectangle(cr, 0, 0, 20, 20);
         cairo_clip(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cairo_surface_t* source = noise(16, 16, 3);
    cairo_surface_t* target = noise(40, 40, 5);
    cairo_surface_t* before = copyOf(target);
    cairo_t* cr = cairo_create(target);
    c.setUp(cr);
    EXPECT_FALSE(ui::paintWithAlphaOnWholePixels(cr, source, 2, 2, 0.5));
    cairo_destroy(cr);
    EXPECT_EQ(differing(before, target), 0);
    cairo_surface_destroy(source);
    cairo_surface_destroy(target);
    cairo_surface_destroy(before);
  }
}

}  // namespace
