// The cast service's connection-state transitions (as a table), the receiver-state mapping of the poll,
// the captions message, the custom channel's record and the receiver media.

#include "cast/core/ChromecastService.h"
#include "platform/cast/CastErrors.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/ZelvorTest.h"

#include <functional>

namespace {

// Turns each delegate call into a short text in one list, so a test can compare which calls came
// and in what order. The state is written as its number; volume and captions calls leave out their
// value.
struct ServiceRecorder : ChromecastServiceDelegate {
  std::vector<std::string> calls;
  void chromecastServiceDidDetectFirstDevice(ChromecastService&) override { calls.push_back("first"); }
  void chromecastServiceDidChangeConnectionState(ChromecastService&, ChromecastConnectionState s) override {
    calls.push_back("state " + std::to_string(s));
  }
  void chromecastServiceDidChangeDeviceVolume(ChromecastService&, double) override { calls.push_back("volume"); }
  void chromecastServiceDidChangeClosedCaptionEnabled(ChromecastService&, bool) override { calls.push_back("cc"); }
};

cast::Device device(const char* id) { return {id, std::string("TV ") + id, "model", "127.0.0.1", 1}; }

// Gives each test a service with a delegate recorder and a log of the four notifications. Tests
// call the controllers' entry points by hand, in place of a receiver on the network.
class ChromecastServiceTest : public ZelvorTest {
 public:  // the table's actions reach the fixture
  void SetUp() override {
    ZelvorTest::SetUp();
    // Set before make(), because discovery begins as soon as the service exists.
    ChromecastClientOptions::shared().scanner.dnsSd = false;
    service_ = ChromecastService::make();
    service_->setDelegate(recorder_);
    auto center = platform::NotificationCenter::defaultCenter();
    // Each observer appends to the same list, which makes the order between different
    // notifications checkable, not just their number.
    auto record = [this](const char* name, std::function<std::string(const platform::Notification&)> text) {
      tokens_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
          name, nullptr, [this, text](const platform::Notification& n) { posted_.push_back(text(n)); }));
    };
    record(kChromecastDidChangeStateNotification,
           [](const platform::Notification& n) { return "state " + n.userInfo[kChromecastState].dump(); });
    record(kChromecastDidChangePlayerStateNotification,
           [](const platform::Notification& n) { return "player " + n.userInfo[kChromecastPlayerState].dump(); });
    record(kChromecastChangeDeviceListNotification, [](const platform::Notification& n) {
      auto p = chromecastPayload(n);
      return "devices " + std::to_string(p ? p->deviceList.size() : 0);
    });
    record(kChromecastErrorDetectedNotification, [](const platform::Notification& n) {
      auto p = chromecastPayload(n);
      return "error " + std::to_string(p && p->error ? p->error->code : 0);
    });
  }
  void TearDown() override {
    // The observers capture this, so they must be gone before the fixture is. Removing them ahead
    // of the service also keeps its shutdown out of the log.
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    service_.reset();
    ZelvorTest::TearDown();
  }
  ChromecastConnectionController& controller() { return *service_->connectionController(); }
  // Brings the service to a state with the given receivers, the first being the current one for 0, 1, 2.
  void arrange(ChromecastConnectionState state, std::vector<const char*> receivers) {
    for (auto id : receivers) controller().addDeviceToTheListIfNeeded(device(id));
    // Connected, Connecting and Casting are 0, 1 and 2, so one comparison selects the states that
    // need a current receiver; the list must not be empty for them. States 3 and 4 follow from the
    // receiver list alone.
    if (state <= ChromecastConnectionStateCasting) {
      controller().setChromecastSessionWithDevice(ChromecastDevice::initWithDevice(device(receivers[0])));
      controller().setChromecastSessionId(std::string("session-1"));
      // Walks through the states in turn, so Casting is reached by way of 1, 0 and then 2.
      controller().statusDidChange(ChromecastConnectionStateConnecting);
      if (state != ChromecastConnectionStateConnecting) controller().statusDidChange(ChromecastConnectionStateConnected);
      if (state == ChromecastConnectionStateCasting) controller().statusDidChange(ChromecastConnectionStateCasting);
    }
    ASSERT_EQ(service_->connectionState(), state);
    // Drops what the preparation itself produced, leaving the effects of the action under test.
    recorder_->calls.clear();
    posted_.clear();
  }
  // Enters at the service's callback and bypasses the media controller's poll. Without media the
  // pointer is null, so the service skips the channel hand-over.
  void playerReport(ChromecastPlayerState p, bool withMedia = true) {
    auto media = withMedia ? std::make_shared<ChromecastMedia>() : nullptr;
    service_->chromecastMediaControllerDidChangePlayerStateChromecastMedia(*service_->mediaController(), p, media);
  }
  // Plays the part of the device layer reporting a failed receiver. The default A is the current
  // one in these tests; "B" stands for an error on a receiver that is not in use.
  void error(long code, const char* id = "A") {
    controller().deviceDisconnectedWithErrorDevice(cast::castError(code, "test"), device(id));
  }

  std::shared_ptr<ChromecastService> service_;
  // The fixture must own the recorder, since the service keeps just a weak pointer to its
  // delegate.
  std::shared_ptr<ServiceRecorder> recorder_ = std::make_shared<ServiceRecorder>();
  std::vector<std::string> posted_;
  std::vector<platform::ObserverToken> tokens_;
};

// Runs a table of events, each from a prepared state, and checks the resulting state, the delegate
// calls and the notifications. The connection numbers are 0 Connected, 1 Connecting, 2 Casting, 3
// Disconnected and 4 NoDevices; the player numbers are 0 Idle, 1 Stopped, 2 Unknown, 3 Playing and
// 5 Paused.
TEST_F(ChromecastServiceTest, ConnectionStateTransitions) {
  using S = std::vector<std::string>;
  // Example, the first row: finding A moves 4 to 3, which calls "first" and posts "state 3"; then
  // come "devices 1" and a second "state 3". That second report is 3 to 3, so it posts but makes
  // no delegate call.
  struct Case {
    const char* event;
    ChromecastConnectionState from;
    std::vector<const char*> receivers;
    std::function<void(ChromecastServiceTest&)> act;
    ChromecastConnectionState to;
    S delegateCalls;
    S notifications;
  } cases[] = {
      {"first receiver found", 4, {}, [](auto& t) { t.controller().addDeviceToTheListIfNeeded(device("A")); }, 3,
       {"first"}, {"state 3", "devices 1", "state 3"}},
      {"another receiver found", 3, {"A"}, [](auto& t) { t.controller().addDeviceToTheListIfNeeded(device("B")); }, 3,
       {}, {"devices 2", "state 3"}},
      {"a receiver lost, others remain", 3, {"A", "B"}, [](auto& t) { t.controller().deviceDidGoOffline(device("B")); },
       3, {}, {"devices 1", "state 3"}},
      {"the last receiver lost while casting", 2, {"A"}, [](auto& t) { t.controller().deviceDidGoOffline(device("A")); },
       4, {}, {"state 4"}},
      {"connect without a device", 3, {"A"}, [](auto& t) { t.service_->connectDevice(nullptr); }, 4, {}, {"state 4"}},
      {"connect with a device", 3, {"A"},
       [](auto& t) { t.service_->connectDevice(ChromecastDevice::initWithDevice(device("A"))); }, 1, {}, {"state 1"}},
      {"receiver application connected", 1, {"A"},
       [](auto& t) {
         // Connecting again from Connecting makes no delegate call, so just the posted list needs
         // clearing before the step being tested.
         t.service_->connectDevice(ChromecastDevice::initWithDevice(device("A")));
         t.posted_.clear();
         t.controller().deviceManagerDidConnectToApplication(*t.controller().deviceManager(), "session-2");
       },
       0, {"state 0"}, {"state 0"}},
      {"the receiver reports playing", 0, {"A"}, [](auto& t) { t.playerReport(3); }, 2, {}, {"state 2", "player 3"}},
      {"the receiver reports paused while idle", 0, {"A"}, [](auto& t) { t.playerReport(5); }, 2, {},
       {"state 2", "player 5"}},
      {"paused while casting changes nothing", 2, {"A"}, [](auto& t) { t.playerReport(5); }, 2, {}, {"player 5"}},
      {"the receiver reports idle", 2, {"A"}, [](auto& t) { t.playerReport(0, false); }, 0, {},
       {"state 0", "player 0"}},
      {"the user stops casting", 2, {"A"}, [](auto& t) { t.service_->changePlayerState(1); }, 0, {},
       {"player 1", "state 0"}},
      {"disconnect while casting", 2, {"A"}, [](auto& t) { t.service_->disconnectDevice(); }, 3, {"state 3"},
       {"state 3", "player 1"}},
      {"error 5", 0, {"A"}, [](auto& t) { t.error(cast::kErrorClosedByReceiver); }, 3, {"state 3"}, {"state 3"}},
      {"error 92", 2, {"A"}, [](auto& t) { t.error(cast::kErrorApplicationStopped); }, 3, {"state 3"}, {"state 3"}},
      {"error 21 while connecting", 1, {"A"}, [](auto& t) { t.error(cast::kErrorApplicationNotRunning); }, 3,
       {"state 3"}, {"state 3"}},
      {"error 1 on the current receiver, another remains", 0, {"A", "B"},
       [](auto& t) { t.error(cast::kErrorConnectionLost); }, 3, {"state 3"},
       {"error 1", "state 3", "devices 1", "state 3"}},
      {"error 1 removes the last receiver", 0, {"A"}, [](auto& t) { t.error(cast::kErrorConnectionLost); }, 4,
       {"state 3"}, {"error 1", "state 3", "state 4"}},
      {"error 2 on the current receiver", 0, {"A"}, [](auto& t) { t.error(cast::kErrorReceiverFault); }, 3,
       {"state 3"}, {"error 2", "state 3", "devices 1", "state 3"}},
      {"error 1 on another receiver", 0, {"A", "B"}, [](auto& t) { t.error(cast::kErrorConnectionLost, "B"); }, 0, {},
       {"error 1", "devices 2"}},
      {"player unknown while disconnected stops first", 3, {"A"}, [](auto& t) { t.playerReport(2, false); }, 3, {},
       {"player 1", "player 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    // Rebuilds the service before each row. TearDown comes first because the framework has already
    // run SetUp once; its final TearDown matches the last SetUp made here.
    TearDown();
    SetUp();
    arrange(c.from, c.receivers);
    c.act(*this);
    EXPECT_EQ(service_->connectionState(), c.to);
    EXPECT_EQ(recorder_->calls, c.delegateCalls);
    EXPECT_EQ(posted_, c.notifications);
  }
}

TEST_F(ChromecastServiceTest, StoredIdsDecideWhetherAReceiverIsRejoined) {
  auto defaults = platform::UserDefaults::standardUserDefaults();
  // Error 2 forgets the receiver and its session; error 1 keeps both, so the receiver is rejoined when seen.
  arrange(0, {"A"});
  error(cast::kErrorReceiverFault);
  EXPECT_EQ(defaults->stringForKey("ChromecastDeviceId").value_or("?"), "");
  EXPECT_EQ(defaults->stringForKey("ChromecastSessionId").value_or("?"), "");

  TearDown();
  SetUp();
  defaults = platform::UserDefaults::standardUserDefaults();
  arrange(0, {"A", "B"});
  error(cast::kErrorConnectionLost);
  EXPECT_EQ(defaults->stringForKey("ChromecastDeviceId"), "A");
  EXPECT_EQ(defaults->stringForKey("ChromecastSessionId"), "session-1");
  posted_.clear();
  // B is the one receiver still listed after the error on A, so its leaving empties the list
  // before A returns.
  controller().deviceDidGoOffline(device("B"));
  controller().addDeviceToTheListIfNeeded(device("A"));  // seen again: connects without the user
  EXPECT_EQ(service_->connectionState(), ChromecastConnectionStateConnecting);

  // A receiver found while connected and idle is never connected to on its own.
  TearDown();
  SetUp();
  arrange(0, {"B"});
  // Marks A as the remembered receiver while B is connected: the id would match for a rejoin, but
  // the running connection must stay as it is.
  controller().setChromecastDeviceIdConnected("A");
  controller().addDeviceToTheListIfNeeded(device("A"));
  EXPECT_EQ(service_->connectionState(), ChromecastConnectionStateConnected);
}

// Covers the state guards of two methods: loadMediaToReceiver() acts in state 0 but not in 3, and
// currentVideoId() stays unset in 0.
TEST_F(ChromecastServiceTest, LoadsOnlyWhileConnectedAndVideoIdOnlyWhileCasting) {
  // Its manifest carries id 42, so the unset video id at the end comes from the connection state
  // and not from the media.
  auto media = ChromecastReceiverMedia::
      initWithVideoThumbnailDataImageDataTitleSubtitleMimeTypeStartTimeAutoPlayPlaymanifestDataAnalyticDataLiveStream(
          "http://127.0.0.1/v.m3u8", nullptr, nullptr, "Show", "Episode", "video/mp4", 0, true,
          {{"playmanifest", {{"video", {{"@id", "42"}}}}}}, nullptr, false);
  arrange(3, {"A"});
  service_->loadMediaToReceiver(media);
  EXPECT_FALSE(service_->mediaController()->receiverMedia());
  TearDown();
  SetUp();
  arrange(0, {"A"});
  service_->loadMediaToReceiver(media);
  EXPECT_EQ(service_->mediaController()->receiverMedia(), media);
  EXPECT_EQ(service_->currentVideoId(), std::nullopt);
}

// --- the poll's mapping of the receiver's player state ----------------------------------------------------

struct MediaRecorder : ChromecastMediaControllerDelegate {
  std::vector<std::pair<ChromecastPlayerState, std::shared_ptr<ChromecastMedia>>> reports;
  void chromecastMediaControllerDidChangePlayerStateChromecastMedia(ChromecastMediaController&, ChromecastPlayerState s,
                                                                    const std::shared_ptr<ChromecastMedia>& m) override {
    reports.emplace_back(s, m);
  }
};

// Feeds one receiver status to a standalone media controller, polls once and checks the reported
// state. Playing and paused come with a media record; idle, buffering, loading and a missing
// status do not.
TEST_F(ChromecastServiceTest, PollMapsTheReceiverPlayerState) {
  struct Case {
    const char* receiverState;  // nullptr: no media status
    // With the mark set, PLAYING is reported as 4, the same as BUFFERING and LOADING, and without
    // a record.
    bool loading;
    // The object with an id turns the video id into "live"; the text and the empty array, though
    // present in the manifest, leave it at 42.
    platform::Value channel;
    ChromecastPlayerState reported;
    bool record;
    const char* videoId;
  } cases[] = {
      {nullptr, false, nullptr, 2, false, ""},
      {"IDLE", false, nullptr, 0, false, ""},
      {"PLAYING", true, nullptr, 4, false, ""},
      {"PLAYING", false, "", 3, true, "42"},
      {"PLAYING", false, platform::Value::array(), 3, true, "42"},
      {"PLAYING", false, {{"@id", "ch"}}, 3, true, "live"},
      {"PAUSED", false, nullptr, 5, true, "42"},
      {"BUFFERING", false, nullptr, 4, false, ""},
      {"LOADING", false, nullptr, 4, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.receiverState ? c.receiverState : "no status");
    // A new controller per row, so no status or loading mark carries over. The recorder takes the
    // service's place as delegate, which keeps the connection state out of the test.
    auto controller = std::make_shared<ChromecastMediaController>();
    auto recorder = std::make_shared<MediaRecorder>();
    controller->setDelegate(recorder);
    controller->setIsLoadingCastData(c.loading);
    if (c.receiverState) {
      platform::Value pm{{"video", {{"@id", "42"}}}};
      if (!c.channel.is_null()) pm["channel"] = c.channel;
      platform::Value media{{"contentId", "x"},
                            {"metadata", {{"metadataType", 2}, {"title", "Ep"}, {"seriesTitle", "Show"},
                                          {"images", {{{"url", "http://i/1.png"}}}}}},
                            {"duration", 60},
                            {"customData", {{"playmanifest", pm}}}};
      platform::Value status{{"type", "MEDIA_STATUS"},
                             {"status", {{{"mediaSessionId", 1}, {"playerState", c.receiverState}, {"currentTime", 12.5},
                                          {"media", media}}}}};
      // Sent as text, so the channel's parsing is tested along with the mapping.
      controller->mediaControlChannel()->didReceiveTextMessage(status.dump());
      controller->setIsLoadingCastData(c.loading);  // the status carried custom data, which clears the mark
    }
    controller->monitoringProgress();
    // Asserted because the checks below index the first report; it also shows that one poll gives
    // one report.
    ASSERT_EQ(recorder->reports.size(), 1u);
    EXPECT_EQ(recorder->reports[0].first, c.reported);
    ASSERT_EQ(bool(recorder->reports[0].second), c.record);
    if (c.record) {
      auto& m = *recorder->reports[0].second;
      EXPECT_EQ(m.videoId().value_or(""), c.videoId);
      // The roles change here: the series title "Show" becomes the title, and the episode title
      // "Ep" the subtitle.
      EXPECT_EQ(m.title, "Show");
      EXPECT_EQ(m.subTitle, "Ep");
      EXPECT_EQ(m.imageURL, "http://i/1.png");
      EXPECT_DOUBLE_EQ(m.streamDuration, 60);
      EXPECT_EQ(controller->currentMedia(), recorder->reports[0].second);
    }
  }
}

TEST(ChromecastCaptionsTest, MessageFromTheCaptionAppearance) {
  CaptionAppearance a;
  // Half of 255 is 127.5 and is cut to 127. The opacity 0.75 is written with one decimal as 0.8,
  // the size 0.5 as 50% and the radius 4 as 4.00px.
  a.background = {0.5, 0.5, 0.5};
  a.backgroundOpacity = 0.75;
  a.relativeCharacterSize = 0.5;
  a.windowCornerRadius = 4;
  a.edgeStyle = CaptionAppearance::DropShadow;
  a.fontName = "Mono";
  // The style is found by looking up the font name in this list. "Mono" stands in two places, and
  // the message must still carry one style for it.
  a.styleFontNames = {"Sans", "Mono", "Serif", "Mono", "", "", "", ""};
  auto m = chromecastCaptionsMessage(true, a);
  // Comparing the whole text also fixes the key order and the number formats. The text and window
  // colours are not set above, so they come from the appearance's defaults.
  const std::string expected =
      R"J({"captions":{"enabled":true,"options":{"textColor":"rgba(255, 255, 255, 1.0)","textSize":"50%",)J"
      R"J("textEdgeStyle":"DROP_SHADOW","textFontStyle":"MONOSPACED_WITHOUT_SERIF",)J"
      R"J("textBackgroundColor":"rgba(127, 127, 127, 0.8)","windowBorderRadius":"4.00px",)J"
      R"J("windowColor":"rgba(0, 0, 0, 0.0)"}}})J";
  EXPECT_EQ(m.dump(), expected);
  // "Sans" in the first place and a name that is not in the list both give DEFAULT; a size of 1.5
  // becomes 150%.
  struct Case {
    CaptionAppearance::Edge edge;
    double size;
    std::string font;
    const char *edgeText, *sizeText, *style;
  } cases[] = {
      {CaptionAppearance::None, 1.5, "", "", "150%", "DEFAULT"},
      {CaptionAppearance::Undefined, 1, "Unknown", "", "100%", "DEFAULT"},
      {CaptionAppearance::Raised, 1, "Sans", "RAISED", "100%", "DEFAULT"},
  };
  for (const auto& c : cases) {
    a.edgeStyle = c.edge;
    a.relativeCharacterSize = c.size;
    a.fontName = c.font;
    // The options are filled in even when captions are switched off.
    auto o = chromecastCaptionsMessage(false, a)["captions"]["options"];
    EXPECT_EQ(o["textEdgeStyle"], c.edgeText);
    EXPECT_EQ(o["textSize"], c.sizeText);
    EXPECT_EQ(o["textFontStyle"], c.style);
  }
}

struct CaptionsRecorder : ChromecastChannelControllerDelegate {
  std::vector<bool> calls;
  void chromecastChannelControllerDidReceiveCCEnabledMessage(ChromecastChannelController&, bool e) override {
    calls.push_back(e);
  }
};

TEST_F(ChromecastServiceTest, CustomChannelMessages) {
  struct Case {
    const char* message;
    // Unset after text that is not JSON, whereas each message here that parses leaves a value.
    std::optional<std::string> ip;
    // The texts "false" and "0" deny; "true", "yes" and the number 1 allow. Without a geolocation
    // it stays false.
    bool allowed;
    // A captions object without "enabled" counts as false and still makes one call; a message
    // without captions makes none.
    std::vector<bool> captions;
  } cases[] = {
      {R"({"geolocation":{"@device":"tv","user":{"@id":"u1","@allowed":"true","ip":"10.0.0.7"}}})", "10.0.0.7", true, {}},
      {R"({"captions":{"enabled":true}})", "", false, {true}},
      {R"({"geolocation":{"user":{"@allowed":"false"}}})", "", false, {}},
      {R"({"geolocation":{"user":{"@allowed":"0"}}})", "", false, {}},
      {R"({"geolocation":{"user":{"@allowed":1}}})", "", true, {}},
      {R"({"geolocation":{"user":{"@allowed":"yes"}},"captions":{}})", "", true, {false}},
      {"not json", std::nullopt, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto channel = std::make_shared<ChromecastChannelController>();
    auto recorder = std::make_shared<CaptionsRecorder>();
    channel->setDelegate(recorder);
    channel->didReceiveTextMessage(c.message);
    EXPECT_EQ(channel->channelIP(), c.ip);
    EXPECT_EQ(channel->channelDataModel()->userAllowed, c.allowed);
    EXPECT_EQ(recorder->calls, c.captions);
  }
}

TEST(ChromecastReceiverMediaTest, MetadataDurationAndCustomData) {
  // The second image is the same in each case, with its width as text and its height as a number,
  // so both readings of a size are used.
  auto make = [](std::optional<std::string> title, std::optional<std::string> subtitle, platform::Value thumb,
                 platform::Value manifest, platform::Value analytics, bool live) {
    return ChromecastReceiverMedia::
        initWithVideoThumbnailDataImageDataTitleSubtitleMimeTypeStartTimeAutoPlayPlaymanifestDataAnalyticDataLiveStream(
            "http://h/s.m3u8", thumb, {{"value", "http://h/big.png"}, {"width", "1280"}, {"height", 720}}, title,
            subtitle, "video/mp4", 0, true, manifest, analytics, live);
  };
  // The duration is text, as the manifest may give it. 0.5 is exact in binary, so going through a
  // float does not disturb the comparison as double.
  platform::Value manifest{{"playmanifest", {{"video", {{"@id", "v9"}, {"duration", {{"$", "0.5"}}}}}}}};
  struct Case {
    const char* name;
    std::shared_ptr<ChromecastReceiverMedia> media;
    std::optional<std::string> title, seriesTitle, videoId;
    // Two when a thumbnail record is given, one when it is null, since make() supplies the second
    // image itself.
    std::size_t images;
    double duration;
    std::vector<std::string> customKeys;
  } cases[] = {
      {"show and episode", make("A", "B", {{"value", "t"}}, manifest, {{"a", 1}}, false), "B", "A", "v9", 2, 0.5,
       {"analytics", "playmanifest"}},
      {"show alone", make("A", std::nullopt, nullptr, manifest, nullptr, false), "A", "A", "v9", 1, 0.5, {"playmanifest"}},
      {"episode alone", make(std::nullopt, "B", nullptr, nullptr, {{"a", 1}}, false), "B", std::nullopt, std::nullopt, 1,
       0, {"analytics"}},
      {"live", make("Ch", "You are watching live tv", nullptr, {{"playmanifest", {{"channel", "c"}}}}, nullptr, true),
       "You are watching live tv", "Ch", "live", 1, 0, {"playmanifest"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(c.media->streamDuration(), 0);  // nothing computed before the metadata
    EXPECT_TRUE(c.media->customReceiverData().is_null());
    // Must come before the duration and custom data are checked, as this call computes them.
    const auto& md = c.media->mediaMetadata();
    EXPECT_EQ(md.title, c.title);
    EXPECT_EQ(md.seriesTitle, c.seriesTitle);
    EXPECT_EQ(c.media->videoId(), c.videoId);
    EXPECT_EQ(md.images.size(), c.images);
    // The thumbnail is added first, so the last image is the large one whether or not a thumbnail
    // exists.
    EXPECT_EQ(md.images.back().url, "http://h/big.png");
    EXPECT_EQ(md.images.back().width, 1280);
    EXPECT_DOUBLE_EQ(c.media->streamDuration(), c.duration);
    std::vector<std::string> keys;
    for (auto& [k, v] : c.media->customReceiverData().items()) keys.push_back(k);
    EXPECT_EQ(keys, c.customKeys);
  }
}

}  // namespace
