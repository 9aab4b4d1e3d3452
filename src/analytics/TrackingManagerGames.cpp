// The hub's game events: "GameTrackerEvents" with the payload under "trackable" and the event's name as both
// key and value. No tracker observes them today; they are posted for whoever listens.

#include "analytics/TrackingManager.h"
#include "platform/foundation/NotificationCenter.h"

std::string TrackingManager::gameEventName(GameTrackerEventType type) {
  switch (type) {
    case GameTrackerEventType::GAMESTART: return "GAMESTART";
    case GameTrackerEventType::GAMEEND: return "GAMEEND";
    case GameTrackerEventType::GAMEPING: return "GAMEPING";
  }
  return {};
}

void TrackingManager::trackGameTrackable(GameTrackerEventType type, const std::shared_ptr<Trackable>& trackable) {
  std::string name = gameEventName(type);
  if (name.empty() || !trackable) return;
  platform::Value info{{"trackable", payloadOf(*trackable)}, {name, name}};
  platform::NotificationCenter::defaultCenter()->post(kGameTrackerEvents, shared_from_this(), info);
}
