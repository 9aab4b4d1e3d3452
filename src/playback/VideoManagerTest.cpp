// The playback facade: quality settings, the provider list, the sign-in notifications with the
// "Authorization Error" alert, and the analytics record of a cast video.

#include "config/AppSettings.h"
#include "platform/clients/Monitoring.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "playback/PlaybackTest.h"
#include "playback/VideoManager.h"
#include "shell/UniversalAlert.h"
#include "signin/SignInNotifications.h"

#include <thread>

namespace {

using platform::Value;

// Fixture that records four of the facade's notifications in the order they arrive. Tests compare
// the whole list of names, so an extra, missing or swapped notification fails them.
class VideoManagerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    for (const char* name : {kAdobePassTokenComplete, kAdobePassCloseVideoPlayer, kAdobePassDismissVOD, kDistributorSet}) {
      // The block holds a bare pointer to the fixture, so TearDown has to remove these observers
      // before the fixture goes away.
      tokens_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
          name, nullptr, [this](const platform::Notification& n) { posted_.push_back(n); }));
    }
  }
  void TearDown() override {
    // Observers go first, so what the tap below may post is not recorded. The tap clears an alert
    // that a test left up, for example after a failed assertion, which would otherwise stand in
    // the way of the next test's alert.
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    if (auto alert = UniversalAlert::visibleAlert()) alert->tapAction(alert->actions()[0]);
    advance(1);
    PlaybackTest::TearDown();
  }
  std::vector<std::string> postedNames() const {
    std::vector<std::string> out;
    for (const auto& n : posted_) out.push_back(n.name);
    return out;
  }
  std::vector<platform::ObserverToken> tokens_;
  // Whole notifications are kept rather than names, because some tests also read the userInfo of a
  // given position.
  std::vector<platform::Notification> posted_;
};

TEST_F(VideoManagerTest, QualityDefaultsStoredValuesAndNames) {
  auto video = VideoManager::instance();
  EXPECT_EQ(video->getVideoQualityWifi(), 2);
  EXPECT_EQ(video->getVideoQualityCell(), 3);
  EXPECT_EQ(video->getImageQualityWifi(), 2);
  EXPECT_EQ(video->getImageQualityCell(), 1);
  // Zero is a real quality here: the getter has to return 0 afterwards and not take it for "unset"
  // and fall back to the default 3.
  video->setVideoQualityCell(0);
  EXPECT_EQ(AppSettings::valueForKey("VIDEO_QUALITY_CELL"), "0") << "stored as decimal text";
  EXPECT_EQ(video->getVideoQualityCell(), 0);
  // Matching is exact and case-sensitive: "high" gives 2, while "High", the empty name and an
  // unknown word each give 3.
  for (auto [name, value] : std::vector<std::pair<std::string, long>>{
           {"high", 2}, {"medium", 1}, {"low", 0}, {"High", 3}, {"", 3}, {"none", 3}}) {
    EXPECT_EQ(VideoManager::qualityTypeFromString(name), value) << name;
  }
  // Types 0 to 3 have their own codes. A number on either side of that range, such as -1 or 9,
  // gets "sf", the same code as type 1.
  for (auto [type, code] : std::vector<std::pair<long, std::string>>{{0, "lf"}, {1, "sf"}, {2, "mp"}, {3, "es"}, {-1, "sf"}, {9, "sf"}}) {
    EXPECT_EQ(VideoManager::getStringForVideoType(type), code) << type;
  }
}

TEST_F(VideoManagerTest, ProviderListKeepsReplyOrderRepostsTheSignedInProviderAndNarrowsToSupportedIds) {
  auto video = VideoManager::instance();
  // The provider is selected before the list is asked for, so the single kDistributorSet expected
  // below comes from the list's arrival, with the selected provider's "@id" in its userInfo.
  video->setCurrentSelectedProvider("SkyLink");
  video->requestChannelsData();
  ASSERT_TRUE(runUntil([&] { return video->distributors().size() == 20; }));
  advance(0);
  std::vector<std::string> ids;
  for (const auto& d : video->distributors()) ids.push_back(d->distributorId.value_or(""));
  // Fatal on purpose: ids[1] and ids[3] are read below and would be out of range in a shorter
  // list.
  ASSERT_EQ(ids.size(), 20u);
  ASSERT_EQ(postedNames(), std::vector<std::string>{kDistributorSet});
  EXPECT_EQ(posted_[0].userInfo.value("@id", ""), video->currentSelectedProvider());

  // The ids are given as 3, unknown, 1 and the result is 1, 3, so the order of the argument has no
  // effect and an id that matches no provider adds no entry.
  video->narrowDistributorsToSupportedIds({ids[3], "Unknown", ids[1]});
  ASSERT_EQ(video->distributors().size(), 2u);
  EXPECT_EQ(video->distributors()[0]->distributorId, ids[1]) << "reply order is kept";
  EXPECT_EQ(video->distributors()[1]->distributorId, ids[3]);
  video->narrowDistributorsToSupportedIds({});
  EXPECT_EQ(video->distributors().size(), 2u) << "an empty answer keeps the list";
}

// A channel reply without a channel or a provider reply without a provider still goes on with start-up: the
// provider list is asked for, then the layout (only the missing providers are reported as unreadable).
TEST_F(VideoManagerTest, AReplyWithoutAChannelOrAProviderStillGoesOnWithStartUp) {
  struct Case {
    const char* name;
    const char* channels;  // nullptr: the served reply
    const char* providers;
    bool parsingError;
  } cases[] = {
      {"no channel", R"({"channels":{}})", nullptr, false},
      {"no provider", nullptr, R"({"distributors":{}})", true},
      {"neither", R"({"channels":{"channel":null}})", R"({"distributors":{"distributor":[]}})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh start-up. A facade left from the case before would already hold its
    // channel and perhaps a provider list, and the checks below could pass without new work.
    platform::Singletons::resetForTesting();
    // The wait below ends at the first "/layout" request, so one left from the previous case would
    // end it at once.
    services().clearRequests();
    // A default Fault puts the served reply back. The second case depends on this, because the
    // first has replaced the "/channels" body.
    services().setFault("/channels", c.channels ? backend::Fault{backend::Fault::Body, 0, 0, c.channels} : backend::Fault{});
    services().setFault("/distributors",
                        c.providers ? backend::Fault{backend::Fault::Body, 0, 0, c.providers} : backend::Fault{});
    int parsingErrors = 0;
    // The block counts into a local variable by reference, so the observer is removed at the end
    // of the same pass of the loop.
    auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kServiceParsingError, nullptr, [&](const platform::Notification&) { ++parsingErrors; });
    auto manager = ServiceCallManager::instance();
    // The manager is a new one after the reset, so it gets its configuration again before the
    // first request is made.
    manager->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
    auto video = VideoManager::instance();
    video->requestChannelsData();
    // The layout is asked for after the provider list, so once this wait ends the number of
    // "/distributors" requests can be checked.
    EXPECT_TRUE(runUntil([&] { return !requestsTo("/layout").empty(); })) << "start-up stopped";
    EXPECT_EQ(requestsTo("/distributors").size(), 1u);
    EXPECT_TRUE(video->isChannelReady());
    // Whether a parsing error was posted is what counts, not how often.
    EXPECT_EQ(parsingErrors > 0, c.parsingError);
    // The list is empty in just the two cases that replace the provider reply. With "no channel"
    // the served providers still arrive.
    EXPECT_EQ(video->distributors().empty(), c.providers != nullptr);
    platform::NotificationCenter::defaultCenter()->removeObserver(token);
  }
}

TEST_F(VideoManagerTest, TokenIsKeptAndAnnounced) {
  auto video = VideoManager::instance();
  // Posted on the test's own thread, the token is handled before post returns, so the checks
  // follow without turning the run loop.
  platform::NotificationCenter::defaultCenter()->post(kAdobePassSetToken, nullptr,
                                                      Value{{"token", "t-1"}, {"resourceId", "r-1"}});
  EXPECT_EQ(video->adobeAuthToken(), "t-1");
  EXPECT_EQ(video->adobeResource(), "r-1");
  EXPECT_EQ(postedNames(), std::vector<std::string>{kAdobePassTokenComplete});
}

// A token announced on another thread is taken to the main loop before the facade's fields change.
TEST_F(VideoManagerTest, TokenFromAnotherThreadIsHandledOnTheMainLoop) {
  auto video = VideoManager::instance();
  std::thread other([] {
    platform::NotificationCenter::defaultCenter()->post(kAdobePassSetToken, nullptr,
                                                        Value{{"token", "t-2"}, {"resourceId", "r-2"}});
  });
  // After the join the post has returned, yet the fields are still empty: the work is waiting for
  // the main loop, which has not turned since. runUntil below turns it.
  other.join();
  EXPECT_EQ(video->adobeAuthToken(), "");
  EXPECT_TRUE(posted_.empty());
  ASSERT_TRUE(runUntil([&] { return !posted_.empty(); }));
  EXPECT_EQ(video->adobeAuthToken(), "t-2");
  EXPECT_EQ(postedNames(), std::vector<std::string>{kAdobePassTokenComplete});
}

TEST_F(VideoManagerTest, AuthorizationErrorAlertAndDismissal) {
  struct Case {
    const char* description;  // nullptr: none given
    const char* message;
    std::vector<std::string> buttons;
    // Index into the alert's buttons: 0 is "OK", 1 is "More Info" where there is one.
    long tap;
    const char* moreInfo;  // the address posted, nullptr: none
  } cases[] = {
      {"Package lacks channel. See http://help.example/why?a=1", "Error 400-1: Package lacks channel. See ",
       {"OK", "More Info"}, 1, "http://help.example/why?a=1"},
      {"Package lacks channel. See https://help.example/", "Error 400-1: Package lacks channel. See ", {"OK", "More Info"}, 0, nullptr},
      {"Refused", "Error 400-1: Refused", {"OK"}, 0, nullptr},
      // Text that only begins like an address is no address: no "More Info", and nothing to open.
      {"Call us: httpfoo and more", "Error 400-1: Call us: httpfoo and more", {"OK"}, 0, nullptr},
      {"see http:// nothing", "Error 400-1: see http:// nothing", {"OK"}, 0, nullptr},
      {nullptr, "This video could not be authorized. Please check your TV provider subscription.", {"OK"}, 0, nullptr},
  };
  auto video = VideoManager::instance();
  // Set before the failures, because the monitoring record checked at the end must name this
  // video.
  video->setVideoId("v-9");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description ? c.description : "(none)");
    // The record runs on across the cases, while each one expects exactly its own two
    // notifications.
    posted_.clear();
    Value info{{"errorCode", "403"}};
    // For the last case the key is left out altogether, which is not the same input as an empty
    // description.
    if (c.description) info["errorDescription"] = c.description;
    platform::NotificationCenter::defaultCenter()->post(kAdobePassTokenFailed, nullptr, info);
    auto alert = UniversalAlert::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Authorization Error");
    EXPECT_EQ(alert->message(), c.message);
    std::vector<std::string> buttons;
    for (const auto& a : alert->actions()) buttons.push_back(a->title());
    EXPECT_EQ(buttons, c.buttons);
    // The player is told to close as soon as the alert is up. The dismissal is posted after a
    // button is tapped, since it depends on the choice made.
    EXPECT_EQ(postedNames(), std::vector<std::string>{kAdobePassCloseVideoPlayer});
    alert->tapAction(alert->actions()[c.tap]);
    // Fatal, because posted_[1] is read next.
    ASSERT_EQ(postedNames(), (std::vector<std::string>{kAdobePassCloseVideoPlayer, kAdobePassDismissVOD}));
    const Value& dismissal = posted_[1].userInfo;
    EXPECT_EQ(dismissal.value(kAdobePassFailureErrorDescriptionKey, ""), c.message);
    if (c.moreInfo) EXPECT_EQ(dismissal.value(kAdobePassFailureMoreInfoURLKey, ""), c.moreInfo);
    else EXPECT_FALSE(dismissal.contains(kAdobePassFailureMoreInfoURLKey));
  }
  auto events = clients::Monitoring::shared()->recordedEvents();
  ASSERT_FALSE(events.empty());
  // The monitoring event has its own code, "ERR-6000", different from both the posted "403" and
  // the "400-1" in the message.
  EXPECT_EQ(events.back().attributes.value("errorCode", ""), "ERR-6000");
  EXPECT_NE(events.back().attributes.value("errorMessage", "").find("videoId=v-9"), std::string::npos);
}

// With another alert on screen the failure's alert is not shown: the player is dismissed all the same.
TEST_F(VideoManagerTest, AuthorizationErrorUnderAnotherAlertStillDismissesThePlayer) {
  // Called for its effect: the facade has to exist before the failure is posted, or nobody would
  // be listening for it.
  VideoManager::instance();
  auto other = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "Other", "up first", "OK", std::nullopt, {}, nullptr);
  ASSERT_TRUE(other);
  platform::NotificationCenter::defaultCenter()->post(
      kAdobePassTokenFailed, nullptr, Value{{"errorCode", "403"}, {"errorDescription", "No. http://help.example/"}});
  EXPECT_EQ(UniversalAlert::visibleAlert(), other->alert());
  // The order is the reverse of the alert's path. No tap can be waited for, so the dismissal is
  // posted straight away and the close follows it.
  ASSERT_EQ(postedNames(), (std::vector<std::string>{kAdobePassDismissVOD, kAdobePassCloseVideoPlayer}));
  // The description is still split at the address, so the text ends in "No. " and the address is
  // dropped.
  EXPECT_EQ(posted_[0].userInfo.value(kAdobePassFailureErrorDescriptionKey, ""), "Error 400-1: No. ");
  EXPECT_FALSE(posted_[0].userInfo.contains(kAdobePassFailureMoreInfoURLKey)) << "nobody asked for more";
}

TEST_F(VideoManagerTest, CastAnalyticsRecordOfLiveAndOnDemandWithoutTheIdentityCookie) {
  auto video = VideoManager::instance();
  video->setCurrentDistributor(Value{{"@id", "NorthCable"}});
  video->requestChannelsData();
  // The live record takes its contentId from the current channel, which is there once the channel
  // reply has been read.
  ASSERT_TRUE(runUntil([&] { return video->isChannelReady(); }));
  // One manifest serves both records, so their differences come from the live flag alone: live
  // gives "lv" and the channel's id, on demand gives the manifest's own "sf" and "v-7".
  Value manifest = Value::parse(R"({"playmanifest":{"video":{"@id":"v-7","@type":"sf","@accesslevel":"1"}}})");

  Value live = video->buildChromecastAnalyticsDataLiveStream(manifest, true)["contextData"];
  EXPECT_EQ(live["live"], "1");
  EXPECT_EQ(live["gated"], "1");
  EXPECT_EQ(live["auth"], "1");
  EXPECT_EQ(live["contentType"], "lv");
  EXPECT_EQ(live["contentId"], video->currentChannel().value("@id", ""));
  EXPECT_EQ(live["mvpdId"], "NorthCable");

  Value vod = video->buildChromecastAnalyticsDataLiveStream(manifest, false)["contextData"];
  EXPECT_EQ(vod["live"], "0");
  EXPECT_EQ(vod["gated"], "1");
  EXPECT_EQ(vod["contentType"], "sf");
  EXPECT_EQ(vod["contentId"], "v-7");
  EXPECT_EQ(vod["osName"], "ios");
  EXPECT_EQ(vod["qa"], "0");
  EXPECT_FALSE(vod.contains("kvun")) << "the identity cookie never leaves the device";
  EXPECT_EQ(vod["mvpdUserId"], "") << "signed out";
  // The user id is looked up on each build: the same facade and manifest now give the new id
  // without another request.
  AppSettings::setAPUserId("nc-000101");
  EXPECT_EQ(video->buildChromecastAnalyticsDataLiveStream(manifest, false)["contextData"]["mvpdUserId"], "nc-000101")
      << "the provider's user id the sign-in client keeps";

  // The manifest is a number where an object is expected. The record is still built, with empty
  // text for what would have come from the manifest.
  Value empty = video->buildChromecastAnalyticsDataLiveStream(Value::parse(R"({"playmanifest":7})"), false)["contextData"];
  EXPECT_EQ(empty["contentId"], "");
  EXPECT_EQ(empty["gated"], "");
}

}  // namespace
