// The on-demand request chain against the in-process back end: the order of its outcomes for a free
// video, a locked video without sign-in, the cellular refusal, the AirPlay road, and the failure of each
// route it calls.

#include "config/ServiceCallManager.h"
#include "config/TileDataModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "playback/PlaybackTest.h"
#include "playback/VODPlayerRequestWrapper.h"
#include "playback/VideoManager.h"
#include "shell/UniversalAlert.h"
#include "signin/AdobePassController.h"
#include "testing/SignInPages.h"

#include <httplib.h>

namespace {

using platform::Value;

// Writes down the name of each callback in order of arrival and keeps its latest payload. Tests
// compare the whole list, so an extra, missing or misplaced callback fails them.
struct ChainRecorder : VODPlayerRequestWrapperDelegate {
  std::vector<std::string> events;
  std::shared_ptr<AdManager> adManager;
  std::shared_ptr<VideoModel> videoModel;
  std::string url, pingUrl, message;
  // Stays empty unless the error callback came, which lets a test tell an error from a message.
  std::optional<platform::Error> error;
  std::vector<std::shared_ptr<EndCardDataModel>> endCards;
  std::vector<std::shared_ptr<AirplayAdBreakModel>> adList;
  bool cc = false;

  void requestWrapperDidReturnAdManager(VODPlayerRequestWrapper&, const std::shared_ptr<AdManager>& m) override {
    events.push_back("adManager");
    adManager = m;
  }
  void requestWrapperDidReturnVideoURL(VODPlayerRequestWrapper&, const std::string& u) override {
    events.push_back("url");
    url = u;
  }
  void requestWrapperDidReturnVideoModel(VODPlayerRequestWrapper&, const std::shared_ptr<VideoModel>& m) override {
    events.push_back("videoModel");
    videoModel = m;
  }
  void requestWrapperDidReturnWithNoEndCard(VODPlayerRequestWrapper&) override { events.push_back("noEndCard"); }
  void requestWrapperDidReturnWithErrors(VODPlayerRequestWrapper&, const platform::Error& e) override {
    events.push_back("error");
    error = e;
  }
  void requestWrapperDidReturnWithErrorMessage(VODPlayerRequestWrapper&, const std::string& m) override {
    events.push_back("errorMessage");
    message = m;
  }
  void requestWrapperDidReturnWithGeoError(VODPlayerRequestWrapper&) override { events.push_back("geoError"); }
  void requestWrapperDidReturnWithChangeStreamingQualityOption(VODPlayerRequestWrapper&) override {
    events.push_back("changeQuality");
  }
  void requestWrapperDidReturnWithCCAvailability(VODPlayerRequestWrapper&, bool available) override {
    events.push_back("cc");
    cc = available;
  }
  void requestWrapperDidReturnWithEndCardPlaylist(VODPlayerRequestWrapper&,
                                                  const std::vector<std::shared_ptr<EndCardDataModel>>& p) override {
    events.push_back("endCards");
    endCards = p;
  }
  void requestWrapperDidReturnWithPingURL(VODPlayerRequestWrapper&, const std::string& u) override {
    events.push_back("ping");
    pingUrl = u;
  }
  void requestWrapperDidReturnWithAdList(VODPlayerRequestWrapper&,
                                         const std::vector<std::shared_ptr<AirplayAdBreakModel>>& l) override {
    events.push_back("adList");
    adList = l;
  }
};

class VODPlayerRequestWrapperTest : public PlaybackTest {
 protected:
  // An alert left open by a failed test would block the alerts of the next one, so it is closed
  // first. The wrapper is released before the base fixture shuts down.
  void TearDown() override {
    if (auto alert = UniversalAlert::visibleAlert()) alert->tapAction(alert->actions()[0]);
    wrapper_.reset();
    advance(1);
    PlaybackTest::TearDown();
  }

  // Makes a new recorder and a new wrapper each time, so a test may call it repeatedly and find
  // the event list empty at the start. The wrapper holds its delegate weakly, so recorder_ is what
  // keeps the recorder alive.
  void start(const std::string& videoId) {
    auto tile = std::make_shared<TileDataModel>();
    tile->setVideoData(std::make_shared<VideoDataModel>());
    tile->videoData()->setVideoId(videoId);
    tile->setPlayListId("pl-1");
    recorder_ = std::make_shared<ChainRecorder>();
    wrapper_ = VODPlayerRequestWrapper::initWithTileDataModelDelegate(tile, recorder_);
    // Alerts of failed requests stay out of the way of the chain's own.
    wrapper_->geoLocationDataModel()->setIgnoreErrorAlert(true);
    // The accessor creates the model here and the chain later uses the same instance, so the
    // setting holds for the requests that follow.
    wrapper_->videoChannelDataModel()->setIgnoreErrorAlert(true);
    wrapper_->makeGeoRequest();
  }
  bool has(const std::string& event) const {
    return std::find(recorder_->events.begin(), recorder_->events.end(), event) != recorder_->events.end();
  }
  // Runs until the event arrives, then a little longer to see that nothing else follows.
  void settle(const std::string& event) {
    // A failed assertion here leaves this helper but not the calling test, which goes on to its
    // own checks.
    ASSERT_TRUE(runUntil([&] { return has(event); }, 10)) << "no " << event;
    // The condition is never true, so the loop runs for its full 0.1 and late callbacks can still
    // be recorded.
    runUntil([] { return false; }, 0.1);
  }

  std::shared_ptr<ChainRecorder> recorder_;
  std::shared_ptr<VODPlayerRequestWrapper> wrapper_;
};

TEST_F(VODPlayerRequestWrapperTest, FreeVideoDeliversRecordStreamPingAdsAndEndCardsInOrder) {
  // Starts from the wrong value, so the check for false below proves that the record reply sets
  // the flag and does not just leave a default.
  VideoManager::instance()->setIsSpanishVideo(true);  // left by an earlier Spanish video
  start("v-1001-101");
  settle("adManager");
  // The captions answer comes with the record, the next three with the entitlement, and the ad
  // manager with the separate ads reply.
  EXPECT_EQ(recorder_->events, (std::vector<std::string>{"cc", "videoModel", "url", "ping", "adManager"}));
  EXPECT_TRUE(recorder_->cc);
  ASSERT_TRUE(recorder_->videoModel);
  EXPECT_EQ(recorder_->videoModel->videoId(), "v-1001-101");
  EXPECT_EQ(VideoManager::instance()->videoId(), "v-1001-101");
  // Compares pointers: the facade must hold the very model the wrapper loaded, not an equal copy.
  EXPECT_EQ(VideoManager::instance()->videoOnDemandModel(), wrapper_->videoOnDemandModel());
  EXPECT_FALSE(VideoManager::instance()->isSpanishVideo()) << "the record's language is the playing video's";

  // The asset's ".json" became ".m3u8", followed by the session key the entitlement issued.
  auto entitlement = requestsTo("/entitlement/auth");
  ASSERT_EQ(entitlement.size(), 1u);
  EXPECT_EQ(formOf(entitlement[0]).count("token"), 0u) << "a free video carries no token";
  // The session key already contains "pbs=", since the chain itself adds nothing but the question
  // mark.
  const std::string prefix = baseUrl() + "/media/vod/master.m3u8?pbs=";
  // A search backwards from position 0 can only match at the start, so this is a prefix test. It
  // has to hold before the substring below is cut.
  ASSERT_EQ(recorder_->url.rfind(prefix, 0), 0u) << recorder_->url;
  std::string sid = recorder_->url.substr(prefix.size());
  EXPECT_EQ(sid.size(), 32u);
  // The session id cut from the stream address must also be the one in the ping address, which
  // ties both to a single entitlement.
  EXPECT_EQ(recorder_->pingUrl, baseUrl() + "/uplynk/session/ping/" + sid + ".json");

  // The stream and the ping are served, the stream only under the entitlement's session.
  httplib::Client http("127.0.0.1", services().port());
  auto playlist = http.Get("/media/vod/master.m3u8?pbs=" + sid);
  ASSERT_TRUE(playlist);
  EXPECT_EQ(playlist->status, 200);
  EXPECT_EQ(playlist->body.rfind("#EXTM3U", 0), 0u);
  // The same address without the session must be refused, or the 200 above would not show that the
  // session matters.
  auto withoutSession = http.Get("/media/vod/master.m3u8");
  ASSERT_TRUE(withoutSession);
  EXPECT_EQ(withoutSession->status, 403);
  auto ping = http.Get("/uplynk/session/ping/" + sid + ".json");
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->status, 200);

  // The ads request names the video.
  auto ads = requestsTo("/ads");
  // Exactly one request: the chain must not ask for ads twice.
  ASSERT_EQ(ads.size(), 1u);
  EXPECT_EQ(formOf(ads[0]).at("video"), "v-1001-101");
  ASSERT_TRUE(recorder_->adManager);
  // A pre-roll, a mid-roll at the record's mid cue and a post-roll, from the ads service.
  const auto& manager = *recorder_->adManager;
  auto pre = manager.adGroupArrayWithType(AdGroupTypePreRoll);
  auto mid = manager.adGroupArrayWithType(AdGroupTypeMidRoll);
  auto post = manager.adGroupArrayWithType(AdGroupTypePostRoll);
  // The sizes are asserted before the elements are read, because indexing an empty vector is
  // undefined.
  ASSERT_EQ(pre.size(), 1u);
  ASSERT_EQ(mid.size(), 1u);
  ASSERT_EQ(post.size(), 1u);
  EXPECT_EQ(pre[0]->timePosition(), 0.0);
  // The mid-roll sits at 12 in content time. The AirPlay test below finds the same cue at 17,
  // because there the pre-roll is part of the stream.
  EXPECT_EQ(mid[0]->timePosition(), 12.0);
  EXPECT_EQ(post[0]->timePosition(), 24.0);
  // Every cue but the end card's has its break.
  for (const auto& cue : recorder_->videoModel->adCues())
    if (cue->type() != AdGroupTypeEndCard) {
      // The end-card cue is skipped because it marks promos rather than an ad break, so the
      // manager has no group to find for it.
      EXPECT_TRUE(manager.adGroupForAdCue(cue)) << cue->timestamp();
    }

  // End cards on request.
  wrapper_->makePromoRequest();
  // Promos are not part of the chain: the full list compared earlier has no such event until
  // makePromoRequest is called.
  settle("endCards");
  EXPECT_EQ(recorder_->events.back(), "endCards");
  EXPECT_FALSE(recorder_->endCards.empty());
}

// Without sign-in the local client refuses the authorisation; while signed out a refusal is not announced,
// so the chain stops before the entitlement. A token that arrives later lets it go on.
TEST_F(VODPlayerRequestWrapperTest, LockedVideoWithoutSignInStopsBeforeTheEntitlement) {
  // Kept in a local variable as well, so the test can read which resources the chain asked it to
  // authorise.
  auto client = std::make_shared<clients::LocalAuthClient>();
  VideoManager::instance()->setAdobePassController(AdobePassController::init(client));
  start("v-1001-102");
  // No callback announces this point, so the test waits until the client has been asked, then runs
  // on for 0.2 to show that nothing follows.
  ASSERT_TRUE(runUntil([&] { return !client->authorizedResources().empty(); }, 10));
  runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(wrapper_->videoRequiresAuth());
  // The captions answer belongs to the record, so it arrives even though the video stays locked.
  EXPECT_EQ(recorder_->events, std::vector<std::string>{"cc"});
  EXPECT_TRUE(requestsTo("/entitlement").empty());
  // The resource must name this video, which shows that the check was made for the loaded record.
  EXPECT_NE(client->authorizedResources()[0].find("<guid>v-1001-102</guid>"), std::string::npos);

  // The entitlement takes only a token the sign-in service granted for this very resource.
  std::string resource = client->authorizedResources()[0];
  auto token = testing_signin::grantMediaToken(baseUrl(), "ZELVOR", resource);
  ASSERT_TRUE(token);
  // The wrapper is still subscribed to the token notification, because neither handler has run.
  // Setting the token is therefore enough to resume the chain, with no second call to start.
  VideoManager::instance()->adobePassController()->setToken(*token, resource);
  settle("url");
  auto form = formOf(requestsTo("/entitlement/auth").at(0));
  // The counterpart of the free video, whose form has no token at all.
  EXPECT_EQ(form.at("token"), *token);
  EXPECT_EQ(form.at("adobe_resource_id"), resource);
  EXPECT_EQ(form.at("auth_flag"), "1");
}

TEST_F(VODPlayerRequestWrapperTest, NoStreamingOnCellularEndsInTheRefusal) {
  // Set before the chain starts. The refusal comes at the entitlement step, so the location and
  // record requests still succeed on cellular.
  setConnection(net::NetworkReachabilityStatus::ReachableViaWWAN);
  struct Case {
    // Otherwise the index of the button to tap: 0 declines, 1 opens the settings.
    long tap;  // -1: another alert is up
    const char* outcome;
  } cases[] = {{1, "changeQuality"}, {0, "error"}, {-1, "error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tap);
    std::shared_ptr<UniversalAlert> other;
    if (c.tap < 0) {
      // Occupies the screen, so the chain's own alert cannot be shown and the refusal must be
      // reported without a tap.
      other = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
          "Other", "up first", "OK", std::nullopt, {}, nullptr);
    }
    start("v-1001-101");
    if (c.tap >= 0) {
      ASSERT_TRUE(runUntil([] { return UniversalAlert::isAlertVisible(); }, 10));
      auto alert = UniversalAlert::visibleAlert();
      EXPECT_EQ(alert->alertTitle(), "Streaming on Wi-fi only");
      std::vector<std::string> buttons;
      for (const auto& a : alert->actions()) buttons.push_back(a->title());
      // The order matters as well as the titles, since the wrapper decides by button index.
      EXPECT_EQ(buttons, (std::vector<std::string>{"No, thanks.", "Go to settings"}));
      alert->tapAction(alert->actions()[c.tap]);
    }
    settle(c.outcome);
    // One outcome per row: after a choice of settings there must be no error too, and the captions
    // answer has already come with the record.
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"cc", c.outcome}));
    // The recorder is new for each row, so an error here belongs to this row. The tap on \"No,
    // thanks.\" and the blocked alert must give the same one.
    if (recorder_->error) {
      EXPECT_EQ(recorder_->error->domain, "videoplayer");
      EXPECT_EQ(recorder_->error->code, 1005);
      EXPECT_EQ(recorder_->error->localizedDescription(), "Video is currently unavailable. Please try again later.");
    }
    EXPECT_TRUE(requestsTo("/entitlement").empty());
    // Closed before the next row or test, which would otherwise find its own alert blocked.
    if (other) other->alert()->tapAction(other->alert()->actions()[0]);
  }
}

// Sets the wrapper up by hand instead of through start, because the AirPlay query has to be in
// place before the first request.
TEST_F(VODPlayerRequestWrapperTest, AirPlayTelevisionTakesThePlayManifestWithItsStitchedBreaks) {
  auto tile = std::make_shared<TileDataModel>();
  tile->setVideoData(std::make_shared<VideoDataModel>());
  tile->videoData()->setVideoId("v-1001-101");
  recorder_ = std::make_shared<ChainRecorder>();
  wrapper_ = VODPlayerRequestWrapper::initWithTileDataModelDelegate(tile, recorder_);
  wrapper_->setAirPlayTVOutputQuery([] { return true; });
  wrapper_->makeGeoRequest();
  settle("adList");
  // The first four events match the ordinary road; only the last differs, with the manifest's list
  // in place of an ad manager.
  EXPECT_EQ(recorder_->events, (std::vector<std::string>{"cc", "videoModel", "url", "ping", "adList"}));
  EXPECT_EQ(recorder_->url.rfind(baseUrl() + "/media/vod/route/index.m3u8?pbs=", 0), 0u) << recorder_->url;
  // Asserted before the three elements are read by index.
  ASSERT_EQ(recorder_->adList.size(), 3u);
  EXPECT_EQ(recorder_->adList[0]->adGroupType(), AdGroupTypePreRoll);
  EXPECT_EQ(recorder_->adList[1]->adGroupType(), AdGroupTypeMidRoll);
  EXPECT_EQ(recorder_->adList[2]->adGroupType(), AdGroupTypePostRoll);
  // The mid-roll's cue is content 12; the pre-roll's bumper and ad (5 s) lie before it.
  EXPECT_EQ(recorder_->adList[1]->start(), 17.0);
  EXPECT_EQ(recorder_->adList[1]->adGroupList().size(), 2u);
  EXPECT_TRUE(requestsTo("/ads").empty()) << "the breaks are in the stream";
}

TEST_F(VODPlayerRequestWrapperTest, OutcomesOfTheRecordAndTheGeolocation) {
  // An unknown id passes the location check and fails at the record, so not even the captions
  // answer comes.
  start("no-such-video");
  settle("errorMessage");
  EXPECT_EQ(recorder_->events, std::vector<std::string>{"errorMessage"});
  EXPECT_EQ(recorder_->message, "Error with video has occured on the client side");

  // The two clocks name the same instant, since 08:00 at -0400 is 12:00 at +0000. The answer
  // therefore turns on the "allowed" value and not on a time difference.
  services().setFault("/geo", {backend::Fault::Body, 0, 0,
                               R"({"user":{"allowed":"false","time":"Mon, 01 Jun 2026 08:00:00 -0400"},
                                   "server":{"time":"Mon, 01 Jun 2026 12:00:00 +0000"}})"});
  start("v-1001-101");
  settle("geoError");
  EXPECT_EQ(recorder_->events, std::vector<std::string>{"geoError"});

  // Without this the location refusal would still be in force and the next case would never reach
  // the entitlement.
  services().clearFaults();
  // A well-formed reply that carries an error code. It must come out as a message for the viewer,
  // unlike the broken replies of the next test, which come out as an error object.
  services().setFault("/entitlement", {backend::Fault::Body, 0, 0, R"({"entitlement":{"errors":{"error":{"@code":"6000"}}}})"});
  start("v-1001-101");
  settle("errorMessage");
  EXPECT_EQ(recorder_->events, (std::vector<std::string>{"cc", "errorMessage"}));
  EXPECT_EQ(recorder_->message, "Your TV provider does not allow this video.");
}

// Each route of the chain fails in every way: the chain ends in the error callback (or, for the ads, in an
// ad manager without breaks), and nothing else follows.
TEST_F(VODPlayerRequestWrapperTest, EveryFailingRouteEndsTheChainWithItsError) {
  // The events expected when this route fails. The further along the route lies, the more
  // callbacks come before the end; a failed ads route gives the same list as a good one.
  struct Route {
    const char* path;
    std::vector<std::string> events;
  } routes[] = {{"/geo", {"error"}},
                {"/videos", {"error"}},
                {"/entitlement", {"cc", "error"}},
                {"/ads", {"cc", "videoModel", "url", "ping", "adManager"}}};
  // Five kinds of failure for each of four routes make 20 runs. The last kind is valid JSON of the
  // wrong shape, an array where a record is expected, so it gets past the parser.
  std::pair<backend::Fault, const char*> faults[] = {{{backend::Fault::Status, 500}, "500"},
                                                     {{backend::Fault::Empty}, "empty"},
                                                     {{backend::Fault::Malformed}, "malformed"},
                                                     {{backend::Fault::Drop}, "dropped"},
                                                     {{backend::Fault::Body, 0, 0, "[\"not a record\"]"}, "unreadable"}};
  for (const auto& route : routes) {
    for (const auto& [fault, name] : faults) {
      SCOPED_TRACE(std::string(route.path) + " " + name);
      // Removes the fault of the previous run; a fault left on an earlier route would end the
      // chain before it reached the one under test.
      services().clearFaults();
      services().setFault(route.path, fault);
      start("v-1001-101");
      // Waits for the last expected event and a little beyond, so the comparison that follows also
      // catches a second error.
      settle(route.events.back());
      EXPECT_EQ(recorder_->events, route.events);
      if (route.events.back() == "adManager") {
        ASSERT_TRUE(recorder_->adManager);
        // The manager may have no list or an empty one; both mean there are no breaks to play.
        EXPECT_TRUE(!recorder_->adManager->adsList() || recorder_->adManager->adsList()->empty());
      } else {
        // The event name alone does not show that the callback's payload was recorded, so the
        // stored error is checked too.
        ASSERT_TRUE(recorder_->error);
      }
    }
  }
}

}  // namespace
