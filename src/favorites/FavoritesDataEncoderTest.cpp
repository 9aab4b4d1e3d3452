// The viewing-progress record: its archive keys, the lists it carries, and damaged stored data.

#include "favorites/FavoritesDataEncoder.h"
#include "platform/foundation/PropertyList.h"
#include "testing/ZelvorTest.h"

namespace {

using platform::Value;

class FavoritesDataEncoderTest : public ZelvorTest {};

TEST_F(FavoritesDataEncoderTest, NewRecordHasEmptyListsAndNoIds) {
  FavoritesDataEncoder r;
  EXPECT_EQ(r.currentProgress(), 0);
  EXPECT_EQ(r.pointCount(), 0);
  EXPECT_FALSE(r.showId());
  EXPECT_FALSE(r.lastWatchedTimeStamp());
  // The assertion guards the next line, which reads through the optional.
  ASSERT_TRUE(r.adIndexesWatched());
  EXPECT_TRUE(r.adIndexesWatched()->is_array() && r.adIndexesWatched()->empty());
  ASSERT_TRUE(r.adCuesWatched());
}

TEST_F(FavoritesDataEncoderTest, RoundTripKeepsEveryFieldUnderItsKey) {
  auto video = std::make_shared<FavoritesDataEncoder>();
  // Larger than 2147483647, the most a signed 32-bit number holds, so a narrower type anywhere on
  // the way would show.
  video->setCurrentProgress(4200000000LL);
  video->setPointCount(3);
  video->setSegNum("2");
  video->setShowId("show-1");
  video->setAdIndexesWatched(Value::array({1, 2}));
  // A quarter of a second is exact in binary, so the time can be compared for equality after the
  // round trip.
  video->setLastWatchedTimeStamp(platform::Date{kStartDate + 0.25});
  video->setAdCuesWatched(Value::array({"a"}));
  auto game = std::make_shared<FavoritesDataEncoder>();
  game->setGameId("g-7");
  auto data = FavoritesDataEncoder::archivedDictionary({{"v1", video}, {"g-7", game}});
  ASSERT_TRUE(data);

  auto plist = platform::PropertyList::read(*data);
  // Looks into the archive itself, because a round trip alone would also pass if both directions
  // used the same wrong key.
  const Value* fields = platform::findPath(*plist, "$top.root.$dict.v1.$fields");
  ASSERT_TRUE(fields);
  EXPECT_TRUE(platform::find(*fields, "lastWatchTimeStamp"));
  EXPECT_FALSE(platform::find(*fields, "lastWatchedTimeStamp"));
  EXPECT_EQ(platform::find(*platform::findPath(*plist, "$top.root.$dict.v1"), "$class")->get<std::string>(),
            "FavoritesDataEncoder");

  auto back = FavoritesDataEncoder::unarchivedDictionary(*data);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);
  const auto& v = *(*back)[0].second;
  // The entries come back in the order they were given, with "v1" before "g-7", which sorting by
  // key would have turned round.
  EXPECT_EQ((*back)[0].first, "v1");
  EXPECT_EQ(v.currentProgress(), 4200000000LL);
  EXPECT_EQ(v.pointCount(), 3);
  EXPECT_EQ(v.segNum(), "2");
  EXPECT_EQ(v.showId(), "show-1");
  EXPECT_FALSE(v.gameId());
  EXPECT_EQ(*v.adIndexesWatched(), Value::array({1, 2}));
  EXPECT_EQ(v.lastWatchedTimeStamp(), platform::Date{kStartDate + 0.25});
  EXPECT_EQ(*v.adCuesWatched(), Value::array({"a"}));
  EXPECT_EQ((*back)[1].second->gameId(), "g-7");
}

TEST_F(FavoritesDataEncoderTest, ArchiveWithoutListsDecodesWithoutLists) {
  auto record = std::make_shared<FavoritesDataEncoder>();
  // A new record starts with empty lists, so they have to be removed here. On decoding, the absent
  // keys must replace the fresh record's empty lists with nothing.
  record->setAdIndexesWatched(std::nullopt);
  record->setAdCuesWatched(std::nullopt);
  auto back = FavoritesDataEncoder::unarchivedDictionary(*FavoritesDataEncoder::archivedDictionary({{"v", record}}));
  ASSERT_TRUE(back);
  EXPECT_FALSE((*back)[0].second->adIndexesWatched());
  EXPECT_FALSE((*back)[0].second->adCuesWatched());
}

// Four kinds of damage: an archive cut after 20 bytes, no bytes, text where a watch list belongs,
// and a record naming another class.
TEST_F(FavoritesDataEncoderTest, DamagedDataDecodesToNothing) {
  auto data = *FavoritesDataEncoder::archivedDictionary({{"v", std::make_shared<FavoritesDataEncoder>()}});
  EXPECT_FALSE(FavoritesDataEncoder::unarchivedDictionary(platform::Bytes(data.begin(), data.begin() + 20)));
  EXPECT_FALSE(FavoritesDataEncoder::unarchivedDictionary(platform::Bytes{}));
  auto plist = *platform::PropertyList::read(data);
  // Each altered copy starts from the intact property list and changes one value, so the failure
  // can be put down to that value.
  Value wrong = plist;
  wrong["$top"]["root"]["$dict"]["v"]["$fields"]["adCuesWatched"] = "not a list";
  EXPECT_FALSE(FavoritesDataEncoder::unarchivedDictionary(*platform::PropertyList::writeBinary(wrong)));
  Value foreign = plist;
  // This class name is not among those the record's decoder allows.
  foreign["$top"]["root"]["$dict"]["v"]["$class"] = "TileDataModel";
  EXPECT_FALSE(FavoritesDataEncoder::unarchivedDictionary(*platform::PropertyList::writeBinary(foreign)));
}

}  // namespace
