/*
 * Turns typed application events into notifications, after choosing at construction which trackers
 * exist for the run. A track call looks its event up in a name table, stops when the name is
 * empty, and otherwise posts the payload together with the name; link events skip the table. The
 * hub never calls a registered tracker here: events leave through the notification center, and the
 * tracker map only keeps the trackers alive and findable by name. Posting passes
 * shared_from_this(), so the hub must already be owned by a shared_ptr when a track method runs.
 */
#include "analytics/TrackingManager.h"

#include "analytics/AdsTracker.h"
#include "analytics/ComscoreTracker.h"
#include "analytics/KochavaEventTracker.h"
#include "analytics/OmnitureTracker.h"
#include "analytics/WebAnalyticsClient.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/AttributionClient.h"
#include "platform/clients/CollectorQueue.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"

#include <iterator>
#include <stdexcept>

namespace {

// An index outside its table is a caller's mistake: said once on the console, and nothing is posted.
bool refused(const std::string& name, const char* table, long index) {
  // An empty name is how the tables report an index they don't hold, so no table may use one for
  // an event that should be posted.
  if (!name.empty()) return false;
  platform::Log::linef("TrackingManager: %s event %ld is outside its table; nothing posted", table, index);
  return true;
}

}  // namespace

// The configuration is read here and not again for registration, so it has to be loaded before the
// first hub is made. No track method may be called from here, because shared_from_this() throws
// until a shared_ptr owns the hub.
TrackingManager::TrackingManager() {
  if (isTrackerEnabled("omniture")) registerTracker(OmnitureTracker::create());
  registerTracker(AdsTracker::create());
  if (isTrackerEnabled("comscore")) registerTracker(ComscoreTracker::create());
  if (isTrackerEnabled("kochava")) startAttribution();
}

void TrackingManager::startAttribution() {
  platform::Value parameters = platform::Value::object();
  // The three parameters go in together or not at all: without an app id the client is started
  // with an empty object.
  if (auto appId = clients::brandSetting("kochavaAppId")) {
    parameters[clients::AttributionClient::kAppIdParameter] = *appId;
    parameters[clients::AttributionClient::kDeviceIdParameter] = "1";
    parameters[clients::AttributionClient::kLoggingParameter] = "0";
  }
  try {
    auto defaults = platform::UserDefaults::standardUserDefaults();
    // Written only when nothing is stored, so a value kept from an earlier run survives; it
    // happens before the client starts.
    if (defaults->objectForKey(clients::AttributionClient::kUserAgentDefault).is_null())
      defaults->setObjectForKey(std::string(), clients::AttributionClient::kUserAgentDefault);
    auto client = clients::AttributionClient::startWithParameters(parameters);
    // A null client is turned into an exception so that both kinds of failed start end in the one
    // handler below.
    if (!client) throw std::runtime_error("no attribution client");
    kochavaTracker_ = std::move(client);
    registerTracker(KochavaEventTracker::create());
  } catch (const std::exception&) {
    // The failure stops here, so the constructor still finishes and the trackers registered before
    // it stay.
    platform::Log::line("Koachava failed to initiate.");
  }
}

void TrackingManager::registerTracker(const std::shared_ptr<Tracker>& tracker) {
  if (!tracker) return;
  // emplace leaves an existing entry alone, which is what keeps the first tracker of a name. The
  // map sorts by name, so walking it does not give the registration order.
  currentTrackers_.emplace(tracker->trackerName(), tracker);
}

bool TrackingManager::isTrackerEnabled(const std::string& configurationName) const {
  return ServiceCallManager::instance()->isEnabledTrackerWithName(configurationName);
}

void TrackingManager::configureWebAnalyticsReportSuiteIdsTrackingServer(std::optional<std::string> reportSuites,
                                                                        std::optional<std::string> server) {
  reportSuiteIds_ = std::move(reportSuites);
  trackingServer_ = std::move(server);
  // Passes the members, since the parameters have been moved from by now.
  WebAnalyticsClient::sharedInstance()->setReportSuiteIdsTrackingServer(reportSuiteIds_, trackingServer_);
}
TrackingManager::~TrackingManager() = default;

std::shared_ptr<TrackingManager> TrackingManager::sharedInstance() { return platform::Singletons::get<TrackingManager>(); }

// The position in the table is the enum's number, so both must change together. Seven entries
// accept 0 to 6; 7 and -1 give an empty name.
std::string TrackingManager::appEventName(AppTrackerEventType type) {
  static const char* const names[] = {"DEBUG",   "LAUNCH",           "PAGESTART",
                                      "PAGEEND", "APPSTATE",         kAppErrorEventName,
                                      "UPDATEGLOBALTRACKINGDATA"};
  auto index = static_cast<long>(type);
  return index >= 0 && index < long(std::size(names)) ? names[index] : "";
}

// Twelve entries: 11 gives ADLOADED, 12 gives an empty name.
std::string TrackingManager::adEventName(AdTrackerEventType type) {
  static const char* const names[] = {"DEBUG",           "BREAKSTART",  "BREAKCOMPLETE",   "ADSTARTED",
                                      "ADRESUMEDFROMPAUSE", "ADCOMPLETED", "ADFIRSTQUARTILE", "ADMIDPOINT",
                                      "ADTHIRDQUARTILE", "ADERROR",     "ADSKIPPED",       "ADLOADED"};
  auto index = static_cast<long>(type);
  return index >= 0 && index < long(std::size(names)) ? names[index] : "";
}

std::string TrackingManager::authEventName(AuthTrackerEventType type) {
  static const char* const names[] = {"DEBUG",      "AUTHNSTART",   "AUTHNSUCCESS", "AUTHNFAIL", "AUTHNERROR",
                                      "AUTHZSTART", "AUTHZSUCCESS", "AUTHZFAIL",    "AUTHZERROR"};
  auto index = static_cast<long>(type);
  return index >= 0 && index < long(std::size(names)) ? names[index] : "";
}

// Slot 0 is empty and so looks the same as an index out of range; 18, VIDEOPROGRESS, is the last
// valid one.
std::string TrackingManager::videoEventName(VideoTrackerEventType type) {
  static const char* const names[] = {"",          "STARTED",        "CONTENTSTARTED", "PAUSED",       "RESUMEDFROMPAUSE",
                                      "RESUMEDFROMSTOP", "STOPPED", "STATEUPDATED",   "MEDIAERROR",   "SEGMENTSTARTED",
                                      "SEGMENTSTOPPED",  "PING",    "FIRSTQUARTILE",  "MIDPOINT",     "THIRDQUARTILE",
                                      "VIDEOEND",        "BUFFERSTART", "BUFFERSTOP", "VIDEOPROGRESS"};
  auto index = static_cast<long>(type);
  return index >= 0 && index < long(std::size(names)) ? names[index] : "";
}

void TrackingManager::trackVideoTrackable(VideoTrackerEventType type, const std::shared_ptr<Trackable>& trackable) {
  // NONE leaves before the lookup, otherwise its empty name would be reported on the console as a
  // bad index. A missing payload is dropped here too, while the app, auth and ad calls post
  // without one.
  if (type == VideoTrackerEventType::NONE || !trackable) return;
  std::string name = videoEventName(type);
  if (refused(name, "video", static_cast<long>(type))) return;
  platform::Value info{{"trackable", payloadOf(*trackable)}, {name, name}};
  platform::NotificationCenter::defaultCenter()->post(kVideoTrackerEvents, shared_from_this(), info);
}

platform::Value TrackingManager::payloadOf(const Trackable& t) {
  return t.payload();
}

void TrackingManager::trackAppTrackable(AppTrackerEventType type, const std::shared_ptr<Trackable>& trackable) {
  std::string name = appEventName(type);
  if (refused(name, "app", static_cast<long>(type))) return;
  // A missing payload is posted as null, so the "trackable" key is present either way and
  // Trackable::fromPayload turns it back into a null pointer.
  platform::Value info{{"trackable", trackable ? payloadOf(*trackable) : platform::Value()}, {name, name}};
  platform::NotificationCenter::defaultCenter()->post(kAppTrackerEvents, shared_from_this(), info);
}

void TrackingManager::trackAuthTrackable(AuthTrackerEventType type, const std::shared_ptr<Trackable>& trackable) {
  std::string name = authEventName(type);
  if (refused(name, "auth", static_cast<long>(type))) return;
  platform::Value info{{"trackable", trackable ? payloadOf(*trackable) : platform::Value()}, {name, name}};
  platform::NotificationCenter::defaultCenter()->post(kAuthTrackerEvents, shared_from_this(), info);
}

void TrackingManager::trackAdTrackable(AdTrackerEventType type, const std::shared_ptr<Trackable>& trackable) {
  std::string name = adEventName(type);
  if (refused(name, "ad", static_cast<long>(type))) return;
  platform::Value info{{"trackable", trackable ? payloadOf(*trackable) : platform::Value()}, {name, name}};
  platform::NotificationCenter::defaultCenter()->post(kAdTrackerEvents, shared_from_this(), info);
}

void TrackingManager::trackLinkLinkNameTrackable(const std::string& linkType, const std::string& linkName,
                                                 const std::shared_ptr<Trackable>& trackable) {
  // No event name is added and nothing is refused: the notification's own name identifies the
  // event. Type comes before name in the parameters, and as both are strings a swap would still
  // compile.
  platform::Value info{{"trackable", trackable ? payloadOf(*trackable) : platform::Value()},
                       {"linkName", linkName},
                       {"linkType", linkType}};
  platform::NotificationCenter::defaultCenter()->post(kLinkTrackerEvents, shared_from_this(), info);
}
