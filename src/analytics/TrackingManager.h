#pragma once
// The analytics hub: turns application events into notifications for the trackers.

#include "analytics/Trackable.h"
#include "analytics/Tracker.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

inline constexpr const char* kAppTrackerEvents = "AppTrackerEvents";
inline constexpr const char* kLinkTrackerEvents = "LinkTrackerEvents";
inline constexpr const char* kAdTrackerEvents = "AdTrackerEvents";
inline constexpr const char* kVideoTrackerEvents = "VideoTrackerEvents";
inline constexpr const char* kAuthTrackerEvents = "AuthTrackerEvents";
inline constexpr const char* kGameTrackerEvents = "GameTrackerEvents";

// Application events; the application posts LAUNCH, PAGESTART and APPSTATE.
enum class AppTrackerEventType : long { DEBUG = 0, LAUNCH, PAGESTART, PAGEEND, APPSTATE, APPERROR, UPDATEGLOBALTRACKINGDATA };
// The one name of the application-error event: the hub posts it and the trackers' dispatch looks for it.
inline constexpr const char* kAppErrorEventName = "APPERROR";

// Television-provider sign-in events; the application posts only AUTHNSUCCESS (a sign-in through a picker).
enum class AuthTrackerEventType : long {
  DEBUG = 0, AUTHNSTART, AUTHNSUCCESS, AUTHNFAIL, AUTHNERROR, AUTHZSTART, AUTHZSUCCESS, AUTHZFAIL, AUTHZERROR
};

enum class AdTrackerEventType : long {
  DEBUG = 0, BREAKSTART, BREAKCOMPLETE, ADSTARTED, ADRESUMEDFROMPAUSE, ADCOMPLETED, ADFIRSTQUARTILE, ADMIDPOINT,
  ADTHIRDQUARTILE, ADERROR, ADSKIPPED, ADLOADED
};

// Game events (the game host's start, end and pings); this table has no DEBUG entry.
enum class GameTrackerEventType : long { GAMESTART = 0, GAMEEND = 1, GAMEPING = 2 };
enum class VideoTrackerEventType : long {
  NONE = 0, STARTED, CONTENTSTARTED, PAUSED, RESUMEDFROMPAUSE, RESUMEDFROMSTOP, STOPPED, STATEUPDATED, MEDIAERROR,
  SEGMENTSTARTED, SEGMENTSTOPPED, PING, FIRSTQUARTILE, MIDPOINT, THIRDQUARTILE, VIDEOEND, BUFFERSTART, BUFFERSTOP,
  VIDEOPROGRESS
};

namespace clients {
class AttributionClient;
}

class TrackingManager : public std::enable_shared_from_this<TrackingManager> {
 public:
  // Registers the trackers, once, in this order (the order in which they hear each event): the web-analytics
  // tracker when the configuration enables "omniture", the ad-beacon tracker, which always runs, the
  // audience-measurement tracker when it enables "comscore", and the attribution tracker when it enables
  // "kochava" and its client started. A change of the configuration takes effect in the next process.
  TrackingManager();
  ~TrackingManager();
  static std::shared_ptr<TrackingManager> sharedInstance();

  // Keeps the tracker under its name for the life of the process; the first one of a name stays.
  void registerTracker(const std::shared_ptr<Tracker>& tracker);
  bool isTrackerEnabled(const std::string& configurationName) const;
  using Trackers = std::map<std::string, std::shared_ptr<Tracker>>;
  const Trackers& currentTrackers() const { return currentTrackers_; }
  void setCurrentTrackers(Trackers trackers) { currentTrackers_ = std::move(trackers); }
  // The attribution client, present when attribution is enabled and its client started.
  const std::shared_ptr<clients::AttributionClient>& kochavaTracker() const { return kochavaTracker_; }
  void setKochavaTracker(std::shared_ptr<clients::AttributionClient> client) { kochavaTracker_ = std::move(client); }
  static std::string appEventName(AppTrackerEventType type);

  // Posts "AppTrackerEvents" (object: the hub) with {"trackable": payload, <event name>: <event name>}.
  // Each track call refuses an index outside its table with one console line and posts nothing.
  void trackAppTrackable(AppTrackerEventType type, const std::shared_ptr<Trackable>& trackable);
  static std::string videoEventName(VideoTrackerEventType type);
  // Posts "VideoTrackerEvents" (object: the hub) with {"trackable": payload, <event name>: <event name>};
  // nothing for index 0, an index out of range or a missing payload.
  void trackVideoTrackable(VideoTrackerEventType type, const std::shared_ptr<Trackable>& trackable);
  static std::string adEventName(AdTrackerEventType type);
  // Posts "AdTrackerEvents" (object: the hub) with {"trackable": payload, <event name>: <event name>}.
  void trackAdTrackable(AdTrackerEventType type, const std::shared_ptr<Trackable>& trackable);
  static std::string authEventName(AuthTrackerEventType type);
  // Posts "AuthTrackerEvents" (object: the hub) with {"trackable": payload, <event name>: <event name>}.
  void trackAuthTrackable(AuthTrackerEventType type, const std::shared_ptr<Trackable>& trackable);
  static std::string gameEventName(GameTrackerEventType type);
  // Posts "GameTrackerEvents" (object: the hub) with {"trackable": payload, <event name>: <event name>}
  // (TrackingManagerGames.cpp).
  void trackGameTrackable(GameTrackerEventType type, const std::shared_ptr<Trackable>& trackable);
  // Posts "LinkTrackerEvents" with "trackable", "linkName" and "linkType".
  void trackLinkLinkNameTrackable(const std::string& linkType, const std::string& linkName,
                                  const std::shared_ptr<Trackable>& trackable);

  // The web-analytics client's report suites and tracking server, as configured at start-up.
  // They go to the web-analytics client as well, which sends its hits there.
  void configureWebAnalyticsReportSuiteIdsTrackingServer(std::optional<std::string> reportSuites,
                                                         std::optional<std::string> server);
  const std::optional<std::string>& reportSuiteIds() const { return reportSuiteIds_; }
  const std::optional<std::string>& trackingServer() const { return trackingServer_; }

  static platform::Value payloadOf(const Trackable& t);

 private:
  // Starts the attribution client and registers its tracker; a failure leaves both out, said on the console.
  void startAttribution();
  std::optional<std::string> reportSuiteIds_, trackingServer_;
  Trackers currentTrackers_;
  std::shared_ptr<clients::AttributionClient> kochavaTracker_;
};
