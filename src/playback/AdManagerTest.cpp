// Ad breaks from the ads reply: kinds, the break of a cue, the break at an index, started and watched
// breaks, and the slots and creatives inside a break.
#include "playback/AdManager.h"
#include "testing/ZelvorTest.h"

namespace {

using platform::Value;

// Builds one break of an ads reply. The time is a Value so that a test can pass a whole number, a
// fraction or a text such as "300".
Value breakAt(const char* type, Value time, long num) {
  return Value{{"type", type}, {"timePosition", std::move(time)}, {"num", num}};
}

// The cue's value is in milliseconds while a break's timePosition is in seconds, so a cue of
// 300000 goes with a break at 300.
std::shared_ptr<AdCueModel> adCue(long ms, const char* type) {
  return AdCueModel::initWithDictionary(Value{{"value", ms}, {"type", type}});
}

class AdManagerTest : public ZelvorTest {};

// Breaks and cues must read the same text as the same kind, or a cue could not find its break.
// "AD" comes out as a pre-roll rather than a mid-roll, so letter case counts, and an unknown,
// empty, missing or numeric type falls back to pre-roll.
TEST_F(AdManagerTest, BreakAndCueTypeTexts) {
  struct Case {
    Value type;
    AdGroupType group, cue;
  } cases[] = {{"bb:ad", AdGroupTypePreRoll, AdGroupTypePreRoll}, {"bb", AdGroupTypePreRoll, AdGroupTypePreRoll},
               {"ad", AdGroupTypeMidRoll, AdGroupTypeMidRoll},    {"pr", AdGroupTypePostRoll, AdGroupTypePostRoll},
               {"ec", AdGroupTypeEndCard, AdGroupTypeEndCard},    {"AD", AdGroupTypePreRoll, AdGroupTypePreRoll},
               {"", AdGroupTypePreRoll, AdGroupTypePreRoll},      {Value(), AdGroupTypePreRoll, AdGroupTypePreRoll},
               {7, AdGroupTypePreRoll, AdGroupTypePreRoll}};
  for (const auto& c : cases) {
    Value b{{"timePosition", 0}};
    Value q{{"value", 0}};
    // A null row stands for a reply without the key: "type" is then not written at all, rather
    // than written as null.
    if (!c.type.is_null()) b["type"] = q["type"] = c.type;
    EXPECT_EQ(AdGroupModel::initWithDictionary(b)->adGroupType(), c.group) << c.type.dump();
    EXPECT_EQ(AdCueModel::initWithDictionary(q)->type(), c.cue) << c.type.dump();
  }
}

// Six elements go in and four stay. The breaks at -1 and -1.5 are dropped, the one at -0.5 is
// kept, and the bare text becomes a break with default fields, so it still takes up an index.
TEST_F(AdManagerTest, BreaksBeforeTheStartAreLeftOutAndOddElementsKeepDefaults) {
  AdManager manager;
  EXPECT_FALSE(manager.adsList().has_value());
  EXPECT_EQ(manager.getAdGroupsForIndex(0), nullptr);
  manager.setAllAds(Value::array({breakAt("bb:ad", -1, 1), breakAt("bb:ad", 0, 2), breakAt("ad", "300", 3),
                                  breakAt("pr", -1.5, 4), "not a break", breakAt("ad", -0.5, 5)}));
  ASSERT_TRUE(manager.adsList().has_value());
  ASSERT_EQ(manager.adsList()->size(), 4u);
  EXPECT_EQ((*manager.adsList())[0]->num(), 2u);
  EXPECT_EQ((*manager.adsList())[1]->timePosition(), 300.0) << "a number text is read";
  const auto& odd = (*manager.adsList())[2];
  EXPECT_EQ(odd->num(), 0u);
  EXPECT_EQ(odd->timePosition(), 0.0);
  EXPECT_EQ(odd->adGroupType(), AdGroupTypePreRoll);
  EXPECT_FALSE(odd->ads().has_value());
  EXPECT_EQ((*manager.adsList())[3]->num(), 5u) << "above -1 is kept";

  manager.setAllAds(Value::array());
  ASSERT_TRUE(manager.adsList().has_value()) << "an empty reply is an empty list, not none";
  EXPECT_TRUE(manager.adsList()->empty());
}

// A match needs both the kind and the exact time. Numbers 3 and 5 share kind and time, so the
// reply's order decides which comes first, and the fraction keeps number 2 at 300.5 from matching.
TEST_F(AdManagerTest, CueFindsTheBreakOfItsKindAtExactlyItsTime) {
  AdManager manager;
  manager.setAllAds(Value::array({breakAt("bb:ad", 0, 1), breakAt("ad", 300.5, 2), breakAt("ad", 300.0, 3),
                                  breakAt("pr", 300, 4), breakAt("ad", 300, 5)}));
  auto atThreeHundred = adCue(300000, "ad");
  auto found = manager.adGroupForAdCue(atThreeHundred);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->num(), 3u) << "not the near break at 300.5 nor the post-roll at 300; the first exact one";
  // 300999 ms is cut to 300 s, not rounded to 301, so it still reaches the break at 300. The next
  // line's 301000 ms is 301 s, where no break lies.
  EXPECT_EQ(manager.adGroupForAdCue(adCue(300999, "ad"))->num(), 3u) << "cue times are whole seconds";
  EXPECT_EQ(manager.adGroupForAdCue(adCue(301000, "ad")), nullptr);
  EXPECT_EQ(manager.adGroupForAdCue(adCue(0, "bb"))->num(), 1u);
  EXPECT_EQ(manager.adGroupForAdCue(adCue(0, "ec")), nullptr);

  // A break plays once: removed at its start, the cue finds the next exact one, then none.
  manager.removedPlayedAdGroup(found);
  // Break 3 is gone from the manager's list, so the same cue now gets number 5, the other mid-roll
  // at 300.
  EXPECT_EQ(manager.adGroupForAdCue(atThreeHundred)->num(), 5u);
  manager.removedPlayedAdGroup(manager.adGroupForAdCue(atThreeHundred));
  EXPECT_EQ(manager.adGroupForAdCue(atThreeHundred), nullptr);
}

// The first break of a kind is the first in reply order, here number 2 at index 1, and a kind the
// reply lacks gives null.
TEST_F(AdManagerTest, FirstOfAKindAndIndexesPastTheEnd) {
  AdManager manager;
  manager.setAllAds(Value::array({breakAt("ad", 60, 1), breakAt("bb:ad", 0, 2), breakAt("bb", 0, 3)}));
  EXPECT_EQ(manager.adGroupOfType(AdGroupTypePreRoll)->num(), 2u);
  EXPECT_EQ(manager.adGroupOfType(AdGroupTypePostRoll), nullptr);
  auto preRolls = manager.adGroupArrayWithType(AdGroupTypePreRoll);
  ASSERT_EQ(preRolls.size(), 2u);
  EXPECT_EQ(preRolls[1]->num(), 3u);
  // Pairs of an index and the break number expected there. With three breaks the last valid index
  // is 2; 7 and the largest unsigned long both give the last break, number 3, instead of null.
  const std::pair<unsigned long, unsigned long> indexes[] = {{0, 1}, {2, 3}, {7, 3}, {~0ul, 3}};
  for (auto [index, num] : indexes) EXPECT_EQ(manager.getAdGroupsForIndex(index)->num(), num) << index;
}

// Started and watched are separate states of a break: hasPlayedInArray answers only for the
// watched one, and neither starting a break nor removing it from the list is enough.
TEST_F(AdManagerTest, StartedAndWatchedBreaks) {
  AdManager manager;
  manager.setAllAds(Value::array({breakAt("bb:ad", 0, 1), breakAt("ad", 60, 2), breakAt("ad", 120, 2)}));
  // A copy of the list, but of shared pointers: marks set through the manager show up here, and
  // list[0] stays usable after the manager has removed it.
  auto list = *manager.adsList();
  manager.markAdHasStarted(2);
  EXPECT_FALSE(list[0]->isStarted());
  EXPECT_TRUE(list[1]->isStarted());
  EXPECT_FALSE(list[2]->isStarted()) << "only the first break of that number";
  // No break has number 9, so the call must leave the list as it was.
  manager.markAdHasStarted(9);
  EXPECT_EQ(*manager.adsList(), list) << "same breaks, same order";

  EXPECT_FALSE(manager.hasPlayedInArray(1, list)) << "started is not watched";
  manager.markAdHasStarted(1);
  manager.removedPlayedAdGroup(list[0]);
  EXPECT_FALSE(manager.hasPlayedInArray(1, list));
  manager.markAdHasCompleted(list[0]);
  EXPECT_TRUE(manager.hasPlayedInArray(1, list)) << "a break watched through counts as played";
  // Two breaks carry number 2 and one of them was started, but neither was completed.
  EXPECT_FALSE(manager.hasPlayedInArray(2, list));
}

// Follows a whole break downwards, from its own fields to its slots and to the creatives in them.
// The number is given as the text "4" and must still be read as 4.
TEST_F(AdManagerTest, SlotsAndCreativesOfABreak) {
  Value reply = {{"num", "4"},
                 {"timePosition", 0},
                 {"type", "bb:ad"},
                 {"analytics", {{"tracker", {{"starts", {"http://b/start"}}}}}},
                 {"adgroup",
                  {{{"label", "Ad 1 of 2"},
                    {"type", "ad"},
                    {"ad", {{{"id", 11}, {"asset", "http://a/one.m3u8"}}, {{"id", 12}, {"asset", "http://a/two.m3u8"}}}}},
                   {{"label", "bumper"}, {"ad", {{"id", 13}}}}}}};
  auto group = AdGroupModel::initWithDictionary(reply);
  EXPECT_EQ(group->num(), 4u);
  EXPECT_EQ(group->analytics()->startBeacons(), std::vector<std::string>{"http://b/start"});
  ASSERT_TRUE(group->ads().has_value());
  ASSERT_EQ(group->ads()->size(), 2u);
  const auto& first = (*group->ads())[0];
  EXPECT_EQ(first->adLabel(), "Ad 1 of 2");
  EXPECT_EQ(first->adType(), "ad");
  EXPECT_FALSE(first->isEmpty());
  ASSERT_EQ(first->adsData().size(), 2u);
  EXPECT_EQ(first->adsData()[1]->adId(), 12u);
  // The pod is the number of the break, handed down through the slot; the position is 0-based
  // within the slot, so the second creative has 1.
  EXPECT_EQ(first->adsData()[1]->pod(), 4u);
  EXPECT_EQ(first->adsData()[1]->pos(), 1u);
  const auto& second = (*group->ads())[1];
  EXPECT_TRUE(second->isEmpty()) << "a creative without media empties its slot";
  ASSERT_EQ(second->adsData().size(), 1u) << "a lone creative object is a list of one";

  // A lone slot object is a list of one; an empty list is no slots.
  reply["adgroup"] = Value{{"ad", Value::array()}};
  EXPECT_EQ(AdGroupModel::initWithDictionary(reply)->ads()->size(), 1u);
  reply["adgroup"] = Value::array();
  EXPECT_FALSE(AdGroupModel::initWithDictionary(reply)->ads().has_value());
}

}  // namespace
