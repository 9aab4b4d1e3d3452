// The settings store across restarts of the program on the same data directory: user-defaults keys,
// the keychain items "kvun" and "jwt", and the identity cookie, kept only as a pair.
#include "config/AppSettings.h"
#include "config/VOSKAKeychain.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieStorage.h"
#include "testing/ZelvorTest.h"

namespace {

class AppSettingsTest : public ZelvorTest {
 protected:
  // What a new process sees: every in-memory store is gone, the data directory stays.
  void restart() { platform::Singletons::resetForTesting(); }

  static net::HttpCookie kvunCookie(const std::string& value) {
    net::HttpCookie c;
    c.name = "KVUN";
    c.value = value;
    c.domain = "127.0.0.1";
    c.expiresDate = platform::Date::now().addingSeconds(86400 * 365);
    return c;
  }
  static std::shared_ptr<VOSKAKeychain> keychain() {
    return VOSKAKeychain::initWithServiceWithGroup(AppSettings::kKeychainService, AppSettings::kKeychainGroup);
  }
};

TEST_F(AppSettingsTest, KeysCookieAndTokenSurviveARestart) {
  AppSettings::setOptionalUpgradeDismissedVersion("2.1");
  AppSettings::setAuthenticated(true);
  AppSettings::setObjectForKey("3", "VIDEO_QUALITY_CELL");
  AppSettings::setGeoLocationData(platform::Value::parse(R"({"user":{"allowed":"true"}})"));
  net::CookieStorage::sharedStorage()->setCookie(kvunCookie("abc123"));
  AppSettings::setJWTToken("tok.en.sig");
  AppSettings::pushKVUNCookieToKeychain();
  platform::UserDefaults::standardUserDefaults()->synchronize();

  restart();
  EXPECT_FALSE(AppSettings::KVUNCookieFromHTTPStorage().has_value()) << "the cookie jar starts empty";
  EXPECT_FALSE(AppSettings::cachedKVUN().has_value());
  AppSettings::refreshJWTKVUNTokenStatus();
  auto cookie = AppSettings::KVUNCookieFromHTTPStorage();
  ASSERT_TRUE(cookie.has_value());
  EXPECT_EQ(cookie->value, "abc123");
  EXPECT_EQ(AppSettings::cachedKVUN(), "abc123");
  EXPECT_EQ(AppSettings::cachedJWTToken(), "tok.en.sig");
  EXPECT_EQ(AppSettings::jwtAuthorizationHeader(), "JWT tok.en.sig");
  EXPECT_EQ(AppSettings::getOptionalUpgradeDismissedVersion(), "2.1");
  EXPECT_TRUE(AppSettings::isAuthenticated());
  EXPECT_EQ(AppSettings::valueForKey("VIDEO_QUALITY_CELL"), "3");
  ASSERT_TRUE(AppSettings::getGeoLocationData().has_value());
  EXPECT_EQ((*AppSettings::getGeoLocationData())["user"]["allowed"], "true");
}

TEST_F(AppSettingsTest, OneItemWithoutTheOtherIsDroppedAtStart) {
  for (bool keepCookie : {true, false}) {
    net::CookieStorage::sharedStorage()->setCookie(kvunCookie("lonely"));
    AppSettings::pushKVUNCookieToKeychain();
    AppSettings::setJWTToken("t1");
    if (keepCookie) keychain()->remove(AppSettings::kJWTItem);
    else keychain()->remove(AppSettings::kKVUNItem);
    restart();
    AppSettings::refreshJWTKVUNTokenStatus();
    EXPECT_FALSE(keychain()->find(AppSettings::kKVUNItem).has_value()) << keepCookie;
    EXPECT_FALSE(keychain()->find(AppSettings::kJWTItem).has_value()) << keepCookie;
    EXPECT_FALSE(AppSettings::KVUNCookieFromHTTPStorage().has_value());
    // The identity read before the deletion stays cached for this process.
    EXPECT_EQ(AppSettings::cachedKVUN().has_value(), keepCookie);
    restart();
  }
}

TEST_F(AppSettingsTest, InvalidTokensNeverReplaceTheStoredOne) {
  AppSettings::setJWTToken("good");
  for (const char* bad : {"", "   ", "null", "(null)"}) AppSettings::setJWTToken(std::string(bad));
  AppSettings::setJWTToken(std::nullopt);
  EXPECT_EQ(AppSettings::cachedJWTToken(), "good");
  AppSettings::setJWTToken(" null");
  EXPECT_EQ(AppSettings::cachedJWTToken(), " null") << "only the exact texts are refused";
  // A damaged item reads as none.
  keychain()->update(AppSettings::kJWTItem, platform::Bytes{0xff, 0xfe});
  EXPECT_FALSE(AppSettings::cachedJWTToken().has_value());
}

TEST_F(AppSettingsTest, PullPutsTheKeychainCookieBackWhenTheJarLostOrChangedIt) {
  net::CookieStorage::sharedStorage()->setCookie(kvunCookie("kept"));
  AppSettings::pushKVUNCookieToKeychain();
  net::CookieStorage::sharedStorage()->setCookie(kvunCookie("other"));
  AppSettings::pullKVUNCookieFromKeychain();
  EXPECT_EQ(AppSettings::KVUNCookieFromHTTPStorage()->value, "kept");
  AppSettings::removeKVUNFromCookieStorage();
  AppSettings::pullKVUNCookieFromKeychain();
  EXPECT_EQ(AppSettings::KVUNCookieFromHTTPStorage()->value, "kept");
}

TEST_F(AppSettingsTest, BrandTablesAndVersions) {
  EXPECT_EQ(AppSettings::getNetwork(), "zev");
  EXPECT_EQ(AppSettings::getAppName(), "trelkzelvorchannel");
  EXPECT_EQ(AppSettings::getAppVersion(), "1.0.0");
  EXPECT_EQ(AppSettings::getConfigUrl(), "http://127.0.0.1:8765/config?cv=%VERSION%");
}

}  // namespace
