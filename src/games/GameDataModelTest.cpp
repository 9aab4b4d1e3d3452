// The game record: the keys of the games service's XML-derived replies, the asset rule and the archive.

#include "config/ContentRecordArchive.h"
#include "games/GameDataModel.h"
#include "testing/ZelvorTest.h"
#include "testing/JsonText.h"

namespace {

using platform::Value;

class GameDataModelTest : public ZelvorTest {};

// The first reply uses the "@" keys alone, so its access level and id can only come from the
// fallback.
TEST_F(GameDataModelTest, KeysAndAttributeFallbacks) {
  // The date is embedded in other text, the flag is the word "YES" and there are two thumbnails,
  // so detection, flag reading and the first-entry rule are tested together.
  auto game = GameDataModel::initWithDictionary(json(R"({"@accesslevel":"1","@id":"g-at","updaterequired":"YES",
      "orientation":"landscape","config":"https://c.json","title":"Game","expiredate":"ends 2026-12-15T10:00:00Z",
      "thumbnails":{"thumbnail":[{"$":"https://t1"},{"$":"https://t2"}]}})"));
  EXPECT_EQ(game->accessLevel(), 1u);
  EXPECT_EQ(game->gameId(), "g-at");
  EXPECT_TRUE(game->updateRequired());
  EXPECT_EQ(game->orientation(), "landscape");
  EXPECT_EQ(game->configUrl(), "https://c.json");
  EXPECT_EQ(game->title(), "Game");
  // ASSERT rather than EXPECT: without a date the test ends here.
  ASSERT_TRUE(game->expirationDate());
  EXPECT_EQ(game->thumbnailURL(), "https://t1");

  // Both spellings are given with different values to show that the plain one wins, even when it
  // is 0. The thumbnail is a single object instead of a list.
  auto plain = GameDataModel::initWithDictionary(json(R"({"id":"g","@id":"ignored","accesslevel":0,
      "@accesslevel":"1","thumbnails":{"thumbnail":{"$":"https://single"}}})"));
  EXPECT_EQ(plain->gameId(), "g");
  EXPECT_EQ(plain->accessLevel(), 0u);
  EXPECT_FALSE(plain->updateRequired());
  EXPECT_EQ(plain->thumbnailURL(), "https://single");
  EXPECT_FALSE(plain->expirationDate());
  // An empty list must be survived without reading its first entry.
  EXPECT_EQ(GameDataModel::initWithDictionary(json(R"({"thumbnails":{"thumbnail":[]}})"))->thumbnailURL(), "");
  // An array at the top level is not a dictionary, so the record stays empty.
  EXPECT_EQ(GameDataModel::initWithDictionary(json("[1]"))->gameId(), "");
}

// Each row pairs the raw JSON of "assets" with the address and language expected. In the second
// row the later HTML entry has no address, so "a" stays chosen, and the "en" beside the missing
// address must not leak into the language.
TEST_F(GameDataModelTest, AssetRule) {
  struct Case {
    const char* assets;
    std::string url, language;
  } cases[] = {
      {R"({"asset":[{"@format":"html","$":"a","@lang":"en"},{"@format":"zip","$":"z"},{"@format":"html","$":"b","@lang":"es"}]})",
       "b", "es"},
      {R"({"asset":[{"@format":"html","@lang":"en"},{"@format":"html","$":"a"}]})", "a", ""},
      {R"({"asset":[{"@format":"zip","$":"z"}]})", "", ""},
      {R"({"asset":{"@format":"zip","$":"single","@lang":"fr"}})", "single", "fr"},
      {R"({"asset":"text"})", "", ""},
      {R"("none")", "", ""},
  };
  for (const auto& c : cases) {
    auto game = GameDataModel::initWithDictionary(json(std::string(R"({"assets":)") + c.assets + "}"));
    // The row's JSON is printed on failure, since the loop alone would not tell which case broke.
    EXPECT_EQ(game->gameUrl(), c.url) << c.assets;
    EXPECT_EQ(game->language(), c.language) << c.assets;
  }
}

// Every archived field gets a value other than its default, so a key that differs between encoding
// and decoding shows up as a lost value.
TEST_F(GameDataModelTest, ArchiveLeavesOutTheExpiryDate) {
  auto game = GameDataModel::initWithDictionary(json(R"({"id":"g","title":"T","accesslevel":"1","updaterequired":1,
      "orientation":"portrait","config":"c","expiredate":"2026-12-15T10:00:00Z",
      "thumbnails":{"thumbnail":{"$":"t"}},"assets":{"asset":{"$":"u","@lang":"en"}}})"));
  ContentRecordArchive::registerClasses();
  auto back = platform::KeyedUnarchiver::unarchivedObjectOfClass<GameDataModel>(
      *platform::KeyedArchiver::archivedDataWithRootObject(game), ContentRecordArchive::allowedClasses());
  // The checks below dereference the result, so a failed decode has to end the test here.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->gameId(), "g");
  EXPECT_EQ(back->title(), "T");
  EXPECT_EQ(back->accessLevel(), 1u);
  EXPECT_TRUE(back->updateRequired());
  EXPECT_EQ(back->orientation(), "portrait");
  EXPECT_EQ(back->configUrl(), "c");
  EXPECT_EQ(back->thumbnailURL(), "t");
  EXPECT_EQ(back->gameUrl(), "u");
  EXPECT_EQ(back->language(), "en");
  // The source did carry an expiry date; its absence here pins down that the archive leaves it
  // out.
  EXPECT_FALSE(back->expirationDate());
}

}  // namespace
