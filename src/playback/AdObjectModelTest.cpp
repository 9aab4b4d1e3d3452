// Creatives of the ads reply: the fields, the media the ad players refuse (reported to analytics and the
// error log), and the beacon lists.
#include "analytics/TrackingManager.h"
#include "platform/clients/Monitoring.h"
#include "platform/foundation/NotificationCenter.h"
#include "playback/AdObjectModel.h"
#include "testing/ZelvorTest.h"

namespace {

using platform::Value;

// Collects what a refused creative sends out: the ad events as they are posted, and the error
// events from the monitoring client's record.
class AdObjectModelTest : public ZelvorTest {
 protected:
  // The observer captures this, so TearDown must remove it before the fixture goes away; otherwise
  // a later ad event would write to a destroyed vector.
  void SetUp() override {
    ZelvorTest::SetUp();
    token_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kAdTrackerEvents, nullptr, [this](const platform::Notification& n) { adEvents_.push_back(n.userInfo); });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(token_);
    ZelvorTest::TearDown();
  }
  // Gives each recorded error as its code, a space and its message, in recorded order. Events of
  // other names are skipped, and a missing attribute reads as empty text.
  std::vector<std::string> errorMessages() const {
    std::vector<std::string> out;
    for (const auto& e : clients::Monitoring::shared()->recordedEvents()) {
      if (e.name == "errorEvent") out.push_back(e.attributes.value("errorCode", "") + " " + e.attributes.value("errorMessage", ""));
    }
    return out;
  }

  platform::ObserverToken token_{};
  std::vector<Value> adEvents_;
};

// Numbers arrive both as numbers and as texts ("15.5", "77"). The single "clicks" list is split by
// each entry's type into click-through and click beacons, and the entry without a value adds no
// beacon.
TEST_F(AdObjectModelTest, FieldsOfACreative) {
  Value ad = {{"duration", "15.5"},
              {"id", 42},
              {"renditionId", "77"},
              {"placement", "bumper"},
              {"type", "video"},
              {"format", "hls"},
              {"asset", " \thttp://cdn/ad/one.m3u8\t "},
              {"info", {{"advertiser", "Toy Co"}, {"category", "toys"}}},
              {"analytics", {{"tracker", {{"clicks", {{{"type", "clicktracking"}, {"value", "http://b/ct"}},
                                                      {{"type", "click"}, {"value", "http://b/c"}},
                                                      {{"type", "click"}}}},
                                          {"completes", {"http://b/end"}}}}}}};
  auto model = AdObjectModel::initWithDictionaryAdGroupNumAdGroupAdPos(ad, 3, 1);
  EXPECT_DOUBLE_EQ(model->duration(), 15.5);
  EXPECT_EQ(model->adId(), 42u);
  EXPECT_EQ(model->renditionId(), 77u);
  EXPECT_EQ(model->placement(), "bumper");
  EXPECT_EQ(model->adType(), "video");
  EXPECT_EQ(model->format(), "hls");
  EXPECT_EQ(model->asset(), "http://cdn/ad/one.m3u8") << "trimmed of spaces and tabs";
  EXPECT_EQ(model->advertiserInfo(), "Toy Co");
  EXPECT_EQ(model->advertiserCategory(), "toys");
  EXPECT_EQ(model->pod(), 3u);
  EXPECT_EQ(model->pos(), 1u);
  ASSERT_NE(model->analytics(), nullptr);
  EXPECT_EQ(model->analytics()->clickThroughBeacons(), std::vector<std::string>{"http://b/ct"});
  EXPECT_EQ(model->analytics()->clickBeacons(), std::vector<std::string>{"http://b/c"});
  EXPECT_EQ(model->analytics()->completeBeacons(), std::vector<std::string>{"http://b/end"});

  // Values that are present but of little use: an id without digits, a duration with more digits
  // than a float holds, and an empty analytics object, which must give a null model rather than an
  // empty one.
  auto odd = AdObjectModel::initWithDictionaryAdGroupNumAdGroupAdPos(
      Value{{"id", "abc"}, {"duration", 30.123456789}, {"analytics", Value::object()}, {"placement", ""}}, 0, 0);
  EXPECT_EQ(odd->adId(), 0u) << "an id of letters only";
  EXPECT_DOUBLE_EQ(odd->duration(), static_cast<double>(30.123456789f)) << "a 32-bit float reading";
  EXPECT_EQ(odd->analytics(), nullptr) << "empty values leave their field empty";
  // The break number passed is 2, yet the pod stays 0: the reading stops before the break number
  // and position are stored.
  EXPECT_EQ(AdObjectModel::initWithDictionaryAdGroupNumAdGroupAdPos(Value::array({1}), 2, 2)->pod(), 0u)
      << "nothing is read from a value that is not an object";
  EXPECT_TRUE(adEvents_.empty());
}

// The accepted rows carry a refused extension's letters in the host, a folder, the query, the
// fragment or a name without a dot. The refused rows cover each of the four extensions, two of
// them in other letter cases and one followed by a query.
TEST_F(AdObjectModelTest, MediaIsRefusedByThePathsExtensionInAnyCase) {
  struct Case {
    const char* asset;
    bool kept;
  } cases[] = {
      {"http://cdn/ad/one.m3u8", true},
      {"http://mp4cdn.example/jpg/one.m3u8", true},  // the letters elsewhere in the address do not count
      {"http://cdn/ad/one.m3u8?fallback=two.mp4", true},
      {"http://cdn/ad/one.m3u8#x.swf", true},
      {"http://cdn/ad/mp4", true},
      {"http://cdn/ad/one.mp4", false},
      {"http://cdn/ad/ONE.MP4", false},
      {"http://cdn/ad/one.Jpg?size=2", false},
      {"http://cdn/ad/one.swf", false},
      {"http://cdn/ad/one.sfw", false},
  };
  for (const auto& c : cases) {
    auto model = AdObjectModel::initWithDictionaryAdGroupNumAdGroupAdPos(Value{{"id", 9}, {"asset", c.asset}}, 1, 0);
    // An accepted address must come back complete, with its query or fragment; those are only
    // ignored for the check, not cut off.
    EXPECT_EQ(model->asset(), c.kept ? c.asset : "") << c.asset;
  }
  // Each refusal is one "ADSKIPPED" ad event and one error event that names the ad.
  ASSERT_EQ(adEvents_.size(), 5u);
  EXPECT_EQ(adEvents_[0].value("ADSKIPPED", ""), "ADSKIPPED");
  // The whole context is compared, so an added or missing key fails here too. The code is a text,
  // "3004".
  EXPECT_EQ(adEvents_[0]["trackable"]["contextData"],
            (Value{{"noSenNumber", "yes"}, {"errc", "3004"}, {"errmsg", "bad_format"}}));
  auto errors = errorMessages();
  ASSERT_EQ(errors.size(), 5u);
  // The id can only be in the message if it was read before the address was checked.
  EXPECT_NE(errors[0].find("adId=9"), std::string::npos) << errors[0];
}

// An ad without an address is not a refusal. Blanks only, empty text, null and a value that is not
// text must all give an empty address, with no ad event and no error.
TEST_F(AdObjectModelTest, BlankMediaIsEmptyWithoutReport) {
  for (Value blank : {Value("  \t "), Value(""), Value(), Value::array()}) {
    EXPECT_EQ(AdObjectModel::initWithDictionaryAdGroupNumAdGroupAdPos(Value{{"asset", blank}}, 0, 0)->asset(), "");
  }
  EXPECT_TRUE(adEvents_.empty());
  EXPECT_TRUE(errorMessages().empty());
}

}  // namespace
