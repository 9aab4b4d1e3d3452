// The cloud document: its file, the merge at start, resets told apart from empty documents, debounced
// writes, and two devices (two data folders) sharing one cloud folder.

#include "favorites/FavoritesCloudDocument.h"
#include "favorites/FavoritesManager.h"

#include "config/AppSettings.h"
#include "config/VideoDataModel.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/ZelvorTest.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace {

// The id is set twice because the store matches videos by the id in their video data, while
// cloudIds reads the link value; with both equal a test can compare lists by id.
std::shared_ptr<TileDataModel> cloudVideo(const std::string& id) {
  auto t = std::make_shared<TileDataModel>();
  auto v = std::make_shared<VideoDataModel>();
  v->setVideoId(id);
  t->setVideoData(v);
  t->setLinkValue(id);
  return t;
}

// A tile without video data is what the store ranks as a game. The type matters as well:
// addTileToRecent compares it before it takes two game tiles for the same one.
std::shared_ptr<TileDataModel> cloudGame(const std::string& id) {
  auto t = std::make_shared<TileDataModel>();
  t->setType(TileTypeGame);
  t->setLinkValue(id);
  return t;
}

std::vector<std::string> cloudIds(const FavoritesManager::Tiles& tiles) {
  std::vector<std::string> out;
  for (const auto& t : tiles) out.push_back(t->linkValue());
  return out;
}

// The watched time is in seconds since 1970, and the merges compare it to choose between two
// records of one id. Tests pass small numbers such as 100 and 200, or offsets from kStartDate,
// where just the order counts.
std::shared_ptr<FavoritesDataEncoder> record(long progress, double watchedAt, long points = 0) {
  auto r = std::make_shared<FavoritesDataEncoder>();
  r->setCurrentProgress(progress);
  r->setPointCount(points);
  r->setLastWatchedTimeStamp(platform::Date{watchedAt});
  return r;
}

class FavoritesCloudTest : public ZelvorTest {
 protected:
  // The cloud folder lies beside the device folders, not inside one, so that it outlasts a switch
  // of device. Ending with device("a") gives each test a started store and a document already on
  // file.
  void SetUp() override {
    ZelvorTest::SetUp();
    cloud_ = dataDir() + "/cloud";
    std::filesystem::create_directories(cloud_);
    device("a");
  }
  // Outstanding work is finished first, while the folder it writes to is still set. The three
  // overrides are static, so they would reach into the next test if they were left in place.
  void TearDown() override {
    settle();
    FavoritesCloudContainer::setFolderForTesting(std::nullopt);
    FavoritesCloudDocument::setUnreadableForTesting(false);
    FavoritesCloudDocument::setMaxBytesForTesting(std::nullopt);
    ZelvorTest::TearDown();
  }
  // Switches to the device with that data folder, as a fresh process (the store of the last one goes, as
  // its process would).
  // A device never started before (`installed` false) starts as a new installation does.
  std::shared_ptr<FavoritesManager> device(const std::string& name, bool installed = true) {
    // A save still waiting on the store's timer is lost when the store is destroyed, because the
    // destructor cancels the timer. Settling first lets the old device's last changes reach the
    // document.
    if (store_) settle();
    store_.reset();
    // The order matters: the old device's defaults are synchronised while its folder is still the
    // data directory, then the singletons go, and the folder changes after that.
    platform::UserDefaults::standardUserDefaults()->synchronize();
    platform::Singletons::resetForTesting();
    std::string dir = dataDir() + "/device-" + name;
    std::filesystem::create_directories(dir);
    platform::Paths::setDataDirectory(dir);
    FavoritesCloudContainer::setFolderForTesting(cloud_);
    // With the current version noted as the previous one, update() sees neither a first start nor
    // a new version. A version already stored is left alone, which lets a test plant an older one
    // and restart.
    if (installed && !AppSettings::getPreviousAppVersion())
      AppSettings::setPreviousAppVersion(AppSettings::getAppVersion());
    // Creating the shared store runs update(), which starts the search for the document on the
    // worker queue. The settle that follows is what lets the merge and its save finish before the
    // test looks at anything.
    store_ = FavoritesManager::sharedManager();
    settle();
    return store_;
  }
  // Lets the pending debounced write happen and every file operation finish.
  void settle() {
    // Two waits are needed. The first lets reads and merges already running end; moving the clock
    // past the save delay then fires a pending save, and the second waits for that write. A failed
    // assertion here leaves this helper, not the calling test.
    ASSERT_TRUE(runUntil([&] { return !store_ || !store_->isCloudBusy(); }));
    advance(FavoritesManager::kCloudSaveDelay + 1);
    ASSERT_TRUE(runUntil([&] { return !store_ || !store_->isCloudBusy(); }));
  }
  std::string documentPath() const { return cloud_ + "/Documents/myFavorites.dox"; }
  // Reads the file afresh at each call, so the tests check what a write really left on disk and
  // not what the store holds in memory.
  std::shared_ptr<CloudData> document() const { return FavoritesCloudDocument::readFile(documentPath()); }

  std::string cloud_;
  std::shared_ptr<FavoritesManager> store_;
};

// SetUp has already started device a on an empty folder. The search found nothing, so
// createCloudDoc wrote the still empty state at once, and as nobody cleared anything the document
// carries no reset time.
TEST_F(FavoritesCloudTest, TheFirstStartCreatesAnEmptyDocument) {
  auto doc = document();
  ASSERT_TRUE(doc) << "the file exists in the Documents folder";
  EXPECT_TRUE(doc->listsAreEmpty());
  EXPECT_TRUE(doc->videoDataDictionary.empty());
  EXPECT_FALSE(doc->resetTimeStamp);
}

// Zero bytes and four bytes that are no archive both give an empty CloudData, not null. The store
// can therefore merge such a file like any other, and without a reset time in it nothing is
// cleared.
TEST_F(FavoritesCloudTest, EmptyAndUndecodableFilesReadAsEmpty) {
  for (const platform::Bytes& bytes : {platform::Bytes{}, platform::Bytes{'n', 'o', 'p', 'e'}}) {
    ASSERT_TRUE(platform::AtomicFile::write(documentPath(), bytes));
    auto doc = document();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->listsAreEmpty());
  }
}

TEST_F(FavoritesCloudTest, FavoritesMadeOnOneDeviceAppearOnTheOtherAfterItsNextStart) {
  device("a");
  store_->addTileToVideosAndAddPoint(cloudVideo("v1"), 1);
  store_->addTileToRecent(cloudVideo("v1"));
  // Each call is worth one point, so g1's record stands at 2 when a's state is written. Taking the
  // tile over on b by ranking it again would make that 3, which the point checks below would
  // catch.
  store_->addTileToGames(cloudGame("g1"));
  store_->addTileToGames(cloudGame("g1"));
  store_->addTileToRecent(cloudGame("g1"));
  device("b");
  EXPECT_EQ(cloudIds(store_->allTopVideos()), std::vector<std::string>{"v1"});
  EXPECT_EQ(cloudIds(store_->allTopGames()), std::vector<std::string>{"g1"});
  // The newest comes first: g1 was added to the recent list after v1.
  EXPECT_EQ(cloudIds(store_->allMostRecent()), (std::vector<std::string>{"g1", "v1"}));
  EXPECT_EQ(AppSettings::getVideoData("g1")->pointCount(), 2) << "the document's points, not the replay's";
  // A start on either device does not add points again.
  device("b");
  EXPECT_EQ(AppSettings::getVideoData("g1")->pointCount(), 2);
  device("a");
  EXPECT_EQ(AppSettings::getVideoData("g1")->pointCount(), 2);
}

TEST_F(FavoritesCloudTest, ANewInstallationTakesOverTheFavouritesAndANewVersionKeepsEveryDevicesOwn) {
  device("a");
  store_->addTileToGames(cloudGame("g1"));
  AppSettings::setVideoWithData("v1", record(120, kStartDate));
  // Passing false leaves the previous version unset, so update() takes its first-start path: it
  // clears the local state and then reads the document without stamping a reset into it.
  device("new", false);
  EXPECT_EQ(cloudIds(store_->allTopGames()), std::vector<std::string>{"g1"});
  EXPECT_EQ(AppSettings::getProgressForVideo("v1"), 120);
  EXPECT_FALSE(document()->resetTimeStamp) << "a first start is no reset";
  device("a");
  EXPECT_EQ(cloudIds(store_->allTopGames()), std::vector<std::string>{"g1"}) << "the other device keeps its own";

  // A new version on one device clears neither it nor, through the document, the others.
  AppSettings::setPreviousAppVersion("0.0.1");
  // The planted version survives device(), which stores a version just where there is none. The
  // start thus finds a previous version that differs from the current one and takes the
  // new-version path.
  device("a");
  EXPECT_EQ(cloudIds(store_->allTopGames()), std::vector<std::string>{"g1"});
  EXPECT_FALSE(document()->resetTimeStamp);
  device("new");
  EXPECT_EQ(cloudIds(store_->allTopGames()), std::vector<std::string>{"g1"});
  EXPECT_EQ(AppSettings::getProgressForVideo("v1"), 120);
}

// The watched times decide, not the order of the starts. On a, v1 has been ranked but not watched,
// so b's record at kStartDate + 60 replaces it; a's later one at + 200 then beats b's + 60, and
// 500 arrives on b.
TEST_F(FavoritesCloudTest, TheLaterProgressWinsOnEitherDevice) {
  device("a");
  store_->addTileToVideosAndAddPoint(cloudVideo("v1"), 1);
  AppSettings::setVideoWithData("v2", record(40, kStartDate));
  device("b");
  EXPECT_EQ(AppSettings::getProgressForVideo("v2"), 40);
  advance(60);
  // Progress the player stores between rankings reaches the document too.
  AppSettings::setVideoWithData("v1", record(300, kStartDate + 60, 1));
  // No ranking was made on b since its start. Settling inside device() moves the clock past the
  // save delay, so the changed record is on file before a reads it.
  device("a");
  EXPECT_EQ(AppSettings::getProgressForVideo("v1"), 300);
  advance(60);
  AppSettings::setVideoWithData("v1", record(500, kStartDate + 200, 1));
  device("b");
  EXPECT_EQ(AppSettings::getProgressForVideo("v1"), 500);
  EXPECT_EQ(AppSettings::getProgressForVideo("v2"), 40) << "records only one side changed stay";
  // An older record in the document does not replace a newer one here.
  AppSettings::setVideoWithData("v2", record(90, kStartDate + 500));
  CloudData stale;
  stale.videoDataDictionary.emplace_back("v2", record(10, kStartDate + 1));
  // Merges straight from memory, with no file involved. The stale record was watched at kStartDate
  // + 1 and the local one at + 500, so 90 stays.
  store_->mergeDocument(stale);
  EXPECT_EQ(AppSettings::getProgressForVideo("v2"), 90);
}

TEST_F(FavoritesCloudTest, AResetClearsTheOtherDeviceOnceAndAnEmptyDocumentClearsNothing) {
  // Favourites gathered on b alone while the document stays empty survive b's starts.
  device("b");
  store_->addTileToVideosAndAddPoint(cloudVideo("b1"), 1);
  AppSettings::setProgressForVideoWithProgress("b1", 70);
  ASSERT_TRUE(platform::AtomicFile::write(documentPath(), {}));
  device("b");
  EXPECT_EQ(cloudIds(store_->allTopVideos()), std::vector<std::string>{"b1"});

  device("a");
  EXPECT_EQ(cloudIds(store_->allTopVideos()), std::vector<std::string>{"b1"});
  // Clearing stamps the reset time into a's own defaults as well as into the document. The tile
  // ranked next goes out with a later write that still carries the stamp, so b finds the reset and
  // the new game together.
  store_->clearFavorites();
  store_->addTileToGames(cloudGame("after"));
  device("b");
  EXPECT_EQ(cloudIds(store_->allTopVideos()), std::vector<std::string>{}) << "a's clear reaches b";
  EXPECT_EQ(AppSettings::getProgressForVideo("b1"), 0);
  EXPECT_EQ(cloudIds(store_->allTopGames()), std::vector<std::string>{"after"}) << "what came after the clear stays";
  store_->addTileToVideosAndAddPoint(cloudVideo("b2"), 1);
  // b stored the reset time when it merged it. This start meets the same time in the document
  // again, so b2, ranked since then, is kept.
  device("b");
  EXPECT_EQ(cloudIds(store_->allTopVideos()), std::vector<std::string>{"b2"}) << "the same reset clears only once";
}

// Five rounds two seconds apart take 10 seconds, which has to be less than the save delay for the
// count to be still 0. The first change arms the timer and later ones do not restart it, so one
// more delay is enough for the single write that holds all five games.
TEST_F(FavoritesCloudTest, LocalChangesAreWrittenAtMostOncePerDelay) {
  int writes = 0;
  platform::Log::setSink([&](const std::string& line) { writes += line == "Favorites updated on iCloud."; });
  for (int i = 0; i < 5; ++i) {
    store_->addTileToGames(cloudGame("g" + std::to_string(i)));
    platform::NotificationCenter::defaultCenter()->post(kSaveProgressToFavorites);
    advance(2);
  }
  ASSERT_TRUE(runUntil([&] { return !store_->isCloudBusy(); }));
  EXPECT_EQ(writes, 0) << "nothing written before the delay has passed";
  advance(FavoritesManager::kCloudSaveDelay);
  // The repeating progress check can fall due in the same span, but it stands back while a save
  // timer is armed, so the count stays at one.
  ASSERT_TRUE(runUntil([&] { return writes == 1 && !store_->isCloudBusy(); }));
  // The sink refers to a local counter, so it has to go before the test ends and TearDown lets the
  // store log again.
  platform::Log::setSink(nullptr);
  EXPECT_EQ(document()->topGamesTiles.size(), 5u);
}

TEST_F(FavoritesCloudTest, AWriteStoppedHalfwayLeavesTheLastWholeDocument) {
  store_->addTileToGames(cloudGame("kept"));
  settle();
  for (auto step : {platform::AtomicFile::Step::WriteTemp, platform::AtomicFile::Step::SyncTemp,
                    platform::AtomicFile::Step::Rename}) {
    // The hook returns true at the step where the write is to stop: writing the temporary file,
    // syncing it, or renaming it over the document. In all three cases the document must still
    // hold just the earlier game.
    platform::AtomicFile::setCrashHookForTesting([step](platform::AtomicFile::Step s) { return s == step; });
    store_->addTileToGames(cloudGame("lost"));
    settle();
    platform::AtomicFile::setCrashHookForTesting(nullptr);
    auto doc = document();
    ASSERT_TRUE(doc);
    EXPECT_EQ(cloudIds(doc->topGamesTiles), std::vector<std::string>{"kept"});
    // The store still lists "lost" after the failed write. Clearing the local state and ranking
    // "kept" again gives the next round the same starting point; clear() alone puts no reset into
    // the document.
    store_->clear();
    store_->addTileToGames(cloudGame("kept"));
    settle();
  }
}

// For x their record is later (200 against 100), so 50 wins; for y ours is later (300 against
// 250), so 20 stays; z exists on their side alone and is taken over. In the lists our tiles come
// first, and g1, known to both, is not repeated.
TEST_F(FavoritesCloudTest, ConcurrentWritersKeepEachOthersRecords) {
  CloudData mine, theirs;
  mine.videoDataDictionary = {{"x", record(10, 100)}, {"y", record(20, 300)}};
  mine.topGamesTiles = {cloudGame("g1")};
  theirs.videoDataDictionary = {{"x", record(50, 200)}, {"y", record(5, 250)}, {"z", record(7, 1)}};
  theirs.topGamesTiles = {cloudGame("g2"), cloudGame("g1")};
  mine.mergeUnseenFrom(theirs);
  // The records are an ordered vector, so they go into a map to compare them whatever order the
  // merge leaves.
  std::map<std::string, long> progress;
  for (const auto& [k, r] : mine.videoDataDictionary) progress[k] = r->currentProgress();
  EXPECT_EQ(progress, (std::map<std::string, long>{{"x", 50}, {"y", 20}, {"z", 7}}));
  EXPECT_EQ(cloudIds(mine.topGamesTiles), (std::vector<std::string>{"g1", "g2"}));
  // A reset of ours keeps nothing of the older state.
  CloudData reset;
  reset.resetTimeStamp = platform::Date{400};
  // The reset at 400 is later than all the watched times on their side, the latest being 250, so
  // none of those records may come back.
  reset.mergeUnseenFrom(theirs);
  EXPECT_TRUE(reset.videoDataDictionary.empty());
}

TEST_F(FavoritesCloudTest, ADocumentThatCannotBeReadIsNeverWrittenOverAndOneTooLargeIsReplacedWithALine) {
  device("a");
  store_->addTileToGames(cloudGame("theirs"));
  device("b");
  store_->addTileToGames(cloudGame("mine"));
  settle();
  // The exact bytes are kept, so that even a write with equal contents but a different encoding
  // would show. They are read after a settle, when both devices' games are on file.
  auto before = platform::AtomicFile::read(documentPath());
  ASSERT_TRUE(before);
  std::vector<std::string> logged;
  platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
  auto mentions = [&](const char* text) {
    return std::count_if(logged.begin(), logged.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };

  // Unreadable (as without permission): neither the start, nor a ranking, nor a clear writes over it.
  FavoritesCloudDocument::setUnreadableForTesting(true);
  device("b");
  store_->addTileToGames(cloudGame("later"));
  settle();
  // After the unreadable start the store has no document to save to, so the ranking above stays
  // local. A clear sets one and does attempt a write, so here the document's own file code has to
  // refuse.
  store_->clearFavorites();
  settle();
  EXPECT_EQ(platform::AtomicFile::read(documentPath()), before) << "the other devices' favourites stay";
  EXPECT_GE(mentions("cannot be read"), 1);
  FavoritesCloudDocument::setUnreadableForTesting(false);

  // Over the size limit: replaced by this device's state, and the console says so.
  logged.clear();
  // One byte below the file's size is enough to put it over the limit.
  FavoritesCloudDocument::setMaxBytesForTesting(before->size() - 1);
  device("a");
  EXPECT_GE(mentions("over the size limit"), 1);
  FavoritesCloudDocument::setMaxBytesForTesting(std::nullopt);
  platform::Log::setSink(nullptr);
  auto doc = document();
  ASSERT_TRUE(doc);
  // Device a last started before b ranked "mine". Finding "theirs" alone therefore shows that the
  // file was replaced with a's state and not merged into it.
  EXPECT_EQ(cloudIds(doc->topGamesTiles), std::vector<std::string>{"theirs"});
}

using MergeResult = std::tuple<std::vector<std::string>, std::vector<std::string>, std::vector<std::string>,
                               std::map<std::string, std::pair<long, long>>>;

// The merge as the store's replays made it, one ranking per document tile (the lists from their ends),
// then the later record and a new ranking on the merged points: the reference for the one-pass merge.
MergeResult replayMerge(FavoritesManager& store, const CloudData& data) {
  // Taken before the replays below, because each of them adds points to the records it touches.
  auto localRecords = AppSettings::getVideoDataDictionary();
  // A tile goes in ahead of others with equal points, so walking the list from its end leaves its
  // first tile in front.
  for (auto it = data.topVideosTiles.rbegin(); it != data.topVideosTiles.rend(); ++it)
    store.addTileToVideosAndAddPoint(*it, 1);
  for (auto it = data.topGamesTiles.rbegin(); it != data.topGamesTiles.rend(); ++it) store.addTileToGames(*it);
  for (auto it = data.mostRecentTiles.rbegin(); it != data.mostRecentTiles.rend(); ++it) store.addTileToRecent(*it);
  // Later loops overwrite earlier ones: first whatever the replays left, then the local records as
  // they were before, which drops the replayed points, and last the document's records where they
  // are new or later.
  std::map<std::string, std::shared_ptr<FavoritesDataEncoder>> merged;
  for (const auto& [k, r] : AppSettings::getVideoDataDictionary()) merged[k] = r;
  for (const auto& [k, r] : localRecords) merged[k] = r;
  // A record that was never watched gets a time below any real one, so it loses to every record
  // that was. Equal times keep the local record, as the comparison is strict.
  auto watched = [](const auto& r) { return r->lastWatchedTimeStamp() ? r->lastWatchedTimeStamp()->secondsSince1970 : -1e300; };
  for (const auto& [k, r] : data.videoDataDictionary) {
    bool local = std::any_of(localRecords.begin(), localRecords.end(), [&](const auto& e) { return e.first == k; });
    if (!local || watched(r) > watched(merged[k])) merged[k] = r;
  }
  auto points = [&](const std::string& id) { return merged.count(id) ? long(merged[id]->pointCount()) : 0L; };
  auto videos = store.allTopVideos();
  auto games = store.allTopGames();
  // The sort is stable, so items with equal points stay in the order the replays gave them.
  std::stable_sort(videos.begin(), videos.end(), [&](const auto& a, const auto& b) {
    return points(a->videoData()->videoId()) > points(b->videoData()->videoId());
  });
  std::stable_sort(games.begin(), games.end(),
                   [&](const auto& a, const auto& b) { return points(a->linkValue()) > points(b->linkValue()); });
  std::map<std::string, std::pair<long, long>> records;
  for (const auto& [k, r] : merged) records[k] = {long(r->currentProgress()), long(r->pointCount())};
  return {cloudIds(videos), cloudIds(games), cloudIds(store.allMostRecent()), records};
}

TEST_F(FavoritesCloudTest, TheOnePassMergeGivesWhatTheReplaysGave) {
  // A device's own history and a document that shares part of it, with points, ties and both sides'
  // records watched at different times.
  auto local = [&] {
    // Runs twice, once for each way of merging. Clearing first makes both start from the same
    // state, so a difference in the results can come from the merge alone.
    store_->clear();
    for (int i = 0; i < 60; ++i) {
      std::string v = "v" + std::to_string(i * 2);
      AppSettings::setVideoWithData(v, record(i, kStartDate + (i % 7) * 10, i % 5));
      store_->addTileToVideosAndAddPoint(cloudVideo(v), 0);
      store_->addTileToRecent(cloudVideo(v));
      if (i % 3 == 0) store_->addTileToGames(cloudGame("g" + std::to_string(i)));
    }
  };
  CloudData doc;
  for (int i = 0; i < 80; ++i) {
    std::string v = "v" + std::to_string(i * 3);
    doc.topVideosTiles.push_back(cloudVideo(v));
    doc.mostRecentTiles.push_back(i % 2 ? cloudVideo(v) : cloudGame("g" + std::to_string(i)));
    // Local videos are the even numbers up to v118 and the document's the multiples of 3, so v0,
    // v6 and so on to v114 are shared. The two time cycles differ to let both sides win: v6 stays
    // local (+30 against +26), while v42 goes to the document (+52 against +0) with progress 1014
    // and 2 points.
    doc.videoDataDictionary.emplace_back(v, record(1000 + i, kStartDate + (i % 5) * 13, (i * 7) % 6));
    if (i % 4 == 0) {
      std::string g = "g" + std::to_string(i);
      doc.topGamesTiles.push_back(cloudGame(g));
      doc.videoDataDictionary.emplace_back(g, record(0, kStartDate + i, i % 3));
    }
  }
  auto snapshot = [&] {
    std::map<std::string, std::pair<long, long>> records;
    for (const auto& [k, r] : AppSettings::getVideoDataDictionary())
      records[k] = {long(r->currentProgress()), long(r->pointCount())};
    return MergeResult{cloudIds(store_->allTopVideos()), cloudIds(store_->allTopGames()),
                       cloudIds(store_->allMostRecent()), records};
  };
  local();
  auto expected = replayMerge(*store_, doc);
  local();
  store_->mergeDocument(doc);
  // The merge itself is done when the call returns, but the storage may still be writing what it
  // was given.
  ASSERT_TRUE(runUntil([&] { return !store_->isStoring(); }));
  EXPECT_EQ(snapshot(), expected);

  // A document tile that stands for no item is not added again at every merge.
  auto before = store_->allTopVideos().size();
  CloudData nameless;
  nameless.topVideosTiles = {cloudVideo(""), cloudVideo("")};
  nameless.topGamesTiles = {cloudGame("")};
  // Merged twice because the growth guarded against would come with each further merge.
  store_->mergeDocument(nameless);
  store_->mergeDocument(nameless);
  EXPECT_EQ(store_->allTopVideos().size(), before);
}

// Asks the container alone: a folder that was not created gives none, and neither does removing
// the override. The store from SetUp keeps the container it took at its start.
TEST_F(FavoritesCloudTest, WithoutAFolderNothingIsWritten) {
  FavoritesCloudContainer::setFolderForTesting(dataDir() + "/missing");
  EXPECT_FALSE(FavoritesCloudContainer::defaultContainer());
  FavoritesCloudContainer::setFolderForTesting(std::nullopt);
  EXPECT_FALSE(FavoritesCloudContainer::defaultContainer()) << "no setting in the test environment";
}

}  // namespace
