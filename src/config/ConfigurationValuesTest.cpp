// Value readings of replies, configuration readers, version comparison and the build's codes.
#include "config/RMQConfigurationValues.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Screen.h"
#include "testing/ZelvorTest.h"

namespace {

using platform::Value;

// Fixture for tests that change the process-wide device profile and build configurations from JSON
// text. It adds only the profile reset and the JSON helper to ZelvorTest.
class ConfigurationValuesTest : public ZelvorTest {
 protected:
  void TearDown() override {
    // The profile is set through a static call, so a tablet chosen by one test would still be in
    // force in the next; phone in portrait is the state each test here leaves behind.
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    ZelvorTest::TearDown();
  }
  // Goes through parseJson and fromDocument, so the readers see a configuration built from a
  // document, not one filled in by hand. The readers take a raw pointer, so a test keeps the
  // returned shared pointer in a local while it reads.
  static std::shared_ptr<clients::RMQConfiguration> config(const char* json) {
    auto v = platform::parseJson(json);
    EXPECT_TRUE(v.has_value());
    return clients::RMQConfiguration::fromDocument(*v);
  }
};

TEST_F(ConfigurationValuesTest, PresenceTestAndReadings) {
  Value d = Value::parse(R"({"n":0,"e":"","l":[],"o":{},"z":null,"t":"x","f":2.9,"neg":"-12ab","b":true})");
  // A zero number counts as present, while an empty text, list or dictionary and a null count the
  // same as a missing key. Callers can therefore test one pointer instead of checking for
  // emptiness by type.
  for (const char* key : {"n", "t", "f", "b"}) EXPECT_NE(ValueReading::present(d, key), nullptr) << key;
  for (const char* key : {"e", "l", "o", "z", "missing"}) EXPECT_EQ(ValueReading::present(d, key), nullptr) << key;
  // Looking up a key in something that is not a dictionary gives null, not a failure.
  EXPECT_EQ(ValueReading::present(Value::array(), "n"), nullptr);

  // Each row gives one value with both of its readings. The integer reading drops the fraction
  // (2.9 gives 2), skips leading spaces, accepts a sign and stops at the first character that is
  // not a digit, so "42abc" gives 42; a text too large for long stops at LONG_MAX. The boolean
  // reading is separate: "yes" is true although its integer is 0, and "000" is false while "
  // +007" is true.
  struct Case {
    Value v;
    long integer;
    bool boolean;
  } cases[] = {{Value(7), 7, true},          {Value(0), 0, false},         {Value(2.9), 2, true},
               {Value("42abc"), 42, true},   {Value("  -12"), -12, true},  {Value("abc"), 0, false},
               {Value("yes"), 0, true},      {Value("True"), 0, true},     {Value("  +007"), 7, true},
               {Value("000"), 0, false},     {Value("no"), 0, false},      {Value("false"), 0, false},
               {Value(true), 1, true},       {Value(false), 0, false},     {Value(), 0, false},
               {Value("99999999999999999999999"), LONG_MAX, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(ValueReading::integerValue(&c.v), c.integer) << c.v.dump();
    EXPECT_EQ(ValueReading::boolValue(&c.v), c.boolean) << c.v.dump();
  }
  // A null pointer, which is what present() returns for an absent key, reads as 0 and false, so
  // the two calls can be chained without a check.
  EXPECT_EQ(ValueReading::integerValue(nullptr), 0);
  EXPECT_FALSE(ValueReading::boolValue(nullptr));
}

TEST_F(ConfigurationValuesTest, ReadersFollowChainsAndFallBackToDefaults) {
  auto c = config(R"({"features":{
      "analytics":{"params":{"omniture":{"account":"a,b,c","server":"https://x.example/t","SSLEnabled":true},
                             "kochava":{"enabled":true},"comscore":{"enabled":"yes"}}},
      "init":{"params":{"updatePage":{"forced":"F"},"isMaintenanceState":1,"maintenanceMainMsg":"M"}},
      "videoPlayer":{"params":{"adPauseDurationMaxMinutes":2,"minDurationBetweenAds":"30",
                               "videoProgressUpdateIntervalHours":1,"prerollOnResume":true}},
      "auth":{"params":{"authScreenTTLInDays":5.0}}}})");
  using V = RMQConfigurationValues;
  EXPECT_EQ(V::analyticsAccount(c.get()), "a,b,c");
  // The suite id is the account list with its commas turned into underscores.
  EXPECT_EQ(V::analyticsSuiteID(c.get()), "a_b_c");
  EXPECT_EQ(V::analyticsServer(c.get()), "https://x.example/t");
  EXPECT_TRUE(V::isOmnitureSSLEnabled(c.get()));
  EXPECT_TRUE(V::isEnabledTrackerWithName(c.get(), "kochava"));
  // These readers are stricter than ValueReading::boolValue, which takes "yes" as true.
  EXPECT_FALSE(V::isEnabledTrackerWithName(c.get(), "comscore")) << "a text is not a boolean";
  EXPECT_FALSE(V::isEnabledTrackerWithName(c.get(), "other"));
  EXPECT_EQ(V::forcedUpdateURL(c.get()), "F");
  EXPECT_EQ(V::optionalUpdateURL(c.get()), std::nullopt);
  EXPECT_TRUE(V::isMaintenanceState(c.get())) << "property-list numbers bridge to booleans";
  EXPECT_EQ(V::maintenanceMSG(c.get()), "M");
  // The configuration holds minutes and the reader returns seconds: 2 * 60 = 120. The progress
  // interval below is held in hours, so 1 becomes 3600.
  EXPECT_DOUBLE_EQ(V::adPauseMaxDuration(c.get()), 120);
  EXPECT_DOUBLE_EQ(V::minDurationBetweenAds(c.get()), 30) << "a text value gives the default";
  EXPECT_EQ(V::videoProgressUpdateInterval(c.get()), 3600);
  EXPECT_TRUE(V::prerollOnResume(c.get()));
  EXPECT_EQ(V::authScreenTTLDays(c.get()), 5);
  EXPECT_EQ(V::radioURL(c.get()), std::nullopt);

  // A chain through a text, not a dictionary: every omniture reader gives its default.
  auto flat = config(R"({"features":{"analytics":{"params":{"omniture":"text"}}}})");
  EXPECT_EQ(V::analyticsAccount(flat.get()), std::nullopt);
  EXPECT_FALSE(V::isOmnitureSSLEnabled(flat.get()));
  // No configuration at all.
  EXPECT_EQ(V::analyticsAccount(nullptr), std::nullopt);
  EXPECT_DOUBLE_EQ(V::minDurationBetweenAds(nullptr), 30);
  // The manager without a configuration answers 0, whereas the reader given a null configuration
  // answers its default of 30; the two paths must not be taken as interchangeable.
  EXPECT_DOUBLE_EQ(ServiceCallManager::instance()->minDurationBetweenAds(), 0) << "before the first configuration";
}

TEST_F(ConfigurationValuesTest, TileBatchSizeFillsInByBrandAndDevice) {
  auto manager = ServiceCallManager::instance();
  manager->setConfig(config(R"({"features":{}})"));
  EXPECT_EQ(manager->featuredPageTileRequestBatchSize(), 10);  // brand 0 phone
  // Only the device changes here, not the configuration, so the default has to be worked out at
  // each call: 10 on the phone becomes 25 on the tablet.
  ui::Device::useProfile(ui::DeviceProfile::tablet(), ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(manager->featuredPageTileRequestBatchSize(), 25);
  manager->setConfig(config(R"({"features":{"featuredPage":{"params":{"tileRequestBatchSize":-3}}}})"));
  // A configured number wins over the device default and is returned as it stands, even when
  // negative.
  EXPECT_EQ(manager->featuredPageTileRequestBatchSize(), -3);
}

TEST_F(ConfigurationValuesTest, VersionComparisonCountsMissingComponentsAsZero) {
  struct Case {
    const char *a, *b;
    bool lower;
  } cases[] = {{"1.2", "1.10", true},   {"1.2", "1.2.1", true},  {"1.2.0", "1.2", false}, {"2.0", "1.9.9", false},
               {"2.0", "2.0.1", true},  {"1.0", "", false},      {"", "1.0", false},      {"1.a", "1.1", true},
               {"10", "9.9", false},    {"1.2.1", "1.2", false}, {"3", "3.0.0.1", true}};
  for (const auto& c : cases) EXPECT_EQ(ServiceCallManager::isVersionLower(c.a, c.b), c.lower) << c.a << " < " << c.b;
}

TEST_F(ConfigurationValuesTest, CodesFollowTheBrandAndTheDevice) {
  // The platform code joins a device part and a scale part: a phone at scale 1 gives "003_1", and
  // scale 3 gives the same "_2" ending as scale 2. A tablet at scale 1 has no ending at all.
  struct Case {
    const char* brand;
    ui::DeviceProfile profile;
    double scale;
    const char* platform;
    const char* network;
    long brandNumber, generic;
    const char* name;
  } cases[] = {{"zev", ui::DeviceProfile::phone(), 2, "003_2", "004", 0, 3, "zelvor"},
               {"zqv", ui::DeviceProfile::tablet(), 2, "002_2", "009", 1, 5, "zelvorjunior"},
               {"zsp", ui::DeviceProfile::phone(), 1, "003_1", "008", 2, 4, "zelvorplay"},
               {"zsp", ui::DeviceProfile::tablet(), 1, "002", "008", 2, 4, "zelvorplay"},
               {"zev", ui::DeviceProfile::phone(), 3, "003_2", "004", 0, 3, "zelvor"}};
  // Taken by value because the row's scale is written into its profile before the profile is put
  // in use.
  for (auto c : cases) {
    platform::Singletons::resetForTesting();
    platform::Bundle::setMainBrand(c.brand);
    c.profile.scale = c.scale;
    ui::Device::useProfile(c.profile, ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(ServiceCallDM::getPlatformCode(), c.platform) << c.brand;
    EXPECT_EQ(ServiceCallDM::getNetworkCode(), c.network);
    EXPECT_EQ(ServiceCallDM::getBrand(), c.brandNumber);
    EXPECT_EQ(ServiceCallDM::genericBrand(), c.generic);
    EXPECT_EQ(ServiceCallDM::brandName(), c.name);
  }
}

}  // namespace
