/*
 * Checks that viewing progress written through the settings store is still there after a restart,
 * and that missing or damaged data reads as no progress. Values go in through the setters,
 * restart() throws away the in-memory instances, and the getters then have to rebuild their
 * answers from the saved user defaults.
 */
#include "config/AppSettings.h"

#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/ZelvorTest.h"

class AppSettingsProgressTest : public ZelvorTest {
 protected:
  // A new process on the same data directory: every cached instance goes, the files stay.
  static void restart() {
    // Must come before the reset: the pending writes live in the instance that the next line
    // throws away.
    platform::UserDefaults::standardUserDefaults()->synchronize();
    platform::Singletons::resetForTesting();
  }
};

TEST_F(AppSettingsProgressTest, RecordsAreKeptPerVideoAndSurviveARestart) {
  EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), 0);
  auto fresh = AppSettings::getVideoData("v-1");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->currentProgress(), 0);
  EXPECT_TRUE(AppSettings::getVideoDataDictionary().empty());  // a fresh record is not stored

  AppSettings::setProgressForVideoWithProgress("v-1", 42);
  AppSettings::setLastWatchedTimeStampForVideoTimeStamp("v-1", platform::Date{kStartDate + 60});
  AppSettings::setProgressForVideoWithProgress("v-2", 7);
  // The second write for v-1 comes after its time stamp, so the checks below show that changing
  // the progress keeps the rest of the record. Four writes end as two records.
  AppSettings::setProgressForVideoWithProgress("v-1", 43);
  restart();

  EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), 43);
  EXPECT_EQ(AppSettings::getProgressForVideo("v-2"), 7);
  auto record = AppSettings::getVideoData("v-1");
  ASSERT_TRUE(record->lastWatchedTimeStamp());
  EXPECT_EQ(record->lastWatchedTimeStamp()->secondsSince1970, kStartDate + 60);
  EXPECT_EQ(AppSettings::getVideoDataDictionary().size(), 2u);
}

// Both halves of the guard are tried: an empty id with a valid record, then a valid id with a null
// one.
TEST_F(AppSettingsProgressTest, NothingIsStoredWithoutAnIdOrARecord) {
  AppSettings::setVideoWithData("", std::make_shared<FavoritesDataEncoder>());
  AppSettings::setVideoWithData("v-1", nullptr);
  EXPECT_TRUE(AppSettings::getVideoDataDictionary().empty());
}

TEST_F(AppSettingsProgressTest, DamagedArchiveReadsAsNoProgressAndIsReplacedOnTheNextWrite) {
  struct Case {
    const char* name;
    platform::Bytes bytes;
  } cases[] = {
      {"garbage", {0x00, 0x01, 0x02, 0xff}},
      {"truncated archive", {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xd1, 0x01}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bytes are planted under the key of the progress archive. The restart after it is needed
    // because the store holds one decoded copy and would not look at the new bytes otherwise.
    platform::UserDefaults::standardUserDefaults()->setDataForKey(c.bytes, "VideoDataDictionary");
    restart();
    EXPECT_TRUE(AppSettings::getVideoDataDictionary().empty());
    EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), 0);
    AppSettings::setProgressForVideoWithProgress("v-1", 5);
    // This restart proves that the 5 was written over the damaged archive and was not just held in
    // memory.
    restart();
    EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), 5);
  }
}
