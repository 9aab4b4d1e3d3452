#include "platform/ui/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#ifdef ZELVOR_HAS_IMAGE_DECODER
#include "platform/net/ImageDecoder.h"
#endif

#include <cairo.h>

#include <cmath>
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

// "name@2x" -> 2; 1 when there is no suffix.
double scaleOfStem(const std::string& stem) {
  if (stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x') {
    char c = stem[stem.size() - 2];
    if (c >= '1' && c <= '9') return c - '0';
  }
  return 1;
}

}  // namespace

Image::Image(std::shared_ptr<const platform::Bitmap> bitmap, double scale)
    : bitmap_(std::move(bitmap)), scale_(scale > 0 ? scale : 1) {}

Size Image::size() const {
  if (!bitmap_) return {0, 0};
  return {bitmap_->width / scale_, bitmap_->height / scale_};
}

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

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
  platform::Bytes data;
  if (!readFile(path, data)) return nullptr;
  auto slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string stem = file.substr(0, file.find_last_of('.'));
  auto img = imageWithDataScale(data, scaleOfStem(stem));
  if (img) img->sourcePath_ = path;
  return img;
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  auto bundle = platform::Bundle::mainBundle();
  auto dot = name.find_last_of('.');
  bool hasExtension = dot != std::string::npos && name.find('/', dot) == std::string::npos && dot + 1 < name.size();
  std::vector<std::pair<std::string, std::string>> candidates;  // (stem, type)
  if (hasExtension) {
    candidates.push_back({name.substr(0, dot), name.substr(dot + 1)});
    // Every image may ship as a JPEG of the same stem and still be asked for by its PNG name.
    if (name.substr(dot + 1) != "jpg") candidates.push_back({name.substr(0, dot), "jpg"});
  } else if (scaleOfStem(name) > 1) {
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
      if (auto img = imageWithContentsOfFile(*path)) return img;
    }
  }
  return nullptr;
}

}  // namespace ui
