/*
 * Keeps styling as an append-only list of runs: new ranges are clamped or shifted and added at the
 * end, never merged with or split from earlier ones.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

namespace ui {

AttributedString::AttributedString(std::string text, TextAttributes attributes) : text_(std::move(text)) {
  runs_.push_back({0, text_.size(), std::move(attributes)});
}

void AttributedString::addAttributesRange(const TextAttributes& a, size_t location, size_t length) {
  if (location >= text_.size()) return;
  // Subtracting avoids overflow with a huge length: at location 3 of 10 bytes, it is cut to 7.
  length = std::min(length, text_.size() - location);
  runs_.push_back({location, length, a});
}

void AttributedString::appendAttributedString(const AttributedString& other) {
  size_t base = text_.size();
  text_ += other.text_;
  for (auto r : other.runs_) {
    r.location += base;
    runs_.push_back(r);
  }
}

std::optional<ParagraphStyle> AttributedString::paragraphStyle() const {
  for (auto& r : runs_)
    if (r.attributes.paragraphStyle) return r.attributes.paragraphStyle;
  return std::nullopt;
}

}  // namespace ui
