// The channel model's entitlement, play-manifest and video requests and the reading of their replies,
// against the in-process back end.

#include "platform/foundation/NotificationCenter.h"
#include "playback/PlaybackTest.h"
#include "playback/VideoChannelDataModel.h"
#include "playback/VideoManager.h"

#include "config/Notifications.h"
#include "config/ServiceCallDM.h"
#include "config/VideoModel.h"
#include "playback/AdCueModel.h"

#include <algorithm>

namespace {

using platform::Value;

// Logs the name of each callback in calls, in order of arrival, and keeps the payload of the
// latest one. Tests clear only calls between requests, so the payload fields still hold values of
// an earlier reply until a new callback overwrites them. Check calls first, then the payload.
struct ChannelRecorder : VideoChannelDataModelDelegate {
  std::vector<std::string> calls;
  std::shared_ptr<EntitlementModel> entitlement;
  std::shared_ptr<PlayManifestModel> manifest;
  Value video, channel;
  std::string code, message;
  platform::Error error;
  ServiceRequestId failedId = 0;
  // Decides which way a channel reply goes: false makes the channel handler decline it, true makes
  // it accept.
  bool takesChannel = false;

  void videoChannelDataModelDidReturnWithEntitlement(VideoChannelDataModel&,
                                                     const std::shared_ptr<EntitlementModel>& e) override {
    calls.push_back("entitlement");
    entitlement = e;
  }
  void videoChannelDataModelDidReturnWithPlayManifest(VideoChannelDataModel&,
                                                      const std::shared_ptr<PlayManifestModel>& m) override {
    calls.push_back("manifest");
    manifest = m;
  }
  void videoChannelDataModelDidReturnVideoData(VideoChannelDataModel&, const Value& v) override {
    calls.push_back("video");
    video = v;
  }
  void videoChannelDataModelDidReturnWithEntitlementErrorCodeAndMessage(VideoChannelDataModel&, const std::string& c,
                                                                        const std::string& m) override {
    calls.push_back("entitlementError");
    code = c;
    message = m;
  }
  bool videoChannelDataModelDidReturnWithChannel(VideoChannelDataModel&, const Value& reply) override {
    // A declined reply leaves no entry in calls, so the log then shows only the data-ready
    // callback that receives the reply instead.
    if (!takesChannel) return false;
    calls.push_back("channel");
    channel = reply;
    return true;
  }
  void videoChannelDataModelDidTryStreamOverCellular(VideoChannelDataModel&) override { calls.push_back("cellular"); }
  bool videoChannelDataModelDidReturnWithErrorMessage(VideoChannelDataModel&, const std::string& m) override {
    calls.push_back("errorMessage");
    message = m;
    return true;
  }
  void onDataReadyResponseRequestId(const net::ResponseObject& data, const std::optional<platform::HttpUrlResponse>&,
                                    ServiceRequestId id) override {
    // The request id becomes part of the entry, so one string comparison checks both the callback
    // and the request it belongs to, as in "dataReady:6" for the channels.
    calls.push_back("dataReady:" + std::to_string(id));
    // A reply without JSON leaves channel as it was.
    if (data.json()) channel = *data.json();
  }
  void onRequestFailedWithRequestId(const platform::Error& e, ServiceRequestId id) override {
    calls.push_back("failed");
    error = e;
    failedId = id;
  }
};

// Gives each case its own model and recorder. Token, resource, provider and quality settings are
// not held here: they belong to the process-wide VideoManager, and the cases set them there before
// they make a request.
class VideoChannelDataModelTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    model_ = VideoChannelDataModel::init();
    recorder_ = std::make_shared<ChannelRecorder>();
    // The fixture keeps its own reference to the recorder, so a test can read it after the
    // callbacks have run.
    model_->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(recorder_));
    // No alert of a failed request may stay up between cases.
    model_->setIgnoreErrorAlert(true);
  }
  void TearDown() override {
    advance(1);
    PlaybackTest::TearDown();
  }

  // Builds the smallest on-demand record the requests here need: the id ends up in "video_id", and
  // the access level decides whether the sign-in fields join the form.
  static std::shared_ptr<VideoOnDemandDataModel> record(const std::string& id, const std::string& accessLevel) {
    return VideoOnDemandDataModel::initWithDictionary(Value{{"id", id}, {"accesslevel", accessLevel}});
  }
  // True from the first callback on. Calls must be cleared before a further request, otherwise
  // runUntil would stop at once on the entry of the previous reply and the checks would read old
  // data.
  bool answered() { return !recorder_->calls.empty(); }
  // Taken from the service layer and not written as a literal, so the expected forms follow
  // whatever platform code the requests use.
  static std::string device() { return ServiceCallDM::getPlatformCode(); }

  std::shared_ptr<VideoChannelDataModel> model_;
  std::shared_ptr<ChannelRecorder> recorder_;
};

TEST_F(VideoChannelDataModelTest, OnDemandEntitlementFormsByAccessLevelAndQuality) {
  auto video = VideoManager::instance();
  // Token, resource and provider are set before the free videos are asked for, so the first three
  // cases show that these values are left out and not merely absent. Only the last case, with
  // access level "1", expects them.
  video->setAdobeAuthToken("tok");
  video->setAdobeResource("res");
  // The "@id" of this record is what the "mvpd" field of the last case must carry.
  video->setCurrentDistributor(Value{{"@id", "NorthCable"}});
  struct Case {
    const char* accessLevel;
    // Stored as the Wi-Fi quality before the request. The cases pin the bitrates: 2 gives "10", 1
    // gives "5", 0 gives "1", and 7 gives no "prefBitrate" at all.
    long wifiQuality;
    // Compared as a whole map, so a field too many fails the case just as a missing one does.
    std::map<std::string, std::string> form;
  } cases[] = {
      // A free video carries only brand, device, bitrate, id and type, whatever token is kept.
      {"0", 2, {{"brand", "004"}, {"device", device()}, {"prefBitrate", "10"}, {"video_id", "v-1001-101"}, {"video_type", "lf"}}},
      {"0", 0, {{"brand", "004"}, {"device", device()}, {"prefBitrate", "1"}, {"video_id", "v-1001-101"}, {"video_type", "lf"}}},
      // A quality above the known ones leaves the bitrate out and still asks.
      {"0", 7, {{"brand", "004"}, {"device", device()}, {"video_id", "v-1001-101"}, {"video_type", "lf"}}},
      {"1", 1, {{"brand", "004"}, {"device", device()}, {"prefBitrate", "5"}, {"video_id", "v-1001-101"},
                {"video_type", "lf"}, {"auth_flag", "1"}, {"mvpd", "NorthCable"}, {"adobe_requestor_id", "ZELVOR"},
                {"adobe_resource_id", "res"}, {"token_type", "ap"}, {"token", "tok"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.accessLevel) + "/" + std::to_string(c.wifiQuality));
    // The back end keeps the requests of earlier cases. Without this the count of exactly one
    // below would fail from the second case on.
    services().clearRequests();
    recorder_->calls.clear();
    // Has to come before the request, since the bitrate in the form follows the stored setting.
    video->setVideoQualityWifi(c.wifiQuality);
    model_->makeAuthEntitlementRequestForVODIsAirplay(record("v-1001-101", c.accessLevel), false);
    ASSERT_TRUE(runUntil([&] { return answered(); }));
    auto sent = requestsTo("/entitlement/");
    // Stops the case before sent[0] is read from an empty list.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/entitlement/auth");
    EXPECT_EQ(sent[0].headers.find("Accept")->second, "Application/json");
    EXPECT_EQ(formOf(sent[0]), c.form);
  }
  // The AirPlay road asks the play-manifest service with the same form.
  services().clearRequests();
  recorder_->calls.clear();
  model_->makeAuthEntitlementRequestForVODIsAirplay(record("v-1001-101", "0"), true);
  ASSERT_TRUE(runUntil([&] { return answered(); }));
  // at(0) throws when nothing was sent, so a missing request fails the test and reads no invalid
  // element.
  EXPECT_EQ(requestsTo("/entitlement/").at(0).path, "/entitlement/playmanifest");
}

TEST_F(VideoChannelDataModelTest, LiveEntitlementBeforeAnyTokenHasTheTokenTypeOnly) {
  model_->makeAuthEntitlementRequestForLive();
  ASSERT_TRUE(runUntil([&] { return answered(); }));
  auto form = formOf(requestsTo("/entitlement/auth").at(0));
  // Equality of the whole map also proves that "token", "adobe_resource_id", "mvpd" and "video_id"
  // are absent. The bitrate "10" comes from the default Wi-Fi quality 2, as this case stores none.
  EXPECT_EQ(form, (std::map<std::string, std::string>{{"brand", "004"}, {"device", device()}, {"prefBitrate", "10"},
                                                      {"auth_flag", "1"}, {"video_type", "lv"},
                                                      {"adobe_requestor_id", "ZELVOR"}, {"token_type", "ap"}}));
  // Without a token the service refuses the channel: the code and the table's message reach the delegate.
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"entitlementError"});
  // The code comes from the reply as text, and the message is looked up for that code.
  EXPECT_EQ(recorder_->code, "4010");
  EXPECT_EQ(recorder_->message, "Sign in with your TV provider to watch this video.");
}

TEST_F(VideoChannelDataModelTest, NoStreamingQualityOnCellularSendsNothing) {
  setConnection(net::NetworkReachabilityStatus::ReachableViaWWAN);  // default cellular quality: none
  model_->makeAuthEntitlementRequestForLive();
  model_->makeAuthEntitlementRequestForVODIsAirplay(record("v-1001-101", "0"), false);
  // Checked without running the loop: the delegate must hear of the cellular attempt during the
  // call itself, once for the live request and once for the on-demand one.
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"cellular", "cellular"}));
  // A cellular quality that allows streaming sends the request with its own bitrate.
  VideoManager::instance()->setVideoQualityCell(0);
  model_->makeAuthEntitlementRequestForVODIsAirplay(record("v-1001-101", "0"), false);
  // Waits for a third entry, because answered() is already true from the two cellular entries.
  ASSERT_TRUE(runUntil([&] { return recorder_->calls.size() == 3; }));
  auto sent = requestsTo("/entitlement/");
  // The request list was not cleared after the first two calls, so a single entry also proves that
  // those two sent nothing.
  ASSERT_EQ(sent.size(), 1u);
  // The default Wi-Fi quality would give "10". The "1" shows that quality 0 was taken from the
  // cellular setting.
  EXPECT_EQ(formOf(sent[0]).at("prefBitrate"), "1");
}

TEST_F(VideoChannelDataModelTest, EntitlementRepliesAreRead) {
  // The fault replaces the service's answer with a fixed body, so the reading is tested apart from
  // what the back end would normally serve.
  services().setFault("/entitlement", {backend::Fault::Body, 0, 0,
                                       R"({"entitlement":{"uplynk":{"host":"https://s.example","@sid":"abc",
                                          "sessionKey":"pbs=abc&x=1"},"system":{"@brand":"004","@device":"002",
                                          "@build":"17","ipaddress":"10.0.0.1"}}})"});
  model_->makeAuthEntitlementRequestForVODIsAirplay(record("v", "0"), false);
  ASSERT_TRUE(runUntil([&] { return answered(); }));
  // Must hold before the next line: without the entitlement callback the pointer would be null and
  // the dereference invalid.
  ASSERT_EQ(recorder_->calls, std::vector<std::string>{"entitlement"});
  const auto& e = *recorder_->entitlement;
  EXPECT_EQ(e.uplynk()->host(), "https://s.example");
  EXPECT_EQ(e.uplynk()->sid(), "abc");
  EXPECT_EQ(e.uplynk()->sessionKey(), "pbs=abc&x=1");
  // Brand and build are read as numbers, so "004" becomes 4 and "17" becomes 17, while the device
  // keeps its leading zeros as the text "002".
  EXPECT_EQ(e.system()->brand(), 4);
  EXPECT_EQ(e.system()->device(), "002");
  EXPECT_EQ(e.system()->build(), 17);
  EXPECT_EQ(e.system()->ipAddress(), "10.0.0.1");
  EXPECT_FALSE(e.error());

  // Of a list of errors the first one counts.
  recorder_->calls.clear();
  // Two codes are listed, so the check for "6000" below would fail if the last one, "404", were
  // taken. An error in the reply also has to suppress the plain entitlement callback.
  services().setFault("/entitlement", {backend::Fault::Body, 0, 0,
                                       R"({"entitlement":{"errors":{"error":[{"@code":"6000"},{"@code":"404"}]}}})"});
  model_->makeAuthEntitlementRequestForVODIsAirplay(record("v", "0"), false);
  ASSERT_TRUE(runUntil([&] { return answered(); }));
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"entitlementError"});
  EXPECT_EQ(recorder_->code, "6000");
  EXPECT_EQ(recorder_->message, "Your TV provider does not allow this video.");
}

TEST_F(VideoChannelDataModelTest, PlayManifestAdBreaksFromAListAnObjectOrNothing) {
  struct Case {
    // A piece of JSON text, not a whole document: it is spliced into the reply as the last member
    // of "playmanifest".
    const char* adlist;
    size_t breaks;
  } cases[] = {{R"("adlist":{"adbreak":[{"@num":1},{"@num":2}]})", 2},
               {R"("adlist":{"adbreak":{"@num":1}})", 1},
               {R"("adlist":{})", 0},
               {R"("adlist":"none")", 0},
               {R"("nothing":0)", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adlist);
    recorder_->calls.clear();
    // The raw text stops after the comma behind "video". The fragment of the case fills the gap,
    // and the closing "}}" ends "playmanifest" and then the outer object.
    services().setFault("/entitlement", {backend::Fault::Body, 0, 0,
                                         std::string(R"({"playmanifest":{"user":{"@id":"u1"},"entitlement":{"uplynk":
                                           {"sessionKey":"k"}},"video":{"assets":{"asset":{"$":"https://v/1.m3u8"}}},)") +
                                             c.adlist + "}}"});
    // The true flag chooses the play-manifest request, so the reply arrives as a manifest and not
    // as an entitlement.
    model_->makeAuthEntitlementRequestForVODIsAirplay(record("v", "0"), true);
    ASSERT_TRUE(runUntil([&] { return answered(); }));
    // An ad list that is empty, a plain text or missing does not make the manifest unreadable. It
    // arrives through the same callback, with zero breaks and the other fields intact.
    ASSERT_EQ(recorder_->calls, std::vector<std::string>{"manifest"});
    EXPECT_EQ(recorder_->manifest->adBreaks().size(), c.breaks);
    EXPECT_EQ(recorder_->manifest->userId(), "u1");
    EXPECT_EQ(recorder_->manifest->entitlement()->uplynk()->sessionKey(), "k");
    // The "asset" here is a single object and not a list, and its address is still found under
    // "$".
    EXPECT_EQ(recorder_->manifest->firstAssetUrl(), "https://v/1.m3u8");
  }
}

TEST_F(VideoChannelDataModelTest, VideoRepliesGiveTheFirstRecordOrTheUnavailableMessage) {
  // The count decides before the record does. A count of "0" gives the message although a record
  // is present, and so does a missing or negative count. Both the number 2 and the text "1" are
  // accepted, and a single object serves as well as a list.
  struct Case {
    const char* body;
    std::vector<std::string> calls;
    // Null marks the cases that must end in the message, where no record arrives to compare.
    const char* id;
  } cases[] = {
      {R"({"count":2,"video":[{"id":"a"},{"id":"b"}]})", {"video"}, "a"},
      {R"({"count":"1","video":{"id":"single"}})", {"video"}, "single"},
      {R"({"count":"0","video":[{"id":"a"}]})", {"errorMessage"}, nullptr},
      {R"({"video":[{"id":"a"}]})", {"errorMessage"}, nullptr},
      {R"({"count":-3})", {"errorMessage"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    recorder_->calls.clear();
    services().setFault("/videos", {backend::Fault::Body, 0, 0, c.body});
    model_->makeVideoRequest("a");
    ASSERT_TRUE(runUntil([&] { return answered(); }));
    EXPECT_EQ(recorder_->calls, c.calls);
    // The recorder's video may still be that of an earlier case, so it is compared only when this
    // case expects a record.
    if (c.id) EXPECT_EQ(recorder_->video["id"], c.id);
    else EXPECT_EQ(recorder_->message, "Error with video has occured on the client side");
  }
  // The served record of a tile of the layouts.
  services().clearFaults();
  // Drops the requests of the table above, so that at(0) further down is the request for the
  // served record.
  services().clearRequests();
  recorder_->calls.clear();
  model_->makeVideoRequest("v-1001-101");
  ASSERT_TRUE(runUntil([&] { return answered(); }));
  ASSERT_EQ(recorder_->calls, std::vector<std::string>{"video"});
  // Feeds the raw reply through the model that reads video records, so this part checks that the
  // served data and that reader agree.
  auto served = VideoModel::initWithDictionary(recorder_->video);
  EXPECT_EQ(served->videoId(), "v-1001-101");
  EXPECT_EQ(served->accessLevel(), "0");
  // Three ad breaks and the end card's cue.
  ASSERT_EQ(served->adCues().size(), 4u);
  EXPECT_EQ(std::count_if(served->adCues().begin(), served->adCues().end(),
                          [](const auto& cue) { return cue->type() == AdGroupTypeEndCard; }),
            1);
  auto request = requestsTo("/videos").at(0);
  EXPECT_EQ(request.query.find("video")->second, "v-1001-101");
  EXPECT_EQ(request.query.find("start")->second, "0");
  EXPECT_EQ(request.query.find("limit")->second, "100");
}

TEST_F(VideoChannelDataModelTest, ChannelReplyGoesToTheChannelHandlerOrToDataReady) {
  model_->makeChannelsRequest();
  ASSERT_TRUE(runUntil([&] { return answered(); }));
  // The recorder declines the channel at first, so the reply falls through to the data-ready
  // callback under the id of the channels request, 6.
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"dataReady:6"});
  EXPECT_TRUE(recorder_->channel.contains("channels")) << "the whole reply";
  recorder_->calls.clear();
  // From here on the handler accepts. The single "channel" entry expected below shows that an
  // accepted reply does not reach data-ready as well.
  recorder_->takesChannel = true;
  model_->makeRequesFor(RequestId::kChannels);
  model_->makeRequesFor(99);  // sends nothing
  ASSERT_TRUE(runUntil([&] { return answered(); }));
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"channel"});
  // Counts both channel requests of this test, one from each half. The unknown id 99 added none.
  EXPECT_EQ(requestsTo("/channels").size(), 2u);
}

// Every route of the model: a server error, an empty or malformed body, a dropped connection, and replies
// that parse as JSON but not as the record end in the failure callback of that request, and in nothing else.
TEST_F(VideoChannelDataModelTest, FaultsAndUnreadableRepliesEndInTheFailureCallback) {
  // Counts the parsing-error notifications of the current run. It is set back to 0 for each pair
  // of route and fault.
  int parsingErrors = 0;
  auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
      kServiceParsingError, nullptr, [&](const platform::Notification&) { ++parsingErrors; });
  // One way to ask the model: the path on which the fault is set, the id the failure must carry,
  // and the call itself. Both entitlement forms share a path and an id but are built by different
  // methods.
  struct Route {
    const char* path;
    ServiceRequestId id;
    std::function<void()> request;
  } routes[] = {
      {"/entitlement", RequestId::kEntitlement, [&] { model_->makeAuthEntitlementRequestForVODIsAirplay(record("v-1001-101", "0"), false); }},
      {"/entitlement", RequestId::kEntitlement, [&] { model_->makeAuthEntitlementRequestForLive(); }},
      {"/videos", RequestId::kVideo, [&] { model_->makeVideoRequest("v-1001-101"); }},
  };
  // Each of the seven faults is tried on each of the three routes, 21 runs in all. The last two
  // bodies hold a broken part for both services, so one text suits every route. Their count is 1
  // because a count of 0 would end in the unavailable message and not in a failure.
  struct Fault {
    backend::Fault fault;
    // Marks the replies for which the parser's own error and one parsing notification are
    // expected. For the others only the callback and the request id are checked.
    bool unreadable;  // answered 200 with something that is not the record
  } faults[] = {{{backend::Fault::Status, 500}, false},
                {{backend::Fault::Empty}, false},
                {{backend::Fault::Malformed}, false},
                {{backend::Fault::Drop}, false},
                {{backend::Fault::Body, 0, 0, "[1,2]"}, true},
                {{backend::Fault::Body, 0, 0, R"({"entitlement":{"uplynk":"text"},"count":1,"video":[]})"}, true},
                {{backend::Fault::Body, 0, 0, R"({"entitlement":{"errors":{"error":{"code":1}}},"count":1,"video":"x"})"}, true}};
  for (const auto& route : routes) {
    for (const auto& f : faults) {
      SCOPED_TRACE(std::string(route.path) + " fault " + std::to_string(static_cast<int>(f.fault.kind)) + " " + f.fault.body);
      recorder_->calls.clear();
      parsingErrors = 0;
      // Removes the fault of the previous run first, so that a single one is in force even when
      // the route changes to another path.
      services().clearFaults();
      services().setFault(route.path, f.fault);
      route.request();
      ASSERT_TRUE(runUntil([&] { return answered(); }, 10)) << "nothing answered";
      // The condition is never true, so this simply runs the loop a little longer. A second
      // callback for the same request would show up in calls and fail the next check.
      runUntil([] { return false; }, 0.05);
      EXPECT_EQ(recorder_->calls, std::vector<std::string>{"failed"});
      EXPECT_EQ(recorder_->failedId, route.id);
      if (f.unreadable) {
        EXPECT_EQ(recorder_->error.domain, "com.Zelvor.Parser.ErrorDomain");
        EXPECT_EQ(recorder_->error.code, 3840);
        // Exactly one: an unreadable reply must be reported, and must not be reported twice.
        EXPECT_EQ(parsingErrors, 1);
      }
    }
  }
  // Ends the observer's hold on the local counter, which it captured by reference.
  platform::NotificationCenter::defaultCenter()->removeObserver(token);
}

}  // namespace
