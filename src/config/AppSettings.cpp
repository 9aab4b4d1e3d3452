/*
 * Keeps the application's settings in user defaults, the keychain and the shared cookie storage,
 * with a small in-memory state for the current run beside them. The geolocation reply stays whole
 * in that state and is reduced before it is stored. The identity cookie and token pass a form
 * check both on the way into the keychain and on the way out, so a damaged item reads as absent.
 * refreshJWTKVUNTokenStatus ties the two together: it empties the cookie storage of the identity,
 * reads both keychain items, and then either puts the cookie back or removes both items.
 */
#include "config/AppSettings.h"

#include "config/AppPropertiesFiles.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/VOSKAKeychain.h"
#include "config/ValueReading.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/StringUtility.h"

#include <cctype>

namespace {
constexpr const char* kGeoKey = "GeoLocationServerTimeStamp";
constexpr const char* kAuthenticatedKey = "Authenticated";
constexpr const char* kOptionalUpgradeKey = "OptionalUpgradeDismissedVersion";

struct SettingsState {
  // Written by persistKVUNCookie and fetchKVUNCookie, so it is empty until one of them has
  // succeeded.
  std::optional<std::string> cachedKVUN;
  std::optional<std::string> configUrlOverride;
  // The last geolocation reply of this run, whole (the feedback ticket reads the viewer's place from it).
  std::optional<platform::Value> geoReply;
};
// The shared pointer is a temporary, so the reference is good only while the registry keeps the
// object. Ask again on each use instead of holding it.
SettingsState& state() { return *platform::Singletons::get<SettingsState>(); }

std::shared_ptr<platform::UserDefaults> defaults() { return platform::UserDefaults::standardUserDefaults(); }

std::shared_ptr<VOSKAKeychain> keychain() {
  return VOSKAKeychain::initWithServiceWithGroup(AppSettings::kKeychainService, AppSettings::kKeychainGroup);
}

// An entry that is missing or not a string reads as empty text.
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

namespace {
// What of a geolocation reply outlives the run: the two clocks and the verdict, read at the next start before
// a new reply comes. Where the viewer is (address, postal code, city, state, ids) stays in memory only.
platform::Value storedGeoMembers(const platform::Value& reply) {
  // For example, a reply with server {time: "T", zone: "Z"} and user {allowed: true, city: "C"}
  // gives server {time: "T"} and user {allowed: true}. A reply that is not a dictionary gives an
  // empty one.
  platform::Value out = platform::Value::object();
  if (!reply.is_object()) return out;
  if (const platform::Value* server = platform::find(reply, "server"); server && server->is_object())
    if (const platform::Value* time = platform::find(*server, "time"); time && time->is_string())
      out["server"] = platform::Value{{"time", *time}};
  if (const platform::Value* user = platform::find(reply, "user"); user && user->is_object()) {
    platform::Value u = platform::Value::object();
    if (const platform::Value* time = platform::find(*user, "time"); time && time->is_string()) u["time"] = *time;
    // The verdict keeps the type it came with, so a reader must be ready for text, a boolean or a
    // number.
    if (const platform::Value* allowed = platform::find(*user, "allowed");
        allowed && (allowed->is_string() || allowed->is_boolean() || allowed->is_number()))
      u["allowed"] = *allowed;
    out["user"] = std::move(u);
  }
  return out;
}

void storeGeoMembers(const platform::Value& members) {
  auto data = platform::KeyedArchiver::archivedDataWithRootValue(members);
  // When archiving fails, the members stored earlier stay in place.
  if (!data) return;
  defaults()->setDataForKey(*data, kGeoKey);
  defaults()->synchronize();
}
}  // namespace

void AppSettings::setGeoLocationData(const platform::Value& reply) {
  state().geoReply = reply;
  storeGeoMembers(storedGeoMembers(reply));
}

std::optional<platform::Value> AppSettings::getGeoLocationData() {
  // The reply of this run wins. After a restart only the reduced members are left, so callers
  // cannot count on finding the viewer's place here.
  if (state().geoReply) return state().geoReply;
  auto data = defaults()->dataForKey(kGeoKey);
  if (!data) return std::nullopt;
  auto stored = platform::KeyedUnarchiver::unarchivedValue(*data);
  if (!stored) return stored;
  // A file written before kept the whole reply: it keeps only what outlives a run from now on.
  auto kept = storedGeoMembers(*stored);
  // Reducing an already reduced reply changes nothing, so this write happens once for an old
  // archive and later reads leave the defaults alone.
  if (kept != *stored) storeGeoMembers(kept);
  return kept;
}

bool AppSettings::isAuthenticated() { return defaults()->boolForKey(kAuthenticatedKey); }
void AppSettings::setAuthenticated(bool v) { defaults()->setBoolForKey(v, kAuthenticatedKey); }

std::optional<std::string> AppSettings::getOptionalUpgradeDismissedVersion() {
  return defaults()->stringForKey(kOptionalUpgradeKey);
}
void AppSettings::setOptionalUpgradeDismissedVersion(const std::string& version) {
  defaults()->setStringForKey(version, kOptionalUpgradeKey);
}

// The stored flag says the opposite of the question. A key that was never written reads as false,
// which makes the disclosure due on a first run.
bool AppSettings::shouldPresentAdDisclosure() { return !defaults()->boolForKey("AdDisclosureHasBeenPresented"); }
bool AppSettings::getClosedCaptionEnabled() { return defaults()->boolForKey("ClosedCaptionEnabledSaved"); }
void AppSettings::setClosedCaptionEnabled(bool enabled) {
  defaults()->setBoolForKey(enabled, "ClosedCaptionEnabledSaved");
  defaults()->synchronize();
}
void AppSettings::setAdDisclosureHasBeenPresented() { defaults()->setBoolForKey(true, "AdDisclosureHasBeenPresented"); }
void AppSettings::setAuthenticationFlowHasBeenPresented() {
  defaults()->setDateForKey(platform::Date::now(), "AuthenticationFlowHasBeenPresented");
}
std::optional<platform::Date> AppSettings::authenticationFlowPresentationDate() {
  return defaults()->dateForKey("AuthenticationFlowHasBeenPresented");
}

std::string AppSettings::getAppVersion() { return infoText("CFBundleShortVersionString"); }
std::string AppSettings::getAppBuild() { return infoText("CFBundleVersion"); }

// Shares its five codes with getAppName. A new code needs a line in both, since an unlisted or
// absent code gives empty text.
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
  // The override lives in memory only and wins until it is set to nullopt or the program restarts.
  if (state().configUrlOverride) return state().configUrlOverride;
  return ValueReading::text(platform::find(AppPropertiesFiles::serviceProperties(), "prod_config_url"));
}

void AppSettings::setConfigUrlOverride(std::optional<std::string> url) { state().configUrlOverride = std::move(url); }

// --- Form of the identity values ---

namespace {

// Empty text passes here; it is isJsonObjectSegment that refuses an empty header or empty claims.
bool isBase64UrlText(std::string_view s) {
  for (char c : s) {
    // The cast is needed because std::isalnum is undefined for negative char values, which bytes
    // above 127 can be.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

// A base64url segment (no padding) that holds a JSON object.
bool isJsonObjectSegment(std::string_view segment) {
  // Four characters carry three bytes. A remainder of one would carry only six bits, less than a
  // byte, so no encoder produces that length.
  if (segment.empty() || segment.size() % 4 == 1) return false;
  std::string text(segment);
  for (char& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
  // Restores the padding: 6 characters get two signs, 7 get one, and 8 get none because the outer
  // remainder turns 4 into 0.
  text.append((4 - text.size() % 4) % 4, '=');
  auto bytes = platform::Base64::decode(text);
  if (!bytes) return false;
  platform::JsonLimits limits;
  limits.maxDepth = 8;
  auto v = platform::parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), limits);
  return v && v->is_object();
}

// The cookie's keychain item is a small property list; anything much larger is not one of ours.
constexpr std::size_t kMaxKVUNItemBytes = 4096;

}  // namespace

bool AppSettings::isWellFormedJWTToken(std::string_view token) {
  // The size is checked before anything is decoded, which bounds the work done on an overlong
  // token.
  if (token.empty() || token.size() > kMaxJWTTokenBytes) return false;
  const auto first = token.find('.');
  if (first == std::string_view::npos) return false;
  const auto second = token.find('.', first + 1);
  // Exactly two dots are required: "a.b" fails for want of a second one, "a.b.c.d" because of a
  // third.
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) return false;
  const std::string_view header = token.substr(0, first), claims = token.substr(first + 1, second - first - 1),
                         signature = token.substr(second + 1);
  // The alphabet test must come before the decoding. isJsonObjectSegment turns '-' and '_' into
  // '+' and '/', after which a segment wrongly written in plain base64 could no longer be told
  // apart.
  return isBase64UrlText(header) && isBase64UrlText(claims) && isBase64UrlText(signature) &&
         isJsonObjectSegment(header) && isJsonObjectSegment(claims);
}

// The permitted characters leave out ';', '=' and blanks, which have a meaning of their own in a
// cookie header.
bool AppSettings::isWellFormedKVUN(std::string_view value) {
  if (value.empty() || value.size() > kMaxKVUNBytes) return false;
  for (char c : value) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  }
  return true;
}

// --- Identity cookie ---

std::optional<net::HttpCookie> AppSettings::KVUNCookieFromHTTPStorage() {
  // A cookie of that name whose value is not an identity counts as absent: it is never kept or sent on.
  for (const auto& c : net::CookieStorage::sharedStorage()->cookies()) {
    // With several cookies of the name, the first well-formed one is taken.
    if (c.name == kKVUNCookieName && isWellFormedKVUN(c.value)) return c;
  }
  return std::nullopt;
}

void AppSettings::removeKVUNFromCookieStorage() {
  auto storage = net::CookieStorage::sharedStorage();
  for (const auto& c : storage->cookies()) {
    // Unlike the lookup above, this goes by name alone, so a cookie with a malformed value is
    // deleted too.
    if (c.name == kKVUNCookieName) storage->deleteCookie(c);
  }
}

void AppSettings::persistKVUNCookie(const net::HttpCookie& cookie) {
  if (cookie.name != kKVUNCookieName || !isWellFormedKVUN(cookie.value)) return;
  // All the cookie's properties are stored, not just its value, because fetchKVUNCookie rebuilds a
  // complete cookie from them.
  auto data = platform::PropertyList::writeBinary(cookie.properties());
  if (!data) return;
  keychain()->store(kKVUNItem, *data);
  state().cachedKVUN = cookie.value;
}

std::optional<net::HttpCookie> AppSettings::fetchKVUNCookie() {
  auto data = keychain()->find(kKVUNItem);
  if (!data || data->size() > kMaxKVUNItemBytes) return std::nullopt;
  auto props = platform::PropertyList::read(*data);
  if (!props) return std::nullopt;
  auto cookie = net::HttpCookie::cookieWithProperties(*props);
  // Repeats the checks made when storing, since what lies in the shared keychain need not have
  // come from persistKVUNCookie.
  if (!cookie || cookie->name != kKVUNCookieName || !isWellFormedKVUN(cookie->value)) return std::nullopt;
  state().cachedKVUN = cookie->value;
  return cookie;
}

void AppSettings::pushKVUNCookieToKeychain() {
  if (auto c = KVUNCookieFromHTTPStorage()) persistKVUNCookie(*c);
}

// Brings the two places in step, with the keychain taking precedence. If the storage holds "A1"
// and the keychain "B2", "B2" is set in the storage. If only the storage has an identity, it is
// copied to the keychain. If neither has one, nothing happens.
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
  // A missing or malformed token is ignored and leaves the stored one in place. Passing nullopt
  // therefore does not sign anything out; removeJWTFromKeychain does the removing.
  if (!token || !StringUtility::isValidJWTToken(*token) || !isWellFormedJWTToken(*token)) return;
  keychain()->store(kJWTItem, platform::Bytes(token->begin(), token->end()));
}

void AppSettings::setJWTToken(const std::optional<std::string>& token) { persistJWTToken(token); }

std::optional<std::string> AppSettings::fetchJWTToken() {
  auto data = keychain()->find(kJWTItem);
  if (!data || data->size() > kMaxJWTTokenBytes) return std::nullopt;
  std::string text(data->begin(), data->end());
  if (!StringUtility::isValidJWTToken(text) || !isWellFormedJWTToken(text)) return std::nullopt;
  return text;
}

// Reads the keychain on each call and holds nothing in memory, so a token that was removed or
// replaced is noticed at once.
std::optional<std::string> AppSettings::cachedJWTToken() { return fetchJWTToken(); }

std::optional<std::string> AppSettings::jwtAuthorizationHeader() {
  auto token = cachedJWTToken();
  // Without a token there is no header at all, rather than a bare "JWT " prefix.
  if (!token) return std::nullopt;
  return "JWT " + *token;
}

void AppSettings::removeJWTFromKeychain() { keychain()->remove(kJWTItem); }

void AppSettings::refreshJWTKVUNTokenStatus() {
  // Clearing the storage first matters in both outcomes. With a full pair, the pull below finds no
  // cookie there and sets the one from the keychain. With half a pair, no identity is left behind
  // in the storage once the keychain items are gone.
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
  // The old cookie goes before the request, so that the shared storage no longer offers it when
  // the new token is asked for. The keychain items are not touched here.
  removeKVUNFromCookieStorage();
  ServiceCallManager::instance()->requestJWT();
}
