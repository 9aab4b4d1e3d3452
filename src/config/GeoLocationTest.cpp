// Geolocation over HTTP: the authorisation reading, the stored reply, unreadable replies, the time zone
// and the server-time check.
#include "ZelvorSourceDir.h"
#include "config/AppSettings.h"
#include "config/GeoLocationManager.h"
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/DateFormatterUtility.h"
#include "shell/UniversalAlert.h"
#include "testing/BackendFixture.h"

#include <filesystem>
#include <fstream>

namespace {

using platform::Value;

// A back end on a copy of the data folder, so that a test can change the geolocation reply.
class GeoLocationTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    data_ = dataDir() + "/backend-data";
    std::filesystem::copy(ZELVOR_SOURCE_DIR "/backend/data", data_, std::filesystem::copy_options::recursive);
    services_ = std::make_unique<backend::Services>(data_);
    services_->setFixedTime(kStartDate);
    ASSERT_GT(services_->start(0), 0);
    Value doc = {{"webServices", {{"geolocation", {{"url", services_->baseUrl() + "/geo"}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
    token_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kGeolocationDataReady, nullptr, [this](const platform::Notification&) { ++ready_; });
    parseToken_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kServiceParsingError, nullptr, [this](const platform::Notification&) { ++parseErrors_; });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(token_);
    platform::NotificationCenter::defaultCenter()->removeObserver(parseToken_);
    services_->stop();
    services_.reset();
    ZelvorTest::TearDown();
  }
  void writeReply(const std::string& text) { std::ofstream(data_ + "/common/geo.json") << text; }
  bool request() {
    int before = ready_ + parseErrors_;
    GeoLocationManager::instance()->makeGeoRequest();
    return runUntil([&] { return ready_ + parseErrors_ > before; }, 5);
  }

  std::string data_;
  std::unique_ptr<backend::Services> services_;
  platform::ObserverToken token_{}, parseToken_{};
  int ready_ = 0, parseErrors_ = 0;
};

TEST_F(GeoLocationTest, AllowedIsReadAsABooleanOrText) {
  auto manager = GeoLocationManager::instance();
  EXPECT_TRUE(manager->geoLocationAuthorized()) << "allowed until a reply says otherwise";
  struct Case {
    const char* reply;
    bool allowed;
  } cases[] = {{R"({"user":{"allowed":"true"}})", true}, {R"({"user":{"allowed":"false"}})", false},
               {R"({"user":{"allowed":"0"}})", false},    {R"({"user":{"allowed":true}})", true},
               {R"({"user":{}})", false},                 {R"({"server":{}})", false},
               {R"({"user":{"allowed":"Yes"}})", true}};
  for (const auto& c : cases) {
    writeReply(c.reply);
    ASSERT_TRUE(request()) << c.reply;
    EXPECT_EQ(manager->geoLocationAuthorized(), c.allowed) << c.reply;
  }
  EXPECT_EQ(ready_, 7);
  EXPECT_FALSE(UniversalAlert::isAlertVisible()) << "the manager takes the result; the model shows nothing";
  // The request is a form with the codes.
  auto r = services_->requests().back();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.body, "brand=004&device=003_2&type=gt");
}

TEST_F(GeoLocationTest, AnUnreadableReplyKeepsTheLastGoodOneAndTheFlag) {
  ASSERT_TRUE(request());
  auto good = AppSettings::getGeoLocationData();
  ASSERT_TRUE(good.has_value());
  for (const char* bad : {"[1, 2]", "\"text\"", "null"}) {
    writeReply(bad);
    ASSERT_TRUE(request()) << bad;
    EXPECT_EQ(AppSettings::getGeoLocationData(), good) << bad;
    EXPECT_TRUE(GeoLocationManager::instance()->geoLocationAuthorized());
  }
  EXPECT_EQ(ready_, 1);
  EXPECT_EQ(parseErrors_, 3);
}

TEST_F(GeoLocationTest, ARefusedModelWithoutDelegateShowsItsOwnAlert) {
  writeReply(R"({"user":{"allowed":"false"}})");
  auto model = GeoLocationDataModel::init();
  model->makeGeoRequest();
  ASSERT_TRUE(runUntil([] { return UniversalAlert::isAlertVisible(); }, 5));
  EXPECT_EQ(UniversalAlert::visibleAlert()->alertTitle(), "Geolocation Error");
  EXPECT_EQ(UniversalAlert::visibleAlert()->message(), "This content is not available in your location.");
}

TEST_F(GeoLocationTest, TimeZoneAndServerClockComeFromTheStoredReply) {
  writeReply(R"({"user":{"time":"Mon, 01 Jun 2026 07:00:00 -0500","allowed":"true"},
                "server":{"time":"{now:+0000}"}})");
  ASSERT_TRUE(request());
  auto zone = DateFormatterUtility::timeZoneWithGeoUserOffset();
  ASSERT_TRUE(zone.has_value());
  EXPECT_EQ(zone->secondsFromGmt(), -18000);
  EXPECT_TRUE(ServiceCallManager::instance()->isServerTimeAcceptable());

  writeReply(R"({"user":{"time":"x +0530"},"server":{"time":"Fri, 29 May 2026 11:00:00 +0000"}})");
  ASSERT_TRUE(request());
  EXPECT_EQ(DateFormatterUtility::timeZoneWithGeoUserOffset()->secondsFromGmt(), 19800);
  EXPECT_FALSE(ServiceCallManager::instance()->isServerTimeAcceptable()) << "three days off";

  writeReply(R"({"user":{"time":"abc"},"server":{"time":"not a date"}})");
  ASSERT_TRUE(request());
  EXPECT_FALSE(DateFormatterUtility::timeZoneWithGeoUserOffset().has_value());
  EXPECT_TRUE(ServiceCallManager::instance()->isServerTimeAcceptable());
}

}  // namespace
