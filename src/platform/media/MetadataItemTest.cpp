/*
 * Feeds parseId3Tag tags assembled in memory and checks the items it returns. The helpers nest
 * like the format: text, str and concat make a frame body, frame puts a header before it, and tag
 * puts the file header before the joined frames and fills in the sizes. The tests then cover
 * well-formed frames in both versions, the UTF-16 encodings, and input that is cut short or
 * inconsistent.
 */
#include "platform/media/MetadataItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts seven bits in each byte and leaves the top bit clear, high bits first: 300 becomes {0, 0,
// 2, 44}, since 2 * 128 + 44 = 300.
Bytes syncsafe(size_t n) {
  return {std::uint8_t((n >> 21) & 0x7F), std::uint8_t((n >> 14) & 0x7F), std::uint8_t((n >> 7) & 0x7F),
          std::uint8_t(n & 0x7F)};
}

// Ordinary big-endian 32 bits, so 300 becomes {0, 0, 1, 44}.
Bytes plain(size_t n) { return {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)}; }

Bytes frame(int version, const std::string& id, const Bytes& body) {
  Bytes f(id.begin(), id.end());
  // Version 2.4 stores frame sizes syncsafe and 2.3 as plain integers; the size counts the body
  // without the ten-byte frame header.
  Bytes size = version == 4 ? syncsafe(body.size()) : plain(body.size());
  f.insert(f.end(), size.begin(), size.end());
  f.push_back(0);
  f.push_back(0);
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

Bytes tag(int version, const std::vector<Bytes>& frames, size_t padding = 0) {
  Bytes all;
  for (const auto& f : frames) all.insert(all.end(), f.begin(), f.end());
  all.insert(all.end(), padding, 0);
  Bytes t = {'I', 'D', '3', std::uint8_t(version), 0, 0};
  // The tag's own size is syncsafe in both versions. It counts frames and padding but not the ten
  // header bytes, so the padding has to be in `all` already.
  Bytes size = syncsafe(all.size());
  t.insert(t.end(), size.begin(), size.end());
  t.insert(t.end(), all.begin(), all.end());
  return t;
}

Bytes text(std::uint8_t encoding, const Bytes& payload) {
  // Sized once and filled: GCC 12 at -O2 takes an insert into a one-byte vector for an out-of-bounds copy.
  Bytes b(payload.size() + 1);
  b[0] = encoding;
  std::copy(payload.begin(), payload.end(), b.begin() + 1);
  return b;
}

Bytes str(const std::string& s, bool terminated = false) {
  Bytes b(s.begin(), s.end());
  if (terminated) b.push_back(0);
  return b;
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(MetadataItemTest, ReadsTextPrivateAndUserFramesOfBothVersions) {
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    // TXXX holds a zero-terminated description before its value, PRIV a zero-terminated owner
    // before its data. The seven zero bytes of padding must not turn into a fourth item.
    Bytes t = tag(version,
                  {frame(version, "TXXX", text(3, concat(str("desc", true), str("0123_x_12345678")))),
                   frame(version, "PRIV", concat(str("com.example", true), Bytes{1, 2, 3})),
                   frame(version, "TIT2", text(0, Bytes{'C', 'a', 'f', 0xE9}))},
                  7);
    auto items = media::parseId3Tag(t.data(), t.size(), media::MediaTime::make(5, 1));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].key, "TXXX");
    EXPECT_EQ(items[0].keySpace, "org.id3");
    EXPECT_EQ(items[0].stringValue().value_or(""), "0123_x_12345678");
    EXPECT_EQ(items[0].extraAttributes["info"], "desc");
    EXPECT_EQ(items[0].time, media::MediaTime::make(5, 1));
    EXPECT_EQ(items[1].key, "PRIV");
    EXPECT_FALSE(items[1].stringValue());
    EXPECT_EQ(platform::dataOf(items[1].value), (Bytes{1, 2, 3}));
    EXPECT_EQ(items[1].extraAttributes["owner"], "com.example");
    EXPECT_EQ(items[2].stringValue().value_or(""), "Caf\xC3\xA9");  // Latin-1 becomes UTF-8
  }
}

TEST(MetadataItemTest, DecodesUtf16WithAndWithoutByteOrderMark) {
  // FF FE marks little-endian, so the last four bytes are the surrogates D83D and DE00: 0x10000 +
  // (0x3D << 10) + 0x200 = 0x1F600.
  Bytes le = {0xFF, 0xFE, 'H', 0, 'i', 0, 0x3D, 0xD8, 0x00, 0xDE};  // "Hi" + U+1F600
  Bytes be = {0, 'H', 0, 'i'};
  Bytes t = tag(4, {frame(4, "TIT2", text(1, le)), frame(4, "TPE1", text(2, be))});
  auto items = media::parseId3Tag(t.data(), t.size(), {});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].stringValue().value_or(""), "Hi\xF0\x9F\x98\x80");
  EXPECT_EQ(items[1].stringValue().value_or(""), "Hi");
}

TEST(MetadataItemTest, DamagedTagsGiveWhatIsWholeAndNeverReadPastTheEnd) {
  Bytes good = tag(4, {frame(4, "TIT2", text(3, str("ok"))), frame(4, "TPE1", text(3, str("second")))});
  // Every truncation of a valid tag parses without reading beyond the given size (ASan watches).
  for (size_t n = 0; n <= good.size(); ++n) {
    // A fresh vector of exactly n bytes puts the end of the allocation at the cut, where a
    // sanitizer can notice a read beyond it.
    Bytes cut(good.begin(), good.begin() + long(n));
    auto items = media::parseId3Tag(cut.data(), cut.size(), {});
    EXPECT_LE(items.size(), 2u);
  }
  // Each case must give no items at all. In the oversized frame, for example, the size bytes 7F 7F
  // announce 16383 bytes while two are left in the tag.
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"not ID3", str("XYZ\x04\x00\x00\x00\x00\x00\x10")},
      {"unknown version", Bytes{'I', 'D', '3', 9, 0, 0, 0, 0, 0, 0}},
      {"frame larger than tag", concat(Bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 12}, concat(str("TIT2"), Bytes{0, 0, 0x7F, 0x7F, 0, 0, 3, 'a'}))},
      {"garbage frame id", tag(4, {frame(4, "t\x01x!", text(3, str("x")))})},
      {"extended header too long", Bytes{'I', 'D', '3', 4, 0, 0x40, 0, 0, 0, 4, 0x7F, 0x7F, 0x7F, 0x7F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(media::parseId3Tag(c.bytes.data(), c.bytes.size(), {}).empty());
  }
  EXPECT_TRUE(media::parseId3Tag(nullptr, 0, {}).empty());
}
