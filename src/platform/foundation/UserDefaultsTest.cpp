#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singletons.h"

#include "testing/ZelvorTest.h"

#include <sys/stat.h>

#include <vector>

using platform::Bytes;
using platform::Date;
using platform::UserDefaults;
using platform::Value;

class UserDefaultsTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    platform::Log::setSink([this](const std::string& line) { logLines_.push_back(line); });
  }
  void TearDown() override {
    platform::Log::setSink({});
    ZelvorTest::TearDown();
  }
  std::string file() const { return dataDir() + "/" + UserDefaults::kFileName; }
  // A second store on the same file sees only what reached the disk.
  std::shared_ptr<UserDefaults> reopened() const { return std::make_shared<UserDefaults>(file()); }

  std::vector<std::string> logLines_;
};

TEST_F(UserDefaultsTest, MissingKeysReadAsNothing) {
  auto d = UserDefaults::standardUserDefaults();
  EXPECT_TRUE(d->objectForKey("none").is_null());
  EXPECT_FALSE(d->stringForKey("none"));
  EXPECT_FALSE(d->boolForKey("none"));
  EXPECT_EQ(d->integerForKey("none"), 0);
  EXPECT_EQ(d->doubleForKey("none"), 0.0);
  EXPECT_FALSE(d->dateForKey("none"));
  EXPECT_FALSE(d->dataForKey("none"));
  EXPECT_TRUE(logLines_.empty());  // no file yet is not damage
  EXPECT_EQ(d, UserDefaults::standardUserDefaults());
}

TEST_F(UserDefaultsTest, EveryKindSurvivesARestartAndTheFileIsPrivate) {
  auto d = UserDefaults::standardUserDefaults();
  d->setStringForKey("abc", "text");
  d->setBoolForKey(true, "flag");
  d->setIntegerForKey(-42, "int");
  d->setDoubleForKey(2.5, "real");
  d->setDateForKey(Date{kStartDate + 0.5}, "date");
  d->setDataForKey(Bytes{1, 2, 3}, "data");
  ASSERT_TRUE(d->setObjectForKey(Value::object({{"list", Value::array({1, "x"})}}), "dict"));
  d->setStringForKey("gone", "removed");
  d->removeObjectForKey("removed");
  ASSERT_TRUE(d->synchronize());

  auto r = reopened();
  EXPECT_EQ(r->stringForKey("text"), "abc");
  EXPECT_TRUE(r->boolForKey("flag"));
  EXPECT_EQ(r->integerForKey("int"), -42);
  EXPECT_EQ(r->doubleForKey("real"), 2.5);
  EXPECT_EQ(r->dateForKey("date"), Date{kStartDate + 0.5});
  EXPECT_EQ(r->dataForKey("data"), (Bytes{1, 2, 3}));
  EXPECT_EQ(r->objectForKey("dict"), Value::object({{"list", Value::array({1, "x"})}}));
  EXPECT_TRUE(r->objectForKey("removed").is_null());
  // Setting null removes, as a nil object does.
  r->setObjectForKey(Value(), "text");
  EXPECT_FALSE(r->stringForKey("text"));

  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, UnsavedChangesReachTheFileThroughTheRunLoopAndOnRelease) {
  auto d = UserDefaults::standardUserDefaults();
  d->setIntegerForKey(7, "a");
  EXPECT_EQ(reopened()->integerForKey("a"), 0);
  advance(0);
  EXPECT_EQ(reopened()->integerForKey("a"), 7);

  d->setIntegerForKey(8, "a");
  d.reset();
  platform::Singletons::resetForTesting();
  EXPECT_EQ(reopened()->integerForKey("a"), 8);
}

TEST_F(UserDefaultsTest, TypedReadingsConvertBetweenKinds) {
  auto d = UserDefaults::standardUserDefaults();
  struct Case {
    Value stored;
    std::optional<std::string> text;
    bool yes;
    long integer;
    double real;
  } cases[] = {
      {"12abc", "12abc", true, 12, 12},
      {" -3.75", " -3.75", true, -3, -3.75},
      {"YES", "YES", true, 0, 0},
      {"no", "no", false, 0, 0},
      {"007", "007", true, 7, 7},
      {"", "", false, 0, 0},
      {5, "5", true, 5, 5},
      {0, "0", false, 0, 0},
      {2.9, "2.9", true, 2, 2.9},
      {true, std::nullopt, true, 1, 1},
      {Value::array({1}), std::nullopt, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    d->setObjectForKey(c.stored, "k");
    EXPECT_EQ(d->stringForKey("k"), c.text);
    EXPECT_EQ(d->boolForKey("k"), c.yes);
    EXPECT_EQ(d->integerForKey("k"), c.integer);
    EXPECT_DOUBLE_EQ(d->doubleForKey("k"), c.real);
  }
  d->setStringForKey("x", "k");
  EXPECT_FALSE(d->dateForKey("k"));
  EXPECT_FALSE(d->dataForKey("k"));
}

TEST_F(UserDefaultsTest, ValuesWithNullInsideAreRefusedWithoutLoggingThem) {
  auto d = UserDefaults::standardUserDefaults();
  d->setStringForKey("kept", "k");
  EXPECT_FALSE(d->setObjectForKey(Value::object({{"secret-token", nullptr}}), "k"));
  EXPECT_EQ(d->stringForKey("k"), "kept");
  ASSERT_EQ(logLines_.size(), 1u);
  EXPECT_EQ(logLines_[0].find("secret-token"), std::string::npos);
}

TEST_F(UserDefaultsTest, DamagedFileGivesEmptyDefaultsAndOneLine) {
  const Bytes good = *platform::PropertyList::writeBinary(Value::object({{"a", 1}, {"b", "text"}}));
  const std::string xmlArray = *platform::PropertyList::writeXml(Value::array({1, 2}));
  struct Case {
    const char* name;
    Bytes content;
  } cases[] = {
      {"empty file", {}},
      {"garbage", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 's', 't'}},
      {"truncated", Bytes(good.begin(), good.end() - 10)},
      {"not a dictionary", Bytes(xmlArray.begin(), xmlArray.end())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logLines_.clear();
    ASSERT_TRUE(platform::AtomicFile::write(file(), c.content));
    auto d = reopened();
    EXPECT_TRUE(d->dictionaryRepresentation().empty());
    EXPECT_EQ(logLines_.size(), 1u);
    // The store works on: the next write replaces the damaged file.
    d->setIntegerForKey(3, "after");
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(reopened()->integerForKey("after"), 3);
    EXPECT_EQ(logLines_.size(), 1u);
  }
}
