#pragma once
// The settings store: class functions over the standard user defaults, the shared keychain and the
// shared cookie storage. It owns the lifecycle of the identity cookie ("KVUN") and of the identity token
// ("JWT"), which are kept only as a pair.

#include "platform/foundation/Value.h"
#include "platform/net/CookieStorage.h"
#include "favorites/FavoritesDataEncoder.h"
#include "config/TileDataModel.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class AppSettings {
 public:
  static constexpr const char* kKeychainService = "trelkqrnzelvor";
  static constexpr const char* kKeychainGroup = "com.zelvor.TRELK";
  static constexpr const char* kKVUNItem = "kvun";
  static constexpr const char* kJWTItem = "jwt";
  static constexpr const char* kKVUNCookieName = "KVUN";

  // Generic.
  static void setObjectForKey(const platform::Value& value, const std::string& key);  // null removes
  static platform::Value valueForKey(const std::string& key);

  // Geolocation reply: the last one of the run whole, in memory; in the settings file (a keyed archive)
  // only its clocks and its verdict ("server.time", "user.time", "user.allowed").
  static void setGeoLocationData(const platform::Value& reply);
  static std::optional<platform::Value> getGeoLocationData();

  // Flags and versions.
  static bool isAuthenticated();
  static void setAuthenticated(bool v);
  static std::optional<std::string> getOptionalUpgradeDismissedVersion();
  static void setOptionalUpgradeDismissedVersion(const std::string& version);
  // The one-time advertising disclosure on the splash: shown until it has been shown once.
  static bool shouldPresentAdDisclosure();
  // The closed-caption preference of the players ("ClosedCaptionEnabledSaved"; false when never stored).
  static bool getClosedCaptionEnabled();
  static void setClosedCaptionEnabled(bool enabled);
  static void setAdDisclosureHasBeenPresented();
  // When the sign-in flow was last offered (a deep link counts, so that the start does not offer it too).
  static void setAuthenticationFlowHasBeenPresented();
  static std::optional<platform::Date> authenticationFlowPresentationDate();

  static long amountOfDaysFromLastAuthenticationFlowPresentation();
  static bool shouldPresentAuthenticationFlow();

  // Provider tracking values, written from the sign-in client's tracking data.
  static std::optional<std::string> getAPMVPDID();
  static void setAPMVPDID(const std::string& v);
  static std::optional<std::string> getAPUserId();
  static void setAPUserId(const std::string& v);
  static std::optional<std::string> getAPDeviceType();
  static void setAPDeviceType(const std::string& v);
  static std::optional<std::string> getAPSDK();
  static void setAPSDK(const std::string& v);
  static std::optional<std::string> getAPOS();
  static void setAPOS(const std::string& v);

  // Provider single sign-on: the access status of the platform (0 not determined, 1 restricted, 2 denied,
  // 3 granted) and the flag that the signed-in provider is not one of ours. The platform's single sign-on
  // exists from system version 10 on.
  static long getVideoSubscriberAccessStatus();
  static void setVideoSubscriberAccessStatus(long status);
  static bool isVideoSubscriberPermissionGranted();
  static bool isVideoSubscriberPermissionDetermined();
  static bool isTvProviderUnsupported();
  static void setTvProviderUnsupported(bool v);

  // Other persisted flags and values.
  static bool getHasDetectedChromecast();
  static void setHasDetectedChromecast(bool v);
  static std::optional<platform::Date> getTimeStampForVideo();
  static void setTimeStampForVideo(platform::Date date);
  static void resetTimeStampForVideo();
  static std::optional<std::string> getChromecastDeviceIdConnected();
  static void setChromecastDeviceIdConnected(const std::string& id);
  static bool getShouldDeleteFromCloud();
  static void setShouldDeleteFromCloud(bool v);
  static std::optional<std::string> getPreviousAppVersion();
  static void setPreviousAppVersion(const std::string& v);
  // The four favourites tile lists, each one keyed archive of tiles. An empty list when nothing is stored;
  // also when the stored data cannot be decoded, which `unreadable` then reports (the next write of the
  // list replaces the damaged data).
  using FavoritesTiles = std::vector<std::shared_ptr<TileDataModel>>;
  static FavoritesTiles getFavoritesTopShowsTiles(bool* unreadable = nullptr);
  static FavoritesTiles getFavoritesTopVideosTiles(bool* unreadable = nullptr);
  static FavoritesTiles getFavoritesTopGamesTiles(bool* unreadable = nullptr);
  static FavoritesTiles getFavoritesMostRecentTiles(bool* unreadable = nullptr);
  static void setFavoritesTopShowsTiles(const FavoritesTiles& tiles);
  static void setFavoritesTopVideosTiles(const FavoritesTiles& tiles);
  static void setFavoritesTopGamesTiles(const FavoritesTiles& tiles);
  static void setFavoritesMostRecentTiles(const FavoritesTiles& tiles);
  // The keyed archive of a record graph, and the record graph of an archive (nullptr for data that is not
  // an archive of one of the allowed classes).
  static std::optional<platform::Bytes> convertValueToNSData(const std::shared_ptr<const platform::Coding>& object);
  static std::shared_ptr<platform::Coding> convertFromNSData(const platform::Bytes& data,
                                                             const std::set<std::string>& allowedClasses);
  // Show id -> points as decimal text.
  static platform::Value getShowDataDictonary();
  static void setShowDataDictonary(const platform::Value& dictionary);
  static long getShowPoints(const std::string& showId);
  static void setShowWithPoints(const std::string& showId, long points);

  // "none", "wifi", or by the radio technology on cellular: "lte", "2g", "3g".
  static std::string connectionType();

  // Application facts.
  static std::string getAppVersion();
  static std::string getAppBuild();
  static std::string getNetwork();
  static std::string getAppName();
  // The configuration URL template of the build environment ("PROD"); the program may point it at
  // another services address (a deployment setting, never built in).
  static std::optional<std::string> getConfigUrl();
  static void setConfigUrlOverride(std::optional<std::string> url);

  // Viewing progress: one record per video id, all kept as one archive under "VideoDataDictionary". A
  // missing or damaged archive reads as an empty dictionary (the viewer loses the progress, the application
  // still starts).
  static FavoritesDataEncoder::Dictionary getVideoDataDictionary();
  static void setVideoDataDictionary(const FavoritesDataEncoder::Dictionary& dictionary);
  // The stored record, or a new empty one that is not stored.
  static std::shared_ptr<FavoritesDataEncoder> getVideoData(const std::string& videoId);
  // Stores the record under the id; nothing happens without an id or a record.
  static void setVideoWithData(const std::string& videoId, const std::shared_ptr<FavoritesDataEncoder>& data);
  static long getProgressForVideo(const std::string& videoId);
  static void setProgressForVideoWithProgress(const std::string& videoId, long progress);
  static void setLastWatchedTimeStampForVideoTimeStamp(const std::string& videoId, platform::Date timeStamp);

  // Identity cookie and token.
  // Only values of the form the service issues are stored, sent or read back: a token is a JWT (three
  // base64url segments, the first two JSON objects) of at most kMaxJWTTokenBytes; the identity is 1 to
  // kMaxKVUNBytes letters, digits or dashes.
  static constexpr std::size_t kMaxJWTTokenBytes = 4096;
  static constexpr std::size_t kMaxKVUNBytes = 64;
  static bool isWellFormedJWTToken(std::string_view token);
  static bool isWellFormedKVUN(std::string_view value);
  static void refreshJWTKVUNTokenStatus();
  static void pushKVUNCookieToKeychain();
  static void pullKVUNCookieFromKeychain();
  static void resetJWTKVUN();
  static std::optional<std::string> cachedKVUN();
  static void setJWTToken(const std::optional<std::string>& token);
  static std::optional<std::string> cachedJWTToken();
  static std::optional<std::string> jwtAuthorizationHeader();

  static std::optional<net::HttpCookie> KVUNCookieFromHTTPStorage();
  static void removeKVUNFromCookieStorage();
  static void persistKVUNCookie(const net::HttpCookie& cookie);
  static std::optional<net::HttpCookie> fetchKVUNCookie();
  static void removeKVUNFromKeychain();
  static void persistJWTToken(const std::optional<std::string>& token);
  static std::optional<std::string> fetchJWTToken();
  static void removeJWTFromKeychain();
};
