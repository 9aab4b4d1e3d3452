// The settings store's flags and values of the sign-in, the single sign-on access, the sign-in
// presentation, the cast and the favourites' small values.
#include "config/AppSettings.h"

#include "config/ServiceCallManager.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Screen.h"
#include "shell/DeepLinkManager.h"

#include <climits>
#include <cstdlib>

namespace {

std::shared_ptr<platform::UserDefaults> userDefaults() { return platform::UserDefaults::standardUserDefaults(); }

std::optional<std::string> text(const char* key) { return userDefaults()->stringForKey(key); }

// Flushes at once. Setters that call the defaults directly without synchronize, such as
// setTvProviderUnsupported, leave the moment of writing to the defaults.
void setTextAndFlush(const std::string& v, const char* key) {
  userDefaults()->setStringForKey(v, key);
  userDefaults()->synchronize();
}

void setBoolAndFlush(bool v, const char* key) {
  userDefaults()->setBoolForKey(v, key);
  userDefaults()->synchronize();
}

// The major number of the device's system version ("10.3" gives 10; unreadable gives 0).
long systemMajorVersion() {
  return std::strtol(ui::Device::currentDevice()->systemVersion().c_str(), nullptr, 10);
}

constexpr long kAccessGranted = 3;
// Zero is also what an integer that was never stored reads as, so a new installation starts out as
// not determined.
constexpr long kAccessNotDetermined = 0;

}  // namespace

long AppSettings::amountOfDaysFromLastAuthenticationFlowPresentation() {
  auto date = authenticationFlowPresentationDate();
  // A flow that was never presented counts as older than any expiry, which makes it due in
  // shouldPresentAuthenticationFlow.
  if (!date) return LONG_MAX;
  return platform::Calendar::current().wholeDays(*date, platform::Date::now());
}

// The order of the tests decides. An unsupported provider brings the flow up even for a user who
// counts as authenticated; otherwise being authenticated rules it out. Only then does the age
// count: with an expiry of 30 days, a flow offered 30 days ago is due and one offered 29 days ago
// is not. The deep link manager is asked last and can only hold back a flow that is due.
bool AppSettings::shouldPresentAuthenticationFlow() {
  if (isTvProviderUnsupported()) return true;
  if (ServiceCallManager::instance()->isUserAuthenticated()) return false;
  if (amountOfDaysFromLastAuthenticationFlowPresentation() >= ServiceCallManager::instance()->AUTH_FLOW_EXPIRATION_DAYS())
    return !DeepLinkManager::sharedManager()->shouldIgnoreInitialAuthenticationFlow();
  return false;
}

std::optional<std::string> AppSettings::getAPMVPDID() { return text("APMVPDID"); }
void AppSettings::setAPMVPDID(const std::string& v) { setTextAndFlush(v, "APMVPDID"); }
std::optional<std::string> AppSettings::getAPUserId() { return text("APUserId"); }
void AppSettings::setAPUserId(const std::string& v) { setTextAndFlush(v, "APUserId"); }
std::optional<std::string> AppSettings::getAPDeviceType() { return text("APDeviceType"); }
void AppSettings::setAPDeviceType(const std::string& v) { setTextAndFlush(v, "APDeviceType"); }
std::optional<std::string> AppSettings::getAPSDK() { return text("APSDK"); }
void AppSettings::setAPSDK(const std::string& v) { setTextAndFlush(v, "APSDK"); }
std::optional<std::string> AppSettings::getAPOS() { return text("APOS"); }
void AppSettings::setAPOS(const std::string& v) { setTextAndFlush(v, "APOS"); }

long AppSettings::getVideoSubscriberAccessStatus() { return userDefaults()->integerForKey("VideoSubscriberAccessStatus"); }
void AppSettings::setVideoSubscriberAccessStatus(long status) {
  userDefaults()->setIntegerForKey(status, "VideoSubscriberAccessStatus");
}
bool AppSettings::isVideoSubscriberPermissionGranted() {
  // The stored status is ignored below version 10, so a 3 left in the settings grants nothing
  // there.
  return systemMajorVersion() >= 10 && getVideoSubscriberAccessStatus() == kAccessGranted;
}
bool AppSettings::isVideoSubscriberPermissionDetermined() {
  // Before version 10 there is no permission to ask for, so the matter counts as settled. From 10
  // on, statuses 1, 2 and 3 are determined and 0 is not.
  return systemMajorVersion() < 10 || getVideoSubscriberAccessStatus() != kAccessNotDetermined;
}
bool AppSettings::isTvProviderUnsupported() {
  // The stored flag counts only while access is granted. Losing access hides it without clearing
  // it, and it applies again once access returns.
  return isVideoSubscriberPermissionGranted() && userDefaults()->boolForKey("TvProviderUnsupported");
}
void AppSettings::setTvProviderUnsupported(bool v) { userDefaults()->setBoolForKey(v, "TvProviderUnsupported"); }

bool AppSettings::getHasDetectedChromecast() { return userDefaults()->boolForKey("chromecastDetected"); }
void AppSettings::setHasDetectedChromecast(bool v) { setBoolAndFlush(v, "chromecastDetected"); }
std::optional<platform::Date> AppSettings::getTimeStampForVideo() { return userDefaults()->dateForKey("VideoTimeStamp"); }
void AppSettings::setTimeStampForVideo(platform::Date date) {
  userDefaults()->setDateForKey(date, "VideoTimeStamp");
  userDefaults()->synchronize();
}
void AppSettings::resetTimeStampForVideo() {
  // The key is removed, so getTimeStampForVideo gives nullopt instead of some placeholder date.
  userDefaults()->removeObjectForKey("VideoTimeStamp");
  userDefaults()->synchronize();
}
std::optional<std::string> AppSettings::getChromecastDeviceIdConnected() { return text("ChromecastDeviceId"); }
void AppSettings::setChromecastDeviceIdConnected(const std::string& id) { setTextAndFlush(id, "ChromecastDeviceId"); }
bool AppSettings::getShouldDeleteFromCloud() { return userDefaults()->boolForKey("ShouldDeleteFromCloud"); }
void AppSettings::setShouldDeleteFromCloud(bool v) { setBoolAndFlush(v, "ShouldDeleteFromCloud"); }
std::optional<std::string> AppSettings::getPreviousAppVersion() { return text("PreviousAppVersion"); }
void AppSettings::setPreviousAppVersion(const std::string& v) { userDefaults()->setStringForKey(v, "PreviousAppVersion"); }

platform::Value AppSettings::getShowDataDictonary() {
  platform::Value v = userDefaults()->objectForKey("ShowDataDictonary");
  // A missing or wrongly typed entry reads as an empty dictionary, so callers can look up and add
  // members without testing it first.
  return v.is_object() ? v : platform::Value::object();
}
void AppSettings::setShowDataDictonary(const platform::Value& dictionary) {
  // Anything but a dictionary is stored as an empty one, which means that passing null clears the
  // points of all shows.
  userDefaults()->setObjectForKey(dictionary.is_object() ? dictionary : platform::Value::object(), "ShowDataDictonary");
  userDefaults()->synchronize();
}
long AppSettings::getShowPoints(const std::string& showId) {
  platform::Value shows = getShowDataDictonary();
  const platform::Value* points = platform::find(shows, showId);
  // Only text is read: "12" gives 12, text without leading digits gives 0, and so does an unknown
  // show or a member stored as a number.
  return points && points->is_string() ? std::strtol(points->get<std::string>().c_str(), nullptr, 10) : 0;
}
// Reads the whole dictionary, changes one member and writes it all back, which keeps the points of
// the other shows. The number is stored as text, 5 as "5", because getShowPoints accepts nothing
// else.
void AppSettings::setShowWithPoints(const std::string& showId, long points) {
  platform::Value d = getShowDataDictonary();
  d[showId] = std::to_string(points);
  setShowDataDictonary(d);
}

std::string AppSettings::connectionType() {
  auto reachability = net::Reachability::sharedManager();
  // Wi-Fi is asked first, so it wins should both kinds of connection be reported.
  if (reachability->isReachableViaWiFi()) return "wifi";
  // This platform has no telephony information, so no radio technology is ever known: "3g" is what an
  // unknown one reads as.
  if (reachability->isReachableViaWWAN()) return "3g";
  return "none";
}
