/*
 * Blurs and recolours a private copy of the image's pixels on the CPU, then layers the result with
 * cairo into a new bitmap. The original is painted first, the processed copy goes over it (through
 * the mask when there is one), and the tint comes last. The two pixel helpers work in place on
 * premultiplied values. The cairo surfaces borrow the bitmaps' memory, so the bitmaps must outlive
 * them and the target must be flushed before its pixels are handed on.
 */
#include "platform/ui/ImageBlur.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ui {

namespace {

// One box pass of odd width `box` along rows (horizontal) or columns, edges extended, on premultiplied ARGB32.
void boxPass(std::vector<std::uint8_t>& px, int w, int h, int stride, int box, bool horizontal) {
  // The window reaches r pixels to each side: box 5 gives r = 2 and five samples.
  const int r = box / 2;
  const int n = horizontal ? w : h, lines = horizontal ? h : w;
  // Each line is copied before it is written, because later windows still need the values that
  // earlier outputs replace.
  std::vector<std::uint8_t> line(size_t(n) * 4);
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> std::uint8_t* {
      return horizontal ? &px[size_t(l) * size_t(stride) + size_t(i) * 4] : &px[size_t(i) * size_t(stride) + size_t(l) * 4];
    };
    for (int i = 0; i < n; ++i) std::copy(at(i), at(i) + 4, &line[size_t(i) * 4]);
    // The window of pixel 0. Indices below 0 clamp to the first pixel, so with r = 2 it counts
    // three times.
    long sum[4] = {0, 0, 0, 0};
    for (int k = -r; k <= r; ++k) {
      int i = std::clamp(k, 0, n - 1);
      for (int c = 0; c < 4; ++c) sum[c] += line[size_t(i) * 4 + size_t(c)];
    }
    for (int i = 0; i < n; ++i) {
      std::uint8_t* out = at(i);
      // Adding half the width rounds to nearest: a sum of 13 over 5 gives 3, where plain division
      // gives 2.
      for (int c = 0; c < 4; ++c) out[c] = std::uint8_t((sum[c] + box / 2) / box);
      // Sliding the sum costs the same for any width. The clamping must match the initial sum, or
      // the two drift apart near the edges.
      int leave = std::clamp(i - r, 0, n - 1), enter = std::clamp(i + r + 1, 0, n - 1);
      for (int c = 0; c < 4; ++c) sum[c] += long(line[size_t(enter) * 4 + size_t(c)]) - line[size_t(leave) * 4 + size_t(c)];
    }
  }
}

// Each matrix row adds up to 1, so greys keep their value; s = 0 gives luminance and s = 1 changes
// nothing.
void saturate(std::vector<std::uint8_t>& px, int w, int h, int stride, double s) {
  // Luminance-preserving saturation (Rec. 709 weights).
  const double m[3][3] = {{0.2126 + 0.7874 * s, 0.7152 - 0.7152 * s, 0.0722 - 0.0722 * s},
                          {0.2126 - 0.2126 * s, 0.7152 + 0.2848 * s, 0.0722 - 0.0722 * s},
                          {0.2126 - 0.2126 * s, 0.7152 - 0.7152 * s, 0.0722 + 0.9278 * s}};
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(&px[size_t(y) * size_t(stride)]);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = row[x];
      double a = (p >> 24) & 255, rgb[3] = {double((p >> 16) & 255), double((p >> 8) & 255), double(p & 255)};
      std::uint32_t out = std::uint32_t(a) << 24;
      for (int c = 0; c < 3; ++c) {
        double v = m[c][0] * rgb[0] + m[c][1] * rgb[1] + m[c][2] * rgb[2];
        // Pure red at s = 1.8 comes to about 416 for red and -43 for green, which clamp to 255 and
        // 0.
        out |= std::uint32_t(std::clamp(std::lround(v), 0l, long(a))) << (16 - 8 * c);  // premultiplied: at most alpha
      }
      row[x] = out;
    }
  }
}

// The surface neither copies nor owns the pixels. The caller destroys it while the bitmap is still
// alive.
cairo_surface_t* surfaceOf(const platform::Bitmap& b) {
  return cairo_image_surface_create_for_data(const_cast<unsigned char*>(b.pixels.data()), CAIRO_FORMAT_ARGB32, b.width,
                                             b.height, b.stride);
}

}  // namespace

std::shared_ptr<Image> blurredImage(const Image& image, double blurRadius, std::optional<Color> tintColor,
                                    double saturationDeltaFactor, const Image* maskImage) {
  const auto& source = image.bitmap();
  if (!source || source->empty()) return nullptr;
  const int w = source->width, h = source->height, stride = source->stride;

  std::vector<std::uint8_t> effect = source->pixels;
  // Points to pixels: radius 3 at scale 2 blurs by 6 pixels.
  double inputRadius = blurRadius * image.scale();
  if (inputRadius > 0.1) {
    // Three box passes of this width approximate a Gaussian of the radius as a standard deviation.
    int box = int(std::floor(inputRadius * 3 * std::sqrt(2 * M_PI) / 4 + 0.5));
    // Radius 2 gives width 4, raised to 5. An even width would sum one sample more than it divides
    // by and brighten the image.
    if (box % 2 == 0) ++box;
    for (int pass = 0; pass < 3; ++pass) {
      boxPass(effect, w, h, stride, box, true);
      boxPass(effect, w, h, stride, box, false);
    }
  }
  if (std::fabs(saturationDeltaFactor - 1) > 1e-4) saturate(effect, w, h, stride, saturationDeltaFactor);

  auto out = std::make_shared<platform::Bitmap>();
  out->width = w;
  out->height = h;
  out->stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  out->pixels.assign(size_t(out->stride) * size_t(h), 0);
  platform::Bitmap effectBitmap{w, h, stride, std::move(effect)};

  cairo_surface_t* target = surfaceOf(*out);
  cairo_t* cr = cairo_create(target);
  cairo_surface_t* src = surfaceOf(*source);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_paint(cr);
  cairo_surface_t* blurred = surfaceOf(effectBitmap);
  cairo_set_source_surface(cr, blurred, 0, 0);
  if (maskImage && maskImage->bitmap() && !maskImage->bitmap()->empty()) {
    cairo_surface_t* mask = surfaceOf(*maskImage->bitmap());
    cairo_save(cr);
    // User space is stretched so that the mask covers the whole output. The pattern matrix applies
    // the same factor to the blurred source, which therefore stays at its own size: with a mask 2
    // wide over 40 pixels, user x 1.5 is output pixel 30 and reads source pixel 30.
    cairo_scale(cr, double(w) / maskImage->bitmap()->width, double(h) / maskImage->bitmap()->height);
    cairo_set_source_surface(cr, blurred, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, double(w) / maskImage->bitmap()->width, double(h) / maskImage->bitmap()->height);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
  } else {
    cairo_paint(cr);
  }
  // Painted after the mask is done with, so the tint also covers the part that kept the original.
  if (tintColor) {
    cairo_set_source_rgba(cr, tintColor->red, tintColor->green, tintColor->blue, tintColor->alpha);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  cairo_surface_destroy(src);
  cairo_surface_destroy(blurred);
  return std::make_shared<Image>(std::move(out), image.scale());
}

}  // namespace ui
