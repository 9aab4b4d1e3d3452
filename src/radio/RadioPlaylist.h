#pragma once
// The radio's playlist: a short text whose lines end in "\r\n"; the first is a header and the second names
// the stream, either as it stands or as the value of a key ("File1=http://...", everything after the first "="). The address drives the
// media stack, so only an absolute http or https address with a host is taken.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class RadioPlaylist {
 public:
  // The stream address of a playlist's bytes; nullopt for text that is not UTF-8, has fewer than two
  // lines, or whose second line is not an http or https address.
  static std::optional<std::string> streamUrlFromData(const platform::Bytes& data);
};
