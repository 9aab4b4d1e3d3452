// Configuration values and service URLs of the configuration manager.
#include "config/AppSettings.h"
#include "config/RMQConfigurationValues.h"
#include "config/ServiceCallManager.h"
#include "config/UrlTemplate.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"
#include "shell/DateFormatterUtility.h"

#include <cmath>

using V = RMQConfigurationValues;

// config_ is null until the first configuration is stored, and getters of this form pass the
// pointer on as it is. What a missing configuration yields is thus decided in
// RMQConfigurationValues and not here.
std::optional<std::string> ServiceCallManager::analyticsSuiteID() const { return V::analyticsSuiteID(config_.get()); }
bool ServiceCallManager::isEnabledTrackerWithName(const std::string& name) const {
  return V::isEnabledTrackerWithName(config_.get(), name);
}
bool ServiceCallManager::isOmnitureSSLEnabled() const { return V::isOmnitureSSLEnabled(config_.get()); }
long ServiceCallManager::getDaysForNewVideo() const { return V::daysForNewVideo(config_.get()); }
bool ServiceCallManager::getPrerollOnResume() const { return V::prerollOnResume(config_.get()); }
// Without a configuration the answer is 0, decided here before any lookup; the next two getters
// follow the same rule.
double ServiceCallManager::getAdPauseMaxDuration() const {
  return config_ ? V::adPauseMaxDuration(config_.get()) : 0;
}
double ServiceCallManager::minDurationBetweenAds() const {
  return config_ ? V::minDurationBetweenAds(config_.get()) : 0;
}
long ServiceCallManager::videoProgressUpdateInterval() const {
  return config_ ? V::videoProgressUpdateInterval(config_.get()) : 0;
}
// No value means that no version is demanded: checkVersions splits it into no parts, and the
// comparison then answers false. The same holds for latestVersion, so without a configuration no
// update is asked for.
std::optional<std::string> ServiceCallManager::requiredVersion() const {
  return config_ ? config_->applicationData.requiredVersion : std::nullopt;
}
std::optional<std::string> ServiceCallManager::latestVersion() const {
  return config_ ? config_->applicationData.latestVersion : std::nullopt;
}

long ServiceCallManager::featuredPageTileRequestBatchSize() const {
  long configured = V::featuredPageTileRequestBatchSize(config_.get());
  // A configured 0 counts as not set and falls through to the built-in sizes.
  if (configured != 0) return configured;
  // Without a current device the smaller, non-pad sizes apply.
  bool pad = ui::Device::currentDevice() &&
             ui::Device::currentDevice()->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
  // Built-in sizes depend on brand and device: brand 2 gets 27 on a pad and 9 elsewhere, other
  // brands 25 and 10.
  if (ServiceCallDM::getBrand() == 2) return pad ? 27 : 9;
  return pad ? 25 : 10;
}

// Compares the device clock with the time in the stored geolocation reply. Missing data, a field
// of the wrong type or a date that cannot be read all give true, so false needs a readable time
// that is too far away.
bool ServiceCallManager::isServerTimeAcceptable() const {
  auto reply = AppSettings::getGeoLocationData();
  if (!reply || !reply->is_object()) return true;
  const platform::Value* server = platform::find(*reply, "server");
  const platform::Value* time = server && server->is_object() ? platform::find(*server, "time") : nullptr;
  if (!time || !time->is_string()) return true;
  auto date = DateFormatterUtility::dateFromEMString(time->get<std::string>());
  if (!date) return true;
  // The limit is two days in seconds, 2 * 86400, and counts in both directions. A clock one day
  // off (86400) passes, exactly two days still passes, and three days (259200) does not.
  return std::fabs(platform::Date::now().secondsSince1970 - *date) <= 172800;
}

// --- URLs ---

std::optional<std::string> ServiceCallManager::serviceUrl(long type) const {
  // The shared lookup behind the service getters below. They return its result directly or fill
  // placeholders in it, and a missing service stays nullopt because filling is skipped.
  return V::urlStringForServiceWithType(config_.get(), type);
}

std::optional<std::string> ServiceCallManager::getLayoutServiceURL() const {
  return serviceUrl(static_cast<long>(WebServiceType::layout));
}

// Not const like its neighbours, because a missing id is reported as a critical failure, which can
// change the screen.
std::optional<std::string> ServiceCallManager::getModuleForIdURL(const std::optional<std::string>& moduleId) {
  auto url = serviceUrl(static_cast<long>(WebServiceType::module));
  std::string id;
  if (moduleId) {
    id = *moduleId;
  } else {
    criticalFailureWithErrorMessage("module id was not returned from the service");
    // After the report the method still goes on with "-1", so the caller gets an address if the
    // service is configured. An empty id is not a missing one and is put in as it is.
    id = "-1";
  }
  if (url) UrlTemplate::fill(*url, "%ID%", id);
  return url;
}

std::optional<std::string> ServiceCallManager::getModuleFromProfileListWithStartWithSize(const std::string& templ,
                                                                                        long start,
                                                                                        long size) const {
  // The template comes from the caller and not from the configuration, so the result has a value
  // in every case. With start 20 and size 10, "%START%/%SIZE%" becomes "20/10".
  std::string url = templ;
  UrlTemplate::replaceAll(url, "%START%", std::to_string(start));
  UrlTemplate::replaceAll(url, "%SIZE%", std::to_string(size));
  return url;
}

std::optional<std::string> ServiceCallManager::getGeolocationServiceURL() const {
  return serviceUrl(static_cast<long>(WebServiceType::geolocation));
}

std::optional<std::string> ServiceCallManager::getAnonymousProfileURL() const {
  auto url = serviceUrl(static_cast<long>(WebServiceType::anonymousProfile));
  // Without a cached value the placeholder is filled with empty text; the address is still
  // returned.
  if (url) UrlTemplate::fill(*url, "%KVUN%", AppSettings::cachedKVUN().value_or(""));
  return url;
}

std::optional<std::string> ServiceCallManager::getProgressTrackingURL() const {
  auto url = serviceUrl(static_cast<long>(WebServiceType::progressTracking));
  if (url) UrlTemplate::fill(*url, "%BRANDNAME%", ServiceCallDM::brandName().value_or(""));
  return url;
}

std::optional<std::string> ServiceCallManager::getChannelServiceURL() const {
  auto url = serviceUrl(static_cast<long>(WebServiceType::channels));
  // The affiliate is fixed at "-1" here and in getDistributorURL, whatever the sign-in state.
  if (url) UrlTemplate::replaceAll(*url, "%AFFILIATE%", "-1");
  return url;
}

std::optional<std::string> ServiceCallManager::getDistributorURL() const {
  auto url = serviceUrl(static_cast<long>(WebServiceType::distributors));
  if (url) UrlTemplate::replaceAll(*url, "%AFFILIATE%", "-1");
  return url;
}

std::optional<std::string> ServiceCallManager::getEntitlementAuthURL() const {
  return serviceUrl(static_cast<long>(WebServiceType::entitlementAuth));
}
std::optional<std::string> ServiceCallManager::getEntitlementPlayManifest() const {
  return serviceUrl(static_cast<long>(WebServiceType::entitlementPlayManifest));
}

std::optional<std::string> ServiceCallManager::getVideoServiceURLWithTypeWithStartWithLimit(
    const std::optional<std::string>& videoId, const std::optional<std::string>& type,
    const std::optional<std::string>& start, const std::optional<std::string>& limit) const {
  // The template marks the place of the type with a literal "-1" and not with a named placeholder.
  // For example "-1/%SHOW%/%START%" with type "clip" and no start first becomes
  // "clip/%SHOW%/%START%" and ends as "clip/-1/-1".
  auto url = serviceUrl(static_cast<long>(WebServiceType::videos));
  if (!url) return url;
  // "-1" first, so that the "-1" texts put in below stay.
  UrlTemplate::fill(*url, "-1", type.value_or(""));
  // Show and season are not parameters of this method, so their places get the fixed "-1".
  UrlTemplate::replaceAll(*url, "%SHOW%", "-1");
  UrlTemplate::replaceAll(*url, "%SEASON%", "-1");
  UrlTemplate::fill(*url, "%VIDEO%", videoId.value_or(""));
  // A missing start or limit becomes "-1", unlike a missing video id or type, which becomes empty
  // text. An empty start that is present is filled in as empty.
  if (start) UrlTemplate::fill(*url, "%START%", *start);
  else UrlTemplate::replaceAll(*url, "%START%", "-1");
  if (limit) UrlTemplate::fill(*url, "%LIMIT%", *limit);
  else UrlTemplate::replaceAll(*url, "%LIMIT%", "-1");
  return url;
}

std::optional<std::string> ServiceCallManager::getGameServiceURLForShow(const std::optional<std::string>& gameId,
                                                                       const std::optional<std::string>& showId) const {
  auto url = serviceUrl(static_cast<long>(WebServiceType::games));
  if (!url) return url;
  // Here an empty id counts as missing and becomes "-1", which differs from the video address
  // above. The show id below follows the same rule.
  if (gameId && !gameId->empty()) UrlTemplate::fill(*url, "%GAMEID%", *gameId);
  else UrlTemplate::replaceAll(*url, "%GAMEID%", "-1");
  if (showId && !showId->empty()) UrlTemplate::fill(*url, "%SHOW%", *showId);
  else UrlTemplate::replaceAll(*url, "%SHOW%", "-1");
  return url;
}

std::optional<std::string> ServiceCallManager::getAdsURL() const { return serviceUrl(static_cast<long>(WebServiceType::ads)); }
std::optional<std::string> ServiceCallManager::getUtilsSupportURL() const {
  return serviceUrl(static_cast<long>(WebServiceType::utilsSupport));
}
std::optional<std::string> ServiceCallManager::getCreateTicketURL() const {
  return serviceUrl(static_cast<long>(WebServiceType::createTicket));
}
std::optional<std::string> ServiceCallManager::getPickerServiceUrl() const {
  return serviceUrl(static_cast<long>(WebServiceType::picker));
}
std::optional<std::string> ServiceCallManager::getShowlistURL(const std::optional<std::string>& showId) const {
  auto url = serviceUrl(static_cast<long>(WebServiceType::showlist));
  // A missing show id gives empty text here, not the "-1" used by getGameServiceURLForShow.
  if (url) UrlTemplate::fill(*url, "%SHOW%", showId.value_or(""));
  return url;
}
// From here on the addresses come from readers of their own in RMQConfigurationValues and do not
// pass through serviceUrl, so they have no WebServiceType entry in use here.
std::optional<std::string> ServiceCallManager::getPrivacyPolicyURL() const { return V::privacyPolicyURL(config_.get()); }
std::optional<std::string> ServiceCallManager::getTermsURL() const { return V::termsURL(config_.get()); }
std::optional<std::string> ServiceCallManager::getLearnMoreURL() const { return V::learnMoreURL(config_.get()); }
std::optional<std::string> ServiceCallManager::getRadioURL() const { return V::radioURL(config_.get()); }
std::optional<std::string> ServiceCallManager::getRadioMetaURL() const { return V::radioMetaURL(config_.get()); }
std::optional<std::string> ServiceCallManager::getAdobePassAuthURL() const { return V::adobePassAuthURL(config_.get()); }
