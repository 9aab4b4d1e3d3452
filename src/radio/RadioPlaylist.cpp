#include "radio/RadioPlaylist.h"

#include "platform/foundation/Url.h"

#include <string_view>
#include <vector>

namespace {

bool isUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
    if (extra == 4 || i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> RadioPlaylist::streamUrlFromData(const platform::Bytes& data) {
  std::string text(data.begin(), data.end());
  if (!isUtf8(text)) return std::nullopt;
  std::vector<std::string> lines;
  size_t from = 0;
  while (true) {
    size_t end = text.find("\r\n", from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 2;
  }
  if (lines.size() < 2) return std::nullopt;
  std::string line = lines[1];
  // A line that assigns a value to a key stands for its value: everything after the first "=", so that
  // an address with a query ("?a=b") keeps its own "=" signs.
  if (auto eq = line.find('='); eq != std::string::npos) line = line.substr(eq + 1);
  auto url = platform::Url::fromString(line);
  if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty()) return std::nullopt;
  return line;
}
