// A stream's playlist hands its session on to every address of this server it lists, and to no other.
#include "backend/ServicesImpl.h"

#include <gtest/gtest.h>

namespace {

// Runs playlistWithSessionKey over a table of small playlists and compares each result with the
// exact text expected, line ends included. Addresses without a scheme gain the session key,
// whether they stand on a line or in a URI attribute; everything else must come through unchanged.
TEST(StreamSessions, APlaylistCarriesItsSessionOnToItsOwnAddressesOnly) {
  // A complete name=value pair, because the function only puts '?' or '&' before it: "seg000.ts"
  // gets '?', while "seg001.ts?part=2" already has a query and gets '&'.
  const std::string key = "pbs=0123456789abcdef0123456789abcdef";
  struct Case {
    const char* what;
    std::string playlist, expected;
  } cases[] = {
      {"variants of a master playlist",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=320x180\nlow/index.m3u8\n",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=320x180\nlow/index.m3u8?" + key + "\n"},
      {"segments, with a query of their own and from the server's root",
       "#EXTINF:4.0,\nseg000.ts\n#EXTINF:4.0,\nseg001.ts?part=2\n#EXTINF:4.0,\n/media/vod/ad000.ts",
       "#EXTINF:4.0,\nseg000.ts?" + key + "\n#EXTINF:4.0,\nseg001.ts?part=2&" + key + "\n#EXTINF:4.0,\n/media/vod/ad000.ts?" +
           key},
      {"addresses in URI attributes",
       "#EXT-X-MAP:URI=\"init.mp4\"\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"audio/index.m3u8\",NAME=\"en\"\n",
       "#EXT-X-MAP:URI=\"init.mp4?" + key + "\"\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"audio/index.m3u8?" + key +
           "\",NAME=\"en\"\n"},
      {"another server's addresses keep nothing of it",
       "#EXT-X-KEY:METHOD=AES-128,URI=\"https://keys.example/k\"\nhttps://cdn.example/seg.ts\n",
       "#EXT-X-KEY:METHOD=AES-128,URI=\"https://keys.example/k\"\nhttps://cdn.example/seg.ts\n"},
      {"lines ending in CR LF, comments and blank lines", "#EXTM3U\r\n# a comment\r\n\r\nseg.ts\r\n",
       "#EXTM3U\r\n# a comment\r\n\r\nseg.ts?" + key + "\r\n"},
  };
  // The segment case has no newline at its end, so this also checks that none is added.
  for (const auto& c : cases) EXPECT_EQ(backend::playlistWithSessionKey(c.playlist, key), c.expected) << c.what;
}

}  // namespace
