/*
 * Pairs a recency list with a hash index of iterators into it, so lookup, promotion and removal
 * need no scan. List iterators survive splicing and the erasure of other nodes, which keeps the
 * index valid. The list, the index and used_ must change together.
 */
#include "platform/net/ImageCache.h"

namespace net {

std::shared_ptr<const platform::Bitmap> ImageCache::imageWithIdentifier(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  order_.splice(order_.begin(), order_, it->second);
  return it->second->image;
}

void ImageCache::addImageWithIdentifier(std::shared_ptr<const platform::Bitmap> image, const std::string& key) {
  // Drops the old cost before the new one is added; a null or oversized image therefore still
  // removes the key's entry.
  removeImageWithIdentifier(key);
  if (!image) return;
  size_t cost = costOf(*image);
  if (cost > capacity_) return;
  order_.push_front(Entry{key, std::move(image), cost});
  entries_[key] = order_.begin();
  used_ += cost;
  trim();
}

bool ImageCache::removeImageWithIdentifier(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  used_ -= it->second->cost;
  order_.erase(it->second);
  entries_.erase(it);
  return true;
}

void ImageCache::removeAllImages() {
  order_.clear();
  entries_.clear();
  used_ = 0;
}

void ImageCache::setMemoryCapacity(size_t bytes) {
  capacity_ = bytes;
  trim();
}

void ImageCache::trim() {
  while (used_ > capacity_ && !order_.empty()) {
    auto& last = order_.back();
    used_ -= last.cost;
    entries_.erase(last.key);
    order_.pop_back();
  }
}

}  // namespace net
