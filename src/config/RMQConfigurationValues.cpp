/*
 * Reads typed settings out of the remote configuration's features and builds service URLs from its
 * web services. The named readers pass a feature and a parameter chain to a generic reader, which
 * finds the value through lookup and checks its kind. Durations take another path: they are found
 * by key prefix, and the key's own text supplies the unit. Nothing is cached, so each call reads
 * the configuration it is given, and a null configuration gives the default.
 */
#include "config/RMQConfigurationValues.h"

#include "config/ServiceCallDM.h"
#include "config/UrlTemplate.h"

#include <algorithm>
#include <cctype>

namespace {
// Walks the feature's parameters one chain part at a time: "omniture/account" first finds the
// dictionary "omniture", then "account" inside it. The result points into the configuration, so it
// must not be used after the configuration is changed or destroyed. A missing step gives nullptr.
const platform::Value* lookup(const clients::RMQConfiguration* c, FeatureType f, const std::string& chain) {
  if (!c || !c->features) return nullptr;
  auto it = c->features->find(RMQConfigurationValues::featureKey(f));
  if (it == c->features->end() || !it->second.params || !it->second.params->is_object()) return nullptr;
  const platform::Value* cur = &*it->second.params;
  size_t start = 0;
  while (true) {
    size_t slash = chain.find('/', start);
    // On the last part no slash is left, and the rest of the chain is the key.
    std::string key = chain.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!cur->is_object()) return nullptr;  // not a dictionary on the way down
    cur = platform::find(*cur, key);
    if (!cur) return nullptr;
    if (slash == std::string::npos) return cur;
    start = slash + 1;
  }
}

// The unsigned char parameter matters: passing a negative char to std::tolower is undefined
// behavior.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return s;
}
}  // namespace

// These are the keys of the features dictionary. featureInit is the one whose key, "init", differs
// from its enumerator.
const char* RMQConfigurationValues::featureKey(FeatureType f) {
  switch (f) {
    case FeatureType::analytics: return "analytics";
    case FeatureType::auth: return "auth";
    case FeatureType::featuredPage: return "featuredPage";
    case FeatureType::info: return "info";
    case FeatureType::featureInit: return "init";
    case FeatureType::radio: return "radio";
    case FeatureType::videoPlayer: return "videoPlayer";
  }
  return "";
}

// The table is indexed by the enum's number, so its order must follow WebServiceType: picker is 11
// and gives "mvpdpicker". A new service needs its entry at the same position, and the limit of 16
// raised here and in urlStringForServiceWithType.
const char* RMQConfigurationValues::serviceKey(WebServiceType t) {
  static const char* keys[] = {"ads", "personalization-bind-anonymous", "channels", "utils-support-ticket",
                               "distributors", "entitlement-auth", "entitlement-playmanifest", "games",
                               "geolocation", "layout", "module", "mvpdpicker",
                               "personalization-history-add-video", "showlist", "utils-support", "videos"};
  long i = static_cast<long>(t);
  return i >= 0 && i < 16 ? keys[i] : "";
}

// Numbers and booleans are not converted; they read as missing.
std::optional<std::string> RMQConfigurationValues::text(const Config* c, FeatureType f, const std::string& chain) {
  const platform::Value* v = lookup(c, f, chain);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Any number other than zero is true. A text such as "true" is not converted and gives nullopt.
std::optional<bool> RMQConfigurationValues::boolean(const Config* c, FeatureType f, const std::string& chain) {
  const platform::Value* v = lookup(c, f, chain);
  if (!v) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  // Property-list numbers bridge to booleans.
  if (v->is_number()) return v->get<double>() != 0;
  return std::nullopt;
}

// A fraction is cut toward zero, so 3.9 gives 3 and -3.9 gives -3.
std::optional<long> RMQConfigurationValues::wholeNumber(const Config* c, FeatureType f, const std::string& chain) {
  const platform::Value* v = lookup(c, f, chain);
  if (!v || !v->is_number() || v->is_boolean()) return std::nullopt;
  if (v->is_number_float()) {
    double d = v->get<double>();
    // Converting a double that does not fit the target type is undefined, so the range is checked
    // before the cast. Written as a negation, the test also turns away NaN, for which both
    // comparisons are false.
    if (!(d > -9.2e18 && d < 9.2e18)) return std::nullopt;
    return static_cast<long>(d);
  }
  return v->get<long>();
}

std::optional<double> RMQConfigurationValues::number(const Config* c, FeatureType f, const std::string& chain) {
  const platform::Value* v = lookup(c, f, chain);
  if (!v || !v->is_number() || v->is_boolean()) return std::nullopt;
  return v->get<double>();
}

// The unit is part of the key: with name "minDurationBetweenAds", a key
// "minDurationBetweenAdsInMinutes" holding 2 gives 120. The first key with the prefix decides; if
// its value is not a number the result is nullopt, and later keys are not tried. A name that is a
// prefix of another parameter's name could therefore pick up that one.
std::optional<double> RMQConfigurationValues::durationSeconds(const Config* c, const std::string& name,
                                                              bool whole) {
  if (!c || !c->features) return std::nullopt;
  auto it = c->features->find("videoPlayer");
  if (it == c->features->end() || !it->second.params || !it->second.params->is_object()) return std::nullopt;
  for (const auto& [key, value] : it->second.params->items()) {
    // rfind with position 0 can match only at the start of the key, which makes it a prefix test.
    if (key.rfind(name, 0) != 0) continue;
    std::optional<double> v;
    if (whole) {
      auto n = wholeNumber(c, FeatureType::videoPlayer, key);
      if (n) v = static_cast<double>(*n);
    } else {
      v = number(c, FeatureType::videoPlayer, key);
    }
    if (!v) return std::nullopt;
    std::string k = lower(key);
    // The search runs on the lower-case key, so "InSeconds" and "seconds" both count. If a key
    // holds several unit words, the first one tested here wins.
    if (k.find("seconds") != std::string::npos) return *v;
    if (k.find("minutes") != std::string::npos) return *v * 60;
    if (k.find("hours") != std::string::npos) return *v * 3600;
    if (k.find("days") != std::string::npos) return *v * 86400;
    // A duration without a unit is taken as nothing, in both number kinds.
    return 0.0;
  }
  return std::nullopt;
}

std::optional<std::string> RMQConfigurationValues::analyticsAccount(const Config* c) {
  return text(c, FeatureType::analytics, "omniture/account");
}
// The account with each comma turned into an underscore: "a,b" gives "a_b". The change is made on
// a copy, so analyticsAccount still returns the commas.
std::optional<std::string> RMQConfigurationValues::analyticsSuiteID(const Config* c) {
  auto a = analyticsAccount(c);
  if (a) std::replace(a->begin(), a->end(), ',', '_');
  return a;
}
std::optional<std::string> RMQConfigurationValues::analyticsServer(const Config* c) {
  return text(c, FeatureType::analytics, "omniture/server");
}
// The tracker's name is the first part of the chain, so "omniture" reads "omniture/enabled". A
// tracker without that entry counts as disabled.
bool RMQConfigurationValues::isEnabledTrackerWithName(const Config* c, const std::string& name) {
  return boolean(c, FeatureType::analytics, name + "/enabled").value_or(false);
}
bool RMQConfigurationValues::isOmnitureSSLEnabled(const Config* c) {
  return boolean(c, FeatureType::analytics, "omniture/SSLEnabled").value_or(false);
}
std::optional<std::string> RMQConfigurationValues::adobePassAuthURL(const Config* c) {
  return text(c, FeatureType::auth, "authURL");
}
// A result of 0 can mean a missing setting or a configured zero; the caller cannot tell them
// apart. The same holds for the other whole-number readers below.
long RMQConfigurationValues::authScreenTTLDays(const Config* c) {
  return wholeNumber(c, FeatureType::auth, "authScreenTTLInDays").value_or(0);
}
std::optional<std::string> RMQConfigurationValues::introVideoPath(const Config* c) {
  return text(c, FeatureType::auth, "introVideoPath");
}
std::optional<std::string> RMQConfigurationValues::requestorId(const Config* c) {
  return text(c, FeatureType::auth, "requestorId");
}
long RMQConfigurationValues::featuredPageTileRequestBatchSize(const Config* c) {
  return wholeNumber(c, FeatureType::featuredPage, "tileRequestBatchSize").value_or(0);
}
std::optional<std::string> RMQConfigurationValues::learnMoreURL(const Config* c) {
  return text(c, FeatureType::info, "learnMore");
}
std::optional<std::string> RMQConfigurationValues::privacyPolicyURL(const Config* c) {
  return text(c, FeatureType::info, "privacyPolicy");
}
std::optional<std::string> RMQConfigurationValues::termsURL(const Config* c) {
  return text(c, FeatureType::info, "termsOfUse");
}
std::optional<std::string> RMQConfigurationValues::coreSpotlightSubscriptionInfo(const Config* c) {
  return text(c, FeatureType::featureInit, "coreSpotlightSubscription/info");
}
bool RMQConfigurationValues::isCoreSpotlightSubscriptionEnabled(const Config* c) {
  return boolean(c, FeatureType::featureInit, "coreSpotlightSubscription/enabled").value_or(false);
}
long RMQConfigurationValues::daysForNewVideo(const Config* c) {
  return wholeNumber(c, FeatureType::featureInit, "daysForNewVideo").value_or(0);
}
std::optional<std::string> RMQConfigurationValues::forcedUpdateURL(const Config* c) {
  return text(c, FeatureType::featureInit, "updatePage/forced");
}
std::optional<std::string> RMQConfigurationValues::optionalUpdateURL(const Config* c) {
  return text(c, FeatureType::featureInit, "updatePage/optional");
}
std::optional<std::string> RMQConfigurationValues::maintenanceMSG(const Config* c) {
  return text(c, FeatureType::featureInit, "maintenanceMainMsg");
}
// Without a readable value the app counts as not being in maintenance.
bool RMQConfigurationValues::isMaintenanceState(const Config* c) {
  return boolean(c, FeatureType::featureInit, "isMaintenanceState").value_or(false);
}
std::optional<std::string> RMQConfigurationValues::radioURL(const Config* c) {
  return text(c, FeatureType::radio, "audio");
}
std::optional<std::string> RMQConfigurationValues::radioMetaURL(const Config* c) {
  return text(c, FeatureType::radio, "metadata");
}
double RMQConfigurationValues::adPauseMaxDuration(const Config* c) {
  return durationSeconds(c, "adPauseDurationMax", false).value_or(0);
}
// The 30 seconds apply when no key matches or its value is not a number. A matching key without a
// unit already gives 0, which is kept.
double RMQConfigurationValues::minDurationBetweenAds(const Config* c) {
  return durationSeconds(c, "minDurationBetweenAds", false).value_or(30);
}
bool RMQConfigurationValues::prerollOnResume(const Config* c) {
  return boolean(c, FeatureType::videoPlayer, "prerollOnResume").value_or(false);
}
// The number is cut to a whole one before the unit is applied, so 1.5 minutes gives 60 seconds,
// not 90.
long RMQConfigurationValues::videoProgressUpdateInterval(const Config* c) {
  return static_cast<long>(durationSeconds(c, "videoProgressUpdateInterval", true).value_or(0));
}

// The type comes in as a plain number, so its range is checked before it is cast and used as a
// table index.
std::optional<std::string> RMQConfigurationValues::urlStringForServiceWithType(const Config* c, long type) {
  if (!c || !c->webServices || type < 0 || type >= 16) return std::nullopt;
  auto it = c->webServices->find(serviceKey(static_cast<WebServiceType>(type)));
  if (it == c->webServices->end() || !it->second.url) return std::nullopt;
  // Filling works on a copy. The configuration keeps its placeholders, and each call puts in the
  // codes current at that time.
  std::string url = *it->second.url;
  UrlTemplate::fill(url, "%BRANDID%", ServiceCallDM::getNetworkCode().value_or(""));
  UrlTemplate::fill(url, "%DEVICEID%", ServiceCallDM::getPlatformCode());
  return url;
}
