#pragma once
// Decoded images by key (the request's URL), bounded by the bytes of their pixels: when an insertion goes
// over the capacity, the least recently used images leave until the rest fits. Main thread.

#include <cstddef>  // Bitmap.h uses size_t without including it

#include "platform/foundation/Bitmap.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace net {

class ImageCache {
 public:
  static constexpr size_t kDefaultCapacity = size_t(100) * 1024 * 1024;

  explicit ImageCache(size_t capacityBytes = kDefaultCapacity) : capacity_(capacityBytes) {}

  // The image, which becomes the most recently used; nullptr when absent.
  std::shared_ptr<const platform::Bitmap> imageWithIdentifier(const std::string& key);
  // An image larger than the whole capacity is not kept.
  void addImageWithIdentifier(std::shared_ptr<const platform::Bitmap> image, const std::string& key);
  bool removeImageWithIdentifier(const std::string& key);
  void removeAllImages();

  size_t memoryUsage() const { return used_; }
  size_t memoryCapacity() const { return capacity_; }
  void setMemoryCapacity(size_t bytes);
  size_t count() const { return entries_.size(); }

  static size_t costOf(const platform::Bitmap& image) { return image.pixels.size(); }

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const platform::Bitmap> image;
    size_t cost;
  };
  void trim();

  size_t capacity_;
  size_t used_ = 0;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> entries_;
};

}  // namespace net
