// Links into the application: every location of the grammar, query values, case, trailing slashes and
// junk, each to the notification and user info it posts (or none); the cold boot; the banner app id.
#include "config/AppSettings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/DeepLinkManager.h"
#include "shell/DeepLinkNotifications.h"
#include "testing/ZelvorTest.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// A copy of what was posted, kept so that a test can check it after the call that posted it has
// returned.
struct Posted {
  std::string name;
  platform::Value userInfo;
};

// Listens to all eight deep-link notifications and catches the console lines, so an empty posted_
// means that none of the eight was posted, not merely that an expected one is missing.
class DeepLinkManagerTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    auto center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {kDeepLinkMVPDStart, kDeepLinkLaunchFeatured, kDeepLinkLaunchShows, kDeepLinkLaunchShow,
                             kDeepLinkLaunchVideo, kDeepLinkLaunchGames, kDeepLinkLaunchGame, kDeepLinkLaunchLive}) {
      // No sender is given, so posts are heard from the shared manager as well as from the
      // managers that the table test creates for itself.
      tokens_.push_back(center->addObserverForName(name, nullptr, [this](const platform::Notification& n) {
        posted_.push_back({n.name, n.userInfo});
      }));
    }
    platform::Log::setSink([this](const std::string& line) { console_.push_back(line); });
  }
  // Undoes SetUp in reverse. The sink and the observers capture this fixture, so they must be gone
  // before it is destroyed; a later log line or post would otherwise reach a dead object.
  void TearDown() override {
    platform::Log::setSink(nullptr);
    for (auto& t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    ZelvorTest::TearDown();
  }
  std::vector<platform::ObserverToken> tokens_;
  std::vector<Posted> posted_;
  std::vector<std::string> console_;
};

// One row of the table: a link and everything that handling it must leave behind.
struct LinkCase {
  // No link and an empty link are different cases: the first is passed over silently, the second
  // fails the check for the leading "//" and is logged as refused.
  std::optional<std::string> link;
  const char* notification;  // nullptr: nothing is posted
  // Null stands for a notification that carries no user info.
  platform::Value userInfo;
  std::optional<std::string> bannerAppId;
};

// Runs each row through parser and manager together. Slashes show the order of the parser's steps:
// it drops one trailing slash, then splits. "//live//" leaves an empty path, which a location
// without a path accepts, while "//show//" leaves an empty show id and is refused. "//Live/x" is
// looked up as the start, which also reads past its path.
TEST_F(DeepLinkManagerTest, EachLinkPostsItsNotificationOrNothing) {
  using V = platform::Value;
  // One character over the limit, 129 in all. The link made from it is 136 long, far below the
  // 2048 allowed for a whole link, so it is the id's length that refuses it.
  const std::string longId(DeepLinkParser::kMaxIdLength + 1, 'a');
  // The rows of junk each break a single rule where they can: "//game/a/b/c" has three parts where
  // two are the most, "//live?flag" has no "=", and "//live?a=1&&b=2" holds an empty pair. The
  // last row is refused by its total length, 13 + 2048 characters, before its query is read.
  const std::vector<LinkCase> cases{
      // Every location, with and without a trailing slash and in other letter case.
      {"//start", kDeepLinkMVPDStart, nullptr, {}},
      {"//featured", kDeepLinkLaunchFeatured, nullptr, {}},
      // A location in other letter case is recognised but looked up as written: the start.
      {"//Featured", kDeepLinkMVPDStart, nullptr, {}},
      {"//FEATURED/", kDeepLinkMVPDStart, nullptr, {}},
      {"//Live/x", kDeepLinkMVPDStart, nullptr, {}},
      {"//allshows", kDeepLinkLaunchShows, nullptr, {}},
      {"//shows", kDeepLinkLaunchShows, nullptr, {}},  // not "show" with the show id "s"
      {"//shows/", kDeepLinkLaunchShows, nullptr, {}},
      {"//show", kDeepLinkLaunchShows, nullptr, {}},
      {"//show/", kDeepLinkLaunchShows, nullptr, {}},
      {"//show/s", kDeepLinkLaunchShow, V{{"ShowId", "s"}, {"TileGroupContentType", "4"}}, {}},
      {"//show/sh42", kDeepLinkLaunchShow, V{{"ShowId", "sh42"}, {"TileGroupContentType", "4"}}, {}},
      {"//show/sh42/", kDeepLinkLaunchShow, V{{"ShowId", "sh42"}, {"TileGroupContentType", "4"}}, {}},
      {"//SHOW/Sh-4_2", kDeepLinkMVPDStart, nullptr, {}},
      {"//show/Sh-4_2", kDeepLinkLaunchShow, V{{"ShowId", "Sh-4_2"}, {"TileGroupContentType", "4"}}, {}},
      // What follows the show id, or the video id, is read past.
      {"//show/sh42/extra", kDeepLinkLaunchShow, V{{"ShowId", "sh42"}, {"TileGroupContentType", "4"}}, {}},
      {"//show/sh42/extra/more.html", kDeepLinkLaunchShow, V{{"ShowId", "sh42"}, {"TileGroupContentType", "4"}}, {}},
      {"//show/sh42/video", kDeepLinkLaunchShow, V{{"ShowId", "sh42"}, {"TileGroupContentType", "4"}}, {}},
      {"//show/sh42/video/", kDeepLinkLaunchShow, V{{"ShowId", "sh42"}, {"TileGroupContentType", "4"}}, {}},
      {"//collection/c1/x", kDeepLinkLaunchShow, V{{"ShowId", "c1"}, {"TileGroupContentType", "7"}}, {}},
      {"//show/sh42/video/ep9/more", kDeepLinkLaunchVideo, V{{"Params", {"sh42", "ep9", "4"}}}, {}},
      {"//collection/sh42", kDeepLinkLaunchShow, V{{"ShowId", "sh42"}, {"TileGroupContentType", "7"}}, {}},
      {"//collection", kDeepLinkLaunchShows, nullptr, {}},
      {"//show/sh42/video/ep9", kDeepLinkLaunchVideo, V{{"Params", {"sh42", "ep9", "4"}}}, {}},
      {"//collection/c1/video/ep9/", kDeepLinkLaunchVideo, V{{"Params", {"c1", "ep9", "7"}}}, {}},
      {"//game", kDeepLinkLaunchGames, nullptr, {}},
      {"//game/", kDeepLinkLaunchGames, nullptr, {}},
      {"//game/sh42", kDeepLinkLaunchGames, nullptr, {}},
      {"//game/-1/g7", kDeepLinkLaunchGame, V{{"Params", {"-1", "g7"}}}, {}},
      {"//Game/sh42/g7/", kDeepLinkMVPDStart, nullptr, {}},
      {"//live", kDeepLinkLaunchLive, nullptr, {}},
      {"//live/", kDeepLinkLaunchLive, nullptr, {}},
      // The locations that take no path read past one.
      {"//live/x", kDeepLinkLaunchLive, nullptr, {}},
      {"//live//", kDeepLinkLaunchLive, nullptr, {}},
      {"//featured/extra", kDeepLinkLaunchFeatured, nullptr, {}},
      {"//shows/a/b?bappid=x", kDeepLinkLaunchShows, nullptr, "x"},
      {"//start/now", kDeepLinkMVPDStart, nullptr, {}},
      // Query values: the banner app id is taken, other keys are ignored.
      {"//show/sh42?cid=x1", kDeepLinkLaunchShow, V{{"ShowId", "sh42"}, {"TileGroupContentType", "4"}}, {}},
      {"//show/sh42/video/ep9?bappid=iossearch", kDeepLinkLaunchVideo, V{{"Params", {"sh42", "ep9", "4"}}},
       "iossearch"},
      {"//live?bappid=iossearch", kDeepLinkLaunchLive, nullptr, "iossearch"},
      {"//live/?utm_source=mail&bappid=a.b&refid=7", kDeepLinkLaunchLive, nullptr, "a.b"},
      {"//game/-1/g7?bappid=x", kDeepLinkLaunchGame, V{{"Params", {"-1", "g7"}}}, "x"},
      {"//featured?BAPPID=ignored", kDeepLinkLaunchFeatured, nullptr, {}},
      {"//featured?cid=", kDeepLinkLaunchFeatured, nullptr, {}},
      // Junk: nothing is posted.
      {std::nullopt, nullptr, nullptr, {}},
      {"", nullptr, nullptr, {}},
      {"//", nullptr, nullptr, {}},
      {"featured", nullptr, nullptr, {}},
      {"/featured", nullptr, nullptr, {}},
      {"zelvor://featured", nullptr, nullptr, {}},
      {"//nosuch/1", nullptr, nullptr, {}},
      {"//featuredx", nullptr, nullptr, {}},
      {"//live/x y", nullptr, nullptr, {}},
      {"//live/<script>", nullptr, nullptr, {}},
      {"//show//", nullptr, nullptr, {}},
      {"//show/sh42/ex tra", nullptr, nullptr, {}},
      {"//show/video", nullptr, nullptr, {}},
      {"//show/sh%2042", nullptr, nullptr, {}},
      {"//show/sh 42", nullptr, nullptr, {}},
      {"//show/sh42#top", nullptr, nullptr, {}},
      {"//show/" + longId, nullptr, nullptr, {}},
      {"//show/\xD1\x95h42", nullptr, nullptr, {}},
      {"//game/a/b/c", nullptr, nullptr, {}},
      {"//live?bappid=", nullptr, nullptr, {}},
      {"//live?bappid=a/b", nullptr, nullptr, {}},
      {"//live?bappid=a%20b", nullptr, nullptr, {}},
      {"//live?flag", nullptr, nullptr, {}},
      {"//live?a=1&&b=2", nullptr, nullptr, {}},
      {"//live?x=<script>", nullptr, nullptr, {}},
      {"//featured " , nullptr, nullptr, {}},
      {"//featured?x=" + std::string(DeepLinkParser::kMaxLinkLength, 'a'), nullptr, nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link.value_or("(no link)"));
    // Both lists belong to the fixture and would otherwise carry the previous row's posts and
    // lines into this one's counts.
    posted_.clear();
    console_.clear();
    // A new manager for each row, because the banner app id outlives the link that brought it:
    // with a shared one, a row that expects none would see the id of an earlier row.
    auto manager = std::make_shared<DeepLinkManager>();
    // Not a cold boot, and handled at once: the post happens inside this call, so the checks can
    // follow without waiting.
    manager->setDeepLinkColdBootHandleIt(c.link, false, true);
    if (!c.notification) {
      EXPECT_TRUE(posted_.empty());
      // A link that is there but does not parse says so once, without repeating what it held.
      EXPECT_EQ(console_.size(), c.link ? 1u : 0u);
      // The empty link is left out because find("") matches at position 0 of any line, so the
      // check below could not hold for it.
      if (c.link && !console_.empty() && !c.link->empty()) {
        EXPECT_EQ(console_.front().find(*c.link), std::string::npos);
      }
    } else {
      ASSERT_EQ(posted_.size(), 1u);
      EXPECT_EQ(posted_[0].name, c.notification);
      EXPECT_EQ(posted_[0].userInfo, c.userInfo);
      EXPECT_TRUE(console_.empty()) << console_.front();
    }
    // Checked for refused links too: a bad "bappid", as in "//live?bappid=a/b", must leave no id
    // behind.
    EXPECT_EQ(manager->deepLinkBannerAppId(), c.bannerAppId);
    EXPECT_EQ(manager->deepLink(), std::nullopt) << "a handled link is forgotten";
  }
}

// The three calls share one manager. "//featured" has no "bappid" and so leaves "first" in place;
// only the third link replaces it.
TEST_F(DeepLinkManagerTest, BannerAppIdStaysUntilALinkBringsAnother) {
  auto manager = DeepLinkManager::sharedManager();
  manager->setDeepLinkColdBootHandleIt("//live?bappid=first", false, true);
  manager->setDeepLinkColdBootHandleIt("//featured", false, true);
  EXPECT_EQ(manager->deepLinkBannerAppId(), "first");
  manager->setDeepLinkColdBootHandleIt("//show/1?bappid=second", false, true);
  EXPECT_EQ(manager->deepLinkBannerAppId(), "second");
}

// Follows a link that starts the application: it is stored first and posted only when
// handleDeepLink is called.
TEST_F(DeepLinkManagerTest, ColdBootLinkWaitsUntilHandledAndEndsTheColdBoot) {
  auto manager = DeepLinkManager::sharedManager();
  // Cold boot, and not to be handled yet. The link is kept as text and can be read back below.
  manager->setDeepLinkColdBootHandleIt("//show/sh42", true, false);
  EXPECT_TRUE(posted_.empty());
  EXPECT_TRUE(manager->isColdBoot());
  EXPECT_EQ(manager->deepLink(), "//show/sh42");
  // True while a link that parses is waiting, so that sign-in does not come up ahead of the screen
  // the link asks for.
  EXPECT_TRUE(manager->shouldIgnoreInitialAuthenticationFlow());

  manager->handleDeepLink();
  ASSERT_EQ(posted_.size(), 1u);
  EXPECT_EQ(posted_[0].name, kDeepLinkLaunchShow);
  EXPECT_FALSE(manager->isColdBoot());
  EXPECT_FALSE(manager->shouldIgnoreInitialAuthenticationFlow());
  // Handling the link also records a presentation date for the sign-in flow, although none was
  // shown here.
  EXPECT_TRUE(AppSettings::authenticationFlowPresentationDate().has_value()) << "the start does not offer sign-in too";

  // The first call forgot the link, so a second one finds nothing to post.
  manager->handleDeepLink();
  EXPECT_EQ(posted_.size(), 1u) << "posted once";
}

// A video link differs from the show link above: its notification is posted, but the video still
// has to be fetched, so handling alone does not end the cold boot.
TEST_F(DeepLinkManagerTest, VideoLinkKeepsTheColdBootUntilTheVideoIsResolved) {
  auto manager = DeepLinkManager::sharedManager();
  manager->setDeepLinkColdBootHandleIt("//show/sh42/video/ep9", true, false);
  manager->handleDeepLink();
  ASSERT_EQ(posted_.size(), 1u);
  EXPECT_EQ(posted_[0].name, kDeepLinkLaunchVideo);
  EXPECT_TRUE(manager->isColdBoot());
  // Stands in for the code that ends the wait once the video is resolved.
  manager->setColdBoot(false);
  EXPECT_FALSE(manager->isColdBoot());
}

// A refused link must not hold up the start: the cold boot lasts until handleDeepLink is called
// and then ends, even though there is no screen to open.
TEST_F(DeepLinkManagerTest, LinkThatDoesNotParseEndsTheColdBootWithoutPosting) {
  auto manager = DeepLinkManager::sharedManager();
  // One link with an unknown location and one that is empty; both are refused by the parser.
  for (const char* link : {"//nosuch/1", ""}) {
    manager->setDeepLinkColdBootHandleIt(std::string(link), true, false);
    EXPECT_TRUE(manager->isColdBoot());
    // Unlike a waiting link that parses, a refused one does not hold back the sign-in flow.
    EXPECT_FALSE(manager->shouldIgnoreInitialAuthenticationFlow());
    manager->handleDeepLink();
    EXPECT_FALSE(manager->isColdBoot());
  }
  // posted_ is not cleared between the rounds, so this covers both links.
  EXPECT_TRUE(posted_.empty());
  // No date is recorded, in contrast to the link that opened a screen.
  EXPECT_FALSE(AppSettings::authenticationFlowPresentationDate().has_value());
}

}  // namespace
