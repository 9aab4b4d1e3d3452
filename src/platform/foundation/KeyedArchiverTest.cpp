/*
 * Checks that records survive a trip through KeyedArchiver and KeyedUnarchiver, and that malformed
 * archives give an empty result. The record types write their fields under string keys in
 * encodeWithCoder, and a static initWithCoder reads the same keys back into a new object. The name
 * className returns must match both the name registered in SetUp and an entry in the set of
 * allowed classes passed when decoding. Bad input comes from two sources: nodes put together by
 * hand and wrapped by handWritten, and the bytes of a good archive cut short or altered.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/PropertyList.h"

#include "testing/ZelvorTest.h"

using platform::Bytes;
using platform::Coding;
using platform::Date;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::Value;

namespace {

struct Picture : Coding {
  long width = 0;
  std::string url;
  std::string className() const override { return "Picture"; }
  void encodeWithCoder(KeyedArchiver& c) const override {
    c.encodeIntegerForKey(width, "width");
    c.encodeStringForKey(url, "url");
  }
  static std::shared_ptr<Picture> initWithCoder(KeyedUnarchiver& c) {
    auto p = std::make_shared<Picture>();
    p->width = c.decodeIntegerForKey("width");
    // A missing url becomes an empty string, so after decoding an absent url and an empty one look
    // the same.
    p->url = c.decodeStringForKey("url").value_or("");
    return p;
  }
  bool operator==(const Picture& o) const { return width == o.width && url == o.url; }
};

// A record with a field of every kind the coder knows.
struct Card : Coding {
  long level = 0;
  std::int64_t big = 0;
  double ratio = 0;
  bool flag = false;
  std::optional<std::string> title;
  std::optional<Date> expiry;
  std::optional<Bytes> artwork;
  std::optional<Value> extra;
  std::shared_ptr<Picture> cover;
  std::optional<std::vector<std::shared_ptr<Picture>>> pictures;
  std::optional<std::vector<std::pair<std::string, std::shared_ptr<Picture>>>> byName;

  std::string className() const override { return "Card"; }
  void encodeWithCoder(KeyedArchiver& c) const override {
    c.encodeIntegerForKey(level, "level");
    c.encodeInt64ForKey(big, "big");
    c.encodeDoubleForKey(ratio, "ratio");
    c.encodeBoolForKey(flag, "flag");
    // An empty optional writes no key at all, and decoding turns the absent key back into an empty
    // optional. Writing a default instead would lose the difference between no title and an empty
    // title.
    if (title) c.encodeStringForKey(*title, "title");
    if (expiry) c.encodeDateForKey(*expiry, "expiry");
    if (artwork) c.encodeDataForKey(*artwork, "artwork");
    if (extra) c.encodeValueForKey(*extra, "extra");
    // Passed without a check, unlike the optionals around it: the coder takes a null pointer here,
    // and a card without a cover reads back with a null one.
    c.encodeObjectForKey(cover, "cover");
    if (pictures) c.encodeObjectArrayForKey(*pictures, "pictures");
    if (byName) c.encodeObjectDictionaryForKey(*byName, "byName");
  }
  // The keys must match those in encodeWithCoder letter for letter. A key that is not found is no
  // error but reads as zero, false or empty, so a misspelt one shows up only as a lost value in
  // the round-trip test.
  static std::shared_ptr<Card> initWithCoder(KeyedUnarchiver& c) {
    auto r = std::make_shared<Card>();
    r->level = c.decodeIntegerForKey("level");
    r->big = c.decodeInt64ForKey("big");
    r->ratio = c.decodeDoubleForKey("ratio");
    r->flag = c.decodeBoolForKey("flag");
    r->title = c.decodeStringForKey("title");
    r->expiry = c.decodeDateForKey("expiry");
    r->artwork = c.decodeDataForKey("artwork");
    r->extra = c.decodeValueForKey("extra");
    r->cover = c.decodeObjectOfClassForKey<Picture>("cover");
    r->pictures = c.decodeObjectArrayOfClassForKey<Picture>("pictures");
    r->byName = c.decodeObjectDictionaryOfClassForKey<Picture>("byName");
    return r;
  }
};

// A record that can hold itself, to show that cycles are refused.
struct Link : Coding {
  std::shared_ptr<Link> next;
  std::string className() const override { return "Link"; }
  // Encoding one link encodes the next inside it, so the nesting of the archive grows with the
  // length of the chain.
  void encodeWithCoder(KeyedArchiver& c) const override { c.encodeObjectForKey(next, "next"); }
  static std::shared_ptr<Link> initWithCoder(KeyedUnarchiver& c) {
    auto l = std::make_shared<Link>();
    l->next = c.decodeObjectOfClassForKey<Link>("next");
    return l;
  }
};

std::shared_ptr<Picture> picture(long w, std::string url) {
  auto p = std::make_shared<Picture>();
  p->width = w;
  p->url = std::move(url);
  return p;
}

// Link is left out, so a test that wants links decoded has to pass a set of its own.
const std::set<std::string> kAllowed = {"Card", "Picture"};

// An archive written by hand, as docs/keyed-archive-format.md describes it.
Bytes handWritten(const Value& rootNode, const char* archiver = "ZelvorKeyedArchive", int version = 1) {
  // The root node sits under $top, beside the archiver name and version, which a test can change
  // without touching the node. The result of writeBinary is dereferenced unchecked, so the nodes
  // passed in must be ones a property list can hold.
  Value a = Value::object({{"$archiver", archiver}, {"$version", version}, {"$top", {{"root", rootNode}}}});
  return *platform::PropertyList::writeBinary(a);
}

}  // namespace

class KeyedArchiverTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    // Ties the class name found in an archive to the type whose initWithCoder builds it. Being
    // registered is not enough to be decoded: the name must also be in the allowed set of the
    // call.
    KeyedUnarchiver::registerClass<Picture>("Picture");
    KeyedUnarchiver::registerClass<Card>("Card");
    KeyedUnarchiver::registerClass<Link>("Link");
  }

  // A card with every field set to something other than its default, so a field dropped on the way
  // cannot pass for one that was kept.
  static std::shared_ptr<Card> fullCard() {
    auto c = std::make_shared<Card>();
    c->level = -3;
    // The lowest 64-bit value, -9223372036854775808; passing through a narrower integer would
    // change it.
    c->big = std::numeric_limits<std::int64_t>::min();
    // One eighth is exact in binary, so the test can compare with plain equality instead of a
    // tolerance.
    c->ratio = 0.125;
    c->flag = true;
    c->title = "Ünïcode title";
    c->expiry = Date{4102444800.5};  // 2100: beyond what 32-bit property-list dates hold
    // The zero at the end must survive: code that treated the bytes as a C string would return
    // four of the five.
    c->artwork = Bytes{0x89, 'P', 'N', 'G', 0};
    // The null entry must come back as a null, not vanish. The innermost object has a $class key
    // of its own and must still return as plain data, not be taken for an encoded record.
    c->extra = Value::object({{"countryCode", "US"},
                              {"missing", nullptr},
                              {"when", platform::valueFromDate(kStartDate)},
                              {"list", Value::array({1, 2.5, false, Value::object({{"$class", "not a record"}})})}});
    c->cover = picture(640, "http://img/cover");
    c->pictures = std::vector<std::shared_ptr<Picture>>{picture(1, "a"), picture(2, "b")};
    // The keys are deliberately out of alphabetical order, so a decoder that sorted them would put
    // "a" first and fail the order check in the round-trip test.
    c->byName = std::vector<std::pair<std::string, std::shared_ptr<Picture>>>{{"z", picture(3, "c")},
                                                                             {"a", picture(4, "d")}};
    return c;
  }
};

TEST_F(KeyedArchiverTest, RecordWithEveryKindRoundTrips) {
  auto card = fullCard();
  auto data = KeyedArchiver::archivedDataWithRootObject(card);
  // Stops the test here on failure, because the next statement dereferences the optional.
  ASSERT_TRUE(data);
  auto back = KeyedUnarchiver::unarchivedObjectOfClass<Card>(*data, kAllowed);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->level, card->level);
  EXPECT_EQ(back->big, card->big);
  EXPECT_EQ(back->ratio, card->ratio);
  EXPECT_EQ(back->flag, card->flag);
  EXPECT_EQ(back->title, card->title);
  // Comparing the optionals themselves checks both that a value is present and that it is equal.
  EXPECT_EQ(back->expiry, card->expiry);
  EXPECT_EQ(back->artwork, card->artwork);
  EXPECT_EQ(back->extra, card->extra);
  ASSERT_TRUE(back->cover);
  // Decoding builds new objects, so the pictures are compared by content through Picture's
  // operator==; comparing the pointers would fail.
  EXPECT_EQ(*back->cover, *card->cover);
  ASSERT_TRUE(back->pictures);
  ASSERT_EQ(back->pictures->size(), 2u);
  EXPECT_EQ(*back->pictures->at(1), *card->pictures->at(1));
  ASSERT_TRUE(back->byName);
  ASSERT_EQ(back->byName->size(), 2u);
  EXPECT_EQ(back->byName->at(0).first, "z");  // entry order is kept
  EXPECT_EQ(*back->byName->at(1).second, *card->byName->at(1).second);
}

TEST_F(KeyedArchiverTest, MissingKeysReadAsNothingZeroAndNo) {
  auto back = KeyedUnarchiver::unarchivedObjectOfClass<Card>(
      handWritten({{"$class", "Card"}, {"$fields", Value::object()}}), kAllowed);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->level, 0);
  EXPECT_EQ(back->ratio, 0.0);
  EXPECT_FALSE(back->flag);
  EXPECT_FALSE(back->title);
  EXPECT_FALSE(back->expiry);
  EXPECT_FALSE(back->artwork);
  EXPECT_FALSE(back->extra);
  EXPECT_FALSE(back->cover);
  EXPECT_FALSE(back->pictures);
  EXPECT_FALSE(back->byName);
  // An archive without a root object.
  EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass<Card>(*KeyedArchiver().encodedData(), kAllowed));
}

TEST_F(KeyedArchiverTest, RootArraysDictionariesAndValuesRoundTrip) {
  std::vector<std::shared_ptr<Picture>> list = {picture(1, "x"), picture(2, "y")};
  auto listBack = KeyedUnarchiver::unarchivedObjectArrayOfClass<Picture>(
      *KeyedArchiver::archivedDataWithRootObjectArray(list), kAllowed);
  ASSERT_TRUE(listBack);
  ASSERT_EQ(listBack->size(), 2u);
  EXPECT_EQ(listBack->at(1)->url, "y");

  // A map goes in, but the result is a sequence of pairs, which is why the entry is read by
  // position below.
  std::map<std::string, std::shared_ptr<Card>> progress = {{"video-1", fullCard()}};
  auto mapBack = KeyedUnarchiver::unarchivedObjectDictionaryOfClass<Card>(
      *KeyedArchiver::archivedDataWithRootObjectDictionary(progress), kAllowed);
  ASSERT_TRUE(mapBack);
  ASSERT_EQ(mapBack->size(), 1u);
  EXPECT_EQ(mapBack->at(0).first, "video-1");
  EXPECT_EQ(mapBack->at(0).second->level, -3);

  // A plain value holds no records, so decoding it takes no set of allowed classes. The null under
  // "n" has to survive for the two values to be equal.
  const Value reply = Value::object({{"serverTime", 1780315200}, {"n", nullptr}, {"d", platform::valueFromData({1})}});
  EXPECT_EQ(KeyedUnarchiver::unarchivedValue(*KeyedArchiver::archivedDataWithRootValue(reply)), reply);
}

TEST_F(KeyedArchiverTest, DamagedUnknownDisallowedAndMistypedArchivesDecodeToNil) {
  const Bytes good = *KeyedArchiver::archivedDataWithRootObject(fullCard());
  const Value pictureNode = {{"$class", "Picture"}, {"$fields", {{"width", 5}}}};
  Value deep = Value::object({{"$class", "Link"}, {"$fields", Value::object()}});
  for (int i = 0; i < 80; ++i) deep = {{"$class", "Link"}, {"$fields", {{"next", deep}}}};

  // A row without a third entry allows all three classes. Two rows decode the good archive with a
  // narrower set: {"Picture"} shuts out the root card, while {"Card"} admits the root but not the
  // pictures inside it.
  struct Case {
    const char* name;
    Bytes data;
    std::set<std::string> allowed = {"Card", "Picture", "Link"};
  } cases[] = {
      {"empty", {}},
      {"garbage", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"truncated", Bytes(good.begin(), good.end() - 40)},
      {"plain property list", *platform::PropertyList::writeBinary(Value::object({{"a", 1}}))},
      {"other archiver", handWritten(pictureNode, "SomeoneElse")},
      {"other version", handWritten(pictureNode, "ZelvorKeyedArchive", 2)},
      {"unknown class", handWritten({{"$class", "Intruder"}, {"$fields", Value::object()}})},
      {"class not allowed", good, {"Picture"}},
      {"nested class not allowed", good, {"Card"}},
      {"wrong root class", handWritten(pictureNode)},
      {"text where an integer belongs", handWritten({{"$class", "Card"}, {"$fields", {{"level", "3"}}}})},
      {"integer where text belongs", handWritten({{"$class", "Card"}, {"$fields", {{"title", 3}}}})},
      {"value where a record belongs", handWritten({{"$class", "Card"}, {"$fields", {{"cover", "x"}}}})},
      {"record where a value belongs",
       handWritten({{"$class", "Card"}, {"$fields", {{"extra", pictureNode}}}})},
      {"wrong record in a list",
       handWritten({{"$class", "Card"},
                    {"$fields", {{"pictures", Value::array({{{"$class", "Card"}, {"$fields", Value::object()}}})}}}})},
      {"record without fields", handWritten({{"$class", "Card"}})},
      {"excess depth", handWritten(deep)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass<Card>(c.data, c.allowed)) << c.name;
  }

  // Every single-byte change decodes to a card or to nil, never crashes.
  for (std::size_t i = 0; i < good.size(); ++i) {
    Bytes bad = good;
    // XOR with a nonzero constant always changes the byte: 0x00 becomes 0x5A and 0x5A becomes
    // 0x00. The result is dropped because a change inside a text or a number can still leave a
    // readable archive.
    bad[i] ^= 0x5A;
    (void)KeyedUnarchiver::unarchivedObjectOfClass<Card>(bad, kAllowed);
  }
}

TEST_F(KeyedArchiverTest, CyclesAndExcessDepthAreNotEncoded) {
  auto a = std::make_shared<Link>();
  auto b = std::make_shared<Link>();
  a->next = b;
  b->next = a;
  EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject(a));
  b->next.reset();  // break the test's own cycle so that nothing leaks
  // The same object is accepted once the chain ends at b, which shows that the cycle was the
  // reason for the refusal.
  EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(a));

  auto head = std::make_shared<Link>();
  // Each pass puts a new link in front, giving a chain of 101 with no cycle in it, so the refusal
  // below comes from depth alone.
  for (int i = 0; i < 100; ++i) {
    auto l = std::make_shared<Link>();
    l->next = head;
    head = l;
  }
  EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject(head));
}
