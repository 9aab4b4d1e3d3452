/*
 * Turns the bytes of an ID3 tag into metadata items and gives items out as generic values. The
 * parser walks the tag frame by frame, with one position that is checked against the end of the
 * tag before each read; the helpers above it decode sizes, find string terminators and convert
 * text to UTF-8. Sizes are read differently in versions 3 and 4 of the tag, so the version is
 * carried through the whole walk.
 */
#include "platform/media/MetadataItem.h"

#include <cstring>

namespace media {

std::optional<std::string> MetadataItem::stringValue() const {
  // Nothing is converted: a value of another type gives no string.
  if (value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

platform::Value MetadataItem::toValue() const {
  platform::Value v = platform::Value::object();
  v["keySpace"] = keySpace;
  v["key"] = key;
  v["value"] = value;
  v["extraAttributes"] = extraAttributes;
  // Only the seconds go out, not the timescale; an invalid or indefinite time becomes NaN.
  v["time"] = time.seconds();
  return v;
}

namespace {

std::uint32_t syncsafe(const std::uint8_t* p) {
  // Seven bits count in each byte, the top one is dropped: 00 00 02 01 is 2 * 128 + 1 = 257.
  return (std::uint32_t(p[0] & 0x7F) << 21) | (std::uint32_t(p[1] & 0x7F) << 14) | (std::uint32_t(p[2] & 0x7F) << 7) |
         std::uint32_t(p[3] & 0x7F);
}

std::uint32_t plain32(const std::uint8_t* p) {
  // All eight bits count: the same 00 00 02 01 is 2 * 256 + 1 = 513.
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Text in one of ID3's four encodings, as UTF-8. UTF-16 is converted for the Basic Multilingual Plane
// and surrogate pairs; anything malformed is replaced, never trusted.
std::string decodeText(std::uint8_t encoding, const std::uint8_t* p, size_t n) {
  std::string out;
  // Appends one code point as one to four UTF-8 bytes: 0xE9 becomes C3 A9.
  auto put = [&](std::uint32_t cp) {
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
  };
  if (encoding == 0) {  // ISO-8859-1
    // Stops at the first zero, so callers may pass a length that includes the terminator.
    for (size_t i = 0; i < n && p[i]; ++i) put(p[i]);
    return out;
  }
  if (encoding == 3) {  // UTF-8
    size_t len = 0;
    while (len < n && p[len]) ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
  }
  bool big = encoding == 2;
  size_t i = 0;
  // Encoding 1 names its byte order with a mark, which is not part of the text; without one,
  // little-endian is assumed.
  if (encoding == 1 && n >= 2) {
    if (p[0] == 0xFF && p[1] == 0xFE) { big = false; i = 2; }
    else if (p[0] == 0xFE && p[1] == 0xFF) { big = true; i = 2; }
  }
  // Reads whole 16-bit units; an odd last byte is ignored.
  for (; i + 1 < n; i += 2) {
    std::uint32_t u = big ? (std::uint32_t(p[i]) << 8 | p[i + 1]) : (std::uint32_t(p[i + 1]) << 8 | p[i]);
    if (u == 0) break;
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
      std::uint32_t lo = big ? (std::uint32_t(p[i + 2]) << 8 | p[i + 3]) : (std::uint32_t(p[i + 3]) << 8 | p[i + 2]);
      if (lo >= 0xDC00 && lo < 0xE000) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step passes over the
        // second half of the pair.
        put(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
      // Only the first half is replaced; the unit after it is decoded on its own in the next
      // round.
      put(0xFFFD);
    } else if (u >= 0xD800 && u < 0xE000) {
      put(0xFFFD);
    } else {
      put(u);
    }
  }
  return out;
}

// Length of a terminated string in the given encoding, terminator included (n when unterminated).
size_t terminatedLength(std::uint8_t encoding, const std::uint8_t* p, size_t n) {
  if (encoding == 1 || encoding == 2) {
    // Steps by whole units, so that in 41 00 00 01 the two zeros, which belong to different
    // characters, do not end the string.
    for (size_t i = 0; i + 1 < n; i += 2)
      if (p[i] == 0 && p[i + 1] == 0) return i + 2;
    return n;
  }
  for (size_t i = 0; i < n; ++i)
    if (p[i] == 0) return i + 1;
  return n;
}

}  // namespace

std::vector<MetadataItem> parseId3Tag(const std::uint8_t* data, size_t size, MediaTime time) {
  std::vector<MetadataItem> items;
  if (!data || size < 10 || std::memcmp(data, "ID3", 3) != 0) return items;
  std::uint8_t version = data[3];
  if (version != 3 && version != 4) return items;
  std::uint8_t flags = data[5];
  size_t tagSize = syncsafe(data + 6);
  // The stored size leaves out the 10-byte header. Cutting it to the buffer lets a truncated tag
  // still give its complete frames.
  size_t end = std::min(size, 10 + tagSize);
  size_t pos = 10;
  if (flags & 0x40) {  // extended header: skip it
    if (pos + 4 > end) return items;
    // Version 4 counts the four size bytes in the size, version 3 does not: a stored 6 there skips
    // 10.
    size_t ext = version == 4 ? syncsafe(data + pos) : plain32(data + pos) + 4;
    if (ext > end - pos) return items;
    pos += ext;
  }
  while (pos + 10 <= end) {
    const std::uint8_t* h = data + pos;
    if (h[0] == 0) break;  // padding
    std::string id(reinterpret_cast<const char*>(h), 4);
    // An id with other characters ends the walk; the frames read so far are still returned.
    for (char c : id)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return items;
    size_t frameSize = version == 4 ? syncsafe(h + 4) : plain32(h + 4);
    pos += 10;
    // The loop condition keeps pos at or below end, so the subtraction cannot wrap.
    if (frameSize > end - pos) break;
    const std::uint8_t* body = data + pos;
    // Moves on before the flags are tested, so that a skipped frame does not come round again.
    pos += frameSize;
    std::uint16_t frameFlags = std::uint16_t(h[8] << 8 | h[9]);
    if (frameFlags & 0x00FF & (version == 4 ? 0x0C : 0xC0)) continue;  // compressed or encrypted: skip
    MetadataItem item;
    item.keySpace = "org.id3";
    item.key = id;
    item.time = time;
    // Must come before the general text case. For 03 'a' 00 'b', descLen is 2 with its terminator,
    // and the value is the 1 byte left; without a terminator the value is empty. A frame of size 0
    // has no encoding byte and falls through to the raw bytes below.
    if (id == "TXXX" && frameSize >= 1) {
      std::uint8_t enc = body[0];
      size_t descLen = terminatedLength(enc, body + 1, frameSize - 1);
      item.extraAttributes["info"] = decodeText(enc, body + 1, descLen);
      item.value = decodeText(enc, body + 1 + descLen, frameSize - 1 - descLen);
    } else if (id[0] == 'T' && frameSize >= 1) {
      item.value = decodeText(body[0], body + 1, frameSize - 1);
    } else if (id == "PRIV") {
      // The owner ends at the first zero byte and the rest is kept as binary data; with no zero,
      // the owner takes the whole frame.
      size_t ownerLen = terminatedLength(0, body, frameSize);
      item.extraAttributes["owner"] = decodeText(0, body, ownerLen);
      item.value = platform::valueFromData(platform::Bytes(body + ownerLen, body + frameSize));
    } else {
      item.value = platform::valueFromData(platform::Bytes(body, body + frameSize));
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace media
