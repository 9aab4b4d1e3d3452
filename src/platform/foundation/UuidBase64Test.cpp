#include "platform/foundation/Base64.h"
#include "platform/foundation/Uuid.h"

#include "testing/ZelvorTest.h"

#include <set>

using platform::Base64;
using platform::Bytes;
using platform::Uuid;

class UuidBase64Test : public ZelvorTest {};

TEST_F(UuidBase64Test, RandomUuidsAreVersionFourUpperCaseAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string text = Uuid::random().uuidString();
    ASSERT_EQ(text.size(), 36u);
    for (size_t k = 0; k < text.size(); ++k) {
      char c = text[k];
      if (k == 8 || k == 13 || k == 18 || k == 23) {
        ASSERT_EQ(c, '-') << text;
      } else {
        ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << text;
      }
    }
    EXPECT_EQ(text[14], '4') << text;                                  // version
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);  // variant 10xx
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST_F(UuidBase64Test, UuidTextReadsBackAndBadTextIsRefused) {
  auto u = Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(u->bytes[0], 0xE6);
  EXPECT_EQ(u->bytes[15], 0x5F);
  Uuid r = Uuid::random();
  EXPECT_EQ(Uuid::fromString(r.uuidString()), r);
  for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                          "E621E1F8-C36C-495A-93FC+0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0"}) {
    EXPECT_FALSE(Uuid::fromString(bad).has_value()) << bad;
  }
}

TEST_F(UuidBase64Test, Base64EncodesAndDecodesTheStandardVectors) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xFF\xFE\x80", 4), "AP/+gA=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64::encode(c.bytes), c.text);
    EXPECT_EQ(Base64::encode(Bytes(c.bytes.begin(), c.bytes.end())), c.text);
    auto decoded = Base64::decode(c.text);
    ASSERT_TRUE(decoded.has_value()) << c.text;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes);
  }
}

TEST_F(UuidBase64Test, Base64RefusesMalformedTextAndWrapsLines) {
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm 9v", "Zg==Zg==", "Z=g=", "Zm9*", "=Zm9"}) {
    EXPECT_FALSE(Base64::decode(bad).has_value()) << bad;
  }
  // Unknown characters may be skipped on request; the rest must still be well-formed.
  auto lenient = Base64::decode("Zm9v\r\nYmFy", true);
  ASSERT_TRUE(lenient.has_value());
  EXPECT_EQ(std::string(lenient->begin(), lenient->end()), "foobar");
  EXPECT_FALSE(Base64::decode("Zm9v\r\nYmF", true).has_value());

  const std::string bytes(100, 'x');
  std::string wrapped = Base64::encode(bytes, 64);
  EXPECT_EQ(wrapped.find("\r\n"), 64u);
  EXPECT_EQ(wrapped.size(), 136u + 4);  // 136 characters in lines of 64, 64 and 8
  EXPECT_NE(wrapped.substr(wrapped.size() - 2), "\r\n");
  auto back = Base64::decode(wrapped, true);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(std::string(back->begin(), back->end()), bytes);
  EXPECT_EQ(Base64::encode(std::string(48, 'x'), 64).find("\r\n"), std::string::npos);  // exactly one line
}
