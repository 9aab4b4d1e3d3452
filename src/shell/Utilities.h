#pragma once
// Image sequences by a numbered name pattern ("nav-logo-%d", "splash_000%d@2x.png"): one image of the
// sequence, a whole sequence from a first index, and an image read straight from a file at a given scale.
// Without the cache, frames are read from their files and not kept in any shared image cache, so that
// the memory of a long animation goes with the animation.

#include "platform/ui/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Utilities {
 public:
  static std::shared_ptr<ui::Image> imageWithPatternIndexCacheImage(const std::string& pattern, long index,
                                                                    bool cacheImage);
  static std::shared_ptr<ui::Image> imageWithPathScale(const std::string& path, double scale);
  // The images for start, start + 1, ... up to the first index without an image (empty when start has none).
  static std::vector<std::shared_ptr<ui::Image>> imagesWithPatternStartIndexCacheImage(const std::string& pattern,
                                                                                       long startIndex,
                                                                                       bool cacheImage);

  // The pattern with its one integer conversion (%d or %i, with optional flags and width) filled in;
  // nullopt when the pattern holds no such conversion or a second conversion of any kind.
  static std::optional<std::string> formatPattern(const std::string& pattern, long index);
};
