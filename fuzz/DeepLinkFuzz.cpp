// Feeds arbitrary bytes, as a link into the application, to the link grammar and checks what it gives:
// only the kinds and parameters the grammar can make, ids of the id alphabet only.

#include "shell/DeepLinkParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
bool plainId(const platform::Value* v) {
  if (!v || !v->is_string()) return false;
  const std::string& s = v->get_ref<const std::string&>();
  if (s.empty() || s.size() > DeepLinkParser::kMaxIdLength) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string link(reinterpret_cast<const char*>(data), size);
  DeepLinkParser parser;
  bool called = false;
  parser.parseDeepLinkCompletion(link, [&](long kind, const std::optional<platform::Value>& params,
                                           const std::optional<std::string>& bannerId) {
    called = true;
    if (kind < DeepLinkLocationStart || kind > DeepLinkLocationUnsupported || kind == DeepLinkLocationNone) std::abort();
    if (params) {
      if (kind != DeepLinkLocationShow && kind != DeepLinkLocationCollection && kind != DeepLinkLocationGame)
        std::abort();
      if (!plainId(platform::find(*params, "showId"))) std::abort();
      if (kind == DeepLinkLocationGame && !plainId(platform::find(*params, "gameId"))) std::abort();
      if (const auto* video = platform::find(*params, "videoId"); video && !plainId(video)) std::abort();
    }
    if (kind == DeepLinkLocationUnsupported && (params || bannerId)) std::abort();
    if (bannerId && (bannerId->empty() || bannerId->size() > DeepLinkParser::kMaxBannerAppIdLength)) std::abort();
  });
  if (!called) std::abort();
  return 0;
}
