#include "config/AppSettings.h"

#include "config/AppPropertiesFiles.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/VOSKAKeychain.h"
#include "config/ValueReading.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/StringUtility.h"

namespace {
constexpr const char* kGeoKey = "GeoLocationServerTimeStamp";
constexpr const char* kAuthenticatedKey = "Authenticated";
constexpr const char* kOptionalUpgradeKey = "OptionalUpgradeDismissedVersion";

struct SettingsState {
  std::optional<std::string> cachedKVUN;
  std::optional<std::string> configUrlOverride;
};
SettingsState& state() { return *platform::Singletons::get<SettingsState>(); }

std::shared_ptr<platform::UserDefaults> defaults() { return platform::UserDefaults::standardUserDefaults(); }

std::shared_ptr<VOSKAKeychain> keychain() {
  return VOSKAKeychain::initWithServiceWithGroup(AppSettings::kKeychainService, AppSettings::kKeychainGroup);
}

std::string infoText(const char* key) {
  auto v = platform::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
  return v.is_string() ? v.get<std::string>() : std::string();
}
}  // namespace

void AppSettings::setObjectForKey(const platform::Value& value, const std::string& key) {
  if (value.is_null()) defaults()->removeObjectForKey(key);
  else defaults()->setObjectForKey(value, key);
  defaults()->synchronize();
}

platform::Value AppSettings::valueForKey(const std::string& key) { return defaults()->objectForKey(key); }

void AppSettings::setGeoLocationData(const platform::Value& reply) {
  auto data = platform::KeyedArchiver::archivedDataWithRootValue(reply);
  if (!data) return;
  defaults()->setDataForKey(*data, kGeoKey);
  defaults()->synchronize();
}

std::optional<platform::Value> AppSettings::getGeoLocationData() {
  auto data = defaults()->dataForKey(kGeoKey);
  if (!data) return std::nullopt;
  return platform::KeyedUnarchiver::unarchivedValue(*data);
}

bool AppSettings::isAuthenticated() { return defaults()->boolForKey(kAuthenticatedKey); }
void AppSettings::setAuthenticated(bool v) { defaults()->setBoolForKey(v, kAuthenticatedKey); }

std::optional<std::string> AppSettings::getOptionalUpgradeDismissedVersion() {
  return defaults()->stringForKey(kOptionalUpgradeKey);
}
void AppSettings::setOptionalUpgradeDismissedVersion(const std::string& version) {
  defaults()->setStringForKey(version, kOptionalUpgradeKey);
}

std::string AppSettings::getAppVersion() { return infoText("CFBundleShortVersionString"); }
std::string AppSettings::getAppBuild() { return infoText("CFBundleVersion"); }

std::string AppSettings::getNetwork() {
  auto code = ServiceCallDM::getNetworkCode().value_or("");
  if (code == "001") return "qrn";
  if (code == "002") return "dov";
  if (code == "004") return "zev";
  if (code == "008") return "zsp";
  if (code == "009") return "zqv";
  return "";
}

std::string AppSettings::getAppName() {
  auto code = ServiceCallDM::getNetworkCode().value_or("");
  if (code == "001") return "trelkqrn";
  if (code == "002") return "trelkdov";
  if (code == "004") return "trelkzelvorchannel";
  if (code == "008") return "trelkzelvorsprig";
  if (code == "009") return "trelkzelvorqv";
  return "";
}

std::optional<std::string> AppSettings::getConfigUrl() {
  if (state().configUrlOverride) return state().configUrlOverride;
  return ValueReading::text(platform::find(AppPropertiesFiles::serviceProperties(), "prod_config_url"));
}

void AppSettings::setConfigUrlOverride(std::optional<std::string> url) { state().configUrlOverride = std::move(url); }

// --- Identity cookie ---

std::optional<net::HttpCookie> AppSettings::KVUNCookieFromHTTPStorage() {
  for (const auto& c : net::CookieStorage::sharedStorage()->cookies()) {
    if (c.name == kKVUNCookieName) return c;
  }
  return std::nullopt;
}

void AppSettings::removeKVUNFromCookieStorage() {
  if (auto c = KVUNCookieFromHTTPStorage()) net::CookieStorage::sharedStorage()->deleteCookie(*c);
}

void AppSettings::persistKVUNCookie(const net::HttpCookie& cookie) {
  auto data = platform::PropertyList::writeBinary(cookie.properties());
  if (!data) return;
  keychain()->store(kKVUNItem, *data);
  state().cachedKVUN = cookie.value;
}

std::optional<net::HttpCookie> AppSettings::fetchKVUNCookie() {
  auto data = keychain()->find(kKVUNItem);
  if (!data) return std::nullopt;
  auto props = platform::PropertyList::read(*data);
  if (!props) return std::nullopt;
  auto cookie = net::HttpCookie::cookieWithProperties(*props);
  if (!cookie) return std::nullopt;
  state().cachedKVUN = cookie->value;
  return cookie;
}

void AppSettings::pushKVUNCookieToKeychain() {
  if (auto c = KVUNCookieFromHTTPStorage()) persistKVUNCookie(*c);
}

void AppSettings::pullKVUNCookieFromKeychain() {
  auto k = fetchKVUNCookie();
  auto s = KVUNCookieFromHTTPStorage();
  if (!k && s) {
    net::CookieStorage::sharedStorage()->setCookie(*s);
    pushKVUNCookieToKeychain();
  } else if (s && k && s->value == k->value) {
    // Already in step.
  } else if (k) {
    net::CookieStorage::sharedStorage()->setCookie(*k);
  }
}

void AppSettings::removeKVUNFromKeychain() { keychain()->remove(kKVUNItem); }

std::optional<std::string> AppSettings::cachedKVUN() { return state().cachedKVUN; }

// --- Identity token ---

void AppSettings::persistJWTToken(const std::optional<std::string>& token) {
  if (!token || !StringUtility::isValidJWTToken(*token)) return;
  keychain()->store(kJWTItem, platform::Bytes(token->begin(), token->end()));
}

void AppSettings::setJWTToken(const std::optional<std::string>& token) { persistJWTToken(token); }

std::optional<std::string> AppSettings::fetchJWTToken() {
  auto data = keychain()->find(kJWTItem);
  if (!data) return std::nullopt;
  std::string text(data->begin(), data->end());
  if (!StringUtility::isValidUtf8(text) || !StringUtility::isValidJWTToken(text)) return std::nullopt;
  return text;
}

std::optional<std::string> AppSettings::cachedJWTToken() { return fetchJWTToken(); }

std::optional<std::string> AppSettings::jwtAuthorizationHeader() {
  auto token = cachedJWTToken();
  if (!token) return std::nullopt;
  return "JWT " + *token;
}

void AppSettings::removeJWTFromKeychain() { keychain()->remove(kJWTItem); }

void AppSettings::refreshJWTKVUNTokenStatus() {
  removeKVUNFromCookieStorage();
  auto cookie = fetchKVUNCookie();
  auto token = fetchJWTToken();
  if (cookie && token) {
    pullKVUNCookieFromKeychain();
  } else {
    // One without the other is of no use: the service binds the token to the identity.
    removeJWTFromKeychain();
    removeKVUNFromKeychain();
  }
}

void AppSettings::resetJWTKVUN() {
  removeKVUNFromCookieStorage();
  ServiceCallManager::instance()->requestJWT();
}
