/*
 * Turns content starts and provider sign-ins into named conversion events, choosing the name from
 * one context value of the payload; a missing payload or value sends nothing.
 */
#include "analytics/KochavaEventTracker.h"

#include "analytics/TrackingManager.h"
#include "platform/clients/AttributionClient.h"

std::shared_ptr<KochavaEventTracker> KochavaEventTracker::create() {
  auto tracker = std::make_shared<KochavaEventTracker>();
  tracker->setTrackerName(kTrackerName);
  tracker->subscribe({kVideoTrackerEvents, kAuthTrackerEvents});
  return tracker;
}

// Anything but an exact "lf" or "lv", including an empty text, counts as "sf".
std::string KochavaEventTracker::contentStartEventName(const std::string& videoFormatType) {
  if (videoFormatType == "lf") return "_VideoView-vod-lf";
  if (videoFormatType == "lv") return "_VideoView-vod-lv";
  return "_VideoView-vod-sf";
}

std::string KochavaEventTracker::signInEventName(const std::string& authContext) {
  if (authContext == "lv") return "_AuthSuccess-lv";
  if (authContext == "vod") return "_AuthSuccess-vod";
  return "_AuthSuccess-getmore";
}

void KochavaEventTracker::trackVideoContentStarted(const T& t) {
  if (!t) return;
  if (auto format = t->context("videoformattype")) send(contentStartEventName(*format));
}

void KochavaEventTracker::trackAuthNSuccess(const T& t) {
  if (!t) return;
  if (auto context = t->context("auth_context")) send(signInEventName(*context));
}

// The client is looked up in the hub for each event; without a hub or client the event is dropped.
// The name carries the whole meaning, so the value stays empty.
void KochavaEventTracker::send(const std::string& name) {
  auto hub = TrackingManager::sharedInstance();
  if (auto client = hub ? hub->kochavaTracker() : nullptr) client->sendEventWithValue(name, "");
}
