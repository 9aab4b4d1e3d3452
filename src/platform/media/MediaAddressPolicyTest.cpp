/*
 * Table-driven checks of MediaAddressPolicy on plain strings, with no network or file access. The
 * first test covers the decision on a single address, the second the search for a forbidden
 * address in a whole playlist, the third the listing of playlists that a master playlist names.
 * Rows are independent of each other, so a new case needs only a new row.
 */
#include "platform/media/MediaAddressPolicy.h"

#include <gtest/gtest.h>

#include <string>

using media::MediaAddressPolicy;

namespace {

TEST(MediaAddressPolicyTest, RemoteMediaMayOnlyLeadToTheWeb) {
  struct Case {
    std::string origin, address;
    bool allowed;
  } cases[] = {
      {"http://cdn.example/a/index.m3u8", "seg1.ts", true},
      {"http://cdn.example/a/index.m3u8", "/b/seg1.ts", true},
      {"http://cdn.example/a/index.m3u8", "//other.example/seg1.ts", true},
      {"http://cdn.example/a/index.m3u8", "https://other.example/seg1.ts", true},
      {"HTTPS://cdn.example/a/index.m3u8", "HTTP://other.example/seg1.ts", true},
      {"http://cdn.example/a/index.m3u8", "file:///etc/passwd", false},
      {"https://cdn.example/a/index.m3u8", "FILE:///etc/passwd", false},
      {"http://cdn.example/a/index.m3u8", "file:seg1.ts", false},
      {"http://cdn.example/a/index.m3u8", "  file:///etc/passwd", false},
      {"http://cdn.example/a/index.m3u8", "data:video/mp2t;base64,R0c=", false},
      {"http://cdn.example/a/index.m3u8", "rtsp://cam.example/live", false},
      // What the program names itself may lead anywhere.
      {"file:///srv/media/index.m3u8", "file:///srv/media/seg1.ts", true},
      {"/srv/media/index.m3u8", "file:///srv/media/seg1.ts", true},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message; EXPECT_EQ does not stop the loop, so one run reports all
    // failing rows.
    SCOPED_TRACE(c.origin + " -> " + c.address);
    EXPECT_EQ(MediaAddressPolicy::mayOpen(c.origin, c.address), c.allowed);
  }
  // The result is lower-cased, which is what lets isRemote and mayOpen compare it with plain
  // "http" and "https".
  EXPECT_EQ(MediaAddressPolicy::schemeOf("Https://x"), "https");
  EXPECT_EQ(MediaAddressPolicy::schemeOf("seg:1.ts"), "seg");  // a scheme, as the demuxers read it
  // A scheme must begin with a letter, so the leading digit makes this a relative reference
  // despite the colon.
  EXPECT_EQ(MediaAddressPolicy::schemeOf("1seg:1.ts"), "");
  // The space ends the scan after "a", and since it is not a colon there is no scheme.
  EXPECT_EQ(MediaAddressPolicy::schemeOf("a b:c"), "");
}

TEST(MediaAddressPolicyTest, PlaylistsFromTheWebNamingOtherSchemesAreFound) {
  // Must be an http or https address: for another origin the method returns before reading the
  // text, and the rows that expect an address would fail.
  const std::string origin = "http://127.0.0.1:8080/media/hls/index.m3u8";
  // Neither tag has a URI attribute, so the head adds no address of its own to a row.
  const std::string head = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
  struct Case {
    std::string name, text;
    // The expected address is exact, without quotes or surrounding blanks; nullopt means that the
    // whole text was read and nothing was refused.
    std::optional<std::string> found;
  } cases[] = {
      {"relative and absolute web segments", head + "#EXTINF:2,\na000.ts\n#EXTINF:2,\nhttp://x/a001.ts\n#EXT-X-ENDLIST\n",
       std::nullopt},
      {"first segment a file", head + "#EXTINF:2,\nfile:///tmp/a000.ts\n#EXTINF:2,\na001.ts\n", "file:///tmp/a000.ts"},
      {"third segment a file", head + "#EXTINF:2,\na.ts\n#EXTINF:2,\nb.ts\n#EXTINF:2,\nfile:///tmp/c.ts\n",
       "file:///tmp/c.ts"},
      {"line ends of carriage returns", "#EXTM3U\r#EXTINF:2,\rok.ts\rfile:///tmp/c.ts\r", "file:///tmp/c.ts"},
      {"an address after a carriage return inside a line", head + "#EXTINF:2,\nok.ts\rfile:///tmp/c.ts\n",
       "file:///tmp/c.ts"},
      {"segment line without EXTINF", head + "file:///tmp/c.ts\n", "file:///tmp/c.ts"},
      {"variant a file", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=500000\nfile:///tmp/index.m3u8\n",
       "file:///tmp/index.m3u8"},
      {"variant on the web", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=500000\nhttps://cdn/v.m3u8\n", std::nullopt},
      {"key a file", head + "#EXT-X-KEY:METHOD=AES-128,URI=\"file:///etc/key\",IV=0x1\n#EXTINF:2,\na.ts\n",
       "file:///etc/key"},
      {"key unquoted", head + "#EXT-X-KEY:METHOD=AES-128,URI=file:///etc/key\n#EXTINF:2,\na.ts\n", "file:///etc/key"},
      {"key on the web", head + "#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\n#EXTINF:2,\na.ts\n", std::nullopt},
      {"init section a file", head + "#EXT-X-MAP:URI=\"file:///tmp/init.mp4\"\n#EXTINF:2,\na.m4s\n",
       "file:///tmp/init.mp4"},
      {"rendition a file",
       "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"en\",URI=\"file:///tmp/en.m3u8\"\n"
       "#EXT-X-STREAM-INF:BANDWIDTH=1,AUDIO=\"a\"\nv.m3u8\n",
       "file:///tmp/en.m3u8"},
      {"I-frame playlist a file", "#EXTM3U\n#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=1,URI=\"file:///tmp/i.m3u8\"\n",
       "file:///tmp/i.m3u8"},
      {"a second attribute after a web one", head + "#EXT-X-X:URI=\"a.bin\",OTHER-URI=\"file:///tmp/b\"\n",
       "file:///tmp/b"},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MediaAddressPolicy::forbiddenAddressInPlaylist(origin, c.text), c.found);
  }
  // A playlist the program named itself as a file may name files.
  EXPECT_EQ(MediaAddressPolicy::forbiddenAddressInPlaylist("file:///srv/index.m3u8", head + "#EXTINF:2,\nfile:///srv/a.ts\n"),
            std::nullopt);
}

}  // namespace

// The playlists below a master playlist are fetched by the demuxer itself; the guard reads them first.
TEST(MediaAddressPolicyTest, TheMediaPlaylistsAMasterPlaylistNamesAreFound) {
  using List = std::vector<std::string>;
  // The first row mixes LF with CR LF and pads one address with blanks, which are trimmed;
  // low/v.m3u8 is named twice but expected once, at its first place.
  struct Case {
    std::string name, text;
    // Order counts, as vectors compare element by element: renditions and variants share one list
    // in the order of the text.
    List found;
  } cases[] = {
      {"variants, relative and absolute, one named twice",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow/v.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2\r\n  http://x/hi.m3u8 \n"
       "#EXT-X-STREAM-INF:BANDWIDTH=3\nlow/v.m3u8\n",
       {"low/v.m3u8", "http://x/hi.m3u8"}},
      {"a rendition and an I-frame playlist",
       "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"en.m3u8\"\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\"\n"
       "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=1,URI=\"i.m3u8\"\n#EXT-X-STREAM-INF:BANDWIDTH=1,AUDIO=\"a\"\n\n#c\nv.m3u8\n",
       {"en.m3u8", "i.m3u8", "v.m3u8"}},
      {"a media playlist names none",
       "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:2,\na.ts\n", {}},
      {"a tag that only begins like a variant tag", "#EXTM3U\n#EXT-X-STREAM-INFO:X\na.ts\n", {}},
      {"a variant tag at the end", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n", {}},
  };
  // In the second row the rendition without a URI adds nothing, and the blank line and #c do not
  // part the variant tag from v.m3u8. In the STREAM-INFO row an O stands where a colon is needed,
  // so a.ts is not listed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MediaAddressPolicy::playlistsInMasterPlaylist(c.text), c.found);
  }
}
