/*
 * Checks the property list reader and writer against each other and against input built by hand.
 * One sample holding a value of each writable kind feeds several tests: it is written and read
 * back, cut in half, and altered byte by byte. Hand-made XML and hand-assembled binary bytes cover
 * input the writer itself would not produce, such as containers shared many times over. The
 * remaining tests pin down date precision and the values the writer refuses.
 */
#include "platform/foundation/PropertyList.h"

#include "testing/ZelvorTest.h"

#include <cstring>
#include <limits>

using platform::Bytes;
using platform::PropertyList;
using platform::Value;

namespace {

Value everyKind() {
  Value v = Value::object();
  v["text"] = "héllo wörld";
  v["empty"] = "";
  v["int"] = 42;
  v["negative"] = -7;
  v["large"] = std::numeric_limits<std::int64_t>::max();
  v["real"] = 2.5;
  v["yes"] = true;
  v["no"] = false;
  v["date"] = platform::valueFromDate(1780315200.25);
  v["data"] = platform::valueFromData(Bytes{0, 1, 2, 255});
  v["list"] = Value::array({1, "two", Value::array({3.0}), Value::object({{"k", "v"}})});
  // The keys go in as z, a, m, so a dictionary that sorted them would start with a; the round-trip
  // test looks for z first.
  v["nested"] = Value::object({{"z", 1}, {"a", Value::object()}, {"m", Value::array()}});
  return v;
}

// A binary list whose objects are arrays that each hold the previous object twice: tiny on disk,
// 2^n nodes when expanded.
Bytes sharedContainerBomb(int n) {
  // Object 0 is the integer 1 at offset 8. Object i is a two-element array whose one-byte
  // references both name object i - 1, so n = 40 takes 10 + 39 * 3 = 127 bytes before the offset
  // table, yet its top object expands to 2^39 integers.
  Bytes d = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<std::uint16_t> offsets;
  offsets.push_back(std::uint16_t(d.size()));
  d.insert(d.end(), {0x10, 0x01});
  for (int i = 1; i < n; ++i) {
    offsets.push_back(std::uint16_t(d.size()));
    d.insert(d.end(), {0xA2, std::uint8_t(i - 1), std::uint8_t(i - 1)});
  }
  const std::size_t table = d.size();
  for (auto o : offsets) d.insert(d.end(), {std::uint8_t(o >> 8), std::uint8_t(o)});
  Bytes trailer(32, 0);
  // The trailer gives the offset size (2), the reference size (1), the object count, the top
  // object and the table position. The last three are 8-byte big-endian fields of which only the
  // lowest byte is set, so the table must start below 256: n may be at most 82, where it starts at
  // 253.
  trailer[6] = 2;
  trailer[7] = 1;
  trailer[15] = std::uint8_t(n);
  trailer[23] = std::uint8_t(n - 1);
  trailer[31] = std::uint8_t(table);
  d.insert(d.end(), trailer.begin(), trailer.end());
  return d;
}

}  // namespace

class PropertyListTest : public ZelvorTest {};

TEST_F(PropertyListTest, EveryKindRoundTripsThroughBinaryAndXml) {
  const Value v = everyKind();
  auto bin = PropertyList::writeBinary(v);
  ASSERT_TRUE(bin);
  EXPECT_EQ(0, std::memcmp(bin->data(), "bplist00", 8));
  auto back = PropertyList::read(*bin);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, v);
  // Key order of dictionaries survives.
  EXPECT_EQ(back->at("nested").begin().key(), "z");

  auto xml = PropertyList::writeXml(v);
  ASSERT_TRUE(xml);
  auto fromXml = PropertyList::read(*xml);
  ASSERT_TRUE(fromXml);
  // XML dates carry whole seconds only.
  EXPECT_EQ(platform::dateOf(fromXml->at("date")), 1780315200.0);
  EXPECT_TRUE(platform::isData(fromXml->at("data")));
  Value withoutDate = v;
  withoutDate.erase("date");
  fromXml->erase("date");
  EXPECT_EQ(*fromXml, withoutDate);
}

TEST_F(PropertyListTest, ReadsHandWrittenXml) {
  const char* text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <!-- a comment -->
  <key>network_code</key><string>009</string>
  <key>days</key><integer>-3</integer>
  <key>when</key><date>2020-01-01T00:00:00Z</date>
  <key>blob</key><data>AAEC</data>
  <key>on</key><true/>
</dict>
</plist>)";
  auto v = PropertyList::read(std::string_view(text));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->at("network_code"), "009");
  EXPECT_EQ(v->at("days"), -3);
  EXPECT_EQ(platform::dateOf(v->at("when")), 1577836800.0);
  EXPECT_EQ(platform::dataOf(v->at("blob")), (Bytes{0, 1, 2}));
  EXPECT_EQ(v->at("on"), true);
}

// Binary lists keep a date as a double of seconds since 2001; it must read back as written (to the
// microsecond, the precision of the writer), before 2001 too, and writing what was read must not move it.
TEST_F(PropertyListTest, DatesReadBackAsWrittenAndStayPut) {
  const double k2001 = 978307200.0;
  // The dates fall on both sides of 2001, so the stored offset is negative for some: 0.0 is stored
  // as -978307200.
  for (double when : {k2001 - 99.75, k2001 - 0.5, k2001 + 0.5, k2001 - 1.0, 1780315200.854986, 1780315200.000001,
                      0.0, -86400.25, k2001 + 2147483000.123456}) {
    SCOPED_TRACE(when);
    Value v = Value::object({{"when", platform::valueFromDate(when)}});
    auto first = PropertyList::read(*PropertyList::writeBinary(v));
    ASSERT_TRUE(first);
    auto read1 = platform::dateOf(first->at("when"));
    ASSERT_TRUE(read1);
    EXPECT_NEAR(*read1, when, 1e-6);
    auto second = PropertyList::read(*PropertyList::writeBinary(*first));
    ASSERT_TRUE(second);
    // Exact equality, unlike the tolerance above: the first trip may round, the second must change
    // nothing.
    EXPECT_EQ(platform::dateOf(second->at("when")), read1);
  }
}

TEST_F(PropertyListTest, GarbageAndHostileInputReadAsNothing) {
  const Bytes good = *PropertyList::writeBinary(everyKind());
  std::string deepXml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (int i = 0; i < 100000; ++i) deepXml += "<array>";
  for (int i = 0; i < 100000; ++i) deepXml += "</array>";
  deepXml += "</plist>";

  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
      {"magic only", Bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'}},
      {"truncated binary", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
      {"truncated xml", [] {
         std::string x = *PropertyList::writeXml(everyKind());
         return Bytes(x.begin(), x.begin() + std::ptrdiff_t(x.size() / 2));
       }()},
      {"shared containers", sharedContainerBomb(40)},
      {"deep xml", Bytes(deepXml.begin(), deepXml.end())},
      {"binary key with NUL", [] {
         Bytes b = *PropertyList::writeBinary(Value::object({{"aQ", 1}}));
         // 'Q' marks the byte to swap. The marker byte of a one-letter ASCII string is 0x51, which
         // is 'Q' itself; two letters give 0x52, so only the letter is replaced.
         for (auto& c : b) c = c == 'Q' ? 0 : c;
         return b;
       }()},
      {"ASCII-marked string with a high byte", [] {
         Bytes b = *PropertyList::writeBinary(Value::array({"aQc"}));
         for (auto& c : b) c = c == 'Q' ? 0xFF : c;
         return b;
       }()},
      {"xml key with NUL reference", [] {
         std::string x = "<plist><dict><key>a&#x00;b</key><true/></dict></plist>";
         return Bytes(x.begin(), x.end());
       }()},
  };
  for (const auto& c : cases) EXPECT_FALSE(PropertyList::read(c.data)) << c.name;

  // Every single-byte change of a valid list reads as something or nothing, never a crash.
  for (std::size_t i = 0; i < good.size(); ++i) {
    Bytes bad = good;
    // Flipping all eight bits guarantees a different byte. The result is ignored because some
    // changes, say in a letter or a number, may still give a well-formed list.
    bad[i] ^= 0xFF;
    (void)PropertyList::read(bad);
  }
}

TEST_F(PropertyListTest, ValuesWithoutAPropertyListKindAreNotWritten) {
  EXPECT_FALSE(PropertyList::writeBinary(Value()));
  EXPECT_FALSE(PropertyList::writeBinary(Value::object({{"a", Value::array({1, nullptr})}})));
  EXPECT_FALSE(PropertyList::isRepresentable(Value::object({{"a", nullptr}})));
  // The explicit length keeps the NUL inside the string; a plain literal would end at it and give
  // just "a".
  EXPECT_FALSE(PropertyList::writeBinary(std::string("a\0b", 3)));
  EXPECT_FALSE(PropertyList::writeBinary(std::string("\xff" "08")));  // not UTF-8: would not read back
  EXPECT_FALSE(PropertyList::writeBinary(Value::object({{"\xc3", 1}})));
  EXPECT_TRUE(PropertyList::isRepresentable(everyKind()));
  // Unsigned values beyond the signed range survive as reals rather than wrapping to negatives.
  auto back = PropertyList::read(*PropertyList::writeBinary(Value(std::numeric_limits<std::uint64_t>::max())));
  ASSERT_TRUE(back);
  // The largest unsigned 64-bit value is about 1.8e19; wrapped to a signed integer it would be -1.
  EXPECT_GT(back->get<double>(), 1e19);
}
