// The ads request against the stand-in back end: what it sends for videos and games on phones and tablets,
// how replies reach the delegate, and that every failure reaches it too without an alert.
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Screen.h"
#include "playback/AdDataModel.h"
#include "playback/AdManager.h"
#include "playback/VideoManager.h"
#include "shell/UniversalAlert.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

// Keeps each callback so that a test can count and inspect outcomes. A reply without breaks is
// stored as an empty optional, so it still counts as an outcome and ends the wait in run.
struct AdsRecorder : AdDataModelDelegate {
  void onVideoAdsReady(const std::optional<Value>& adBreaks) override { replies.push_back(adBreaks); }
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override {
    failures.emplace_back(error, requestId);
  }
  size_t outcomes() const { return replies.size() + failures.size(); }
  std::vector<std::optional<Value>> replies;
  std::vector<std::pair<platform::Error, ServiceRequestId>> failures;
};

// Splits a form body at each '&' and then at the first '=', so "a=1&b" gives a with "1" and b with
// "". Values stay as sent, without percent-decoding, and the multimap keeps a repeated key visible
// instead of merging it.
std::multimap<std::string, std::string> formOf(const std::string& body) {
  std::multimap<std::string, std::string> out;
  size_t start = 0;
  // The bound includes size() because a body ending in '&' leaves start there; substr accepts that
  // position and gives an empty pair, which is skipped below.
  while (start <= body.size()) {
    size_t amp = body.find('&', start);
    std::string pair = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    size_t eq = pair.find('=');
    // Without '=' eq is npos, so substr(0, eq) takes the whole pair as the key.
    if (!pair.empty()) out.emplace(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

// Points the ads service at the fixture's back end and counts the parsing-error notifications, so
// a test can tell an unreadable reply from other failures.
class AdDataModelTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    Value doc = {{"webServices", {{"ads", {{"url", baseUrl() + "/ads?brand=%BRANDID%&device=%DEVICEID%"}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
    parseToken_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kServiceParsingError, nullptr, [this](const platform::Notification&) { ++parseErrors_; });
  }
  void TearDown() override {
    // The observer's lambda captures this, so it has to go before the fixture is destroyed.
    platform::NotificationCenter::defaultCenter()->removeObserver(parseToken_);
    BackendTest::TearDown();
  }
  // Runs one request to its outcome with a fresh model and delegate.
  std::shared_ptr<AdsRecorder> run(const std::function<void(AdDataModel&)>& request) {
    // The model holds its delegate weakly, so this shared pointer is what keeps the recorder alive
    // until the callback comes.
    auto recorder = std::make_shared<AdsRecorder>();
    auto model = AdDataModel::init();
    model->setDelegate(recorder);
    request(*model);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a timeout the recorder comes back without outcomes, and the callers'
    // own size checks fail.
    EXPECT_TRUE(runUntil([&] { return recorder->outcomes() > 0; }, 10)) << "the request must end";
    advance(0.1);  // the error path's queued step
    return recorder;
  }

  platform::ObserverToken parseToken_{};
  int parseErrors_ = 0;
};

// Runs the same request under a phone and a tablet profile; only the device code and the key may
// differ between the two forms.
TEST_F(AdDataModelTest, VideoRequestCarriesTheFormAndTheKeyOfTheDeviceKind) {
  struct Case {
    ui::DeviceProfile profile;
    const char* device;
    const char* key;
  } cases[] = {{ui::DeviceProfile::phone(), "003_2", "3k9d0e7b1f5a2c8m4e6d9b0a7c1f3e2w"},
               {ui::DeviceProfile::tablet(), "002_2", "c0d3a71f5e9b24c86a0f3d7e1b5c9a42"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    // The reset comes before the profile and the configuration are set, so that both apply to the
    // instances this case uses. The configuration from SetUp is therefore set once more below.
    platform::Singletons::resetForTesting();
    ui::Device::useProfile(c.profile, ui::InterfaceOrientation::Portrait);
    Value doc = {{"webServices", {{"ads", {{"url", baseUrl() + "/ads?brand=%BRANDID%&device=%DEVICEID%"}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
    // Empties the request log so that the count of one below covers this case alone.
    services().clearRequests();
    auto recorder = run([](AdDataModel& m) { m.makeRequestFor("no-such-video"); });
    ASSERT_EQ(recorder->replies.size(), 1u);
    EXPECT_FALSE(recorder->replies[0].has_value()) << "a video the service does not know has no ads";
    auto log = services().requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].headers["Accept"], "Application/json");
    EXPECT_EQ(log[0].headers["User-agent"], "freewheel");
    std::multimap<std::string, std::string> expected{{"brand", "004"}, {"device", c.device}, {"video", "no-such-video"},
                                                     {"mvpd", ""},     {"adid", ""},         {"key", c.key},
                                                     {"affiliate", ""}};
    // Comparing whole maps makes a missing, extra or repeated field fail, while the order of
    // different keys in the body does not matter.
    EXPECT_EQ(formOf(log[0].body), expected) << log[0].body;
  }
}

// The provider is read from VideoManager when the form is built, so it has to be set before the
// request is made.
TEST_F(AdDataModelTest, VideoRequestNamesTheSignedInProvider) {
  VideoManager::instance()->setCurrentSelectedProvider("prov-7");
  run([](AdDataModel& m) { m.makeRequestFor("v-1001-101"); });
  auto log = services().requests();
  ASSERT_FALSE(log.empty());
  // Takes the latest request and checks that "mvpd" occurs exactly once before reading its value.
  auto form = formOf(log.back().body);
  ASSERT_EQ(form.count("mvpd"), 1u);
  EXPECT_EQ(form.find("mvpd")->second, "prov-7");
}

// A game's form has just four fields, without the key, provider or advertising identifier of a
// video's form. The reply is then passed through AdManager to show that its break can be read down
// to a creative's address and beacons.
TEST_F(AdDataModelTest, GameRequestGetsItsPreRoll) {
  auto recorder = run([](AdDataModel& m) { m.makeGameAdRequestFor("g-7"); });
  auto log = services().requests();
  ASSERT_EQ(log.size(), 1u);
  std::multimap<std::string, std::string> expected{{"brand", "004"}, {"device", "003_2"}, {"game", "g-7"}, {"type", "game"}};
  EXPECT_EQ(formOf(log[0].body), expected);
  ASSERT_EQ(recorder->replies.size(), 1u);
  ASSERT_TRUE(recorder->replies[0].has_value());
  AdManager manager;
  manager.setAllAds(*recorder->replies[0]);
  auto preRoll = manager.adGroupOfType(AdGroupTypePreRoll);
  ASSERT_NE(preRoll, nullptr);
  ASSERT_TRUE(preRoll->ads().has_value());
  // The first slot is indexed directly, while at(0) throws if that slot has no creatives, which
  // fails the test instead of reading past the end.
  const auto& creative = (*preRoll->ads())[0]->adsData().at(0);
  // rfind with position 0 can match only at the start, so a result of 0 means that the address
  // begins with this prefix.
  EXPECT_EQ(creative->asset().rfind(baseUrl() + "/media/ads/", 0), 0u) << creative->asset();
  EXPECT_GT(creative->duration(), 0);
  ASSERT_NE(creative->analytics(), nullptr);
  EXPECT_EQ(creative->analytics()->completeBeacons().size(), 1u);
}

TEST_F(AdDataModelTest, AVideoGetsItsPreMidAndPostRoll) {
  auto recorder = run([](AdDataModel& m) { m.makeRequestFor("v-1001-101"); });
  ASSERT_EQ(recorder->replies.size(), 1u);
  ASSERT_TRUE(recorder->replies[0].has_value());
  auto manager = AdManager::init();
  manager->setAllAds(*recorder->replies[0]);
  auto pre = manager->adGroupOfType(AdGroupTypePreRoll), mid = manager->adGroupOfType(AdGroupTypeMidRoll),
       post = manager->adGroupOfType(AdGroupTypePostRoll);
  // Stops here when a kind is missing, since the lines below dereference all three.
  ASSERT_TRUE(pre && mid && post);
  EXPECT_EQ(pre->timePosition(), 0.0);
  EXPECT_GT(mid->timePosition(), pre->timePosition());
  EXPECT_GT(post->timePosition(), mid->timePosition());
  // A cue at the mid-roll's whole second finds it.
  auto cue = AdCueModel::initWithDictionary(Value{{"type", "ad"}, {"value", long(mid->timePosition() * 1000)}});
  // The cue's milliseconds are cut back to whole seconds: a mid-roll at 600.0 gives 600000 and
  // then 600, which matches exactly. The comparison is of pointers, so the manager must return the
  // very object it holds.
  EXPECT_EQ(manager->adGroupForAdCue(cue), mid);
  for (const auto& group : {pre, mid, post}) {
    ASSERT_TRUE(group->ads().has_value());
    for (const auto& ad : (*group->ads())[0]->adsData()) EXPECT_FALSE(ad->asset().empty()) << "HLS creatives are kept";
  }
}

// Separates an empty list, which arrives as a list of zero breaks, from a missing, null or text
// "adbreak", which arrives as no list at all. A lone object arrives as a list of one.
TEST_F(AdDataModelTest, ReplyShapes) {
  struct Case {
    const char* body;
    int breaks;  // -1: none
  } cases[] = {{R"({"adbreak":{"num":"1","timePosition":"0"}})", 1},
               {R"({"adbreak":[{"num":"1"},{"num":"2"}]})", 2},
               {R"({"adbreak":[]})", 0},
               {R"({})", -1},
               {R"({"adbreak":"none"})", -1},
               {R"({"adbreak":null})", -1}};
  for (const auto& c : cases) {
    services().setFault("/ads", backend::Fault{backend::Fault::Body, 0, 0, c.body});
    // Each run has a new recorder, so the counts below start from zero for every body.
    auto recorder = run([](AdDataModel& m) { m.makeGameAdRequestFor("g-7"); });
    ASSERT_EQ(recorder->replies.size(), 1u) << c.body;
    EXPECT_TRUE(recorder->failures.empty());
    if (c.breaks < 0) {
      EXPECT_FALSE(recorder->replies[0].has_value()) << c.body;
    } else {
      ASSERT_TRUE(recorder->replies[0].has_value()) << c.body;
      EXPECT_EQ(recorder->replies[0]->size(), size_t(c.breaks)) << c.body;
    }
  }
  // A reply that is an object is readable whatever its "adbreak" holds, so none of these bodies
  // may post the parsing error.
  EXPECT_EQ(parseErrors_, 0);
}

// Covers failures found at different stages. An empty reply becomes error 404 in the model's own
// domain. Malformed text and valid JSON that is not an object both end as 3840, but just the
// latter reaches adBreaksOfReply, whose exception makes the model post the parsing error.
TEST_F(AdDataModelTest, EveryFailureReachesTheDelegateWithoutAnAlert) {
  struct Case {
    backend::Fault fault;
    const char* domain;
    long code;
    bool parseError;
  } cases[] = {
      {backend::Fault{backend::Fault::Status, 500}, platform::kUrlErrorDomain, platform::kUrlErrorBadServerResponse, false},
      {backend::Fault{backend::Fault::Empty}, BaseDataModel::kErrorDomain, 404, false},
      {backend::Fault{backend::Fault::Malformed}, platform::kCocoaErrorDomain, 3840, false},
      {backend::Fault{backend::Fault::Drop}, platform::kUrlErrorDomain, -1005, false},
      {backend::Fault{backend::Fault::Body, 0, 0, "[1, 2]"}, platform::kCocoaErrorDomain, 3840, true},
      {backend::Fault{backend::Fault::Body, 0, 0, "\"adbreak\""}, platform::kCocoaErrorDomain, 3840, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault.kind);
    services().setFault("/ads", c.fault);
    // The counter runs on across the cases, so each one is judged by its increase.
    int parseErrorsBefore = parseErrors_;
    auto recorder = run([](AdDataModel& m) { m.makeRequestFor("v-1"); });
    EXPECT_TRUE(recorder->replies.empty());
    // Exactly one failure: the delegate must not hear of the same request twice.
    ASSERT_EQ(recorder->failures.size(), 1u);
    EXPECT_EQ(recorder->failures[0].second, RequestId::kAds);
    EXPECT_EQ(recorder->failures[0].first.domain, c.domain);
    EXPECT_EQ(recorder->failures[0].first.code, c.code);
    EXPECT_EQ(parseErrors_ - parseErrorsBefore, c.parseError ? 1 : 0);
    // Rests on the model's constructor turning the error alert off. The short advance at the end
    // of run gives a queued step time to act before this check.
    EXPECT_FALSE(UniversalAlert::isAlertVisible()) << "ads failures are only logged";
  }
}

}  // namespace
