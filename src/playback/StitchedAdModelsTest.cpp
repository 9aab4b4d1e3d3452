// The records of a play manifest's stitched ads: the video record with its assets, breaks with their
// groups and creatives, and the break type texts.
#include "playback/AirplayAdBreakModel.h"
#include "playback/AirplayVideoModel.h"
#include "testing/ZelvorTest.h"

namespace {

using platform::Value;

class StitchedAdModelsTest : public ZelvorTest {};

// Pre-roll is also the answer for any unknown text, so the telling rows are "Pr" and "ad ": with
// case ignored the first would be a post-roll, and with blanks trimmed the second would be a
// mid-roll.
TEST_F(StitchedAdModelsTest, TypeTextsAreExactAndCaseSensitive) {
  struct Case {
    const char* text;
    AdGroupType type;
  } cases[] = {{"bb:ad", AdGroupTypePreRoll}, {"bb", AdGroupTypePreRoll},  {"BB", AdGroupTypePreRoll},
               {"pr", AdGroupTypePostRoll},   {"ad", AdGroupTypeMidRoll},  {"ec", AdGroupTypeEndCard},
               {"Pr", AdGroupTypePreRoll},    {"ad ", AdGroupTypePreRoll}, {"", AdGroupTypePreRoll}};
  for (const auto& c : cases) EXPECT_EQ(AirplayAdGroupModel::adGroupTypeForString(c.text), c.type) << c.text;
}

TEST_F(StitchedAdModelsTest, BreaksWithTheirGroupsAndCreatives) {
  // Numbers come both as texts and as numbers, as in start "30" beside end 60, and both forms must
  // read alike. The break carries no duration of its own; the expected 30 is its end less its
  // start, 60 - 30.
  Value reply = {{"@num", "2"},
                 {"@type", "ad"},
                 {"start", "30"},
                 {"end", 60},
                 {"adgroup",
                  {{{"@type", "ad"},
                    {"creative",
                     {{"@uplynkid", "0123456789abcdef0123456789abcdef"},
                      {"@type", "video"},
                      {"@id", "5001"},
                      {"duration", "15.0"},
                      {"start", 30},
                      {"end", 45}}}},
                   {{"@type", "pr"}}}}};
  auto adBreak = AirplayAdBreakModel::initWithDictionary(reply);
  EXPECT_EQ(adBreak->number(), 2);
  EXPECT_EQ(adBreak->adGroupType(), AdGroupTypeMidRoll);
  EXPECT_DOUBLE_EQ(adBreak->duration(), 30.0);
  // The record says nothing about either flag: a break that has just been read is locked and not
  // marked as skipped.
  EXPECT_TRUE(adBreak->isLocked());
  EXPECT_FALSE(adBreak->skip());
  ASSERT_EQ(adBreak->adGroupList().size(), 2u);
  const auto& creative = adBreak->adGroupList()[0]->creative();
  ASSERT_NE(creative, nullptr);
  EXPECT_EQ(creative->uplynkId(), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(creative->creativeType(), "video");
  EXPECT_EQ(creative->creativeId(), 5001);
  EXPECT_DOUBLE_EQ(creative->duration(), 15.0);
  EXPECT_DOUBLE_EQ(creative->end(), 45.0);
  EXPECT_EQ(adBreak->adGroupList()[1]->adGroupType(), AdGroupTypePostRoll);
  // A group without a creative keeps a null pointer, so code walking the groups must check before
  // using it.
  EXPECT_EQ(adBreak->adGroupList()[1]->creative(), nullptr);

  // Groups: a lone object is one group; missing or of another kind, none.
  struct Case {
    Value adgroup;
    size_t count;
  } cases[] = {{Value{{"@type", "ad"}}, 1}, {Value(), 0}, {"text", 0}, {Value::array(), 0}};
  for (const auto& c : cases) {
    Value b = {{"start", 0}, {"end", 1}};
    // A null here stands for a missing member, so the key is left out altogether rather than
    // stored as null.
    if (!c.adgroup.is_null()) b["adgroup"] = c.adgroup;
    EXPECT_EQ(AirplayAdBreakModel::initWithDictionary(b)->adGroupList().size(), c.count) << c.adgroup.dump();
  }
}

TEST_F(StitchedAdModelsTest, VideoRecordAndItsAssets) {
  // An element that has only text is a plain value, while duration is a dictionary with its text
  // under "$". The rating and the cid sit deeper still, and the model brings them up to its top
  // level.
  Value video = {{"@adtype", "stitched"},
                 {"@type", "lf"},
                 {"@accesslevel", "1"},
                 {"title", "Windy Wednesday"},
                 {"workflowid", 12},
                 {"duration", {{"$", "1320.5"}}},
                 {"tvrating", {{"rating", "TV-Y"}}},
                 {"adtarget", {{"freewheel", {{"cid", "c-77"}}}}},
                 {"assets", {{"asset", {{"@lang", "en"}, {"$", "http://s/one.m3u8"}}}}}};
  auto model = AirplayVideoModel::initWithDictionary(video);
  EXPECT_EQ(model->adType(), "stitched");
  EXPECT_EQ(model->type(), "lf");
  EXPECT_EQ(model->accessLevel(), 1);
  EXPECT_EQ(model->title(), "Windy Wednesday");
  EXPECT_EQ(model->workflowId(), 12);
  EXPECT_DOUBLE_EQ(model->duration(), 1320.5);
  EXPECT_EQ(model->rating(), "TV-Y");
  EXPECT_EQ(model->cid(), "c-77");
  ASSERT_EQ(model->assets().size(), 1u);
  EXPECT_EQ(model->assets()[0]->language(), "en");
  EXPECT_EQ(model->assets()[0]->url(), "http://s/one.m3u8");

  // With several assets the list holds one wrapper per asset, each with its own "asset" member,
  // where a single asset came as one wrapper without a list. Both shapes must give the same kind
  // of entries, in the order of the reply.
  video["assets"] = Value::array({Value{{"asset", {{"@lang", "en"}, {"$", "http://s/a.m3u8"}}}},
                                  Value{{"asset", {{"@lang", "es"}, {"$", "http://s/b.m3u8"}}}}});
  video["duration"] = Value{{"@units", "s"}};
  model = AirplayVideoModel::initWithDictionary(video);
  ASSERT_EQ(model->assets().size(), 2u);
  EXPECT_EQ(model->assets()[1]->language(), "es");
  EXPECT_EQ(model->assets()[1]->url(), "http://s/b.m3u8");
  EXPECT_EQ(model->duration(), 0.0) << "no \"$\"";

  video.erase("assets");
  model = AirplayVideoModel::initWithDictionary(video);
  // The list is not empty even without assets, so its size doesn't tell whether there is something
  // to play; the address does.
  ASSERT_EQ(model->assets().size(), 1u) << "one asset without language or address";
  EXPECT_EQ(model->assets()[0]->url(), "");
}

}  // namespace
