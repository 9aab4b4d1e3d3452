#pragma once
// Reads a link into the application: the text after the URL's scheme ("//show/sh42/video/ep9?bappid=x") or
// the "deeplink" value of a continued user activity. The grammar is strict and small:
//
//   link     = "//" location [ "/" path ] [ "/" ] [ "?" query ]
//   location = start | featured | allshows | shows | show | collection | game | live   (any letter case)
//   path     = show and collection: id [ "/video/" id ];  game: [ id ] or id "/" id;  others: none
//   id       = 1 to 128 of A-Z a-z 0-9 _ -          query = key "=" value *( "&" key "=" value )
//   key      = 1 to 32 of A-Z a-z 0-9 _              value = up to 256 of A-Z a-z 0-9 _ . ~ % + -
//
// The location is a whole path segment, so "shows" never reads as "show" followed by "s". Query keys other
// than "bappid" are accepted and ignored; "bappid" (the banner app id) must be 1 to 64 of A-Z a-z 0-9 _ . -.
// Anything else does not parse: kind 8 and one console line that does not repeat the link.

#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Location kinds, and the two results that are not locations.
enum DeepLinkLocation : long {
  DeepLinkLocationStart = 0,
  DeepLinkLocationFeatured = 1,
  DeepLinkLocationAllShows = 2,
  DeepLinkLocationShow = 3,
  DeepLinkLocationCollection = 4,
  DeepLinkLocationGame = 5,
  DeepLinkLocationLive = 6,
  DeepLinkLocationNone = 7,         // no link
  DeepLinkLocationUnsupported = 8,  // the link does not fit the grammar
};

class DeepLinkParser {
 public:
  // kind, the parameters (all values strings: "showId", "contentType", "videoId"; or "showId", "gameId",
  // "contentType") or none, the banner app id or none.
  using Completion = std::function<void(long kind, const std::optional<platform::Value>& parameters,
                                        const std::optional<std::string>& bannerAppId)>;

  static constexpr std::size_t kMaxLinkLength = 2048;
  static constexpr std::size_t kMaxIdLength = 128;
  static constexpr std::size_t kMaxKeyLength = 32;
  static constexpr std::size_t kMaxValueLength = 256;
  static constexpr std::size_t kMaxBannerAppIdLength = 64;

  // The location words (lower case) and their kinds, in the table's order.
  static const std::vector<std::pair<std::string, long>>& supportedLocations();
  // The first word of the table for the kind ("allshows" for 2); none for a kind that is not a location.
  static std::optional<std::string> stringForSupportedLocation(long kind);

  // Parses the link and runs the completion before returning. A missing link gives kind 7.
  void parseDeepLinkCompletion(const std::optional<std::string>& link, const Completion& completion) const;
  // The path after "//show/" or "//collection/" (no query, no trailing slash), for tile type 4 or 7.
  void parseVideoDeepLinkTypeBannerIdCompletion(std::string_view path, long tileType,
                                                const std::optional<std::string>& bannerId,
                                                const Completion& completion) const;
  // The path after "//game/" (no query, no trailing slash).
  void parseGameDeepLinkBannerIdCompletion(std::string_view path, const std::optional<std::string>& bannerId,
                                           const Completion& completion) const;

 private:
  static void refuse(const Completion& completion);
};
