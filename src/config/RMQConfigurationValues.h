#pragma once
// Typed readers of the remote configuration's features and web services. Readers never fail: a missing
// feature, value, or a value of another kind gives the reader's default.

#include "platform/clients/RMQConfiguration.h"

#include <optional>
#include <string>

enum class FeatureType { analytics, auth, featuredPage, info, featureInit, radio, videoPlayer };

enum class WebServiceType : long {
  ads = 0, anonymousProfile, channels, createTicket, distributors, entitlementAuth, entitlementPlayManifest, games,
  geolocation, layout, module, picker, progressTracking, showlist, utilsSupport, videos
};

class RMQConfigurationValues {
 public:
  using Config = clients::RMQConfiguration;
  static const char* featureKey(FeatureType f);
  static const char* serviceKey(WebServiceType t);

  // Generic readers along a parameter chain ("omniture/account").
  static std::optional<std::string> text(const Config* c, FeatureType f, const std::string& chain);
  static std::optional<bool> boolean(const Config* c, FeatureType f, const std::string& chain);
  static std::optional<long> wholeNumber(const Config* c, FeatureType f, const std::string& chain);
  static std::optional<double> number(const Config* c, FeatureType f, const std::string& chain);
  // A duration in seconds from the first videoPlayer parameter whose key begins with name.
  static std::optional<double> durationSeconds(const Config* c, const std::string& name, bool wholeNumber);

  static std::optional<std::string> analyticsAccount(const Config* c);
  static std::optional<std::string> analyticsSuiteID(const Config* c);
  static std::optional<std::string> analyticsServer(const Config* c);
  static bool isEnabledTrackerWithName(const Config* c, const std::string& name);
  static bool isOmnitureSSLEnabled(const Config* c);
  static std::optional<std::string> adobePassAuthURL(const Config* c);
  static long authScreenTTLDays(const Config* c);
  static std::optional<std::string> introVideoPath(const Config* c);
  static std::optional<std::string> requestorId(const Config* c);
  static long featuredPageTileRequestBatchSize(const Config* c);
  static std::optional<std::string> learnMoreURL(const Config* c);
  static std::optional<std::string> privacyPolicyURL(const Config* c);
  static std::optional<std::string> termsURL(const Config* c);
  static std::optional<std::string> coreSpotlightSubscriptionInfo(const Config* c);
  static bool isCoreSpotlightSubscriptionEnabled(const Config* c);
  static long daysForNewVideo(const Config* c);
  static std::optional<std::string> forcedUpdateURL(const Config* c);
  static std::optional<std::string> optionalUpdateURL(const Config* c);
  static std::optional<std::string> maintenanceMSG(const Config* c);
  static bool isMaintenanceState(const Config* c);
  static std::optional<std::string> radioURL(const Config* c);
  static std::optional<std::string> radioMetaURL(const Config* c);
  static double adPauseMaxDuration(const Config* c);
  static double minDurationBetweenAds(const Config* c);
  static bool prerollOnResume(const Config* c);
  static long videoProgressUpdateInterval(const Config* c);

  // The branded URL template of a service: "%BRANDID%" and "%DEVICEID%" filled in; nullopt when missing.
  static std::optional<std::string> urlStringForServiceWithType(const Config* c, long type);
};
