// Geolocation over HTTP: the authorisation reading, the stored reply, unreadable replies, the time zone
// and the server-time check.
#include "ZelvorSourceDir.h"
#include "config/AppSettings.h"
#include "config/GeoLocationManager.h"
#include "config/GeolocationModel.h"
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/DateFormatterUtility.h"
#include "shell/UniversalAlert.h"
#include "testing/BackendFixture.h"

#include <filesystem>
#include <fstream>

namespace {

using platform::Value;

// A back end on a copy of the data folder, so that a test can change the geolocation reply.
class GeoLocationTest : public BackendTest {
 protected:
  GeoLocationTest() : BackendTest(/*editableData=*/true) {}
  void SetUp() override {
    BackendTest::SetUp();
    // Configures the geolocation service alone, at the fixture's own /geo address, so each request
    // reads the geo.json that writeReply changes.
    Value doc = {{"webServices", {{"geolocation", {{"url", baseUrl() + "/geo"}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
    // The two counters tell how a reply ended: ready_ for one that was read, parseErrors_ for one
    // that was not.
    token_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kGeolocationDataReady, nullptr, [this](const platform::Notification&) { ++ready_; });
    parseToken_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kServiceParsingError, nullptr, [this](const platform::Notification&) { ++parseErrors_; });
  }
  void TearDown() override {
    // Both observers capture this, so they must go before the fixture does; a later post would
    // call into a destroyed object.
    platform::NotificationCenter::defaultCenter()->removeObserver(token_);
    platform::NotificationCenter::defaultCenter()->removeObserver(parseToken_);
    BackendTest::TearDown();
  }
  // The temporary stream closes at the end of the statement, so the new text is in the file before
  // the next request is made.
  void writeReply(const std::string& text) { std::ofstream(dataFolder() + "/common/geo.json") << text; }
  bool request() {
    // The count is taken before sending, so even a reply that came at once would be noticed.
    // Either outcome ends the wait, which is why callers check the counters afterwards. A failed
    // request raises neither counter, and the result is then false once the limit runs out.
    int before = ready_ + parseErrors_;
    GeoLocationManager::instance()->makeGeoRequest();
    return runUntil([&] { return ready_ + parseErrors_ > before; }, 5);
  }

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
               {R"({"user":{"allowed":"Yes"}})", true},   {R"({"user":{"allowed":1}})", true},
               {R"({"user":{"allowed":0}})", false},       {R"({"user":{"allowed":-2.5}})", true}};
  // A readable reply without a verdict refuses: both the empty user and the reply with only a
  // server turn the flag false. Numbers go by being non-zero, so -2.5 allows and 0 does not.
  for (const auto& c : cases) {
    writeReply(c.reply);
    ASSERT_TRUE(request()) << c.reply;
    EXPECT_EQ(manager->geoLocationAuthorized(), c.allowed) << c.reply;
  }
  EXPECT_EQ(ready_, 10);
  EXPECT_EQ(parseErrors_, 0) << "a number is an answer, not an unreadable reply";
  EXPECT_FALSE(UniversalAlert::isAlertVisible()) << "the manager takes the result; the model shows nothing";
  // The request is a form with the codes.
  auto r = services().requests().back();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.body, "brand=004&device=003_2&type=gt");
}

TEST_F(GeoLocationTest, AnUnreadableReplyKeepsTheLastGoodOneAndTheFlag) {
  // Nothing has been written yet, so this first reply is the one that came with the copied data
  // folder.
  ASSERT_TRUE(request());
  auto good = AppSettings::getGeoLocationData();
  ASSERT_TRUE(good.has_value());
  // All three are well-formed JSON but no object, so they fail on their shape and not on their
  // syntax.
  for (const char* bad : {"[1, 2]", "\"text\"", "null"}) {
    writeReply(bad);
    ASSERT_TRUE(request()) << bad;
    EXPECT_EQ(AppSettings::getGeoLocationData(), good) << bad;
    EXPECT_TRUE(GeoLocationManager::instance()->geoLocationAuthorized());
  }
  // The one ready count belongs to the first reply; each of the three bad ones added a parsing
  // error instead.
  EXPECT_EQ(ready_, 1);
  EXPECT_EQ(parseErrors_, 3);
}

TEST_F(GeoLocationTest, ARefusedModelWithoutDelegateShowsItsOwnAlert) {
  writeReply(R"({"user":{"allowed":"false"}})");
  // This model is made apart from the manager and gets no delegate, so nobody can claim the
  // refusal. The local pointer keeps it alive during the wait.
  auto model = GeoLocationDataModel::init();
  model->makeGeoRequest();
  // Waits for the alert and not for a counter, because the manager, which posts the ready
  // notification, takes no part here.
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
  // The offset -0500 is five hours behind: -5 * 3600 = -18000 seconds.
  EXPECT_EQ(zone->secondsFromGmt(), -18000);
  EXPECT_TRUE(ServiceCallManager::instance()->isServerTimeAcceptable());

  writeReply(R"({"user":{"time":"x +0530"},"server":{"time":"Fri, 29 May 2026 11:00:00 +0000"}})");
  ASSERT_TRUE(request());
  // Only the offset at the end matters, since "x" is no date: +0530 gives 5 * 3600 + 30 * 60 =
  // 19800 seconds.
  EXPECT_EQ(DateFormatterUtility::timeZoneWithGeoUserOffset()->secondsFromGmt(), 19800);
  EXPECT_FALSE(ServiceCallManager::instance()->isServerTimeAcceptable()) << "three days off";

  writeReply(R"({"user":{"time":"abc"},"server":{"time":"not a date"}})");
  ASSERT_TRUE(request());
  // Text without an offset gives no zone at all, while a server time that cannot be read counts as
  // acceptable, so a malformed clock does not fail the check.
  EXPECT_FALSE(DateFormatterUtility::timeZoneWithGeoUserOffset().has_value());
  EXPECT_TRUE(ServiceCallManager::instance()->isServerTimeAcceptable());
}

// The shape of a reply is checked before anything of it is stored or used: values of the wrong kinds
// leave the last good reply and the authorisation as they were.
TEST_F(GeoLocationTest, AReplyOfTheWrongShapeNeverReplacesTheLastGoodOne) {
  ASSERT_TRUE(request());
  auto good = AppSettings::getGeoLocationData();
  ASSERT_TRUE(good.has_value());
  // Makes a refusal the last good reply. The flag is then false, unlike its starting value, so a
  // bad reply whose "allowed" of true leaked through would show up below.
  writeReply(R"({"user":{"allowed":"false"}})");
  ASSERT_TRUE(request());
  good = AppSettings::getGeoLocationData();
  ASSERT_FALSE(GeoLocationManager::instance()->geoLocationAuthorized());
  // One byte over the limit: 1024 + 1 = 1025 characters of one byte each.
  const std::string longText(GeolocationModel::kMaxTextBytes + 1, 'x');
  // Many entries pair a valid "allowed" with a single wrong field, which shows that one such field
  // rejects the whole reply and is not merely dropped.
  const std::string bad[] = {
      R"({"user":null,"server":{"time":"{now:+0000}"}})",
      R"({"user":[{"allowed":"true"}]})",
      R"({"user":"allowed"})",
      R"({"user":{"allowed":["true"]}})",
      R"({"user":{"allowed":{"value":true}}})",
      R"({"user":{"allowed":"true","time":1780315200}})",
      R"({"user":{"allowed":"true","city":["New York"]}})",
      R"({"user":{"allowed":"true","xff":"10.0.0.1"}})",
      R"({"user":{"allowed":"true","xff":{"ip":10}}})",
      R"({"user":{"allowed":"true","error":{"message":{}}}})",
      R"({"user":{"allowed":"true"},"server":[]})",
      R"({"user":{"allowed":"true"},"server":{"time":1780315200}})",
      R"({"user":{"allowed":"true","id":")" + longText + R"("}})",
  };
  int errors = parseErrors_;
  for (const auto& reply : bad) {
    writeReply(reply);
    ASSERT_TRUE(request()) << reply.substr(0, 80);
    // request() also succeeds on a ready count, so this line is what proves that the reply was
    // refused, and exactly once.
    EXPECT_EQ(parseErrors_, ++errors) << reply.substr(0, 80);
    EXPECT_EQ(AppSettings::getGeoLocationData(), good) << reply.substr(0, 80);
    EXPECT_FALSE(GeoLocationManager::instance()->geoLocationAuthorized()) << reply.substr(0, 80);
  }
}

// What is stored is what is read, whatever else a reply carries; a reply past the size limit of its
// request is not read at all.
TEST_F(GeoLocationTest, OnlyTheFieldsReadAreStoredAndOversizedRepliesFail) {
  // 1 << 20 is 1048576 bytes. The padding goes in twice, so the reply is over 2 MiB and must still
  // be read: the text limit applies only to fields that are kept.
  const std::string pad(1 << 20, 'p');
  writeReply(R"({"pad":")" + pad + R"(","user":{"allowed":"true","city":"Springfield","zipcode":null,"extra":[")" + pad +
             R"("],"xff":{"ip":"10.0.0.1","more":1}},"server":{"time":"{now:+0000}","load":[1,2,3]}})");
  ASSERT_TRUE(request());
  auto stored = AppSettings::getGeoLocationData();
  ASSERT_TRUE(stored.has_value());
  // The padding, "extra", "more", "load" and the null zipcode are gone. The server time is copied
  // from the stored value because it differs from run to run.
  EXPECT_EQ(*stored, Value::parse(R"({"user":{"ip":"127.0.0.1","city":"Springfield","allowed":"true","xff":{"ip":"10.0.0.1"}},
                                      "server":{"time":")" + (*stored)["server"]["time"].get<std::string>() + R"("}})"));
  platform::UserDefaults::standardUserDefaults()->synchronize();
  EXPECT_LT(std::filesystem::file_size(dataDir() + "/UserDefaults.plist"), 4096u);

  backend::Fault large{backend::Fault::Large};
  // 9u << 20 is 9437184 bytes, enough to pass the size limit of the request.
  large.bytes = 9u << 20;
  services().setFault("/geo", large);
  int before = ready_ + parseErrors_;
  // With the list emptied, the first wait below can end only when this request has reached the
  // back end, so an unchanged count cannot mean that nothing was sent.
  services().clearRequests();
  GeoLocationManager::instance()->makeGeoRequest();
  ASSERT_TRUE(runUntil([&] { return !services().requests().empty(); }, 5));
  // The result is ignored on purpose: the wait is expected to run out, giving a wrongly accepted
  // reply time to be counted.
  runUntil([&] { return ready_ + parseErrors_ > before; }, 1);
  EXPECT_EQ(ready_ + parseErrors_, before) << "the reply was not read";
  EXPECT_EQ(AppSettings::getGeoLocationData(), stored);
}

// Where the viewer is stays in memory for the run: the settings file keeps only the two clocks and the
// verdict, and a file that an earlier version filled with the whole reply is cut down when read.
TEST_F(GeoLocationTest, TheSettingsFileKeepsOnlyTheClocksAndTheVerdict) {
  const std::string file = dataDir() + "/UserDefaults.plist";
  // Opens the file anew on each call, so it sees what the latest synchronize() wrote, and searches
  // the raw bytes wherever the text may stand.
  auto fileHolds = [&](const std::string& text) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find(text) != std::string::npos;
  };
  // The back end answers with the caller's address in "ip".
  const Value whole = Value::parse(R"({"user":{"id":"u-77","time":"Mon, 01 Jun 2026 07:00:00 -0500",
      "ip":"127.0.0.1","zipcode":"49007","city":"Springfield","state":"MI","allowed":"true","xff":{"ip":"10.0.0.1"}},
      "server":{"time":"Mon, 01 Jun 2026 12:00:00 +0000"}})");
  const Value kept = Value::parse(R"({"server":{"time":"Mon, 01 Jun 2026 12:00:00 +0000"},
      "user":{"time":"Mon, 01 Jun 2026 07:00:00 -0500","allowed":"true"}})");
  const char* place[] = {"u-77", "49007", "Springfield", "10.0.0.1"};

  writeReply(whole.dump());
  ASSERT_TRUE(request());
  EXPECT_EQ(AppSettings::getGeoLocationData(), whole) << "the run reads the whole reply";
  // The file has to be written out before it is searched, or the checks would look at older
  // contents.
  platform::UserDefaults::standardUserDefaults()->synchronize();
  for (const char* text : place) EXPECT_FALSE(fileHolds(text)) << text;
  // Also guards the checks above, which a missing or empty file would pass.
  EXPECT_TRUE(fileHolds("-0500")) << "the viewer's clock is kept";

  // The next run, before its first reply, reads what the file kept.
  platform::Singletons::resetForTesting();
  // The reset dropped what was held in memory, so this value can come only from the file, without
  // id, place or addresses.
  EXPECT_EQ(AppSettings::getGeoLocationData(), kept);

  // A file of before: the whole reply, as an earlier version stored it.
  auto archived = platform::KeyedArchiver::archivedDataWithRootValue(whole);
  ASSERT_TRUE(archived);
  // Writes under the settings key directly, going around AppSettings, so that the whole reply
  // really gets into the file.
  platform::UserDefaults::standardUserDefaults()->setDataForKey(*archived, "GeoLocationServerTimeStamp");
  platform::UserDefaults::standardUserDefaults()->synchronize();
  // Without this check the searches at the end could pass because the place names had never been
  // written.
  ASSERT_TRUE(fileHolds("Springfield"));
  platform::Singletons::resetForTesting();
  // This read is what cuts the stored reply down, so it must come before the synchronize() that
  // writes the shorter form back.
  EXPECT_EQ(AppSettings::getGeoLocationData(), kept);
  platform::UserDefaults::standardUserDefaults()->synchronize();
  for (const char* text : place) EXPECT_FALSE(fileHolds(text)) << text;
}

}  // namespace
