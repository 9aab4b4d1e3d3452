#pragma once
// Which addresses media may lead to. Media the program names itself may be anywhere: a file it made or
// shipped, a stream on a server. Media from a server is outside input: a playlist served over HTTP names
// further playlists, segments, keys and init sections, and none of those may be a local file (nor any
// other scheme a GStreamer source element would open); below an http or https playlist only http and
// https addresses are followed. No GStreamer here: the backend applies it (GstSourceGuard).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

class MediaAddressPolicy {
 public:
  // The lower-cased scheme of an absolute address ("http", "file"); empty for a relative reference
  // (leading spaces and tabs are skipped first, so that no reading of the line finds a scheme we did not).
  static std::string schemeOf(std::string_view address);
  // Media from this address is remote: what it names may only be http or https.
  static bool isRemote(std::string_view address);
  // Whether media loaded from `origin` may open `address`. Relative references resolve against a remote
  // origin to http or https, so only absolute addresses can leave the web.
  static bool mayOpen(std::string_view origin, std::string_view address);
  // The first address in an HLS playlist (segment and variant lines, and the URI attribute of any tag:
  // keys, init sections, renditions, I-frame playlists) that media from `origin` may not open; nothing
  // when every one may be opened. Reads the text as the demuxers do (lines end at a line feed or a
  // carriage return) and looks at every line, whatever tag comes before it.
  static std::optional<std::string> forbiddenAddressInPlaylist(std::string_view origin, std::string_view text);
  // The playlists a master playlist names, as written (relative or not), in order, each once: the line
  // after a variant tag (EXT-X-STREAM-INF) and the URI attribute of a rendition or an I-frame playlist
  // (EXT-X-MEDIA, EXT-X-I-FRAME-STREAM-INF). Empty for a media playlist.
  static std::vector<std::string> playlistsInMasterPlaylist(std::string_view text);
};

}  // namespace media
