// The audience-measurement and attribution trackers: which hub events become which client calls, and the
// measurement client's start on the application's becoming active (against the in-process back end).
#include "analytics/ComscoreTracker.h"
#include "analytics/KochavaEventTracker.h"
#include "analytics/TrackingManager.h"
#include "platform/clients/AttributionClient.h"
#include "platform/clients/AudienceMeasurementClient.h"
#include "playback/PlaybackTest.h"
#include "playback/VideoManager.h"

namespace {

using platform::Value;

// Each test here drives the tracking hub and compares the queued events with an expected list, so
// both the order and the number of events are checked.
class AudienceAndAttributionTrackersTest : public PlaybackTest {
 protected:
  // The queue's store is waited for before the services base is cleared, and the base fixture is
  // torn down last, after both.
  void TearDown() override {
    clients::CollectorQueue::waitForStoreForTesting();
    clients::setLocalServicesBase(std::nullopt);
    PlaybackTest::TearDown();
  }
  // What the events queued by a client say, one text per event.
  static std::vector<std::string> said(const clients::CollectorQueue& queue) {
    std::vector<std::string> out;
    // An event with a "name" becomes name=value, so a conversion event with an empty value reads
    // "_VideoView-vod-lf=". Other events give their type, followed by metadata and media type as
    // JSON when there is metadata; a stop has none and reads just "stop".
    for (const auto& e : queue.events()) {
      if (e.contains("name")) {
        out.push_back(e["name"].get<std::string>() + "=" + e["value"].get<std::string>());
        continue;
      }
      std::string line = e["type"].get<std::string>();
      if (e.contains("metadata")) line += " " + e["metadata"].dump() + " " + e["mediaType"].dump();
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(AudienceAndAttributionTrackersTest, PlayerEventsBecomeContentPlayAdPlayAndStop) {
  auto hub = TrackingManager::sharedInstance();
  ASSERT_TRUE(hub->currentTrackers().count(ComscoreTracker::kTrackerName));
  auto videos = VideoManager::instance();
  // The channel data must be there before the live steps run, because the tracker takes the live
  // id from the channel's "@id".
  videos->requestChannelsData();
  ASSERT_TRUE(runUntil([&] { return videos->isChannelReady(); }, 5));
  videos->setVideoId("v-1001-101");

  using V = VideoTrackerEventType;
  using A = AdTrackerEventType;
  // A step sets either the video or the ad event and leaves the other empty; the live flag applies
  // to that step alone.
  struct Step {
    std::optional<V> video;
    std::optional<A> ad;
    bool live = false;
    const char* expected;  // nullptr: nothing
  };
  const char* vod = R"(contentPlay {"ns_st_ci":"v-1001-101"} -1)";
  const char* live = R"(contentPlay {"ns_st_ci":"zelvor-east"} -1)";
  const char* adPlay = "adPlay {} 200";
  // The tracker does not remember what is playing: each mapped event sends its call whatever came
  // before. That is why ADRESUMEDFROMPAUSE right after ADCOMPLETED still gives an ad play. Of the
  // 24 steps, 14 leave an event in the queue.
  const Step steps[] = {
      {V::CONTENTSTARTED, {}, false, nullptr},  // on demand, the segment start reports the content
      {V::SEGMENTSTARTED, {}, false, vod},
      {V::STARTED, {}, false, nullptr},
      {V::BUFFERSTART, {}, false, nullptr},
      {V::BUFFERSTOP, {}, false, nullptr},
      {V::VIDEOPROGRESS, {}, false, nullptr},
      {V::FIRSTQUARTILE, {}, false, nullptr},
      {V::PAUSED, {}, false, "stop"},
      {V::RESUMEDFROMPAUSE, {}, false, vod},
      {V::SEGMENTSTOPPED, {}, false, "stop"},
      {{}, A::ADSTARTED, false, adPlay},
      {{}, A::BREAKSTART, false, nullptr},
      {{}, A::ADFIRSTQUARTILE, false, nullptr},
      {{}, A::ADMIDPOINT, false, nullptr},
      {{}, A::BREAKCOMPLETE, false, nullptr},
      {{}, A::ADCOMPLETED, false, "stop"},
      {{}, A::ADRESUMEDFROMPAUSE, false, adPlay},
      {V::VIDEOEND, {}, false, "stop"},
      {V::RESUMEDFROMSTOP, {}, false, vod},
      {V::STOPPED, {}, false, "stop"},
      {V::CONTENTSTARTED, {}, true, live},
      {V::STOPPED, {}, true, "stop"},
      {V::SEGMENTSTARTED, {}, true, live},
      {V::PAUSED, {}, true, "stop"},
  };
  std::vector<std::string> expected;
  for (const auto& step : steps) {
    // The flag has to be set before the event goes out, since the tracker asks the video manager
    // whether the video is live while it handles the event.
    videos->setIsLiveVideo(step.live);
    // An empty payload is enough, as the tracker's video and ad hooks ignore it.
    auto t = std::make_shared<Trackable>();
    if (step.video) hub->trackVideoTrackable(*step.video, t);
    if (step.ad) hub->trackAdTrackable(*step.ad, t);
    if (step.expected) expected.push_back(step.expected);
  }
  // Without a known id, a content part sends nothing.
  videos->setIsLiveVideo(false);
  // With the live flag off and an empty id, getVideoId gives nullopt and the play is dropped, so
  // the comparison below would show one entry too many if it were sent.
  videos->setVideoId("");
  hub->trackVideoTrackable(V::SEGMENTSTARTED, std::make_shared<Trackable>());
  auto client = clients::AudienceMeasurementClient::sharedInstance();
  EXPECT_EQ(said(*client->queue()), expected);

  // Not started yet: only "appBecameActive" starts the client; then everything queued goes, with the brand.
  for (const char* state : {"appWillResignActive", ""}) {
    // The empty state adds no "appState" at all, which covers a payload without the key as well as
    // one with another value.
    auto t = std::make_shared<Trackable>();
    if (*state) t->addContextForKeyValue(std::string("appState"), std::string(state));
    hub->trackAppTrackable(AppTrackerEventType::APPSTATE, t);
  }
  EXPECT_FALSE(client->isStarted());
  // The back end is set only now, just before the client is started, so the events above were
  // queued without it.
  clients::setLocalServicesBase(baseUrl());
  for (int i = 0; i < 2; ++i) {  // a second becoming active starts it again
    auto t = std::make_shared<Trackable>();
    t->addContextForKeyValue(std::string("appState"), std::string("appBecameActive"));
    hub->trackAppTrackable(AppTrackerEventType::APPSTATE, t);
  }
  EXPECT_TRUE(client->isStarted());
  ASSERT_TRUE(runUntil([&] { return client->queue()->loaded() && client->queue()->pending() == 0; }, 5));
  // Equal counts after two starts show that the second start did not deliver the queued events
  // again.
  EXPECT_EQ(services().collectedEvents("measurement").size(), expected.size());
  // A body that is not JSON turns into a null value, so the checks below fail instead of throwing.
  auto batch = platform::parseJson(requestsTo("/collect/measurement").back().body).value_or(Value());
  EXPECT_EQ(batch["labels"]["c4"], "Zelvor Channel");
  EXPECT_EQ(batch["publisherId"], "40917768");
}

TEST_F(AudienceAndAttributionTrackersTest, ContentStartsAndSignInsBecomeConversionEvents) {
  auto hub = TrackingManager::sharedInstance();
  // Without an attribution client in the hub, the tracker drops its events and the test would have
  // nothing to compare.
  ASSERT_TRUE(hub->kochavaTracker());
  // The value goes under the context key that belongs to the kind of event. Matching is exact:
  // "LF" and the empty text fall to the "-sf" name and "LV" to "-getmore", while a missing value
  // sends nothing. RESUMEDFROMSTOP and AUTHZSUCCESS reach hooks this tracker does not override.
  struct Case {
    std::optional<VideoTrackerEventType> video;
    std::optional<AuthTrackerEventType> auth;
    std::optional<std::string> value;
    const char* expected;
  } cases[] = {
      {VideoTrackerEventType::CONTENTSTARTED, {}, "lf", "_VideoView-vod-lf"},
      {VideoTrackerEventType::CONTENTSTARTED, {}, "lv", "_VideoView-vod-lv"},
      {VideoTrackerEventType::CONTENTSTARTED, {}, "sf", "_VideoView-vod-sf"},
      {VideoTrackerEventType::CONTENTSTARTED, {}, "", "_VideoView-vod-sf"},
      {VideoTrackerEventType::CONTENTSTARTED, {}, "LF", "_VideoView-vod-sf"},
      {VideoTrackerEventType::CONTENTSTARTED, {}, std::nullopt, nullptr},
      {VideoTrackerEventType::RESUMEDFROMSTOP, {}, "lf", nullptr},
      {{}, AuthTrackerEventType::AUTHNSUCCESS, "vod", "_AuthSuccess-vod"},
      {{}, AuthTrackerEventType::AUTHNSUCCESS, "lv", "_AuthSuccess-lv"},
      {{}, AuthTrackerEventType::AUTHNSUCCESS, "LV", "_AuthSuccess-getmore"},
      {{}, AuthTrackerEventType::AUTHNSUCCESS, "default", "_AuthSuccess-getmore"},
      {{}, AuthTrackerEventType::AUTHNSUCCESS, std::nullopt, nullptr},
      {{}, AuthTrackerEventType::AUTHZSUCCESS, "vod", nullptr},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    auto t = std::make_shared<Trackable>();
    t->addContextForKeyValue(std::string(c.video ? "videoformattype" : "auth_context"), c.value);
    if (c.video) hub->trackVideoTrackable(*c.video, t);
    if (c.auth) hub->trackAuthTrackable(*c.auth, t);
    // The tracker sends an empty value, so the text from said() ends in a bare "=".
    if (c.expected) expected.push_back(std::string(c.expected) + "=");
  }
  // A sign-in without a payload must add nothing to the queue.
  hub->trackAuthTrackable(AuthTrackerEventType::AUTHNSUCCESS, nullptr);
  EXPECT_EQ(said(*hub->kochavaTracker()->queue()), expected);
}

}  // namespace
