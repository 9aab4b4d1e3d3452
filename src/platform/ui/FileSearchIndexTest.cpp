// The search index kept in a file: bounded to the newest activities, one entry per type and user info,
// thumbnails within their bound, expired entries not answered, the same content after a restart, and a
// damaged file that gives an empty index instead of a crash.

#include "platform/ui/FileSearchIndex.h"

#include "platform/foundation/FileLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "testing/ZelvorTest.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ui;

namespace {

class FileSearchIndexTest : public ZelvorTest {
 protected:
  static std::shared_ptr<UserActivity> activity(const std::string& link, bool eligible = true) {
    auto a = std::make_shared<UserActivity>();
    a->activityType = "com.zelvor.test";
    a->title = link;
    a->userInfo = {{"deeplink", link}};
    a->keywords = {"Zelvor", link};
    a->eligibleForSearch = eligible;
    return a;
  }
  static std::vector<std::string> links(const SearchIndex& index) {
    std::vector<std::string> out;
    for (const auto& a : index.indexedActivities()) out.push_back(a->userInfo.value("deeplink", ""));
    return out;
  }
};

TEST_F(FileSearchIndexTest, KeepsTheNewestActivitiesOncePerLinkAcrossARestart) {
  FileSearchIndex index;
  const auto max = FileSearchIndex::kMaxActivities;
  for (std::size_t i = 0; i <= max; ++i) index.becomeCurrent(activity("//show/s" + std::to_string(i)));
  index.becomeCurrent(activity("//live", false));  // current, but never indexed
  EXPECT_EQ(index.currentActivity()->title, "//live");
  auto kept = links(index);
  ASSERT_EQ(kept.size(), max);
  EXPECT_EQ(kept.front(), "//show/s1");  // the oldest went
  EXPECT_EQ(kept.back(), "//show/s" + std::to_string(max));

  // Saved again, an activity replaces its entry and counts as the newest.
  index.becomeCurrent(activity("//show/s1"));
  kept = links(index);
  ASSERT_EQ(kept.size(), max);
  EXPECT_EQ(kept.front(), "//show/s2");
  EXPECT_EQ(kept.back(), "//show/s1");

  FileSearchIndex::waitForWritesForTesting();
  struct stat st {};
  ASSERT_EQ(stat(FileSearchIndex::file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  FileSearchIndex again;
  EXPECT_EQ(links(again), kept);
  auto last = again.indexedActivities().back();
  EXPECT_EQ(last->keywords, (std::set<std::string>{"Zelvor", "//show/s1"}));
  EXPECT_TRUE(last->eligibleForSearch);
}

TEST_F(FileSearchIndexTest, ThumbnailsWithinTheirBoundAndNothingExpired) {
  FileSearchIndex index;
  for (std::size_t size : {FileSearchIndex::kMaxThumbnailBytes, FileSearchIndex::kMaxThumbnailBytes + 1}) {
    auto a = activity("//game/-1/g" + std::to_string(size));
    SearchableItemAttributeSet set;
    set.title = a->title;
    set.thumbnailData = platform::Bytes(size, 7);
    a->contentAttributeSet = set;
    index.becomeCurrent(a);
  }
  auto all = index.indexedActivities();
  ASSERT_EQ(all.size(), 2u);
  ASSERT_TRUE(all[0]->contentAttributeSet->thumbnailData);
  EXPECT_EQ(all[0]->contentAttributeSet->thumbnailData->size(), FileSearchIndex::kMaxThumbnailBytes);
  EXPECT_FALSE(all[1]->contentAttributeSet->thumbnailData);  // too large: left out, the activity kept

  auto brief = activity("//game/-1/soon");
  brief->expirationDate = platform::Date{platform::Date::now().secondsSince1970 + 10};
  index.becomeCurrent(brief);
  index.registerSubscriptionWithInfoExpirationDate("provider", platform::Date{platform::Date::now().secondsSince1970 + 10});
  index.registerSubscriptionWithInfoExpirationDate("other", platform::Date{platform::Date::now().secondsSince1970 + 100});
  EXPECT_EQ(index.indexedActivities().size(), 3u);
  EXPECT_EQ(index.subscriptions().size(), 2u);
  advance(11);
  EXPECT_EQ(index.indexedActivities().size(), 2u);
  EXPECT_EQ(index.subscriptions().count("provider"), 0u);
  index.unregisterSubscriptionWithInfo("other");
  EXPECT_TRUE(index.subscriptions().empty());
}

TEST_F(FileSearchIndexTest, DamagedFileGivesAnEmptyIndexThatWorks) {
  for (const char* bytes : {"not a property list", "bplist00\x01\x02"}) {
    SCOPED_TRACE(bytes);
    std::ofstream(FileSearchIndex::file(), std::ios::binary | std::ios::trunc) << bytes;
    FileSearchIndex index;
    EXPECT_TRUE(index.indexedActivities().empty());
    index.becomeCurrent(activity("//featured"));
    FileSearchIndex::waitForWritesForTesting();
    EXPECT_EQ(links(FileSearchIndex()), std::vector<std::string>{"//featured"});
  }
}

// A case that ends with its index write still waiting (here for the index file's lock, which another holder
// gives up only once the case's data directory is gone or a while has passed) must not leave that write to
// run during the next case: it would fail there, its directory gone, and say so on that case's console.
class FileSearchIndexCaseEndTest : public FileSearchIndexTest {
 protected:
  void TearDown() override {
    std::mutex mutex;
    std::vector<std::string> lines;
    platform::Log::setSink([&](const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    });
    const std::string dir = dataDir();
    std::thread holder([&, dir] {
      for (int i = 0; i < 50 && std::filesystem::exists(dir); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lock.reset();
    });
    FileSearchIndexTest::TearDown();
    holder.join();
    platform::WorkerQueue::global().drain();  // as during the next case
    platform::Log::setSink(nullptr);
    EXPECT_TRUE(lines.empty()) << lines.front();
  }
  std::unique_ptr<platform::FileLock> lock;
};

TEST_F(FileSearchIndexCaseEndTest, AWriteStillWaitingWhenTheCaseEndsIsDoneWithinTheCase) {
  lock = std::make_unique<platform::FileLock>(FileSearchIndex::file());
  ASSERT_TRUE(lock->held());
  FileSearchIndex index;
  index.becomeCurrent(activity("//live"));
}

}  // namespace
