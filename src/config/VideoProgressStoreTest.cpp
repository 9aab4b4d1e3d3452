/*
 * Checks the progress store mostly through AppSettings, the way its callers use it, and compares
 * the result with the file on disk. Each case sets up an archive or a few writes, lets the run
 * loop and worker finish through settled() or forces a flush, and then reads back with onDisk().
 * Between them they cover decoding once, handing out copies, flushing at the end of a run, merging
 * with another writer and replacing the whole dictionary.
 */
#include "config/VideoProgressStore.h"

#include "config/AppSettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "testing/ZelvorTest.h"

namespace {

// Only progress and points are set: one field from the player's group and one from the ranking
// group, enough to see which side of a merge won.
std::shared_ptr<FavoritesDataEncoder> makeRecord(std::int64_t progress, std::int64_t points) {
  auto r = std::make_shared<FavoritesDataEncoder>();
  r->setCurrentProgress(progress);
  r->setPointCount(points);
  return r;
}

platform::Bytes archiveOf(const FavoritesDataEncoder::Dictionary& d) {
  auto bytes = FavoritesDataEncoder::archivedDictionary(d);
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : platform::Bytes{};
}

// The dictionary as the file on disk holds it, read by a second store of the same file (another process).
FavoritesDataEncoder::Dictionary onDisk() {
  // A separate instance on the same path shows what has reached the file, not just what the shared
  // defaults hold in memory.
  platform::UserDefaults other(platform::UserDefaults::standardUserDefaults()->path());
  auto data = other.dataForKey(VideoProgressStore::kKey);
  if (!data) return {};
  auto d = FavoritesDataEncoder::unarchivedDictionary(*data);
  EXPECT_TRUE(d) << "the stored archive does not decode";
  return d ? *d : FavoritesDataEncoder::Dictionary{};
}

// The pointer belongs to the dictionary passed in. With a temporary such as onDisk() it may be
// used only within the same expression.
const FavoritesDataEncoder* find(const FavoritesDataEncoder::Dictionary& d, const std::string& id) {
  for (const auto& [key, r] : d)
    if (key == id) return r.get();
  return nullptr;
}

}  // namespace

class VideoProgressStoreTest : public ZelvorTest {
 protected:
  std::shared_ptr<platform::UserDefaults> defaults() { return platform::UserDefaults::standardUserDefaults(); }
  // Two waits are needed: isWriting() turns false once the archive is in the defaults, but the
  // file itself is written by a later task on the worker queue. False means that the first wait
  // did not succeed.
  bool settled() {
    if (!runUntil([] { return !VideoProgressStore::shared()->isWriting(); })) return false;
    platform::WorkerQueue::global().drain();  // the settings file is written there
    return true;
  }
};

TEST_F(VideoProgressStoreTest, WritesAndReadsDecodeTheStoredArchiveOnceAndStoreTheOldShape) {
  // An archive as the previous version stored it (same encoder, same keys).
  defaults()->setDataForKey(archiveOf({{"v-1", makeRecord(30, 4)}, {"v-2", makeRecord(0, 9)}}), "VideoDataDictionary");
  // Drops any store made earlier, so the next shared() has to load the archive set above.
  platform::Singletons::resetForTesting();
  auto store = VideoProgressStore::shared();

  EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), 30);
  // Ten writes in one turn of the loop, each moving the progress by one up to 40.
  for (long p = 31; p <= 40; ++p) AppSettings::setProgressForVideoWithProgress("v-1", p);
  AppSettings::setLastWatchedTimeStampForVideoTimeStamp("v-3", platform::Date{kStartDate});
  EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), 40);  // read before the write lands
  ASSERT_TRUE(settled());
  EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), 40);
  EXPECT_EQ(AppSettings::getVideoData("v-2")->pointCount(), 9);
  // Still one after the store's own writes: it recognises its own archive and does not decode it
  // again.
  EXPECT_EQ(store->decodeCount(), 1);

  auto disk = onDisk();
  // The two records from the start plus v-3, which the watch time alone created.
  ASSERT_EQ(disk.size(), 3u);
  EXPECT_EQ(disk[0].first, "v-1");  // stored order kept
  EXPECT_EQ(find(disk, "v-1")->currentProgress(), 40);
  EXPECT_EQ(find(disk, "v-1")->pointCount(), 4);
  ASSERT_TRUE(find(disk, "v-3")->lastWatchedTimeStamp());
  EXPECT_EQ(find(disk, "v-3")->lastWatchedTimeStamp()->secondsSince1970, kStartDate);
}

TEST_F(VideoProgressStoreTest, ARecordHandedOutIsACopy) {
  AppSettings::setProgressForVideoWithProgress("v-1", 12);
  // Changes a handed-out record without giving it back; the stored 12 must not move.
  AppSettings::getVideoData("v-1")->setCurrentProgress(99);
  EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), 12);
}

TEST_F(VideoProgressStoreTest, AWriteJustBeforeTheBackgroundOrTheEndIsOnDisk) {
  const char* moments[] = {ui::kApplicationDidEnterBackgroundNotification, ui::kApplicationWillTerminateNotification};
  long progress = 0;
  for (const char* moment : moments) {
    SCOPED_TRACE(moment);
    // The progress differs at each moment, 1 and then 2, so the second check cannot pass on what
    // the first one left on disk.
    AppSettings::setProgressForVideoWithProgress("v-1", ++progress);
    platform::NotificationCenter::defaultCenter()->post(moment);  // no turn of the loop in between
    auto disk = onDisk();
    ASSERT_TRUE(find(disk, "v-1"));
    EXPECT_EQ(find(disk, "v-1")->currentProgress(), progress);
  }
  // And when the store itself goes (the end of a run without a terminate notice).
  AppSettings::setProgressForVideoWithProgress("v-1", 77);
  // No local pointer holds the store here, so the reset destroys it and its destructor has to do
  // the write.
  platform::Singletons::resetForTesting();
  ASSERT_TRUE(find(onDisk(), "v-1"));
  EXPECT_EQ(find(onDisk(), "v-1")->currentProgress(), 77);
}

TEST_F(VideoProgressStoreTest, AnotherWritersChangeAndThePlayersBothSurvive) {
  // The favourites store writes points into the archive while a player's position is not stored yet:
  // before the encoding starts, and while it runs on the worker.
  for (bool whileEncoding : {false, true}) {
    SCOPED_TRACE(whileEncoding ? "while encoding" : "before encoding");
    platform::Singletons::resetForTesting();
    defaults()->setDataForKey(archiveOf({{"v-1", makeRecord(5, 1)}}), "VideoDataDictionary");
    auto store = VideoProgressStore::shared();
    AppSettings::setProgressForVideoWithProgress("v-1", 50);
    if (whileEncoding) {
      advance(0);  // the encoding is on the worker now
      ASSERT_TRUE(store->isWriting());
    }
    // The other writer still has the old progress of 5 but new points of 8. The expected record
    // takes 50 from the player and 8 from here, and g-1, unknown to the store until now, must be
    // kept as well.
    defaults()->setDataForKey(archiveOf({{"v-1", makeRecord(5, 8)}, {"g-1", makeRecord(0, 3)}}), "VideoDataDictionary");
    ASSERT_TRUE(settled());
    auto disk = onDisk();
    ASSERT_TRUE(find(disk, "v-1"));
    EXPECT_EQ(find(disk, "v-1")->currentProgress(), 50);
    EXPECT_EQ(find(disk, "v-1")->pointCount(), 8);
    ASSERT_TRUE(find(disk, "g-1"));
    EXPECT_EQ(find(disk, "g-1")->pointCount(), 3);
    EXPECT_EQ(AppSettings::getVideoData("v-1")->pointCount(), 8);
  }
}

TEST_F(VideoProgressStoreTest, AWholeReplacementGoesOverWhatWasStored) {
  AppSettings::setProgressForVideoWithProgress("v-1", 5);
  ASSERT_TRUE(settled());
  AppSettings::setVideoDataDictionary({{"v-2", makeRecord(7, 0)}});
  // Stored before the loop turns again, so v-9 arrives while the replacement is fresh. Unlike a
  // single changed field, a replacement is not merged: only v-2 may remain.
  defaults()->setDataForKey(archiveOf({{"v-9", makeRecord(1, 1)}}), "VideoDataDictionary");
  ASSERT_TRUE(settled());
  auto disk = onDisk();
  ASSERT_EQ(disk.size(), 1u);
  EXPECT_EQ(disk[0].first, "v-2");
  // v-1 was on disk before the replacement; a progress of 0 is what a missing record reads as.
  EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), 0);
}
