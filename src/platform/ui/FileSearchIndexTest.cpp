// The search index kept in a file: bounded to the newest activities, one entry per type and user info,
// thumbnails within their bound, expired entries not answered, the same content after a restart, and a
// damaged file that gives an empty index instead of a crash.

#include "platform/ui/FileSearchIndex.h"

#include "testing/ZelvorTest.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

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

}  // namespace
