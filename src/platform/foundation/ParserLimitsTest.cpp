// Outside text that nests far deeper, or is far larger, than any service or store writes is refused by
// every parser before a value is built: JSON, XML and binary property lists, and keyed archives (which
// are property lists). Refusal is a clean "not readable", never a crash.
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Bytes;
using platform::Value;

std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string nestedArrays(std::size_t depth) { return repeat("[", depth) + repeat("]", depth); }
std::string nestedObjects(std::size_t depth) { return repeat("{\"a\":", depth) + "1" + repeat("}", depth); }

TEST(JsonLimitsTest, NestingBeyondTheLimitIsRefusedBeforeParsing) {
  const std::size_t limit = platform::JsonLimits::kDefaultMaxDepth;
  struct Case {
    const char* what;
    std::string text;
    bool parses;
  };
  const Case cases[] = {
      {"arrays 10,000 deep inside an object", "{\"modules\":" + nestedArrays(10000) + "}", false},
      {"objects 10,000 deep", nestedObjects(10000), false},
      {"arrays 100,000 deep, never closed", repeat("[", 100000), false},
      {"mixed nesting one past the limit", "{\"a\":" + nestedArrays(limit) + "}", false},
      {"arrays exactly at the limit", nestedArrays(limit), true},
      {"objects exactly at the limit", nestedObjects(limit), true},
      {"brackets inside a string do not count", "{\"t\":\"" + repeat("[{", 20000) + "\"}", true},
      {"escaped quotes keep the string open", "[\"\\\"" + repeat("[", 20000) + "\\\\\"]", true},
      {"closing brackets alone are not JSON", repeat("]", 20000), false},
      {"a deep array after many shallow ones", "[" + repeat("[1],", 50) + nestedArrays(5000) + "]", false},
  };
  for (const auto& c : cases) {
    auto v = platform::parseJson(c.text);
    EXPECT_EQ(v.has_value(), c.parses) << c.what;
  }
  // A parsed value at the limit can be copied, compared and written like any other.
  auto atLimit = platform::parseJson(nestedArrays(limit));
  ASSERT_TRUE(atLimit);
  Value copy = *atLimit;
  EXPECT_EQ(copy, *atLimit);
  EXPECT_EQ(platform::toJsonString(copy), nestedArrays(limit));
}

TEST(JsonLimitsTest, TextLargerThanTheLimitIsRefused) {
  platform::JsonLimits small;
  small.maxBytes = 1000;
  const std::string fits = "{\"pad\":\"" + std::string(900, 'x') + "\"}";
  const std::string over = "{\"pad\":\"" + std::string(1000, 'x') + "\"}";
  EXPECT_TRUE(platform::parseJson(fits, small).has_value());
  EXPECT_FALSE(platform::parseJson(over, small).has_value());
  platform::JsonLimits shallow;
  shallow.maxDepth = 2;
  EXPECT_TRUE(platform::parseJson("[[1]]", shallow).has_value());
  EXPECT_FALSE(platform::parseJson("[[[1]]]", shallow).has_value());
}

// A binary property list whose objects are arrays holding the next one: `depth` levels.
Bytes deepBinaryList(std::size_t depth) {
  Bytes out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<std::uint32_t> offsets;
  for (std::size_t i = 0; i < depth; ++i) {
    offsets.push_back(std::uint32_t(out.size()));
    if (i + 1 == depth) {
      out.push_back(0xA0);
    } else {
      out.push_back(0xA1);
      out.push_back(std::uint8_t((i + 1) >> 8));
      out.push_back(std::uint8_t(i + 1));
    }
  }
  const std::uint64_t table = out.size();
  for (std::uint32_t o : offsets)
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(o >> s));
  Bytes trailer(32, 0);
  trailer[6] = 4;  // offset size
  trailer[7] = 2;  // reference size
  auto put64 = [&](std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) trailer[at + i] = std::uint8_t(v >> (56 - 8 * i));
  };
  put64(8, depth);
  put64(16, 0);
  put64(24, table);
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

std::string deepXmlList(std::size_t depth) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + repeat("<array>", depth) +
         repeat("</array>", depth) + "</plist>";
}

TEST(PropertyListLimitsTest, DeepAndOversizedListsAreRefusedInEitherFormat) {
  const std::size_t limit = platform::PropertyList::kMaxDepth;
  struct Case {
    const char* what;
    Bytes data;
    bool reads;
  };
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  const Case cases[] = {
      {"binary, 10,000 deep", deepBinaryList(10000), false},
      {"binary, one past the limit", deepBinaryList(limit + 1), false},
      {"binary, at a depth below the limit", deepBinaryList(limit - 1), true},
      {"XML, 10,000 deep", text(deepXmlList(10000)), false},
      {"XML, 10,000 deep, never closed",
       text("<plist version=\"1.0\">" + repeat("<dict><key>k</key>", 10000)), false},
      {"XML, deep but hidden in a comment", text("<plist version=\"1.0\"><!--" + repeat("<array>", 10000) +
                                                 "--><string>x</string></plist>"),
       true},
      {"XML, at a depth below the limit", text(deepXmlList(limit - 1)), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::PropertyList::read(c.data).has_value(), c.reads) << c.what;
  }
  // Larger than the limit: refused without being looked at.
  Bytes huge = text(deepXmlList(1));
  huge.resize(platform::PropertyList::kMaxBytes + 1, ' ');
  EXPECT_FALSE(platform::PropertyList::read(huge).has_value());
}

TEST(PropertyListLimitsTest, KeyedArchivesOfDeepListsDecodeToNil) {
  // A well-formed archive whose root nests deeper than archives allow (but not deeper than lists do).
  auto archiveOf = [](int depth) {
    Value root = Value::array();
    for (int i = 1; i < depth; ++i) root = Value::array({root});
    Value archive = {{"$archiver", "ZelvorKeyedArchive"}, {"$version", 1}, {"$top", {{"root", root}}}};
    return *platform::PropertyList::writeBinary(archive);
  };
  EXPECT_TRUE(platform::KeyedUnarchiver::unarchivedValue(archiveOf(8)).has_value()) << "the archive is well formed";
  EXPECT_FALSE(platform::KeyedUnarchiver::unarchivedValue(archiveOf(platform::KeyedArchiver::kMaxDepth + 8)));
  EXPECT_FALSE(platform::KeyedUnarchiver::unarchivedValue(archiveOf(200)));
  EXPECT_FALSE(platform::KeyedUnarchiver::unarchivedValue(deepBinaryList(10000)));
  // A value nested deeper than archives allow is neither written nor read.
  Value deep = Value::array();
  for (int i = 0; i < platform::KeyedArchiver::kMaxDepth + 8; ++i) deep = Value::array({deep});
  EXPECT_FALSE(platform::KeyedArchiver::archivedDataWithRootValue(deep).has_value());
}

}  // namespace
