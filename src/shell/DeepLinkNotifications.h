#pragma once
// The notifications a link into the application turns into: the deep-link manager posts at most one per
// link (object: the manager); the tab bar listens and opens the screen.

inline constexpr const char* kDeepLinkMVPDStart = "DeepLinkMVPDStart";
inline constexpr const char* kDeepLinkLaunchFeatured = "DeepLinkLaunchFeatured";
inline constexpr const char* kDeepLinkLaunchShows = "DeepLinkLaunchShows";
// userInfo {"ShowId": show id, "TileGroupContentType": "4" (show) or "7" (collection)}
inline constexpr const char* kDeepLinkLaunchShow = "DeepLinkLaunchShow";
// userInfo {"Params": [show id, video id, content type]}
inline constexpr const char* kDeepLinkLaunchVideo = "DeepLinkLaunchVideo";
inline constexpr const char* kDeepLinkLaunchGames = "DeepLinkLaunchGames";
// userInfo {"Params": [show id, game id]}
inline constexpr const char* kDeepLinkLaunchGame = "DeepLinkLaunchGame";
inline constexpr const char* kDeepLinkLaunchLive = "DeepLinkLaunchLive";
