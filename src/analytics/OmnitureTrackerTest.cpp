// The web-analytics tracker: its naming helpers, the hub's events dispatched to the hooks, and the hits that
// reach the back end's collection route, one per event, in order, with the variables of the hit step.
#include "analytics/OmnitureTracker.h"

#include "analytics/TrackingManager.h"
#include "analytics/WebAnalyticsClient.h"
#include "platform/media/DesktopAudioRoute.h"
#include "shell/DeepLinkManager.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

// Drives the tracker against a local back end and checks the JSON bodies of the hits it receives.
// Each test gets a new tracker, created after the shared client has been pointed at the fixture's
// server, and then calls it directly or through the hub. Hits leave through a queue, so a test
// first makes its calls, then waits for the queue to drain, and only then compares hits by their
// position. The client, the hub, the link manager and the audio route are reached through shared
// access, so a test that changes their state puts it back.
class OmnitureTrackerTest : public BackendTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because the server address is read from it below.
    BackendTest::SetUp();
    // The host without a scheme, as the configuration start-up hands it over.
    WebAnalyticsClient::sharedInstance()->setReportSuiteIdsTrackingServer("suite-a,suite-b",
                                                                         baseUrl().substr(7) + "/analytics");
    tracker = OmnitureTracker::create();
    B = tracker->brandShort();
    // Expected names are built from the brand, so an empty one would make them meaningless; the
    // test stops here instead.
    ASSERT_FALSE(B.empty());
  }
  // Reads the whole request list anew on each call. A body that does not parse still takes a place
  // as a null value, so counts and positions match the requests received.
  std::vector<Value> hits() {
    std::vector<Value> out;
    for (const auto& r : services().requests())
      if (r.path == "/analytics/hit") out.push_back(platform::parseJson(r.body).value_or(Value()));
    return out;
  }
  // Returns whatever has arrived, even after the ten-second limit, so callers assert the count
  // before indexing. The extra wait lets a surplus hit show up and fail that count.
  std::vector<Value> waitForHits(size_t n) {
    runUntil([&] { return hits().size() >= n && WebAnalyticsClient::sharedInstance()->pendingHits() == 0; }, 10);
    runUntil([] { return false; }, 0.2);  // nothing more arrives
    return hits();
  }
  // The context is set even when it holds no page type, which differs from a bare Trackable used
  // for the case without a context.
  static std::shared_ptr<Trackable> payload(Value context) {
    auto t = std::make_shared<Trackable>();
    t->setContextData(std::move(context));
    return t;
  }
  std::shared_ptr<OmnitureTracker> tracker;
  std::string B;
};

// Calls the helpers directly and sends no hit.
TEST_F(OmnitureTrackerTest, NamingHelpers) {
  using O = OmnitureTracker;
  // A blank prefix gives no name at all, even with a tag to join; a blank tag leaves the prefix
  // alone, without a trailing ":".
  EXPECT_EQ(O::joinPrefixTagWithTag(std::string("  \t"), std::string("x")), std::nullopt);
  EXPECT_EQ(O::joinPrefixTagWithTag(std::string("a"), std::string("")), "a");
  EXPECT_EQ(O::joinPrefixTagWithTag(std::string("a"), std::string("b")), "a:b");
  EXPECT_TRUE(O::isNilOrWhitespace(std::nullopt));
  EXPECT_FALSE(O::isNilOrWhitespace(std::string("\n")));  // line breaks are not trimmed
  EXPECT_EQ(tracker->getPrefixedName(std::string("")), B);
  EXPECT_EQ(tracker->getPrefixedName(std::nullopt), B);

  // Each row gives a context, a section level and the section name expected at that level.
  struct Case {
    Value context;
    unsigned long level;
    std::string expected;
  };
  // Levels add parts one at a time: at 3 the sub page follows the page type, at 4 the sub section
  // follows too. Levels 0 and 5 fall outside the range and give the brand alone, as does a context
  // without a page type. Page type "video" is filed under "shows", while "video view" keeps its
  // own name.
  for (const auto& c : std::vector<Case>{
           {{{"pagetype", "video"}, {"subsectiontype", "s"}}, 4, B + ":shows"},
           {{{"pagetype", "video view"}}, 2, B + ":video view"},
           {{{"pagetype", "featured"}, {"subpagetype", "show detail"}}, 3, B + ":featured:show detail"},
           {{{"pagetype", "featured"}, {"subpagetype", "a"}, {"subsectiontype", "b"}}, 4, B + ":featured:a:b"},
           {{{"pagetype", "featured"}}, 0, B},
           {{{"pagetype", "featured"}}, 5, B},
           {{{"subpagetype", "a"}}, 4, B}}) {
    Trackable t;
    t.setContextData(c.context);
    EXPECT_EQ(tracker->getSiteSectionLevelForTrackable(c.level, t), c.expected) << c.context.dump();
  }

  // The pathing value starts with "event", "click" or "page". These three payloads reach one form
  // each: by events, by a link name, and by having neither.
  Trackable events;
  events.addEvent("event1");
  events.addEvent("event14");
  EXPECT_EQ(tracker->pathingValueForTrackable(events), "event:event1,event14");
  Trackable link;
  link.setContextData({{"pagetype", "allshows"}, {"subsectiontype", "grid"}});
  link.addPropValue("linkName", "x");
  EXPECT_EQ(tracker->pathingValueForTrackable(link), "click:allshows:grid");
  Trackable page;
  page.setContextData({{"pagetype", "featured"}});
  EXPECT_EQ(tracker->pathingValueForTrackable(page), "page:" + B + ":featured");
}

// Eight calls go through the hub, so the subscription made in create() is tested along with the
// hooks.
TEST_F(OmnitureTrackerTest, PlaybackAndAdEventsReachTheCollectionRouteInOrder) {
  auto hub = TrackingManager::sharedInstance();
  hub->trackVideoTrackable(VideoTrackerEventType::CONTENTSTARTED,
                           payload({{"pagetype", "video view"}, {"videoId", "v-1"}, {"trackCode", "tc"}}));
  // The nested "adGroup" object checks that a context value which is not text does not stop the
  // link.
  hub->trackAdTrackable(AdTrackerEventType::BREAKSTART, payload({{"pagetype", "video"}, {"adGroup", {{"num", 2}}}}));
  hub->trackAdTrackable(AdTrackerEventType::ADFIRSTQUARTILE, payload({{"pagetype", "video"}}));  // no hit
  hub->trackVideoTrackable(VideoTrackerEventType::BUFFERSTART, payload({{"pagetype", "video"}}));  // no hit
  hub->trackAdTrackable(AdTrackerEventType::BREAKCOMPLETE, payload({{"pagetype", "video"}}));
  // A payload without a page type gives no link: its events alone.
  hub->trackVideoTrackable(VideoTrackerEventType::FIRSTQUARTILE, std::make_shared<Trackable>());
  // A video end: "done" without events sends nothing, then "100 complete" with its event.
  hub->trackVideoTrackable(VideoTrackerEventType::VIDEOEND, std::make_shared<Trackable>());
  hub->trackVideoTrackable(VideoTrackerEventType::PAUSED, payload({{"pagetype", "video"}}));

  // Eight calls give six hits: two event types have no hook that reports them, and the video end
  // sends only the second of its two links.
  auto got = waitForHits(6);
  ASSERT_EQ(got.size(), 6u) << Value(got).dump();
  struct Expected {
    const char* type;
    std::string linkName;
    const char* events;
  };
  // The pause is expected with empty events: a link with a name and a type is sent without any. An
  // empty link name in a row skips the link checks.
  std::vector<Expected> expected{{"link", B + ":video:video start", "event1,event14"},
                                 {"link", B + ":video:ad pod start", "event24"},
                                 {"link", B + ":video:ad pod end", "event25"},
                                 {"events", "", "event8"},
                                 {"events", "", "event11"},
                                 {"link", B + ":video:pause button click", ""}};
  // Compares by position, so a hit sent out of order fails as surely as a wrong one.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(got[i]["type"], expected[i].type) << i;
    if (!expected[i].linkName.empty()) {
      EXPECT_EQ(got[i]["linkName"], expected[i].linkName) << i;
      EXPECT_EQ(got[i]["linkType"], "o") << i;
      EXPECT_EQ(got[i]["props"]["22"], expected[i].linkName) << "the link name is prop 22 as well";
    }
    EXPECT_EQ(got[i]["events"], expected[i].events) << i;
    EXPECT_EQ(got[i]["reportSuites"], "suite-a,suite-b");
  }
  // The common variables, as props and eVars alike, with the payload's values and "none" for the absent ones.
  const Value& start = got[0];
  // Runs the same checks on both maps, since the variables are meant to be equal as prop and as
  // eVar.
  for (const char* kind : {"props", "eVars"}) {
    // The track code from the payload's context, added by the start hook before the link mapping
    // ran.
    EXPECT_EQ(start[kind]["50"], "tc") << kind;
    EXPECT_EQ(start[kind]["18"], "none") << "a video link takes the video id of the current record (none here)";
    EXPECT_EQ(start[kind]["16"], "none") << kind;
    EXPECT_EQ(start[kind]["52"], B) << kind;
    EXPECT_EQ(start[kind]["25"], B + ":app") << kind;
    EXPECT_EQ(start[kind]["53"], "vp2") << "the video variables of a video link";
    EXPECT_EQ(start[kind]["62"], "event:event1,event14") << kind;
    EXPECT_EQ(start[kind]["8"], "false") << kind;
  }
}

// Calls the hit step directly, without a page mapping, so that only the payload's own values and
// the common variables are in play.
TEST_F(OmnitureTrackerTest, HitStepSendsOneHitAndCopiesThePayloadsNumberedVariables) {
  // A page name with events: one page hit carrying the events.
  auto page = std::make_shared<Trackable>();
  page->addPropValue("pageName", "p");
  page->addEvent("event5");
  page->addPropValue("20", "own");      // a payload prop replaces the common page-name value
  page->addPropValue("16", "position");  // and the common "none"
  // Set as an eVar only, which later accounts for the one entry by which the two maps differ.
  page->addEvarForIntForString(99, "e");
  page->addPropValue("9999999999999999999999", "too long");  // not a variable number: skipped
  tracker->track(page);
  // A link name without a link type and without events: nothing.
  auto incomplete = std::make_shared<Trackable>();
  incomplete->addPropValue("linkName", "l");
  tracker->track(incomplete);
  // Nothing at all: nothing.
  tracker->track(std::make_shared<Trackable>());
  // A null payload has to be ignored by the link mapping too.
  tracker->trackLinkNameTrackable("o", "x", nullptr);

  // Only the first of the four calls may produce a hit; waiting for one and then asserting exactly
  // one catches a stray hit from the others.
  auto got = waitForHits(1);
  ASSERT_EQ(got.size(), 1u) << Value(got).dump();
  EXPECT_EQ(got[0]["type"], "page");
  EXPECT_EQ(got[0]["pageName"], "p");
  EXPECT_EQ(got[0]["events"], "event5");
  EXPECT_EQ(got[0]["props"]["20"], "own");
  // The prop alone was replaced, so eVar 20 still holds the common value, the page name.
  EXPECT_EQ(got[0]["eVars"]["20"], "p");
  EXPECT_EQ(got[0]["props"]["16"], "position");
  EXPECT_EQ(got[0]["eVars"]["99"], "e");
  // Named entries such as the page name travel as fields of the hit and are not copied among the
  // numbered props.
  EXPECT_FALSE(got[0]["props"].contains("pageName"));
  // Replacing 20 and 16 leaves the number of props unchanged, and eVar 99 makes the eVars one
  // larger.
  EXPECT_EQ(got[0]["props"].size() + 1, got[0]["eVars"].size()) << "props 20 and 16 replaced, eVar 99 added";
}

// The source is kept in the tracker between hits, so all three calls must use the same instance
// and this order.
TEST_F(OmnitureTrackerTest, VideoStartSourceIsKeptFromTheHitThatPersistsIt) {
  // The persist flag stores this hit's source, built from page type, sub page type and start
  // source; "profilelist" is reported as "recommended".
  auto first = payload({{"pagetype", "featured"}, {"subpagetype", "new"}, {"startSource", "profilelist"},
                        {"persistVideoStartSource", "1"}});
  // These payloads have no page or link name, so each needs an event for the hit step to send
  // anything.
  first->addEvent("event1");
  tracker->track(first);
  // Its own start source "x" comes without the persist flag, so the stored value is expected
  // instead.
  auto later = payload({{"pagetype", "video"}, {"startSource", "x"}});
  later->addEvent("event2");
  tracker->track(later);
  // Without a context variable 65 is left out, even though a source is stored.
  auto none = std::make_shared<Trackable>();
  none->addEvent("event3");
  tracker->track(none);
  auto got = waitForHits(3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0]["props"]["65"], B + ":featured:new:recommended");
  EXPECT_EQ(got[1]["eVars"]["65"], B + ":featured:new:recommended");
  EXPECT_FALSE(got[2]["props"].contains("65"));
}

// Checks the name and events each page type gives, including the two cases where no link name is
// set.
TEST_F(OmnitureTrackerTest, LinkNamesByPageType) {
  struct Case {
    Value context;
    const char* name;
    std::string linkName;  // empty: no link name
    const char* events;
  };
  // Pairs of rows show the choices inside a branch: "home" gets the "global nav" section and "top
  // nav" does not; radio "start" has an event and "stop" has none.
  std::vector<Case> cases{
      {{{"pagetype", "nav"}}, "home", B + ":global nav:home", ""},
      {{{"pagetype", "nav"}}, "top nav", B + ":top nav", ""},
      {{{"pagetype", "allshows"}, {"collectionname", "c"}}, "tile", B + ":tile", ""},
      {{{"pagetype", "settings"}, {"subpage", "help"}}, "settings menu", B + ":settings menu:help", ""},
      {{{"pagetype", "radio"}}, "start", B + ":radio:start", "event19"},
      {{{"pagetype", "radio"}}, "stop", B + ":radio:stop", ""},
      {{{"pagetype", "live"}}, "done", B + ":live tv:done", "event18"},
      {{{"pagetype", "videoendcard"}, {"videopagetype", "watch_now"}}, "tap", B + ":video:tap", "event16"},
      {{{"pagetype", "chromecastmenu"}, {"pageName", "x"}}, "play", "", ""},
      {{{"pagetype", "unknown"}}, "x", "", ""},
  };
  // All links are queued before any is checked, so the hits must match the rows in the order of
  // the table.
  for (const auto& c : cases) {
    auto t = payload(c.context);
    tracker->trackLinkNameTrackable("o", c.name, t);
  }
  // Only the cases with a link name send a hit.
  size_t expected = 0;
  // Each true comparison adds one: eight of the ten rows have a link name.
  for (const auto& c : cases) expected += !c.linkName.empty();
  auto got = waitForHits(expected);
  ASSERT_EQ(got.size(), expected) << Value(got).dump();
  // Counts hits, not rows, so it moves on only past rows that sent one.
  size_t i = 0;
  for (const auto& c : cases) {
    if (c.linkName.empty()) continue;
    EXPECT_EQ(got[i]["linkName"], c.linkName);
    EXPECT_EQ(got[i]["events"], c.events) << c.linkName;
    if (c.linkName == B + ":video:tap") {
      // The end card branch sets the channel itself, which the other video links do not.
      EXPECT_EQ(got[i]["channel"], B + ":video");
      EXPECT_EQ(got[i]["props"]["53"], "vp2") << "the video variables follow the end card's";
    }
    if (c.linkName == B + ":live tv:done") {
      EXPECT_EQ(got[i]["props"]["33"], "true");
    }
    ++i;
  }
}

// Covers variable 73: the player's value when it gave one, otherwise what the current audio route
// says.
TEST_F(OmnitureTrackerTest, AVideoLinkSaysWhereTheVideoIsShown) {
  media::DesktopAudioRoute::startWithout("test");
  struct Case {
    std::optional<std::string> given;  // the player's value
    const char* route;                 // the external route, "off" for none
    const char* display;
  } cases[] = {
      {"chromecast", "off", "chromecast"},
      {"airplay", "Den TV", "airplay"},
      {std::nullopt, "Den TV", "airplay"},
      {std::nullopt, "off", "native"},
  };
  for (const auto& c : cases) {
    // The route has to be set before the link is made, because the display is looked up while the
    // payload is filled, not when the hit leaves.
    media::DesktopAudioRoute::setExternalRoute(c.route);
    Value context{{"pagetype", "video"}};
    // The key is added only when there is a value, since its absence is what makes the tracker
    // look at the route.
    if (c.given) context["displayDevice"] = *c.given;
    tracker->trackLinkNameTrackable("o", "tap", payload(context));
  }
  // The route can be stopped before the hits arrive, as each payload already holds its display.
  media::DesktopAudioRoute::stop();
  auto got = waitForHits(std::size(cases));
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i]["props"]["73"], cases[i].display) << i;
    EXPECT_EQ(got[i]["eVars"]["73"], cases[i].display) << i;
  }
}

// Sends page starts through the hub, one for each row, and checks name, channel, events and the
// filler on the hits.
TEST_F(OmnitureTrackerTest, PageStartsBecomePageViewsNamedByPageType) {
  struct Case {
    Value context;
    std::string pageName;  // empty: no page view
    std::string channel;   // empty: none
    const char* events;
    bool filler;           // prop and eVar 7 "none"
  };
  std::vector<Case> cases{
      {{{"pagetype", "allshows"}, {"showname", "Pip"}}, B + ":shows:Pip", B + ":shows", "", true},
      {{{"pagetype", "allshows"}}, B + ":shows", B + ":shows", "", true},
      {{{"pagetype", "collection"}, {"collectionname", "c"}, {"sectionname", "s"}}, B + ":collection:c",
       B + ":collection", "", true},
      {{{"pagetype", "featured"}}, B + ":featured", B + ":featured", "", true},
      {{{"pagetype", "live"}}, B + ":live tv", B + ":live tv", "", true},
      {{{"pagetype", "video view"}}, B + ":video", B + ":video", "", true},
      {{{"pagetype", "videoendcard"}, {"pagename", "own:end card"}}, "own:end card", B + ":video", "event17", false},
      {{{"pagetype", "favorites"}, {"isClear", "1"}}, B + ":favorites:clear favorites overlay", B + ":favorites", "",
       true},
      {{{"pagetype", "mvpdpicker"}, {"pagename", ""}}, "live tv", B + ":mvpd", "", true},
      {{{"pagetype", "mvpdpicker"}, {"pagename", "settings:mvpd picker"}, {"isCongrats", "1"}},
       B + ":settings:mvpd picker", B + ":mvpd", "event5", true},
      {{{"pagetype", "settings"}, {"subpage", "help"}, {"helplink", "faq"}}, B + ":settings:help:faq", B + ":settings",
       "", true},
      {{{"pagetype", "settings"}, {"helplink", "faq"}}, B + ":settings", B + ":settings", "", true},
      {{{"pagetype", "espanol"}}, B + ":espanol", B + ":espanol", "", true},
      {{{"pagetype", "chromecast introduction screen"}, {"channel", "ch"}}, B + ":cast introduction screen", "ch", "",
       true},
      {{{"pagetype", "Apple SSO Picker"}, {"origin", "settings"}}, B + ":settings:sso picker", B + ":sso picker", "",
       true},
      // No page name: nothing, or the events alone.
      {{{"pagetype", "collection"}}, "", "", "", false},
      {{{"pagetype", "nav"}}, "", "", "", false},
      {{{"pagename", "no page type"}}, "", "", "", false},
  };
  // Rows without a page name are sent as well; they must add no hit, which the exact count below
  // proves.
  auto hub = TrackingManager::sharedInstance();
  for (const auto& c : cases) hub->trackAppTrackable(AppTrackerEventType::PAGESTART, payload(c.context));
  // Kept out of the table because it does send a hit, though not a page view. Being sent last, it
  // is the last hit received.
  auto endCardWithoutName = payload({{"pagetype", "videoendcard"}});
  hub->trackAppTrackable(AppTrackerEventType::PAGESTART, endCardWithoutName);

  // Starts at one for that nameless end card; the fifteen named rows bring it to sixteen.
  size_t expected = 1;
  for (const auto& c : cases) expected += !c.pageName.empty();
  auto got = waitForHits(expected);
  ASSERT_EQ(got.size(), expected) << Value(got).dump();
  size_t i = 0;
  for (const auto& c : cases) {
    if (c.pageName.empty()) continue;
    const Value& hit = got[i++];
    EXPECT_EQ(hit["type"], "page") << c.pageName;
    EXPECT_EQ(hit["pageName"], c.pageName);
    // A missing channel reads as empty text, so a row can expect "no channel" without a separate
    // check.
    EXPECT_EQ(hit.value("channel", ""), c.channel) << c.pageName;
    EXPECT_EQ(hit["events"], c.events) << c.pageName;
    // Variable 7 is absent, not empty, where the page type does not use the filler.
    EXPECT_EQ(hit["props"].value("7", ""), c.filler ? "none" : "") << c.pageName;
  }
  // The fixed positions below are rows 0, 2 and 5 of the table. They hold because the rows without
  // a hit all come at its end.
  EXPECT_EQ(got[0]["props"]["56"], "Pip");
  EXPECT_EQ(got[0]["eVars"]["20"], B + ":shows:Pip");
  EXPECT_EQ(got[2]["props"]["54"], "c");
  EXPECT_EQ(got[2]["eVars"]["53"], "s");
  EXPECT_EQ(got[5]["props"]["53"], "vp2") << "a video page carries the video variables";
  // An end card without its page name: no page view, only its event.
  EXPECT_EQ(got.back()["type"], "events");
  EXPECT_EQ(got.back()["events"], "event17");
}

// The first start has no payload and no link; the second has both, so the two events lists differ
// by "event22" alone.
TEST_F(OmnitureTrackerTest, TheStartIsOnePageViewMarkedWhenALinkLaunchedIt) {
  tracker->trackAppLaunch(nullptr);
  DeepLinkManager::sharedManager()->setColdBoot(true);
  // The page type given here is replaced by "launch", as prop 26 of the second hit shows.
  tracker->trackAppLaunch(payload({{"pagetype", "x"}}));
  // The flag belongs to a shared manager that outlives this test, so it is cleared before any
  // assertion can end the test early.
  DeepLinkManager::sharedManager()->setColdBoot(false);
  auto got = waitForHits(2);
  ASSERT_EQ(got.size(), 2u) << Value(got).dump();
  for (const auto& hit : got) {
    EXPECT_EQ(hit["type"], "page");
    EXPECT_EQ(hit["pageName"], B + ":launch");
    EXPECT_EQ(hit["channel"], B + ":launch");
    EXPECT_EQ(hit["props"]["7"], "none");
    EXPECT_EQ(hit["eVars"]["20"], B + ":launch");
  }
  EXPECT_EQ(got[0]["events"], "event21");
  EXPECT_EQ(got[0]["props"]["26"], B) << "a start without a context has no page type";
  EXPECT_EQ(got[1]["events"], "event21,event22");
  EXPECT_EQ(got[1]["props"]["26"], B + ":launch");
}

// Talks to the client directly, because the tracker would not pass on a link without a type.
TEST_F(OmnitureTrackerTest, CollectionRouteRefusesWhatIsNotAHit) {
  // The route answers 204 to a complete hit and 400 otherwise; the client drops a refused hit and goes on.
  auto client = WebAnalyticsClient::sharedInstance();
  client->trackLinkWithTypeNameContextData("", "name", Value::object());  // no link type: refused
  client->trackEvents("event1");
  // The request list holds refused hits too, so two are expected although only one was accepted.
  ASSERT_TRUE(runUntil([&] { return client->pendingHits() == 0 && hits().size() == 2; }, 10));
  // The second hit arrived after the refusal, so a refused hit does not block the queue behind it.
  EXPECT_EQ(hits()[1]["events"], "event1");
}

}  // namespace
