/*
 * Turns a notification of the tracking hub into calls of a tracker's hooks. Each name passed to
 * subscribe gets an observer that leads to receiveTrackerEvent, which makes the payload object
 * once and hands it to dispatch. There the notification's name selects a table, and callEach runs
 * the hook of each row whose key is in the info. Links take their own branch, because their hook
 * needs two texts besides the payload.
 */
#include "analytics/BaseTracker.h"

#include "analytics/TrackingManager.h"

namespace {

using Hook = void (BaseTracker::*)(const BaseTracker::T&);
// The hook points to a virtual method, so calling it through a tracker runs the subclass's
// override, or the empty base version when there is none.
struct Row {
  const char* key;
  Hook hook;
};

// Per notification, the event keys in the order they are tested; every key present calls its hook.
const Row kApp[] = {{"LAUNCH", &BaseTracker::trackAppLaunch},
                    {"PAGESTART", &BaseTracker::trackPageStart},
                    {"PAGEEND", &BaseTracker::trackPageStop},
                    {"APPSTATE", &BaseTracker::trackAppState},
                    {kAppErrorEventName, &BaseTracker::trackAppError},
                    {"UPDATEGLOBALTRACKINGDATA", &BaseTracker::updateGlobalTrackingData}};
const Row kVideo[] = {{"STARTED", &BaseTracker::trackVideoStart},
                      {"CONTENTSTARTED", &BaseTracker::trackVideoContentStarted},
                      {"PAUSED", &BaseTracker::trackVideoPause},
                      {"RESUMEDFROMPAUSE", &BaseTracker::trackVideoResume},
                      {"VIDEOEND", &BaseTracker::trackVideoEnd},
                      {"BUFFERSTART", &BaseTracker::trackVideoBufferStart},
                      {"BUFFERSTOP", &BaseTracker::trackVideoBufferStop},
                      {"VIDEOPROGRESS", &BaseTracker::trackVideoProgress},
                      {"RESUMEDFROMSTOP", &BaseTracker::trackVideoResumedFromStop},
                      {"STOPPED", &BaseTracker::trackVideoStop},
                      {"STATEUPDATED", &BaseTracker::trackVideoStateUpdated},
                      {"MEDIAERROR", &BaseTracker::trackVideoError},
                      {"SEGMENTSTARTED", &BaseTracker::trackVideoSegmentStart},
                      {"SEGMENTSTOPPED", &BaseTracker::trackVideoSegmentEnd},
                      {"PING", &BaseTracker::trackVideoPing},
                      {"FIRSTQUARTILE", &BaseTracker::trackFirstQuartile},
                      {"MIDPOINT", &BaseTracker::trackMidPoint},
                      {"THIRDQUARTILE", &BaseTracker::trackThirdQuartile}};
const Row kAd[] = {{"BREAKSTART", &BaseTracker::trackAdBreakStarted},
                   {"BREAKCOMPLETE", &BaseTracker::trackAdBreakEnd},
                   {"ADSTARTED", &BaseTracker::trackAdStart},
                   {"ADRESUMEDFROMPAUSE", &BaseTracker::trackAdResumeFromPause},
                   {"ADCOMPLETED", &BaseTracker::trackAdEnd},
                   {"ADFIRSTQUARTILE", &BaseTracker::trackAdFirstQuartile},
                   {"ADMIDPOINT", &BaseTracker::trackAdMidPoint},
                   {"ADTHIRDQUARTILE", &BaseTracker::trackAdThirdQuartile},
                   {"ADERROR", &BaseTracker::trackAdError},
                   {"ADSKIPPED", &BaseTracker::trackAdSkipped},
                   {"ADLOADED", &BaseTracker::trackAdLoaded}};
const Row kAuth[] = {{"AUTHNSTART", &BaseTracker::trackAuthNStart},   {"AUTHNSUCCESS", &BaseTracker::trackAuthNSuccess},
                     {"AUTHNFAIL", &BaseTracker::trackAuthNFail},     {"AUTHNERROR", &BaseTracker::trackAuthNError},
                     {"AUTHZSTART", &BaseTracker::trackAuthZStart},   {"AUTHZSUCCESS", &BaseTracker::trackAuthZSuccess},
                     {"AUTHZFAIL", &BaseTracker::trackAuthZFail},     {"AUTHZERROR", &BaseTracker::trackAuthZError}};
const Row kGame[] = {{"GAMESTART", &BaseTracker::trackGameStart},
                     {"GAMEEND", &BaseTracker::trackGameEnd},
                     {"GAMEPING", &BaseTracker::trackGamePing}};

// N is deduced from the table, so a row can be added without changing a count. Only the presence
// of a key is tested, not its value. If the info holds both "PAUSED" and "STOPPED", both hooks
// run, in table order and with the same payload object, so what the first hook adds to it the
// second one sees.
template <size_t N>
void callEach(BaseTracker& tracker, const Row (&rows)[N], const platform::Value& info, const BaseTracker::T& t) {
  for (const auto& row : rows)
    if (platform::find(info, row.key)) (tracker.*row.hook)(t);
}

}  // namespace

// The weak pointer already keeps late notifications from reaching a destroyed tracker; removing
// the tokens also takes the observers out of the notification centre.
BaseTracker::~BaseTracker() {
  for (auto token : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(token);
}

// The tracker must already be owned by a shared_ptr. Called from a constructor, weak_from_this
// would give an empty pointer, the lock would fail each time and the events would be lost without
// an error. This is why the create functions subscribe after make_shared.
void BaseTracker::subscribe(std::initializer_list<const char*> names) {
  std::weak_ptr<BaseTracker> weak = weak_from_this();
  for (const char* name : names)
    tokens_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
        name, nullptr, [weak](const platform::Notification& n) {
          // The locked pointer keeps the tracker alive until the handler returns, even if its last
          // other owner lets go meanwhile.
          if (auto self = weak.lock()) self->receiveTrackerEvent(n);
        }));
}

// Info that is not an object is dropped. A missing "trackable" still reaches the hooks, as a null
// payload, so a hook that reads it has to check first.
void BaseTracker::receiveTrackerEvent(const platform::Notification& notification) {
  const platform::Value& info = notification.userInfo;
  if (!info.is_object()) return;
  const auto* payload = platform::find(info, "trackable");
  dispatch(notification.name, info, payload ? Trackable::fromPayload(*payload) : nullptr);
}

// The first matching name ends the search, and an unknown name does nothing.
void BaseTracker::dispatch(const std::string& name, const platform::Value& info, const T& t) {
  if (name == kAppTrackerEvents) return callEach(*this, kApp, info, t);
  if (name == kVideoTrackerEvents) return callEach(*this, kVideo, info, t);
  if (name == kAdTrackerEvents) return callEach(*this, kAd, info, t);
  if (name == kAuthTrackerEvents) return callEach(*this, kAuth, info, t);
  if (name == kGameTrackerEvents) return callEach(*this, kGame, info, t);
  // Both link texts must be present and be strings; otherwise the link is ignored.
  if (name == kLinkTrackerEvents) {
    const auto* type = platform::find(info, "linkType");
    const auto* link = platform::find(info, "linkName");
    if (type && link && type->is_string() && link->is_string())
      trackLinkNameTrackable(type->get<std::string>(), link->get<std::string>(), t);
  }
}
