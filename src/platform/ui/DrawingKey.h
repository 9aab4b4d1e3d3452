#pragma once
// What a view's custom drawing depends on, written down so that the renderer can keep the drawing and put it
// on screen again for as long as the key stays equal. Values are appended in a fixed order by the view; objects
// (images, fonts) are held, and so compared by identity without any risk of a new object at an old address.

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class DrawingKey {
 public:
  DrawingKey& add(double v) { return bytes(&v, sizeof v); }
  DrawingKey& add(long v) { return bytes(&v, sizeof v); }
  DrawingKey& add(bool v) { return add(long(v)); }
  DrawingKey& add(std::string_view text) {
    add(long(text.size()));
    bytes_.append(text);
    return *this;
  }
  DrawingKey& add(const Color& c) { return add(c.red).add(c.green).add(c.blue).add(c.alpha); }
  DrawingKey& add(const std::optional<Color>& c) { return c ? add(true).add(*c) : add(false); }
  DrawingKey& add(const Size& s) { return add(s.width).add(s.height); }
  DrawingKey& add(const Rect& r) { return add(r.origin.x).add(r.origin.y).add(r.size); }
  // Another key, whole (a subtree's key is made of its views' keys).
  DrawingKey& add(const DrawingKey& other) {
    add(long(other.bytes_.size())).add(long(other.objects_.size()));
    bytes_.append(other.bytes_);
    objects_.insert(objects_.end(), other.objects_.begin(), other.objects_.end());
    return *this;
  }
  DrawingKey& addObject(std::shared_ptr<const void> object) {
    objects_.push_back(std::move(object));
    return add(long(objects_.size()));
  }

  bool operator==(const DrawingKey& o) const { return bytes_ == o.bytes_ && objects_ == o.objects_; }
  bool operator!=(const DrawingKey& o) const { return !(*this == o); }

 private:
  DrawingKey& bytes(const void* p, size_t n) {
    bytes_.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string bytes_;
  std::vector<std::shared_ptr<const void>> objects_;
};

}  // namespace ui
