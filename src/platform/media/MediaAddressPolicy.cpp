/*
 * Decides by scheme alone whether an address may be opened, and scans HLS playlist text for
 * addresses. schemeOf feeds both isRemote, which classes the origin, and mayOpen, which judges the
 * address. forbiddenAddressInPlaylist applies mayOpen until one address fails, while
 * playlistsInMasterPlaylist gathers addresses without judging them. Nothing is kept between calls.
 */
#include "platform/media/MediaAddressPolicy.h"

#include <algorithm>
#include <cctype>

namespace media {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
// A NUL ends a line too, so text after one is read as a line of its own. CR LF gives an empty line
// in between, which both scans skip.
bool endsLine(char c) { return c == '\n' || c == '\r' || c == '\0'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// Every value of an attribute named URI in a tag line (quoted or not), whatever the tag.
template <typename F>
bool forEachUriAttribute(std::string_view line, F&& visit) {
  // The bound is written as a sum because size() - 4 would wrap on shorter lines. The match may
  // start anywhere, so OTHER-URI= counts as well.
  for (size_t i = 0; i + 4 <= line.size(); ++i) {
    if (lower(line[i]) != 'u' || lower(line[i + 1]) != 'r' || lower(line[i + 2]) != 'i' || line[i + 3] != '=') continue;
    size_t start = i + 4;
    size_t end;
    if (start < line.size() && line[start] == '"') {
      ++start;
      end = line.find('"', start);
    } else {
      end = line.find(',', start);
    }
    // With no closing quote or comma, the value runs to the end of the line.
    if (end == std::string_view::npos) end = line.size();
    if (!visit(line.substr(start, end - start))) return false;
    // Resumes at the delimiter, so nothing inside a value is taken for another attribute: in
    // URI="a",X the value ends at 6, i becomes 5 and the loop steps to 6.
    i = end > i ? end - 1 : i;
  }
  return true;
}

}  // namespace

std::string MediaAddressPolicy::schemeOf(std::string_view address) {
  size_t i = 0;
  while (i < address.size() && isBlank(address[i])) ++i;
  size_t start = i;
  if (i >= address.size() || !std::isalpha(static_cast<unsigned char>(address[i]))) return {};
  ++i;
  while (i < address.size() && (std::isalnum(static_cast<unsigned char>(address[i])) || address[i] == '+' ||
                                address[i] == '-' || address[i] == '.'))
    ++i;
  // Without a colon right after the scheme characters the reference is relative: "a/b:c" stops at
  // the slash.
  if (i >= address.size() || address[i] != ':') return {};
  std::string scheme;
  for (size_t k = start; k < i; ++k) scheme += lower(address[k]);
  return scheme;
}

bool MediaAddressPolicy::isRemote(std::string_view address) {
  std::string scheme = schemeOf(address);
  return scheme == "http" || scheme == "https";
}

bool MediaAddressPolicy::mayOpen(std::string_view origin, std::string_view address) {
  if (!isRemote(origin)) return true;
  std::string scheme = schemeOf(address);
  return scheme.empty() || scheme == "http" || scheme == "https";
}

std::optional<std::string> MediaAddressPolicy::forbiddenAddressInPlaylist(std::string_view origin,
                                                                          std::string_view text) {
  if (!isRemote(origin)) return std::nullopt;
  std::optional<std::string> found;
  size_t pos = 0;
  // Empty text gets one pass with an empty line; a last line ending at size() moves pos one past
  // it and stops the loop.
  while (pos <= text.size() && !found) {
    size_t end = pos;
    while (end < text.size() && !endsLine(text[end])) ++end;
    std::string_view line = trimmed(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    if (line.front() == '#') {
      forEachUriAttribute(line, [&](std::string_view value) {
        if (mayOpen(origin, value)) return true;
        found = std::string(trimmed(value));
        return false;
      });
    } else if (!mayOpen(origin, line)) {
      found = std::string(line);
    }
  }
  return found;
}

std::vector<std::string> MediaAddressPolicy::playlistsInMasterPlaylist(std::string_view text) {
  std::vector<std::string> found;
  auto add = [&](std::string_view address) {
    address = trimmed(address);
    if (address.empty()) return;
    if (std::find(found.begin(), found.end(), address) == found.end()) found.emplace_back(address);
  };
  auto hasTag = [](std::string_view line, std::string_view tag) {
    // The name must be followed by a colon or the line's end, so #EXT-X-MEDIA-SEQUENCE:5 is not
    // taken for #EXT-X-MEDIA.
    return line.substr(0, tag.size()) == tag && (line.size() == tag.size() || line[tag.size()] == ':');
  };
  bool variantNext = false;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = pos;
    while (end < text.size() && !endsLine(text[end])) ++end;
    std::string_view line = trimmed(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    if (line.front() != '#') {
      if (variantNext) add(line);
      // Cleared only by an address line, so blank lines and other tags may stand between a variant
      // tag and its address.
      variantNext = false;
    } else if (hasTag(line, "#EXT-X-STREAM-INF")) {
      variantNext = true;
    } else if (hasTag(line, "#EXT-X-MEDIA") || hasTag(line, "#EXT-X-I-FRAME-STREAM-INF")) {
      forEachUriAttribute(line, [&](std::string_view value) {
        add(value);
        return true;
      });
    }
  }
  return found;
}

}  // namespace media
