/*
 * Loads images from memory, files and the main bundle, and puts off decoding where it can. A named
 * image becomes a list of candidate files; the first that loads is read, and a PNG with a
 * plausible header keeps its encoded bytes until its pixels are first asked for. The pixel store
 * is held by shared pointer, so a background worker and the image use the same one, and a
 * once-flag makes sure that they decode it a single time. Other formats are decoded on loading.
 */
#include "platform/ui/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#ifdef ZELVOR_HAS_IMAGE_DECODER
#include "platform/net/ImageDecoder.h"
#endif

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace ui {

namespace {

std::shared_ptr<const platform::Bitmap> decode(const platform::Bytes& data) {
#ifdef ZELVOR_HAS_IMAGE_DECODER
  return net::ImageDecoder::decode(data);
#else
  // Without the network layer's decoder: PNG through cairo.
  struct Reader {
    const platform::Bytes* data;
    size_t at = 0;
  } reader{&data};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        // A read past the end fails the whole decode, so a truncated PNG yields null rather than a
        // partial picture.
        if (r->at + length > r->data->size()) return CAIRO_STATUS_READ_ERROR;
        std::copy(r->data->begin() + long(r->at), r->data->begin() + long(r->at + length), out);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  std::shared_ptr<platform::Bitmap> bmp;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    bmp = std::make_shared<platform::Bitmap>();
    bmp->width = cairo_image_surface_get_width(s);
    bmp->height = cairo_image_surface_get_height(s);
    bmp->stride = cairo_image_surface_get_stride(s);
    auto* p = cairo_image_surface_get_data(s);
    // Copies the rows, padding included, because the surface frees its own pixels when it is
    // destroyed below.
    bmp->pixels.assign(p, p + size_t(bmp->stride) * size_t(bmp->height));
  }
  cairo_surface_destroy(s);
  return bmp;
#endif
}

bool readFile(const std::string& path, platform::Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Width and height from a PNG's header (the IHDR chunk that must come first), when they are plausible.
bool pngHeaderSize(const platform::Bytes& data, int& width, int& height) {
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 33 bytes hold the signature (8) and the full IHDR chunk: length (4), type (4), data (13) and
  // checksum (4). The type therefore sits at 12, the width at 16 and the height at 20.
  if (data.size() < 33 || !std::equal(signature, signature + 8, data.begin())) return false;
  if (!std::equal(data.begin() + 12, data.begin() + 16, "IHDR")) return false;
  auto be32 = [&](size_t at) {
    return (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) | (std::uint32_t(data[at + 2]) << 8) |
           std::uint32_t(data[at + 3]);
  };
  std::uint32_t w = be32(16), h = be32(20);
  // The decoder's own bounds: anything larger is refused when decoded, so it is decoded (and refused) now.
  if (w == 0 || h == 0 || w > 65535 || h > 65535 || std::uint64_t(w) * h > (std::uint64_t(1) << 26)) return false;
  // The bounds make both values fit an int. 8192 x 8192 is exactly 1 << 26 and still passes.
  width = int(w);
  height = int(h);
  return true;
}

// "name@2x" -> 2; 1 when there is no suffix.
double scaleOfStem(const std::string& stem) {
  // At least one character must precede the suffix, so a bare "@2x" counts as a name with scale 1.
  if (stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x') {
    char c = stem[stem.size() - 2];
    if (c >= '1' && c <= '9') return c - '0';
  }
  return 1;
}

}  // namespace

Image::Image(std::shared_ptr<const platform::Bitmap> bitmap, double scale)
    : pixels_(std::make_shared<Pixels>()), scale_(scale > 0 ? scale : 1) {
  if (bitmap) {
    pixels_->width = bitmap->width;
    pixels_->height = bitmap->height;
  }
  pixels_->bitmap = std::move(bitmap);
}

const std::shared_ptr<const platform::Bitmap>& Image::decodedBitmap(Pixels& p) {
  // Callers that arrive during a decode wait for it here, and later ones go straight to the
  // result. Images made from a ready bitmap have no encoded bytes and leave at once.
  std::call_once(p.decoded, [&p] {
    if (p.encoded.empty()) return;
    p.bitmap = decode(p.encoded);
    // Swapping with a temporary releases the buffer's memory, which clear() need not do.
    platform::Bytes().swap(p.encoded);
    p.pending = false;
  });
  return p.bitmap;
}

const std::shared_ptr<const platform::Bitmap>& Image::bitmap() const { return decodedBitmap(*pixels_); }

bool Image::isOpaque() const {
  // A negative value means not yet known. Two threads may both scan the pixels, but they store the
  // same answer.
  int known = pixels_->opaque.load();
  if (known >= 0) return known == 1;
  const auto& bmp = bitmap();
  // An image without pixels counts as not opaque.
  bool opaque = bmp && !bmp->empty();
  for (int y = 0; opaque && y < bmp->height; ++y)
    for (int x = 0; x < bmp->width; ++x)
      if ((bmp->pixel(x, y) >> 24) != 0xFF) {
        opaque = false;
        break;
      }
  pixels_->opaque = opaque ? 1 : 0;
  return opaque;
}

void Image::decodeInBackground() const {
  if (!pixels_->pending) return;
  // Captures the pixel store rather than the image, so the image may be destroyed before the
  // worker gets to it.
  platform::WorkerQueue::global().async([pixels = pixels_] { decodedBitmap(*pixels); });
}

// Pixels divided by scale: 200 pixels at scale 2 are 100 points. The stored dimensions are used,
// so asking for the size does not trigger a decode.
Size Image::size() const { return {pixels_->width / scale_, pixels_->height / scale_}; }

std::shared_ptr<Image> Image::imageWithRenderingMode(ImageRenderingMode mode) const {
  auto copy = std::make_shared<Image>(*this);
  copy->renderingMode_ = mode;
  return copy;
}

std::shared_ptr<Image> Image::imageWithDataScale(const platform::Bytes& data, double scale) {
  auto bmp = decode(data);
  if (!bmp || bmp->empty()) return nullptr;
  return std::make_shared<Image>(bmp, scale);
}

std::shared_ptr<Image> Image::imageWithDataScaleDecodedOnUse(platform::Bytes data, double scale) {
  int width = 0, height = 0;
  // Data without a usable PNG header is decoded now, so failure shows as null here. With a good
  // header the image is returned before the rest of the data has been checked.
  if (!pngHeaderSize(data, width, height)) return imageWithDataScale(data, scale);
  std::shared_ptr<Image> image(new Image());
  image->pixels_ = std::make_shared<Pixels>();
  image->pixels_->encoded = std::move(data);
  image->pixels_->pending = true;
  image->pixels_->width = width;
  image->pixels_->height = height;
  image->scale_ = scale > 0 ? scale : 1;
  return image;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
  platform::Bytes data;
  if (!readFile(path, data)) return nullptr;
  auto slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string stem = file.substr(0, file.find_last_of('.'));
  auto img = imageWithDataScaleDecodedOnUse(std::move(data), scaleOfStem(stem));
  if (img) img->sourcePath_ = path;
  return img;
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  auto bundle = platform::Bundle::mainBundle();
  auto dot = name.find_last_of('.');
  // A dot starts an extension only if no slash follows it and something comes after it, so
  // "a.b/icon" and "icon." have none.
  bool hasExtension = dot != std::string::npos && name.find('/', dot) == std::string::npos && dot + 1 < name.size();
  std::vector<std::pair<std::string, std::string>> candidates;  // (stem, type)
  if (hasExtension) {
    candidates.push_back({name.substr(0, dot), name.substr(dot + 1)});
    // Every image may ship as a JPEG of the same stem and still be asked for by its PNG name.
    if (name.substr(dot + 1) != "jpg") candidates.push_back({name.substr(0, dot), "jpg"});
  } else if (scaleOfStem(name) > 1) {
    // The name already states its scale, so no further suffix is added.
    candidates.push_back({name, "png"});
    candidates.push_back({name, "jpg"});
  } else {
    int screen = int(std::lround(Screen::mainScreen()->scale()));
    std::vector<std::string> suffixes = screen >= 3 ? std::vector<std::string>{"@3x", "@2x", ""}
                                                    : std::vector<std::string>{"@2x", "@3x", ""};
    for (const char* type : {"png", "jpg", "jpeg"})
      for (auto& s : suffixes) candidates.push_back({name + s, type});
  }
  for (auto& [stem, type] : candidates) {
    if (auto path = bundle->pathForResourceOfType(stem, type)) {
      // A file that exists but gives no image does not end the search; the next candidate is
      // tried.
      if (auto img = imageWithContentsOfFile(*path)) return img;
    }
  }
  return nullptr;
}

}  // namespace ui
