// The sign-in controller's authorisation: the MRSS resource of on-demand and live content, and the token
// and refusal announcements, which come from the client on any thread and are posted on the main loop.

#include "config/ServiceCallManager.h"
#include "config/VideoModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "playback/VideoManager.h"
#include "shell/UniversalAlert.h"
#include "signin/AdobePassController.h"
#include "signin/SignInNotifications.h"
#include "testing/ZelvorTest.h"

#include <thread>

namespace {

using platform::Value;

// Runs a controller over a local client and compares the resource strings it builds, and the
// notifications it posts, with expected ones. This helper spells out the expected XML with an
// empty channel title and escapes nothing itself, so callers pass the title already encoded. The
// fixture registers the controller with the shared VideoManager, which holds the on-demand model
// and the request flag that the authorisation calls depend on. Notifications collect in arrival
// order, and a test that delivers from another thread must run the main loop before it finds them.
std::string resource(const std::string& title, const std::string& id, const std::string& urn, const std::string& rating) {
  return "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title></title><item><title>" +
         title + "</title><guid>" + id + "</guid><media:rating scheme=\"urn:" + urn + "\">" + rating +
         "</media:rating></item></channel></rss>";
}

class AdobePassControllerTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    client_ = std::make_shared<clients::LocalAuthClient>();
    controller_ = AdobePassController::init(client_);
    VideoManager::instance()->setAdobePassController(controller_);
    for (const char* name : {kAdobePassSetToken, kAdobePassTokenFailed}) {
      tokens_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
          name, nullptr, [this](const platform::Notification& n) {
            // Checked inside the handler, so a post made on the client's thread fails the test
            // even if its content is right.
            EXPECT_TRUE(platform::RunLoop::main().isMainThread());
            posted_.push_back(n);
          }));
    }
  }
  void TearDown() override {
    // The handlers capture this fixture, so they must be gone before it is destroyed.
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    // The facade answers refusals with its alert.
    if (auto alert = UniversalAlert::visibleAlert()) alert->tapAction(alert->actions()[0]);
    ZelvorTest::TearDown();
  }
  std::shared_ptr<clients::LocalAuthClient> client_;
  std::shared_ptr<AdobePassController> controller_;
  std::vector<platform::ObserverToken> tokens_;
  // Filled without a lock, which relies on the handlers running on the main thread.
  std::vector<platform::Notification> posted_;
};

// On-demand titles are percent-encoded, so "Pip & Boats" needs no XML escapes and "%ID%" becomes
// "%25ID%25", which no longer matches a placeholder. The scheme depends on the rating's exact
// case: "TV-PG" gives v-chip, while "tv-y" and an empty rating give mpaa.
TEST_F(AdobePassControllerTest, OnDemandResourcesByRating) {
  struct Case {
    const char* title;
    const char* rating;
    std::string expected;
  } cases[] = {
      {"Pip & Boats", "TV-PG", resource("Pip%20%26%20Boats", "v-1", "v-chip", "TV-PG")},
      {"Movie", "PG-13", resource("Movie", "v-1", "mpaa", "PG-13")},
      {"", "", resource("", "v-1", "mpaa", "")},
      {"%ID%", "tv-y", resource("%25ID%25", "v-1", "mpaa", "tv-y")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto model = VideoOnDemandDataModel::initWithDictionary(
        Value{{"id", "v-1"}, {"title", c.title}, {"tvrating", {{"rating", c.rating}}}});
    // Raised again for every row, because building the resource lowers it; otherwise the check
    // below would pass trivially from the second row on.
    VideoManager::instance()->setIsMakingVideoServiceCall(true);
    EXPECT_EQ(controller_->requestorIdForVODModel(model), c.expected);
    EXPECT_FALSE(VideoManager::instance()->isMakingVideoServiceCall());
  }
}

TEST_F(AdobePassControllerTest, LiveResourcesAndTheNoArgumentRequest) {
  Value channels{{"channels", {{"channel", {{"@id", "east"}, {"title", "A & <B>"}}}}}};
  // The live title goes in as it is, escaped for XML.
  EXPECT_EQ(controller_->requestorIdForLiveModelAndRating(channels, std::nullopt),
            resource("A &amp; &lt;B&gt;", "east", "v-chip", "TV-Y"));
  EXPECT_EQ(controller_->requestorIdForLiveModelAndRating(channels, "R"), resource("A &amp; &lt;B&gt;", "east", "mpaa", "R"));
  // Content that is not a dictionary yields the template with its placeholders still in place,
  // even though a rating was given.
  EXPECT_EQ(controller_->requestorIdForLiveModelAndRating(Value("x"), "R"), AdobePassController::kResourceTemplate);
  // A title holding a placeholder's text keeps it: values are never searched for placeholders.
  Value marked{{"channels", {{"channel", {{"@id", "east"}, {"title", "x%ID%"}}}}}};
  EXPECT_EQ(controller_->requestorIdForLiveModelAndRating(marked, "TV-G"), resource("x%ID%", "east", "v-chip", "TV-G"));

  // Without a channel the template goes out unfilled; an on-demand request under way is taken once.
  auto video = VideoManager::instance();
  EXPECT_EQ(controller_->generateResourceId(), AdobePassController::kResourceTemplate);
  // This model has no rating, so its resource carries an empty one under the mpaa scheme.
  video->setVideoOnDemandModel(VideoOnDemandDataModel::initWithDictionary(Value{{"id", "v-2"}, {"title", "T"}}));
  video->setIsMakingVideoServiceCall(true);
  // The first call finds the flag raised, uses the on-demand model and lowers the flag. The second
  // finds it lowered and no channel, so it sends the bare template.
  controller_->checkAuthorization();
  controller_->checkAuthorization();
  ASSERT_EQ(client_->authorizedResources().size(), 2u);
  EXPECT_EQ(client_->authorizedResources()[0], resource("T", "v-2", "mpaa", ""));
  EXPECT_EQ(client_->authorizedResources()[1], AdobePassController::kResourceTemplate);
}

TEST_F(AdobePassControllerTest, TokenAndRefusalAnnouncementsFromAnyThread) {
  std::thread client([this] {
    controller_->setToken(std::string("tok"), std::string("res"));
    controller_->setToken(std::string("tok"), std::nullopt);
    controller_->setToken(std::nullopt, std::string("res"));
  });
  // Joining waits for the three calls but does not run the main loop, so their posts are still
  // queued at the next check.
  client.join();
  EXPECT_TRUE(posted_.empty()) << "nothing is posted on the client's thread";
  ASSERT_TRUE(runUntil([&] { return posted_.size() == 3; }));
  EXPECT_EQ(posted_[0].userInfo, (Value{{"token", "tok"}, {"resourceId", "res"}}));
  EXPECT_EQ(posted_[1].userInfo, (Value{{"token", "tok"}}));
  // Without a token the resource id is dropped too, leaving an empty dictionary rather than a lone
  // "resourceId".
  EXPECT_EQ(posted_[2].userInfo, Value::object());

  // A refusal reaches the viewer only while signed in.
  posted_.clear();
  controller_->tokenRequestFailed(std::string("r"), std::string("403"), std::string("No"));
  EXPECT_TRUE(posted_.empty());
  ServiceCallManager::instance()->setIsUserAuthenticated(true);
  // Called on the main thread, these post before returning, so the count is checked without
  // running the loop.
  controller_->tokenRequestFailed(std::string("r"), std::string("403"), std::string("No"));
  controller_->tokenRequestFailed(std::string("r"), std::string("403"), std::nullopt);
  ASSERT_EQ(posted_.size(), 2u);
  EXPECT_EQ(posted_[0].name, kAdobePassTokenFailed);
  EXPECT_EQ(posted_[0].userInfo, (Value{{"errorCode", "403"}, {"errorDescription", "No"}}));
  // A missing description leaves its key out instead of storing an empty value.
  EXPECT_EQ(posted_[1].userInfo, (Value{{"errorCode", "403"}}));
}

}  // namespace
