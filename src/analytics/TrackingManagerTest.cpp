// The hub: which trackers the configuration registers, the event tables, what it posts, and the payload's
// add operations.
#include "analytics/BaseTracker.h"
#include "analytics/TrackingManager.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/AttributionClient.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/ZelvorTest.h"

#include <set>
#include <string>
#include <vector>

namespace {

using platform::Value;

// Hears every hub notification and keeps, per notification, its name and its event keys.
class Recorder : public BaseTracker {
 public:
  // Subscribing is what makes the recorder hear events; it need not be registered with a hub. Link
  // and game events are not among the four names.
  static std::shared_ptr<Recorder> create() {
    auto r = std::make_shared<Recorder>();
    r->setTrackerName("RECORDER");
    r->subscribe({kAppTrackerEvents, kVideoTrackerEvents, kAdTrackerEvents, kAuthTrackerEvents});
    return r;
  }
  void trackAuthNStart(const T& t) override { heard("AUTHNSTART", t); }
  void trackAuthNSuccess(const T& t) override { heard("AUTHNSUCCESS", t); }
  void trackAuthNFail(const T& t) override { heard("AUTHNFAIL", t); }
  void trackAuthNError(const T& t) override { heard("AUTHNERROR", t); }
  void trackAuthZStart(const T& t) override { heard("AUTHZSTART", t); }
  void trackAuthZSuccess(const T& t) override { heard("AUTHZSUCCESS", t); }
  void trackAuthZFail(const T& t) override { heard("AUTHZFAIL", t); }
  void trackAuthZError(const T& t) override { heard("AUTHZERROR", t); }
  void trackAppLaunch(const T& t) override { heard("LAUNCH", t); }
  void trackPageStart(const T& t) override { heard("PAGESTART", t); }
  // The hook says stop while the event is PAGEEND; the event's name is recorded so the result can
  // be compared with the hub's table.
  void trackPageStop(const T& t) override { heard("PAGEEND", t); }
  void trackAppState(const T& t) override { heard("APPSTATE", t); }
  void trackAppError(const T& t) override { heard("APPERROR", t); }
  void updateGlobalTrackingData(const T& t) override { heard("UPDATEGLOBALTRACKINGDATA", t); }
  // Adds one entry to both lists per call, using an empty text when there is no payload or no
  // "auth_context", so the same index in each belongs to the same event.
  void heard(const std::string& hook, const T& t) {
    hooks.push_back(hook);
    contexts.push_back(t ? t->context("auth_context").value_or("") : "");
  }
  std::vector<std::string> hooks, contexts;
};

// Every notification of a name, as posted.
struct Posted {
  // The observer captures this, so a Posted must stay where it was built and must not be copied.
  explicit Posted(const char* name) {
    token = platform::NotificationCenter::defaultCenter()->addObserverForName(
        name, nullptr, [this](const platform::Notification& n) { infos.push_back(n.userInfo); });
  }
  // Removes the observer before infos is destroyed; a later post would otherwise write through a
  // dangling pointer.
  ~Posted() { platform::NotificationCenter::defaultCenter()->removeObserver(token); }
  std::vector<Value> infos;
  platform::ObserverToken token = 0;
};

using TrackingManagerTest = ZelvorTest;

// ADS_TRACKER appears in each case because it depends on no flag. Names are compared as sets, so
// registration order is not checked.
TEST_F(TrackingManagerTest, TheConfigurationDecidesWhichTrackersAreRegistered) {
  struct Case {
    bool omniture, comscore, kochava;
    std::set<std::string> names;
  } cases[] = {
      {false, false, false, {"ADS_TRACKER"}},
      {true, false, false, {"ADS_TRACKER", "OMNITURE_TRACKER"}},
      {false, true, false, {"ADS_TRACKER", "COMSCORE_TRACKER"}},
      {false, false, true, {"ADS_TRACKER", "KOCHAVA_TRACKER"}},
      {true, true, true, {"ADS_TRACKER", "COMSCORE_TRACKER", "KOCHAVA_TRACKER", "OMNITURE_TRACKER"}},
  };
  auto defaults = platform::UserDefaults::standardUserDefaults();
  // Stored before a hub exists, so that the attribution start finds a value it must not overwrite.
  defaults->setObjectForKey(std::string("kept"), clients::AttributionClient::kUserAgentDefault);
  for (const auto& c : cases) {
    Value analytics{{"omniture", {{"enabled", c.omniture}}},
                    {"comscore", {{"enabled", c.comscore}}},
                    {"kochava", {{"enabled", c.kochava}}}};
    // Has to come before the hub is made, since the constructor reads the flags.
    ServiceCallManager::instance()->setConfig(
        clients::RMQConfiguration::fromDocument({{"features", {{"analytics", {{"params", analytics}}}}}}));
    // A new hub for each case; the shared instance would keep the trackers of the configuration it
    // was built with.
    auto hub = std::make_shared<TrackingManager>();
    std::set<std::string> names;
    for (const auto& [name, tracker] : hub->currentTrackers()) {
      names.insert(name);
      EXPECT_EQ(tracker->trackerName(), name);
    }
    EXPECT_EQ(names, c.names) << c.omniture << c.comscore << c.kochava;
    // Checks that the client really started, not merely that the flag was read.
    EXPECT_EQ(hub->kochavaTracker() != nullptr, c.kochava);
  }
  // Two of the five cases enable kochava, so the start has run twice over the stored value.
  EXPECT_EQ(defaults->stringForKey(clients::AttributionClient::kUserAgentDefault), "kept");
}

TEST_F(TrackingManagerTest, TheFirstTrackerOfANameStays) {
  auto hub = std::make_shared<TrackingManager>();
  auto first = Recorder::create(), second = Recorder::create();
  hub->registerTracker(first);
  hub->registerTracker(second);
  // A null tracker must be turned away before its name is asked for.
  hub->registerTracker(nullptr);
  EXPECT_EQ(hub->currentTrackers().at("RECORDER"), first);
  // The count of two also relies on the optional trackers being off in the configuration this test
  // runs under.
  EXPECT_EQ(hub->currentTrackers().size(), 2u) << "the recorder and the ad-beacon tracker";
}

TEST_F(TrackingManagerTest, EveryAppAndSignInEventReachesTheHookOfItsName) {
  auto recorder = Recorder::create();
  auto hub = TrackingManager::sharedInstance();
  const std::vector<std::string> auth{"AUTHNSTART", "AUTHNSUCCESS", "AUTHNFAIL", "AUTHNERROR",
                                      "AUTHZSTART", "AUTHZSUCCESS", "AUTHZFAIL", "AUTHZERROR"};
  // Numbers 1 to 8 cover the sign-in table apart from DEBUG at 0.
  for (long i = 1; i <= 8; ++i) {
    auto t = std::make_shared<Trackable>();
    t->addContextForKeyValue(std::string("auth_context"), std::string("default"));
    hub->trackAuthTrackable(static_cast<AuthTrackerEventType>(i), t);
  }
  // DEBUG has a name and is therefore posted, but the recorder must gain no ninth entry.
  hub->trackAuthTrackable(AuthTrackerEventType::DEBUG, std::make_shared<Trackable>());  // no hook
  EXPECT_EQ(recorder->hooks, auth);
  // Shows that the context survives being turned into a payload and back on its way to the hook.
  EXPECT_EQ(recorder->contexts, std::vector<std::string>(8, "default"));

  // The application table, the error event included: its one name is the one the dispatch looks for.
  recorder->hooks.clear();
  // Seven posts give six hooks, as DEBUG at 0 has none. The null payload shows that app events
  // reach their hooks without one.
  for (long i = 0; i <= 6; ++i) hub->trackAppTrackable(static_cast<AppTrackerEventType>(i), nullptr);
  EXPECT_EQ(recorder->hooks, (std::vector<std::string>{"LAUNCH", "PAGESTART", "PAGEEND", "APPSTATE", "APPERROR",
                                                       "UPDATEGLOBALTRACKINGDATA"}));
}

TEST_F(TrackingManagerTest, WhatIsPostedAndWhatIsRefused) {
  auto hub = TrackingManager::sharedInstance();
  // The observers must exist before the first track call, as they collect only what is posted
  // afterwards.
  Posted app(kAppTrackerEvents), video(kVideoTrackerEvents), ad(kAdTrackerEvents), auth(kAuthTrackerEvents);
  auto t = std::make_shared<Trackable>();
  hub->trackAppTrackable(AppTrackerEventType::DEBUG, t);
  // 7 is one past the last app event, and -1 below tests the lower bound.
  hub->trackAppTrackable(static_cast<AppTrackerEventType>(7), t);
  hub->trackAppTrackable(static_cast<AppTrackerEventType>(-1), t);
  hub->trackVideoTrackable(VideoTrackerEventType::NONE, t);
  // A valid event with no payload: the video call drops it, where an app event would be posted.
  hub->trackVideoTrackable(VideoTrackerEventType::STARTED, nullptr);
  // 19 is one past VIDEOPROGRESS, the last entry of the video table.
  hub->trackVideoTrackable(static_cast<VideoTrackerEventType>(19), t);
  hub->trackVideoTrackable(VideoTrackerEventType::VIDEOPROGRESS, t);
  hub->trackAdTrackable(static_cast<AdTrackerEventType>(12), t);
  hub->trackAdTrackable(AdTrackerEventType::ADLOADED, t);
  hub->trackAuthTrackable(static_cast<AuthTrackerEventType>(9), t);
  hub->trackAuthTrackable(AuthTrackerEventType::AUTHZERROR, t);
  // The same payload posted twice: two notifications, each with its own information.
  hub->trackAuthTrackable(AuthTrackerEventType::AUTHZERROR, t);

  // Of the three app calls only DEBUG is posted, which shows that index 0 is an ordinary event in
  // this table.
  ASSERT_EQ(app.infos.size(), 1u);
  EXPECT_TRUE(app.infos[0].contains("DEBUG"));
  // One of the four video calls gets through.
  ASSERT_EQ(video.infos.size(), 1u);
  EXPECT_EQ(video.infos[0]["VIDEOPROGRESS"], "VIDEOPROGRESS");
  ASSERT_EQ(ad.infos.size(), 1u);
  EXPECT_EQ(ad.infos[0]["ADLOADED"], "ADLOADED");
  ASSERT_EQ(auth.infos.size(), 2u);
  EXPECT_EQ(auth.infos[0].size(), 2u) << "the payload and one event key";
  // Equal contents show that posting leaves nothing behind in the payload that would alter a
  // second post.
  EXPECT_EQ(auth.infos[0], auth.infos[1]);
}

TEST_F(TrackingManagerTest, PayloadAddsCreateReplaceAndSkipMissingValues) {
  Trackable t;
  t.addContextForKeyValue(std::nullopt, std::string("v"));
  t.addContextForKeyValue(std::string("k"), std::nullopt);
  // Context data starts as null and becomes an object only on the first complete pair, so two
  // skipped adds leave it null.
  EXPECT_FALSE(t.hasContext()) << "a missing key or value makes no dictionary";
  t.addContextForKeyValue(std::string("k"), std::string("1"));
  t.addContextForKeyValue(std::string("k"), std::string("2"));
  // The second add under "k" replaces "1" with "2".
  EXPECT_EQ(t.contextData, (Value{{"k", "2"}}));

  t.addEvent("event2");
  t.addEvent("event31");
  t.addEvent("event2");
  EXPECT_EQ(t.events, (Value{"event2", "event31", "event2"})) << "in the order added, repeats kept";

  t.addPropForIntForString(5, "a");
  t.addPropForIntForString(5, "b");
  t.addPropValue("pageName", "p");
  t.addEvarForIntForString(5, "e");
  // Number 5 becomes the key "5", where "b" replaces "a"; numbered and named props share one
  // object. The eVar 5 below lives in its own object and does not collide.
  EXPECT_EQ(t.props, (Value{{"5", "b"}, {"pageName", "p"}}));
  EXPECT_EQ(t.eVars, (Value{{"5", "e"}}));

  t.addParamForKeyValue(std::string("netw"), "zev");
  t.addParamForKeyValue(std::string("netw"), "zqv");
  // A null value is skipped rather than stored, so "devapp" must be absent from the result.
  t.addParamForKeyValue(std::string("devapp"), Value());
  t.addParamForKeyValue(std::nullopt, "x");
  EXPECT_EQ(t.params, (Value{{"netw", "zqv"}}));

  // What a tracker gets back from a notification is the same payload.
  auto back = Trackable::fromPayload(t.payload());
  // fromPayload returns null only for a payload that is not an object.
  ASSERT_TRUE(back);
  // All five sections were filled above, so one lost or mixed up on the way would show here.
  EXPECT_EQ(back->payload(), t.payload());
}

}  // namespace
