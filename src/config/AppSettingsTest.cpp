// The settings store across restarts of the program on the same data directory: user-defaults keys,
// the keychain items "kvun" and "jwt", and the identity cookie, kept only as a pair.
#include "config/AppSettings.h"
#include "config/VOSKAKeychain.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieStorage.h"
#include "testing/ZelvorTest.h"

namespace {

// The helpers build a cookie and a token that pass the store's checks, and give direct access to
// the keychain so a test can remove or damage an item without going through AppSettings.
class AppSettingsTest : public ZelvorTest {
 protected:
  // What a new process sees: every in-memory store is gone, the data directory stays.
  void restart() { platform::Singletons::resetForTesting(); }

  // The expiry lies a year ahead, so the cookie is not expired during a test.
  static net::HttpCookie kvunCookie(const std::string& value) {
    net::HttpCookie c;
    c.name = "KVUN";
    c.value = value;
    c.domain = "127.0.0.1";
    c.expiresDate = platform::Date::now().addingSeconds(86400 * 365);
    return c;
  }
  // Turns ordinary base64 into the URL form: '+' becomes '-', '/' becomes '_', and the trailing
  // padding is cut. The text "a" encodes to "YQ==" and comes out as "YQ".
  static std::string base64Url(const std::string& text) {
    std::string s = platform::Base64::encode(text);
    for (char& c : s) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!s.empty() && s.back() == '=') s.pop_back();
    return s;
  }
  // A token of the service's form, for the identity given.
  static std::string token(const std::string& subject) {
    // Three segments joined by dots: a fixed header, the claims with the subject, and a fixed last
    // part. The subject is pasted into the JSON as it is, so it must not hold quotes or
    // backslashes.
    return base64Url(R"({"alg":"none","typ":"JWT"})") + "." + base64Url(R"({"sub":")" + subject + R"("})") + ".c2ln";
  }
  // Opens the same service and group that AppSettings names, so changes made here are seen by the
  // getters under test.
  static std::shared_ptr<VOSKAKeychain> keychain() {
    return VOSKAKeychain::initWithServiceWithGroup(AppSettings::kKeychainService, AppSettings::kKeychainGroup);
  }
};

TEST_F(AppSettingsTest, KeysCookieAndTokenSurviveARestart) {
  AppSettings::setOptionalUpgradeDismissedVersion("2.1");
  AppSettings::setAuthenticated(true);
  AppSettings::setObjectForKey("3", "VIDEO_QUALITY_CELL");
  AppSettings::setGeoLocationData(platform::Value::parse(R"({"user":{"allowed":"true"}})"));
  // The cookie has to be in the jar before pushKVUNCookieToKeychain below, which takes its value
  // from there. The token carries the same identity as the cookie.
  net::CookieStorage::sharedStorage()->setCookie(kvunCookie("abc123"));
  const std::string jwt = token("abc123");
  AppSettings::setJWTToken(jwt);
  AppSettings::pushKVUNCookieToKeychain();
  // restart() in this fixture does not save the defaults itself, so without this call the values
  // set above could be lost with the instance.
  platform::UserDefaults::standardUserDefaults()->synchronize();

  restart();
  EXPECT_FALSE(AppSettings::KVUNCookieFromHTTPStorage().has_value()) << "the cookie jar starts empty";
  EXPECT_FALSE(AppSettings::cachedKVUN().has_value());
  // Up to here neither the jar nor the cached identity has a value; this call brings the pair back
  // from the keychain.
  AppSettings::refreshJWTKVUNTokenStatus();
  auto cookie = AppSettings::KVUNCookieFromHTTPStorage();
  ASSERT_TRUE(cookie.has_value());
  EXPECT_EQ(cookie->value, "abc123");
  EXPECT_EQ(AppSettings::cachedKVUN(), "abc123");
  EXPECT_EQ(AppSettings::cachedJWTToken(), jwt);
  // The header is the word JWT, a space and the token. BaseDataModel looks for that same prefix
  // when it decides whether a refused request may be repeated with a new token.
  EXPECT_EQ(AppSettings::jwtAuthorizationHeader(), "JWT " + jwt);
  EXPECT_EQ(AppSettings::getOptionalUpgradeDismissedVersion(), "2.1");
  EXPECT_TRUE(AppSettings::isAuthenticated());
  EXPECT_EQ(AppSettings::valueForKey("VIDEO_QUALITY_CELL"), "3");
  ASSERT_TRUE(AppSettings::getGeoLocationData().has_value());
  EXPECT_EQ((*AppSettings::getGeoLocationData())["user"]["allowed"], "true");
}

// Runs once with the token removed and once with the cookie removed. In both rounds the refresh
// must delete the item that was left, so that an identity is never kept without its token or the
// other way round.
TEST_F(AppSettingsTest, OneItemWithoutTheOtherIsDroppedAtStart) {
  for (bool keepCookie : {true, false}) {
    net::CookieStorage::sharedStorage()->setCookie(kvunCookie("lonely"));
    AppSettings::pushKVUNCookieToKeychain();
    // Both items are stored first, so the round starts from a complete pair and the loss is caused
    // by the single removal below.
    AppSettings::setJWTToken(token("lonely"));
    if (keepCookie) keychain()->remove(AppSettings::kJWTItem);
    else keychain()->remove(AppSettings::kKVUNItem);
    restart();
    AppSettings::refreshJWTKVUNTokenStatus();
    EXPECT_FALSE(keychain()->find(AppSettings::kKVUNItem).has_value()) << keepCookie;
    EXPECT_FALSE(keychain()->find(AppSettings::kJWTItem).has_value()) << keepCookie;
    EXPECT_FALSE(AppSettings::KVUNCookieFromHTTPStorage().has_value());
    // The identity read before the deletion stays cached for this process.
    EXPECT_EQ(AppSettings::cachedKVUN().has_value(), keepCookie);
    // Clears the identity that the first round left cached; the second round expects none and
    // would fail with it.
    restart();
  }
}

// A good token is stored first and must outlive every bad one: the setter ignores a malformed
// token and does not clear the item.
TEST_F(AppSettingsTest, OnlyTokensOfTheServicesFormAreStoredOrReadBack) {
  const std::string good = token("good");
  AppSettings::setJWTToken(good);
  const std::string header = base64Url(R"({"alg":"none"})"), claims = base64Url(R"({"sub":"x"})");
  // Each entry breaks the form in one way, mostly by changing a part of an otherwise valid token.
  // The NUL entry gives its length of 4 explicitly, because a string built from the bare literal
  // would end at the NUL and become a valid ".s".
  const std::string bad[] = {
      "", "   ", "null", "(null)", " null",
      "tok.en.sig",                                            // segments that are not JSON objects
      header + "." + claims,                                   // two segments
      header + "." + claims + ".s.extra",                      // four segments
      "." + claims + ".s",                                     // no header
      header + "..s",                                          // no claims
      base64Url("[1,2]") + "." + claims + ".s",                // a header that is not an object
      header + "." + base64Url("not json") + ".s",             // claims that are not JSON
      header + "=." + claims + ".s",                           // padding
      header + "." + claims + ".s+g/",                         // the other base64 alphabet
      header + "." + claims + ".s\nX-Injected: 1",            // a line break
      header + "." + claims + std::string(".s\0t", 4),          // a NUL byte
      header + "." + claims + ".\xC3\xA9",                      // non-ASCII
      header + "." + claims + "." + std::string(AppSettings::kMaxJWTTokenBytes, 'a'),  // too long
      header + "." + claims + "." + std::string(8u << 20, 'a'),  // megabytes
  };
  for (const auto& t : bad) {
    // Messages show at most 60 characters, since the last entry is megabytes long.
    EXPECT_FALSE(AppSettings::isWellFormedJWTToken(t)) << t.substr(0, 60);
    AppSettings::setJWTToken(t);
    EXPECT_EQ(AppSettings::cachedJWTToken(), good) << t.substr(0, 60);
  }
  // Passing no token leaves the stored one in place, so this setter cannot be used to sign out.
  AppSettings::setJWTToken(std::nullopt);
  EXPECT_EQ(AppSettings::cachedJWTToken(), good);
  // The last segment may be empty, while the table above shows that an empty header or empty
  // claims are refused.
  EXPECT_TRUE(AppSettings::isWellFormedJWTToken(header + "." + claims + "."));  // an unsigned token
  // A damaged or planted item reads as none.
  for (const auto& t : {std::string("\xff\xfe"), std::string("tok.en.sig"), bad[std::size(bad) - 1]}) {
    // Writes to the keychain directly, past the check in setJWTToken, so that the check made on
    // reading is the one under test.
    keychain()->update(AppSettings::kJWTItem, platform::Bytes(t.begin(), t.end()));
    EXPECT_FALSE(AppSettings::cachedJWTToken().has_value()) << t.substr(0, 20);
  }
}

// "kept-1" is stored first, and after each bad value it must still be what the keychain returns.
TEST_F(AppSettingsTest, OnlyIdentitiesOfTheServicesFormAreKeptFromTheCookie) {
  net::CookieStorage::sharedStorage()->setCookie(kvunCookie("kept-1"));
  AppSettings::pushKVUNCookieToKeychain();
  // The first long value is one byte over the limit, and the check after the loop uses exactly the
  // limit, so the pair pins the boundary. The short values hold characters that are refused, among
  // them space, semicolon, quote, percent, underscore and dot.
  const std::string bad[] = {"", std::string(AppSettings::kMaxKVUNBytes + 1, 'a'), std::string(1 << 20, 'a'),
                             "a b", "a;b", "a\"b", "\xC3\xA9t\xC3\xA9", "a%0Ab", "a_b", "a.b"};
  for (const auto& value : bad) {
    EXPECT_FALSE(AppSettings::isWellFormedKVUN(value)) << value.substr(0, 20);
    // The jar is emptied first, so a cookie left from an earlier round cannot be mistaken for the
    // new one.
    AppSettings::removeKVUNFromCookieStorage();
    net::CookieStorage::sharedStorage()->setCookie(kvunCookie(value));
    EXPECT_FALSE(AppSettings::KVUNCookieFromHTTPStorage().has_value()) << value.substr(0, 20);
    // Tries both ways into the keychain: the push from the jar and the direct save of a cookie.
    // Neither may replace "kept-1".
    AppSettings::pushKVUNCookieToKeychain();
    AppSettings::persistKVUNCookie(kvunCookie(value));
    // Drops what is held in memory, so the value read below comes from the keychain.
    restart();
    ASSERT_TRUE(AppSettings::fetchKVUNCookie().has_value()) << value.substr(0, 20);
    EXPECT_EQ(AppSettings::fetchKVUNCookie()->value, "kept-1") << value.substr(0, 20);
    EXPECT_EQ(AppSettings::cachedKVUN(), "kept-1");
  }
  EXPECT_TRUE(AppSettings::isWellFormedKVUN(std::string(AppSettings::kMaxKVUNBytes, 'a')));
  EXPECT_TRUE(AppSettings::isWellFormedKVUN("0123456789abcdef0123456789ABCDEF"));
  // A planted item that is not a small cookie record reads as none.
  keychain()->update(AppSettings::kKVUNItem, platform::Bytes(8192, 'x'));
  EXPECT_FALSE(AppSettings::fetchKVUNCookie().has_value());
}

// When jar and keychain disagree, the keychain wins: "other" in the jar is replaced by "kept", and
// an empty jar is filled again.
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

// Pins the values built in for this brand. The config address is returned with its %VERSION%
// marker still in place.
TEST_F(AppSettingsTest, BrandTablesAndVersions) {
  EXPECT_EQ(AppSettings::getNetwork(), "zev");
  EXPECT_EQ(AppSettings::getAppName(), "trelkzelvorchannel");
  EXPECT_EQ(AppSettings::getAppVersion(), "1.0.0");
  EXPECT_EQ(AppSettings::getConfigUrl(), "http://127.0.0.1:8765/config?cv=%VERSION%");
}

}  // namespace
