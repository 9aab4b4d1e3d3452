#include "shell/DeepLinkParser.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace {

bool isIdChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
bool isKeyChar(char c) { return isIdChar(c) && c != '-'; }
bool isValueChar(char c) { return isIdChar(c) || c == '.' || c == '~' || c == '%' || c == '+'; }
bool isBannerChar(char c) { return isIdChar(c) || c == '.'; }
// What may follow a location's own path; it is read past, never used.
bool isExtraChar(char c) { return isValueChar(c) || c == '/'; }

template <typename Pred>
bool allOf(std::string_view s, Pred pred) {
  return std::all_of(s.begin(), s.end(), pred);
}

bool isId(std::string_view s) { return !s.empty() && s.size() <= DeepLinkParser::kMaxIdLength && allOf(s, isIdChar); }

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// Reads the query; false when a pair is not well formed. The banner app id is the last "bappid" value.
bool readQuery(std::string_view query, std::optional<std::string>& bannerId) {
  for (std::string_view pair : split(query, '&')) {
    std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view key = pair.substr(0, eq), value = pair.substr(eq + 1);
    if (key.empty() || key.size() > DeepLinkParser::kMaxKeyLength || !allOf(key, isKeyChar)) return false;
    if (value.size() > DeepLinkParser::kMaxValueLength || !allOf(value, isValueChar)) return false;
    if (key == "bappid") {
      if (value.empty() || value.size() > DeepLinkParser::kMaxBannerAppIdLength || !allOf(value, isBannerChar))
        return false;
      bannerId = std::string(value);
    }
  }
  return true;
}

}  // namespace

const std::vector<std::pair<std::string, long>>& DeepLinkParser::supportedLocations() {
  static const std::vector<std::pair<std::string, long>> table{
      {"start", DeepLinkLocationStart},       {"featured", DeepLinkLocationFeatured},
      {"allshows", DeepLinkLocationAllShows}, {"shows", DeepLinkLocationAllShows},
      {"show", DeepLinkLocationShow},         {"collection", DeepLinkLocationCollection},
      {"game", DeepLinkLocationGame},         {"live", DeepLinkLocationLive},
  };
  return table;
}

std::optional<std::string> DeepLinkParser::stringForSupportedLocation(long kind) {
  for (const auto& [word, k] : supportedLocations())
    if (k == kind) return word;
  return std::nullopt;
}

void DeepLinkParser::refuse(const Completion& completion) {
  // The link is outside input: say that it was refused, not what it held.
  platform::Log::line("DeepLinkParser: a link that does not fit the grammar was ignored");
  completion(DeepLinkLocationUnsupported, std::nullopt, std::nullopt);
}

void DeepLinkParser::parseDeepLinkCompletion(const std::optional<std::string>& link,
                                             const Completion& completion) const {
  if (!link) {
    completion(DeepLinkLocationNone, std::nullopt, std::nullopt);
    return;
  }
  std::string_view text = *link;
  if (text.size() > kMaxLinkLength || text.substr(0, 2) != "//") return refuse(completion);
  text.remove_prefix(2);

  std::optional<std::string> bannerId;
  if (std::size_t q = text.find('?'); q != std::string_view::npos) {
    if (!readQuery(text.substr(q + 1), bannerId)) return refuse(completion);
    text = text.substr(0, q);
  }
  // One trailing slash is allowed after the location or the path.
  if (!text.empty() && text.back() == '/') text.remove_suffix(1);
  std::size_t slash = text.find('/');
  std::string_view word = text.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
  auto& table = supportedLocations();
  const std::string folded = lower(word);
  auto it = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.first == folded; });
  if (it == table.end()) return refuse(completion);
  // A location is recognised in any letter case but looked up as written: "//Featured" is a link to the
  // start, as links of that form have always been.
  const long kind = it->first == word ? it->second : DeepLinkLocationStart;
  // Without a path every location stands alone (a show or game location then opens its list).
  if (slash == std::string_view::npos) {
    completion(kind, std::nullopt, bannerId);
    return;
  }
  if (kind == DeepLinkLocationShow || kind == DeepLinkLocationCollection) {
    parseVideoDeepLinkTypeBannerIdCompletion(path, kind == DeepLinkLocationShow ? 4 : 7, bannerId, completion);
  } else if (kind == DeepLinkLocationGame) {
    parseGameDeepLinkBannerIdCompletion(path, bannerId, completion);
  } else if (allOf(path, isExtraChar)) {
    // The other locations take no path: what follows them is read past ("//live/x" is the live channel).
    completion(kind, std::nullopt, bannerId);
  } else {
    refuse(completion);
  }
}

void DeepLinkParser::parseVideoDeepLinkTypeBannerIdCompletion(std::string_view path, long tileType,
                                                              const std::optional<std::string>& bannerId,
                                                              const Completion& completion) const {
  auto parts = split(path, '/');
  const long kind = tileType == 7 ? DeepLinkLocationCollection : DeepLinkLocationShow;
  // "video" names the video part of the path and is never a show id.
  if (!isId(parts[0]) || lower(parts[0]) == "video" || !allOf(path, isExtraChar)) return refuse(completion);
  // The show id, then either "video/" and the video's id or nothing that is read: anything after them
  // ("//show/sh42/extra", "//show/sh42/video/ep9/more") is read past.
  const bool video = parts.size() >= 3 && parts[1] == "video" && isId(parts[2]);
  platform::Value params{{"showId", std::string(parts[0])}, {"contentType", std::to_string(tileType)}};
  if (video) params["videoId"] = std::string(parts[2]);
  completion(kind, params, bannerId);
}

void DeepLinkParser::parseGameDeepLinkBannerIdCompletion(std::string_view path,
                                                         const std::optional<std::string>& bannerId,
                                                         const Completion& completion) const {
  auto parts = split(path, '/');
  if (parts.size() > 2 || !std::all_of(parts.begin(), parts.end(), isId)) return refuse(completion);
  // A show id alone names no game: the games list opens.
  if (parts.size() == 1) {
    completion(DeepLinkLocationGame, std::nullopt, bannerId);
    return;
  }
  platform::Value params{{"showId", std::string(parts[0])}, {"gameId", std::string(parts[1])}, {"contentType", "1"}};
  completion(DeepLinkLocationGame, params, bannerId);
}
