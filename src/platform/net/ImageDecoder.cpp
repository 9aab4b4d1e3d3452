/*
 * Picks a decoder from the leading bytes, decodes into a temporary buffer, then packs each pixel
 * into a premultiplied 32-bit bitmap. Both formats pass the same size check after their header is
 * read and before their pixel buffers are allocated. The pixel limit is the only state shared
 * between calls, and it is atomic. Failures inside either library surface as a null result.
 */
#include "platform/net/ImageDecoder.h"

#include <png.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace net {

namespace {

// Images come from the network: a header may claim any size. Beyond this many pixels we refuse to decode
// instead of letting one reply exhaust memory.
constexpr size_t kDefaultMaxPixels = size_t(1) << 26;  // 64 megapixels (256 MiB as ARGB32)
std::atomic<size_t> gMaxPixels{kDefaultMaxPixels};

bool sizeAcceptable(size_t w, size_t h) {
  // Bounding each side first keeps the product from wrapping: 65535 * 65535 is 4294836225, which
  // fits even a 32-bit size_t. The pixel limit itself is accepted.
  return w > 0 && h > 0 && w <= 65535 && h <= 65535 && w * h <= gMaxPixels.load(std::memory_order_relaxed);
}

inline std::uint32_t premultiplied(unsigned r, unsigned g, unsigned b, unsigned a) {
  // Adding 127 before dividing by 255 rounds to the nearest value: 200 at alpha 128 gives (25600 +
  // 127) / 255 = 100. Opaque pixels need no scaling.
  if (a != 255) {
    r = (r * a + 127) / 255;
    g = (g * a + 127) / 255;
    b = (b * a + 127) / 255;
  }
  return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

std::shared_ptr<platform::Bitmap> makeBitmap(int w, int h) {
  auto bmp = std::make_shared<platform::Bitmap>();
  bmp->width = w;
  bmp->height = h;
  bmp->stride = w * 4;
  bmp->pixels.resize(size_t(bmp->stride) * size_t(h));
  return bmp;
}

inline void store(platform::Bitmap& bmp, int x, int y, std::uint32_t px) {
  // The pixel is copied in native byte order, and memcpy needs no aligned destination in the byte
  // buffer.
  std::memcpy(bmp.pixels.data() + size_t(y) * size_t(bmp.stride) + size_t(x) * 4, &px, 4);
}

std::shared_ptr<const platform::Bitmap> decodePng(const platform::Bytes& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
  if (!sizeAcceptable(image.width, image.height)) {
    // A successful begin leaves libpng state attached to the image, so leaving before the
    // finishing read has to free it.
    png_image_free(&image);
    return nullptr;
  }
  // Setting the format after the header is read makes libpng convert whatever the file holds to
  // four 8-bit channels, so the loop below can step by 4.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  int w = int(image.width), h = int(image.height);
  auto bmp = makeBitmap(w, h);
  const std::uint8_t* p = rgba.data();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 4) store(*bmp, x, y, premultiplied(p[0], p[1], p[2], p[3]));
  return bmp;
}

// mgr must stay the first member: libjpeg hands back a pointer to it, and jpegErrorExit casts that
// to the whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg requires that this hook not return, and its default one ends the process. Jumping back
// to the setjmp turns a fatal error into a failed decode.
[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void jpegSilent(j_common_ptr, int) {}

// Kept free of objects with destructors between setjmp and any longjmp: the buffers are owned outside.
bool decodeJpegInto(const platform::Bytes& bytes, std::vector<std::uint8_t>& out, int& w, int& h, int& channels,
                    bool& inverted) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.emit_message = jpegSilent;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  // libjpeg can turn YCCK into CMYK but neither into RGB, so four-ink images come out as CMYK and
  // decodeJpeg finishes the conversion.
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    cinfo.out_color_space = JCS_CMYK;
    inverted = cinfo.saw_Adobe_marker;
  } else {
    cinfo.out_color_space = JCS_RGB;
  }
  if (!sizeAcceptable(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  w = int(cinfo.output_width);
  h = int(cinfo.output_height);
  channels = cinfo.output_components;
  out.resize(size_t(w) * size_t(h) * size_t(channels));
  while (cinfo.output_scanline < cinfo.output_height) {
    // jpeg_read_scanlines advances output_scanline, so the row address is worked out afresh on
    // each pass.
    JSAMPROW row = out.data() + size_t(cinfo.output_scanline) * size_t(w) * size_t(channels);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

std::shared_ptr<const platform::Bitmap> decodeJpeg(const platform::Bytes& bytes) {
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0, channels = 0;
  bool inverted = false;
  if (!decodeJpegInto(bytes, pixels, w, h, channels, inverted)) return nullptr;
  if (channels != 3 && channels != 4) return nullptr;
  auto bmp = makeBitmap(w, h);
  const std::uint8_t* p = pixels.data();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, p += channels) {
      if (channels == 3) {
        store(*bmp, x, y, premultiplied(p[0], p[1], p[2], 255));
      } else {
        // CMYK: Adobe writers store the inks inverted.
        unsigned c = p[0], m = p[1], yy = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
        // At this point 255 means no ink, so a channel is its value scaled by k. Uninverted inks
        // 0, 255, 255, 0 become 255, 0, 0, 255 above and give pure red.
        store(*bmp, x, y, premultiplied(c * k / 255, m * k / 255, yy * k / 255, 255));
      }
    }
  }
  return bmp;
}

}  // namespace

void ImageDecoder::setMaxPixels(size_t pixels) { gMaxPixels = pixels; }
size_t ImageDecoder::maxPixels() { return gMaxPixels; }

bool ImageDecoder::isPng(const platform::Bytes& b) {
  static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

bool ImageDecoder::isJpeg(const platform::Bytes& b) {
  return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

std::shared_ptr<const platform::Bitmap> ImageDecoder::decode(const platform::Bytes& bytes) {
  if (isPng(bytes)) return decodePng(bytes);
  if (isJpeg(bytes)) return decodeJpeg(bytes);
  return nullptr;
}

}  // namespace net
