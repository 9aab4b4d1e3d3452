/*
 * Composites one ARGB32 image over another at a constant alpha, writing cairo's pixels directly.
 * paintWithAlphaOnWholePixels first checks that the drawing state maps source pixels one to one
 * onto target pixels, and returns false with nothing drawn when it does not, so the caller can
 * paint another way. Otherwise it turns alpha into a coverage of 0 to 255 and sends each clipped
 * row to overRow, which picks the AVX2 or the scalar loop. Both loops give the same bytes, so the
 * result does not depend on the processor.
 */
#include "platform/ui/AlphaComposite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ui {

namespace {

// x * y / 255, rounded as the image library rounds it.
inline std::uint32_t mul255(std::uint32_t x, std::uint32_t y) {
  // Multiplying by 257 and dropping 16 bits stands in for dividing by 255. For 255 and 128: 32640
  // + 128 = 32768, times 257 and shifted gives 128.
  std::uint32_t t = x * y + 0x80;
  return (t * 257) >> 16;
}

// One pixel: the source scaled by m, then OVER the destination.
inline std::uint32_t overAt(std::uint32_t s, std::uint32_t d, std::uint32_t m) {
  // A zero source leaves the destination as it is, which the full sum would give too.
  if (!s) return d;
  // Pixels are premultiplied, so m scales all four channels, and the destination keeps 255 less
  // the scaled alpha. White at m = 128 over opaque black: each colour is 128, and alpha is 128 +
  // 127 = 255.
  std::uint32_t sa = mul255(s >> 24, m);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    std::uint32_t c = mul255((s >> shift) & 0xff, m) + mul255((d >> shift) & 0xff, 255 - sa);
    out |= std::min<std::uint32_t>(c, 255) << shift;
  }
  return out;
}

void overRowScalar(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint32_t m) {
  for (int i = 0; i < n; ++i) dst[i] = overAt(src[i], dst[i], m);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i mul255x16(__m256i x, __m256i y) {
  // With both factors at most 255 the sum peaks at 65153, so it fits 16 bits and the saturating
  // add never clips. The high half of the next product equals the scalar shift by 16.
  __m256i t = _mm256_adds_epu16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(0x80));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x101));
}

// Four pixels widened to 16 bits a channel: their alphas in every channel.
__attribute__((target("avx2"))) inline __m256i alphas(__m256i p) {
  // Alpha is the top byte of a little-endian pixel, so it is the last of each four words; 0xff
  // selects that word four times.
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xff), 0xff);
}

__attribute__((target("avx2"))) void overRowAvx2(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint32_t m) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i mask = _mm256_set1_epi16(short(m));
  const __m256i full = _mm256_set1_epi16(0xff);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    // Eight empty pixels change nothing, so the destination is neither read nor written.
    if (_mm256_testz_si256(s, s)) continue;
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    // Unpacking works within each 128-bit half and so does the packing below, so the pixels come
    // back in their own order.
    __m256i sLo = mul255x16(_mm256_unpacklo_epi8(s, zero), mask);
    __m256i sHi = mul255x16(_mm256_unpackhi_epi8(s, zero), mask);
    // For values up to 255, XOR with 0xff is the same as 255 minus the value.
    __m256i keepLo = _mm256_xor_si256(alphas(sLo), full);
    __m256i keepHi = _mm256_xor_si256(alphas(sHi), full);
    __m256i dLo = mul255x16(_mm256_unpacklo_epi8(d, zero), keepLo);
    __m256i dHi = mul255x16(_mm256_unpackhi_epi8(d, zero), keepHi);
    // The saturating byte add does what std::min does in overAt.
    __m256i out = _mm256_adds_epu8(_mm256_packus_epi16(sLo, sHi), _mm256_packus_epi16(dLo, dHi));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  // The last 0 to 7 pixels go one at a time: for n = 19 the vectors cover 16 and three remain.
  overRowScalar(src + i, dst + i, n - i, m);
}

// The AVX2 functions are compiled for that target whatever the build flags, so they may be entered
// only after this check. The answer is found once and kept.
bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

void overRow(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint32_t m) {
#if defined(__x86_64__)
  if (hasAvx2()) return overRowAvx2(src, dst, n, m);
#endif
  overRowScalar(src, dst, n, m);
}

bool whole(double v) { return v == std::floor(v); }

}  // namespace

int coverageOfAlpha(double alpha) {
  // cairo keeps colour channels as 16-bit values and hands the image library their top eight bits; alphas
  // within 1/256 of the ends are a plain paint or nothing.
  if (alpha >= double(0xff00) / 0xffff) return 255;
  if (alpha <= double(0x00ff) / 0xffff) return 0;
  // Half of full alpha gives 32768, and its top eight bits are 128.
  auto wide = std::uint32_t(alpha * 65535.0 + 0.5);
  return int(wide >> 8);
}

bool paintWithAlphaOnWholePixels(cairo_t* cr, cairo_surface_t* source, int x, int y, double alpha) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
      cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(source) != CAIRO_FORMAT_ARGB32)
    return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // With an identity matrix the clip's user coordinates are also device coordinates, which the
  // code below counts on.
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != 0 || m.y0 != 0) return false;
  double scaleX, scaleY, offsetX, offsetY;
  cairo_surface_get_device_scale(target, &scaleX, &scaleY);
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  if (scaleX != 1 || scaleY != 1 || !whole(offsetX) || !whole(offsetY)) return false;
  // A clip that is not made of rectangles comes back with an error status. The list has to be
  // destroyed on either way out.
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  bool ok = clip->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; ok && i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& r = clip->rectangles[i];
    ok = whole(r.x) && whole(r.y) && whole(r.width) && whole(r.height);
  }
  if (!ok) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }
  int coverage = coverageOfAlpha(alpha);
  if (coverage > 0) {
    // cairo must finish pending drawing before its pixels are touched, and be told afterwards
    // which area changed.
    cairo_surface_flush(target);
    auto* dstData = cairo_image_surface_get_data(target);
    const auto* srcData = cairo_image_surface_get_data(source);
    int dstStride = cairo_image_surface_get_stride(target), srcStride = cairo_image_surface_get_stride(source);
    int dstW = cairo_image_surface_get_width(target), dstH = cairo_image_surface_get_height(target);
    int srcW = cairo_image_surface_get_width(source), srcH = cairo_image_surface_get_height(source);
    int ox = int(offsetX), oy = int(offsetY);
    // Rectangles of a clip region do not overlap: each pixel is composited once.
    for (int i = 0; i < clip->num_rectangles; ++i) {
      const cairo_rectangle_t& r = clip->rectangles[i];
      // In the target's pixels: the clip, the source's place and the target itself.
      int x1 = std::max({int(r.x) + ox, x + ox, 0}), y1 = std::max({int(r.y) + oy, y + oy, 0});
      int x2 = std::min({int(r.x + r.width) + ox, x + ox + srcW, dstW});
      int y2 = std::min({int(r.y + r.height) + oy, y + oy + srcH, dstH});
      if (x2 <= x1 || y2 <= y1) continue;
      for (int row = y1; row < y2; ++row) {
        // Strides count bytes, so the row is found before the cast to pixels.
        auto* d = reinterpret_cast<std::uint32_t*>(dstData + size_t(row) * size_t(dstStride)) + x1;
        // Takes the offsets back out to find the source pixel: with x = 12, ox = -10 and x1 = 2
        // the column is 2 - 12 + 10 = 0.
        const auto* s = reinterpret_cast<const std::uint32_t*>(srcData + size_t(row - y - oy) * size_t(srcStride)) +
                        (x1 - x - ox);
        overRow(s, d, x2 - x1, std::uint32_t(coverage));
      }
      // cairo adds the device offset itself.
      cairo_surface_mark_dirty_rectangle(target, x1 - ox, y1 - oy, x2 - x1, y2 - y1);
    }
  }
  cairo_rectangle_list_destroy(clip);
  // True also when coverage or the clip left nothing to draw: the paint is complete.
  return true;
}

}  // namespace ui
