/*
 * Turns a numbered name pattern into image names and loads the images behind them. formatPattern
 * fills the index into the pattern, imageWithPatternIndexCacheImage looks that name up by name or
 * as a bundle file, and imagesWithPatternStartIndexCacheImage repeats this for rising indices
 * until one gives no image. A null result therefore doubles as the end-of-sequence signal.
 */
#include "shell/Utilities.h"

#include "platform/foundation/Bundle.h"

#include <cstdio>
#include <fstream>
#include <iterator>

std::optional<std::string> Utilities::formatPattern(const std::string& pattern, long index) {
  std::string out;
  bool filled = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Only flags, a width and d/i are accepted: the pattern is a format, never handed to printf whole.
    size_t j = i + 1;
    std::string spec = "%";
    while (j < pattern.size() && std::string("-+ 0#").find(pattern[j]) != std::string::npos) spec += pattern[j++];
    size_t widthStart = j;
    while (j < pattern.size() && j - widthStart < 3 && pattern[j] >= '0' && pattern[j] <= '9') spec += pattern[j++];
    // A lone percent sign at the end, another conversion letter or a second number all reject the
    // whole pattern. For "%03d" and index 7, the flag 0 and the width 3 are collected first, the
    // spec becomes "%03ld" and the output is "007".
    if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i') || filled) return std::nullopt;
    spec += "ld";
    char buf[64];
    std::snprintf(buf, sizeof buf, spec.c_str(), index);
    out += buf;
    filled = true;
    i = j;
  }
  // A pattern without a number must fail: it would name the same image for each index, and the
  // sequence loop would never end.
  if (!filled) return std::nullopt;
  return out;
}

std::shared_ptr<ui::Image> Utilities::imageWithPatternIndexCacheImage(const std::string& pattern, long index,
                                                                      bool cacheImage) {
  if (cacheImage) {
    auto name = formatPattern(pattern, index);
    return name ? ui::Image::imageNamed(*name) : nullptr;
  }
  // The extension is set aside before filling in, so "%d" never meets the dot of "frame-%d.png".
  std::string stem = pattern, type;
  auto dot = pattern.find_last_of('.');
  // A dot followed by a slash belongs to a folder, and one followed by a percent sign belongs to
  // the numbered name, so neither starts an extension.
  if (dot != std::string::npos && pattern.find('/', dot) == std::string::npos && pattern.find('%', dot) == std::string::npos) {
    stem = pattern.substr(0, dot);
    type = pattern.substr(dot + 1);
  }
  auto name = formatPattern(stem, index);
  if (!name) return nullptr;
  auto path = platform::Bundle::mainBundle()->pathForResourceOfType(*name, type);
  if (!path) return nullptr;
  if (stem.find("@3x") != std::string::npos) return imageWithPathScale(*path, 3);
  if (stem.find("@2x") != std::string::npos) return imageWithPathScale(*path, 2);
  return ui::Image::imageWithContentsOfFile(*path);
}

std::shared_ptr<ui::Image> Utilities::imageWithPathScale(const std::string& path, double scale) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  platform::Bytes data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ui::Image::imageWithDataScaleDecodedOnUse(std::move(data), scale);
}

std::vector<std::shared_ptr<ui::Image>> Utilities::imagesWithPatternStartIndexCacheImage(const std::string& pattern,
                                                                                         long startIndex,
                                                                                         bool cacheImage) {
  std::vector<std::shared_ptr<ui::Image>> images;
  // The first gap ends the sequence: with frames 1, 2 and 4, a start at 1 gives two images.
  for (long i = startIndex;; ++i) {
    auto image = imageWithPatternIndexCacheImage(pattern, i, cacheImage);
    if (!image) break;
    images.push_back(std::move(image));
  }
  return images;
}
