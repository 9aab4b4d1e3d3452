// The favourites store: ranking, the groups, expiry at start, the third brand's filter, the version reset,
// damaged stored lists and the activity notifications.

#include "favorites/FavoritesManager.h"

#include "browse/TileCellActionManager.h"
#include "config/AppSettings.h"
#include "config/ContentRecordArchive.h"
#include "config/ImageDataModel.h"
#include "config/ServiceCallDM.h"
#include "config/ShowDataModel.h"
#include "config/VideoDataModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/ZelvorTest.h"

namespace {

using Tiles = FavoritesManager::Tiles;

// Images are on by default because addTileToShows() takes no show without them; pass false to
// build one that it leaves out.
std::shared_ptr<ShowDataModel> show(const std::string& id, bool withImages = true) {
  auto s = std::make_shared<ShowDataModel>();
  s->setShowId(id);
  if (withImages) s->setImages(ShowDataModel::Images{ImageDataModel::initWithDictionary(
                      platform::Value::parse(R"({"width":"1","height":"1","value":"x.png"})"))});
  return s;
}

// The id goes into both the video data and the link value. An expiry of 0 means no expiry date, so
// 0 itself cannot be tested as a date.
std::shared_ptr<TileDataModel> video(const std::string& id, const std::string& showId = "", double expiry = 0) {
  auto t = std::make_shared<TileDataModel>();
  t->setType(TileTypeVideo);
  auto v = std::make_shared<VideoDataModel>();
  v->setVideoId(id);
  t->setVideoData(v);
  t->setLinkValue(id);
  if (!showId.empty()) t->setShowDataModel(show(showId));
  if (expiry != 0) t->setExpiryDate(platform::Date{expiry});
  return t;
}

std::shared_ptr<TileDataModel> game(const std::string& id, unsigned long access = 0) {
  auto t = std::make_shared<TileDataModel>();
  t->setType(TileTypeGame);
  t->setLinkType("game");
  t->setLinkValue(id);
  t->setAccessLevel(access);
  return t;
}

// Names a tile by the first thing that fits: its video id, the show id of a show tile, or the link
// value. The order matters, because a video tile made here has a link value too and a show tile's
// is empty. Null tiles are not expected.
std::vector<std::string> ids(const Tiles& tiles) {
  std::vector<std::string> out;
  for (const auto& t : tiles) {
    if (t->videoData()) out.push_back(t->videoData()->videoId());
    else if (t->type() == TileTypeShow) out.push_back(t->showDataModel()->showId());
    else out.push_back(t->linkValue());
  }
  return out;
}

// Reads the record before writing it, so that what else it holds goes back with the new count. The
// points are set, not added.
void setPoints(const std::string& id, long points) {
  auto r = AppSettings::getVideoData(id);
  r->setPointCount(points);
  AppSettings::setVideoWithData(id, r);
}

class FavoritesManagerTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    platform::Bundle::setMainBrand("zev");
    FavoritesCloudContainer::setFolderForTesting(std::nullopt);
    // The version seen at the last start is this one, so the store does not start with a reset.
    AppSettings::setPreviousAppVersion(AppSettings::getAppVersion());
  }
  void TearDown() override {
    FavoritesCloudContainer::setFolderForTesting(std::nullopt);
    ZelvorTest::TearDown();
  }
  // A new process on the same data folder.
  std::shared_ptr<FavoritesManager> restart() {
    // The settings are flushed before the singletons are dropped, so the next manager loads what
    // the last one stored. A test must replace its old pointer with the result, because the old
    // one keeps the previous manager alive with its lists as they were.
    platform::UserDefaults::standardUserDefaults()->synchronize();
    platform::Singletons::resetForTesting();
    return FavoritesManager::sharedManager();
  }
};

// A ranking puts the tile before the first listed one with the same or fewer points. In the third
// case the stored points 3, 1 and 0 first give A, B, C; D then comes in with 1, passes over A with
// 3, ties with B and goes before it.
TEST_F(FavoritesManagerTest, VideoRankingByPoints) {
  // Points stored before the ranking, the order the rankings come in, and the list that results.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, long>> stored;
    std::vector<std::pair<std::string, long>> ranked;  // video id, points added
    std::vector<std::string> expected;
  } cases[] = {
      {"ties: the item ranked last goes first", {}, {{"a", 0}, {"b", 0}, {"c", 0}}, {"c", "b", "a"}},
      {"more points go before fewer", {}, {{"a", 1}, {"b", 0}, {"c", 1}}, {"c", "a", "b"}},
      {"a new tile reaching an old one's points goes before it",
       {{"A", 3}, {"B", 1}, {"C", 0}},
       {{"C", 0}, {"B", 0}, {"A", 0}, {"D", 1}},
       {"A", "D", "B", "C"}},
      {"viewing again re-ranks without a second entry", {}, {{"a", 0}, {"b", 1}, {"a", 1}, {"a", 1}}, {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Singletons::resetForTesting();
    auto store = FavoritesManager::sharedManager();
    store->clear();
    for (const auto& [id, p] : c.stored) setPoints(id, p);
    for (const auto& [id, p] : c.ranked) store->addTileToVideosAndAddPoint(video(id), p);
    EXPECT_EQ(ids(store->allTopVideos()), c.expected);
    // allTopVideos() is the whole ranking, while topVideos() is the group on show, cut to three.
    // The third case has four videos and so reaches the cut; tilesTotal() then counts the shown
    // tiles, not the full list.
    EXPECT_LE(store->topVideos()->tiles()->size(), 3u);
    EXPECT_EQ(store->topVideos()->tilesTotal(), store->topVideos()->tiles()->size());
    EXPECT_EQ(ids(AppSettings::getFavoritesTopVideosTiles()), c.expected) << "every ranking is stored";
  }
}

TEST_F(FavoritesManagerTest, ARankingReadsTheProgressOncePerChangeNotOncePerListedTile) {
  auto store = FavoritesManager::sharedManager();
  for (int i = 0; i < 8; ++i) store->addTileToVideosAndAddPoint(video("v" + std::to_string(i)), i % 3);
  // Damaged progress says so each time it is decoded: once, however long the list.
  platform::UserDefaults::standardUserDefaults()->setDataForKey(platform::Bytes{7, 7, 7}, "VideoDataDictionary");
  int decodes = 0;
  platform::Log::setSink([&](const std::string& line) { decodes += line.find("progress cannot be read") != std::string::npos; });
  // The first ranking meets the damaged bytes and writes readable progress over them, so the game
  // ranked next logs nothing and the count stays at 1.
  store->addTileToVideosAndAddPoint(video("v3"), 1);
  store->addTileToGames(game("g1"));
  // The sink refers to the local counter, so it is taken out before the test returns.
  platform::Log::setSink(nullptr);
  EXPECT_EQ(decodes, 1);
  EXPECT_EQ(AppSettings::getVideoData("v3")->pointCount(), 1) << "the damage is replaced";
  EXPECT_EQ(AppSettings::getVideoData("g1")->pointCount(), 1);
}

TEST_F(FavoritesManagerTest, ALargeHistoryIsWrittenOffTheLoopWithoutLosingAPositionStoredMeanwhile) {
  FavoritesDataEncoder::Dictionary history;
  // Fifty records more than kInlineItems make the history too large to be encoded at once on the
  // loop. i % 4 gives h7 3 points and h9 1.
  for (int i = 0; i < int(FavoritesStorage::kInlineItems) + 50; ++i) {
    auto r = std::make_shared<FavoritesDataEncoder>();
    r->setPointCount(i % 4);
    history.emplace_back("h" + std::to_string(i), r);
  }
  AppSettings::setVideoDataDictionary(history);
  auto store = FavoritesManager::sharedManager();
  store->addTileToVideosAndAddPoint(video("h7", "s1"), 2);
  ASSERT_TRUE(store->isStoring()) << "encoded on the worker queue";
  // The player stores a position before the store's write lands.
  AppSettings::setProgressForVideoWithProgress("h7", 40);
  store->addTileToGames(game("h9"));
  ASSERT_TRUE(runUntil([&] { return !store->isStoring(); }));
  auto h7 = AppSettings::getVideoData("h7");
  EXPECT_EQ(h7->currentProgress(), 40);
  // 3 points from the history and 2 from the ranking; h9 below has 1 from the history and 1 from
  // the tap.
  EXPECT_EQ(h7->pointCount(), 5);
  EXPECT_EQ(h7->showId(), "s1");
  EXPECT_EQ(AppSettings::getVideoData("h9")->pointCount(), 2);
  EXPECT_EQ(AppSettings::getVideoDataDictionary().size(), history.size());
  EXPECT_EQ(ids(AppSettings::getFavoritesTopVideosTiles()), std::vector<std::string>{"h7"});
}

TEST_F(FavoritesManagerTest, ALongHistoryIsReadOffTheLoopAndWhatComesMeanwhileWaitsForIt) {
  Tiles history;
  for (int i = 0; i < 1500; ++i) history.push_back(video("old" + std::to_string(i)));
  AppSettings::setFavoritesTopVideosTiles(history);
  AppSettings::setFavoritesMostRecentTiles(history);
  // Guards the test itself: if the two lists together fitted the inline limit, the restart would
  // decode them at once and nothing would be left to wait for.
  ASSERT_GT(2 * ContentRecordArchive::archivedTiles(history)->size(), FavoritesManager::kInlineLoadBytes);
  setPoints("old0", 4);
  auto store = restart();
  EXPECT_TRUE(store->isStoring()) << "the start does not decode the lists on the loop";
  // Both calls arrive before the stored lists are there. They have to end up on top of the 1500
  // loaded tiles, not in an empty list that the load then replaces.
  store->addTileToVideosAndAddPoint(video("new"), 1);
  store->addTileToRecent(video("new"));
  ASSERT_TRUE(runUntil([&] { return !store->isStoring(); }));
  ASSERT_EQ(store->allTopVideos().size(), 1501u) << "the ranking made meanwhile lost nothing";
  // old0 has its 4 stored points and new has 1; the rest have 0 and keep their stored order, so
  // old1 fills the third place.
  EXPECT_EQ(ids(*store->topVideos()->tiles()), (std::vector<std::string>{"old0", "new", "old1"}));
  EXPECT_EQ(ids(store->allMostRecent()).front(), "new");
  EXPECT_EQ(AppSettings::getFavoritesTopVideosTiles().size(), 1501u);
  EXPECT_EQ(AppSettings::getVideoData("new")->pointCount(), 1);
}

TEST_F(FavoritesManagerTest, AGameTappedTwiceHasTwoPointsAndGoesFirst) {
  auto store = FavoritesManager::sharedManager();
  setPoints("g-old", 2);
  store->addTileToGames(game("g-old"));  // 3 points
  store->addTileToGames(game("g-two"));
  store->addTileToGames(game("g-one"));
  EXPECT_EQ(ids(store->allTopGames()), (std::vector<std::string>{"g-old", "g-one", "g-two"}));
  // The second tap takes g-two to 2 points: past g-one with 1, still behind g-old with 3.
  store->addTileToGames(game("g-two"));
  EXPECT_EQ(AppSettings::getVideoData("g-two")->pointCount(), 2);
  EXPECT_EQ(AppSettings::getVideoData("g-two")->gameId(), "g-two");
  EXPECT_EQ(ids(store->allTopGames()), (std::vector<std::string>{"g-old", "g-two", "g-one"}));
  EXPECT_EQ(store->allTopGames()[0]->tileGroupName(), "top games") << "the walk stamps the tiles it visits";
}

// An item that comes again moves to the front instead of being listed twice. Seven videos and g1
// give g1, then v7 down to v1; v3 and then g1 move up: g1, v3, v7, v6, v5, v4, v2, v1. The show
// tile and the game without a link value go before them, which makes ten.
TEST_F(FavoritesManagerTest, MostRecentKeepsOneEntryPerItemAndShowsSix) {
  auto store = FavoritesManager::sharedManager();
  for (int i = 1; i <= 7; ++i) store->addTileToRecent(video("v" + std::to_string(i)));
  store->addTileToRecent(game("g1"));
  store->addTileToRecent(video("v3"));
  store->addTileToRecent(game("g1"));
  // A show tile has no video and an empty link value: it is no game, and a game without a link value is
  // not taken for it.
  auto showTile = FavoritesManager::showTileFromTile(*video("x", "sh"));
  store->addTileToRecent(showTile);
  store->addTileToRecent(game(""));
  EXPECT_EQ(ids(store->allMostRecent()),
            (std::vector<std::string>{"", "sh", "g1", "v3", "v7", "v6", "v5", "v4", "v2", "v1"}));
  EXPECT_EQ(store->mostRecent()->tiles()->size(), 6u);
  EXPECT_EQ(AppSettings::getFavoritesMostRecentTiles().size(), 10u) << "the seventh and later stay stored";
}

TEST_F(FavoritesManagerTest, APlayerRewritingTheTileItStartedFromLeavesTheListsAlone) {
  auto store = FavoritesManager::sharedManager();
  auto v1 = video("v1");
  store->addTileToVideosAndAddPoint(v1, 1);
  store->addTileToRecent(v1);
  // The player started from a favourites tile gives it the next episode's id at the end card.
  auto shown = store->getTileGroupModels()[1]->tiles()->front();
  shown->videoData()->setVideoId("v2");
  store->addTileToRecent(video("v3"));
  // getTileGroupModels() walks the groups in order and most recent comes last, so v1, listed in
  // both, has that stamp even when read through the top videos.
  EXPECT_EQ(store->getTileGroupModels()[1]->tiles()->front()->tileGroupName(), "most recent")
      << "a tile in two lists carries the stamp of the last walk that visited it";
  EXPECT_EQ(ids(store->allTopVideos()), std::vector<std::string>{"v1"});
  EXPECT_EQ(ids(store->allMostRecent()), (std::vector<std::string>{"v3", "v1"}));
  EXPECT_EQ(ids(AppSettings::getFavoritesTopVideosTiles()), std::vector<std::string>{"v1"});
}

TEST_F(FavoritesManagerTest, VideoNotificationRanksTheVideoTheShowAndMostRecent) {
  auto store = FavoritesManager::sharedManager();
  // The show's point comes from ranking the video; addTileToShows() adds none and places the show
  // tile by the points so far. v2 and v3 give showB 2 and v1 gives showA 1, so showB goes first.
  store->addTileToVideosAndAddPoint(video("v1", "showA"), 1);
  store->addTileToShows(video("v1", "showA"));
  store->addTileToVideosAndAddPoint(video("v2", "showB"), 1);
  store->addTileToVideosAndAddPoint(video("v3", "showB"), 1);
  store->addTileToShows(video("v3", "showB"));
  EXPECT_EQ(AppSettings::getShowPoints("showB"), 2);
  EXPECT_EQ(AppSettings::getVideoData("v3")->showId(), "showB");
  EXPECT_EQ(ids(store->allTopShows()), (std::vector<std::string>{"showB", "showA"}));
  // A show without images adds no show tile; a video without a show earns no show points.
  store->addTileToShows(video("v4", ""));
  auto bare = video("v5");
  bare->setShowDataModel(show("showC", false));
  store->addTileToShows(bare);
  EXPECT_EQ(store->allTopShows().size(), 2u);
  store->addTileToVideosAndAddPoint(video("v4"), 1);
  // Points for a video without a show must not be filed under an empty show id.
  EXPECT_FALSE(platform::find(AppSettings::getShowDataDictonary(), ""));
}

TEST_F(FavoritesManagerTest, GameTapNotificationRanksTheTappedTile) {
  // The store is created before the post, so that it is there to hear it. The tile travels as
  // archived bytes, and one post has to lead to a place in both the top games and most recent.
  auto store = FavoritesManager::sharedManager();
  platform::Value info = platform::Value::object();
  info["GameTileGroupModel"] = platform::Value::binary(*ContentRecordArchive::archivedTile(game("g9")));
  platform::NotificationCenter::defaultCenter()->post("GameNotifyFavorites", nullptr, info);
  EXPECT_EQ(ids(store->allTopGames()), std::vector<std::string>{"g9"});
  EXPECT_EQ(ids(store->allMostRecent()), std::vector<std::string>{"g9"});
}

TEST_F(FavoritesManagerTest, ExpiredTilesLeaveAtStartAgainstTheStoredServerTime) {
  // The stored server time is a day before the device's clock: a tile expiring between the two stays.
  // The reply as the service sends it: "server" at the top level (the stored copy keeps it).
  AppSettings::setGeoLocationData(
      platform::Value::parse(R"({"server":{"time":"Sun, 31 May 2026 12:00:00 GMT "},"user":{"allowed":"true"}})"));
  // One day is 86400 seconds. gone expires 10 seconds before the server time and between 10
  // seconds after it, so the two clocks disagree about between but not about gone.
  double serverTime = kStartDate - 86400;
  auto store = FavoritesManager::sharedManager();
  store->addTileToVideosAndAddPoint(video("gone", "showA", serverTime - 10), 1);
  store->addTileToShows(video("gone", "showA", serverTime - 10));
  store->addTileToVideosAndAddPoint(video("between", "", serverTime + 10), 1);
  store->addTileToVideosAndAddPoint(video("never"), 1);
  store->addTileToRecent(video("gone", "", serverTime - 10));
  store->addTileToRecent(video("between", "", serverTime + 10));
  store = restart();
  // All three videos have one point, so the later ones stand first: never, between, gone. The
  // start then leaves out gone.
  EXPECT_EQ(ids(store->allTopVideos()), (std::vector<std::string>{"never", "between"}));
  EXPECT_EQ(ids(store->allMostRecent()), std::vector<std::string>{"between"});
  EXPECT_EQ(ids(store->allTopShows()), std::vector<std::string>{"showA"}) << "shows are not filtered";
  EXPECT_EQ(AppSettings::getVideoData("gone")->pointCount(), 1) << "the record stays";
  EXPECT_EQ(AppSettings::getFavoritesTopVideosTiles().size(), 3u) << "storage loses it only at the next write";

  // Without any stored server time the device's clock decides.
  platform::UserDefaults::standardUserDefaults()->removeObjectForKey("GeoLocationServerTimeStamp");
  // between expired 86390 seconds before the device's clock, so it now goes too.
  store = restart();
  EXPECT_EQ(ids(store->allTopVideos()), std::vector<std::string>{"never"});
}

TEST_F(FavoritesManagerTest, TheThirdBrandHidesGatedTilesWhileSignedOut) {
  // SetUp chose another brand. The reset comes before the change so that nothing remembers the old
  // one, and the store is fetched after it.
  platform::Singletons::resetForTesting();
  platform::Bundle::setMainBrand("zsp");
  auto store = FavoritesManager::sharedManager();
  ASSERT_EQ(ServiceCallDM::getBrand(), 2);
  store->addTileToGames(game("open"));
  store->addTileToGames(game("gated", 1));
  store->addTileToRecent(game("gated", 1));
  auto groups = store->getTileGroupModels();
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(ids(*groups[2]->tiles()), std::vector<std::string>{"open"});
  // The total is counted after the filter: one open game, not two. Index 2 is the top games and 3
  // is most recent, which held just the gated game.
  EXPECT_EQ(groups[2]->tilesTotal(), 1u);
  EXPECT_TRUE(groups[3]->tiles()->empty());
  EXPECT_EQ(store->allTopGames().size(), 2u) << "the full lists keep them";
  AppSettings::setAuthenticated(true);
  // Signing in needs no restart: the filter is applied when the groups are asked for, while the
  // lists stay whole.
  EXPECT_EQ(store->getTileGroupModels()[2]->tiles()->size(), 2u);
  // The other brands show everything.
  AppSettings::setAuthenticated(false);
  platform::Singletons::resetForTesting();  // the brand is read once per process
  platform::Bundle::setMainBrand("zev");
  // The test still holds the old manager, so the same two games are read under the other brand
  // while signed out.
  EXPECT_EQ(store->getTileGroupModels()[2]->tiles()->size(), 2u);
}

TEST_F(FavoritesManagerTest, GroupsCarryTheirTitlesAndFlow) {
  auto groups = FavoritesManager::sharedManager()->favoritesTileGroupDataModels();
  ASSERT_EQ(groups.size(), 4u);
  // Other tests reach the groups by position and so rely on this order.
  const char* titles[] = {"topShows", "topVideos", "topGames", "mostRecent"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(groups[i]->tileGroupTitle(), titles[i]);
    EXPECT_EQ(groups[i]->moduleId(), "-1");
    EXPECT_EQ(groups[i]->tileType(), 1u);
    EXPECT_EQ(groups[i]->tileflow(), "template") << "a phone";
  }
}

TEST_F(FavoritesManagerTest, ANewVersionKeepsWhatItCanReadAndClearForgetsProgress) {
  auto store = FavoritesManager::sharedManager();
  store->addTileToVideosAndAddPoint(video("v1", "s1"), 1);
  store->addTileToShows(video("v1", "s1"));
  store->addTileToGames(game("g1"));
  AppSettings::setProgressForVideoWithProgress("v1", 120);
  store = restart();
  EXPECT_EQ(store->allTopVideos().size(), 1u) << "the same version keeps everything";

  // A new version keeps favourites, points and resume positions; only the list it cannot read goes.
  AppSettings::setPreviousAppVersion("0.0.1");
  AppSettings::setShouldDeleteFromCloud(true);  // a reset an earlier version still meant to carry over
  platform::UserDefaults::standardUserDefaults()->setDataForKey(platform::Bytes{9, 9}, "FavoritesTopGamesTiles");
  store = restart();
  EXPECT_EQ(ids(store->allTopVideos()), std::vector<std::string>{"v1"});
  EXPECT_EQ(ids(store->allTopShows()), std::vector<std::string>{"s1"});
  EXPECT_TRUE(store->allTopGames().empty());
  EXPECT_EQ(AppSettings::getProgressForVideo("v1"), 120) << "resume positions stay";
  EXPECT_EQ(AppSettings::getVideoData("v1")->pointCount(), 1);
  EXPECT_EQ(AppSettings::getShowPoints("s1"), 1);
  EXPECT_EQ(AppSettings::getPreviousAppVersion(), AppSettings::getAppVersion());
  EXPECT_FALSE(AppSettings::getShouldDeleteFromCloud()) << "an update is no reset";
  // Starts as true, so the check below proves that the call itself set it to false.
  bool unreadable = true;
  EXPECT_TRUE(AppSettings::getFavoritesTopGamesTiles(&unreadable).empty());
  EXPECT_FALSE(unreadable) << "the damaged list leaves storage";

  // Clearing has to forget both positions, 30 for v2 and 120 for v1, in contrast to the version
  // change, which kept v1's.
  store->addTileToVideosAndAddPoint(video("v2"), 1);
  AppSettings::setProgressForVideoWithProgress("v2", 30);
  store->clearFavorites();
  EXPECT_TRUE(store->allTopVideos().empty());
  EXPECT_TRUE(store->topVideos()->tiles()->empty());
  EXPECT_EQ(AppSettings::getProgressForVideo("v2"), 0);
  EXPECT_EQ(AppSettings::getProgressForVideo("v1"), 0);
  EXPECT_TRUE(AppSettings::getFavoritesTopVideosTiles().empty());
}

TEST_F(FavoritesManagerTest, AnUnreadableStoredListStartsEmptyAndTheOthersStay) {
  auto store = FavoritesManager::sharedManager();
  store->addTileToGames(game("g1"));
  store->addTileToRecent(game("g1"));
  store->addTileToVideosAndAddPoint(video("v1"), 1);
  platform::UserDefaults::standardUserDefaults()->setDataForKey(platform::Bytes{1, 2, 3}, "FavoritesTopGamesTiles");
  std::vector<std::string> logged;
  platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
  store = restart();
  platform::Log::setSink(nullptr);
  EXPECT_TRUE(store->allTopGames().empty());
  EXPECT_EQ(store->allMostRecent().size(), 1u);
  EXPECT_EQ(store->allTopVideos().size(), 1u);
  // Counts the log lines that name the list: the damage has to be reported, but not repeated
  // within one start.
  int mentions = 0;
  for (const auto& l : logged) mentions += l.find("top games") != std::string::npos;
  EXPECT_EQ(mentions, 1);
  // g1 went with the damaged bytes, so the stored list is g2 alone.
  store->addTileToGames(game("g2"));
  EXPECT_EQ(AppSettings::getFavoritesTopGamesTiles().size(), 1u) << "the next write replaces the damage";
}

}  // namespace
