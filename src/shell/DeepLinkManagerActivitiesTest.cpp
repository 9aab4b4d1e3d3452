// Searchable user activities: saved with their thumbnails fetched off the main loop, made current in the
// order they were saved, and continued later into the screen they were saved for.

#include "games/GameDataModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SearchIndex.h"
#include "shell/DeepLinkManager.h"
#include "shell/DeepLinkNotifications.h"
#include "testing/BackendFixture.h"

#include <string>
#include <vector>

namespace {

// Builds on the backend fixture so that a test can delay or fail a thumbnail's request and then
// wait for what the manager makes of it.
class DeepLinkManagerActivitiesTest : public BackendTest {
 protected:
  // Only the id, title and thumbnail address are set. No show id is given, and the link saved for
  // such a game has -1 in its place: "g1" becomes "//game/-1/g1?bappid=iossearch".
  std::shared_ptr<GameDataModel> game(const std::string& id, const std::string& thumbnail) {
    auto g = GameDataModel::initWithDictionary(platform::Value::object());
    g->setGameId(id);
    g->setTitle("Puzzle " + id);
    g->setThumbnailURL(thumbnail);
    return g;
  }
  // Matches the whole link, query included. Null means that no such activity is in the index yet,
  // which the tests use to tell a waiting activity from a finished one.
  static std::shared_ptr<ui::UserActivity> indexed(const std::string& link) {
    for (const auto& a : ui::SearchIndex::shared()->indexedActivities())
      if (a->userInfo.value("deeplink", "") == link) return a;
    return nullptr;
  }
};

TEST_F(DeepLinkManagerActivitiesTest, ThumbnailsComeLaterAndTheLastSavedStaysCurrent) {
  auto links = DeepLinkManager::sharedManager();
  const std::string picture = baseUrl() + "/media/images/tile.jpg";
  backend::Fault slow;
  slow.kind = backend::Fault::Delay;
  slow.delay = 0.3;
  // The delay has to be in place before the save below asks for the picture; it keeps g1 waiting
  // while the live activity is saved after it.
  services().setFault("/media/images/tile.jpg", slow);

  links->saveGameActivityWithGameDataModel(game("g1", picture));
  EXPECT_FALSE(indexed("//game/-1/g1?bappid=iossearch")) << "it waits for its thumbnail";
  links->saveLiveActivity();  // no thumbnail: current at once
  ASSERT_TRUE(indexed("//live?bappid=iossearch"));
  ASSERT_TRUE(runUntil([&] { return indexed("//game/-1/g1?bappid=iossearch") != nullptr; }, 10));

  auto g1 = indexed("//game/-1/g1?bappid=iossearch");
  ASSERT_TRUE(g1->contentAttributeSet && g1->contentAttributeSet->thumbnailData);
  EXPECT_FALSE(g1->contentAttributeSet->thumbnailData->empty());
  EXPECT_TRUE(g1->eligibleForSearch);
  // g1 reached the index after the live activity but was saved before it, so its late arrival must
  // not take the current place back.
  EXPECT_EQ(ui::SearchIndex::shared()->currentActivity()->userInfo.value("deeplink", ""), "//live?bappid=iossearch");
  EXPECT_EQ(links->currentUserActivity()->userInfo.value("deeplink", ""), "//live?bappid=iossearch");

  // A thumbnail that fails, and one that is no web address (never fetched): the activity comes without one.
  services().setFault("/media/images/tile.jpg", backend::Fault{backend::Fault::Status, 404});
  links->saveGameActivityWithGameDataModel(game("g2", picture));
  links->saveGameActivityWithGameDataModel(game("g3", "file:///etc/passwd"));
  // Waiting for g2 is enough for both, since g3 has no fetch to wait for.
  ASSERT_TRUE(runUntil([&] { return indexed("//game/-1/g2?bappid=iossearch") != nullptr; }, 10));
  for (const char* link : {"//game/-1/g2?bappid=iossearch", "//game/-1/g3?bappid=iossearch"}) {
    auto a = indexed(link);
    ASSERT_TRUE(a) << link;
    EXPECT_FALSE(a->contentAttributeSet->thumbnailData) << link;
  }
  // g3 was saved after g2, so it is current whichever of them was indexed first.
  EXPECT_EQ(ui::SearchIndex::shared()->currentActivity()->userInfo.value("deeplink", ""),
            "//game/-1/g3?bappid=iossearch");
}

TEST_F(DeepLinkManagerActivitiesTest, ASavedActivityContinuesIntoItsScreen) {
  auto links = DeepLinkManager::sharedManager();
  links->saveLiveActivity();
  // With an empty thumbnail address the activity is indexed without a wait, so the loop below
  // finds it.
  links->saveGameActivityWithGameDataModel(game("g7", ""));
  std::vector<std::pair<std::string, platform::Value>> posted;
  auto center = platform::NotificationCenter::defaultCenter();
  std::vector<platform::ObserverToken> tokens;
  for (const char* name : {kDeepLinkLaunchLive, kDeepLinkLaunchGame})
    tokens.push_back(center->addObserverForName(name, nullptr, [&](const platform::Notification& n) {
      posted.emplace_back(n.name, n.userInfo);
    }));
  for (const auto& a : ui::SearchIndex::shared()->indexedActivities())
    links->setDeepLinkFromUserActivityColdBootHandleIt(a, false, true);
  // The observers write into the local vector, so they are removed before the first ASSERT, which
  // could leave the test early.
  for (auto t : tokens) center->removeObserver(t);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].first, kDeepLinkLaunchLive);
  EXPECT_EQ(posted[1].first, kDeepLinkLaunchGame);
  EXPECT_EQ(posted[1].second, (platform::Value{{"Params", {"-1", "g7"}}}));
  EXPECT_EQ(links->deepLinkBannerAppId(), "iossearch");
}

}  // namespace
