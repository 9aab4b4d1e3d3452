#pragma once
// A position in a sectioned list: (section, item). Table views call the item a row; both names read the same
// field. Equal when both parts are equal; ordered by section, then item.

#include <compare>
#include <cstddef>
#include <functional>
#include <string>

namespace ui {

struct IndexPath {
  long section = 0;
  long item = 0;

  static IndexPath indexPathForItemInSection(long item, long section) { return {section, item}; }
  static IndexPath indexPathForRowInSection(long row, long section) { return {section, row}; }
  long row() const { return item; }

  friend bool operator==(const IndexPath&, const IndexPath&) = default;
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;

  std::string description() const { return "{" + std::to_string(section) + ", " + std::to_string(item) + "}"; }
};

}  // namespace ui

template <>
struct std::hash<ui::IndexPath> {
  size_t operator()(const ui::IndexPath& p) const noexcept {
    return std::hash<long>()(p.section) * 1000003u ^ std::hash<long>()(p.item);
  }
};
