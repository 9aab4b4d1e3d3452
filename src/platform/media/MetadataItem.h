#pragma once
// Timed metadata as players hand it out: items with a key, a value and a time, grouped by the instant
// they belong to. ID3 frames carried in a stream become items of key space "org.id3" whose key is the
// frame identifier ("TXXX", "TIT2", "PRIV"); text frames have a string value, PRIV frames a data value.

#include "platform/foundation/Value.h"
#include "platform/media/MediaTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace media {

struct MetadataItem {
  std::string keySpace;            // "org.id3"
  std::string key;                 // frame identifier
  platform::Value value;           // string for text frames, data (platform::valueFromData) otherwise
  platform::Value extraAttributes = platform::Value::object();  // "info": TXXX description, "owner": PRIV owner
  MediaTime time;

  std::optional<std::string> stringValue() const;
  // The item as a plain dictionary (for observation changes and logs).
  platform::Value toValue() const;
};

struct TimedMetadataGroup {
  TimeRange timeRange;
  std::vector<MetadataItem> items;
};

// Parses one whole ID3v2 tag (versions 2.3 and 2.4). Returns no items for anything damaged; never
// reads past the buffer.
std::vector<MetadataItem> parseId3Tag(const std::uint8_t* data, size_t size, MediaTime time);

}  // namespace media
