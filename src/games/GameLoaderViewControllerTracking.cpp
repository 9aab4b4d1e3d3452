// The game host's play-time clock and its analytics: a start event when the game view is set up, a ping for
// every 30 seconds of play (six ticks of a 5-second timer that runs only while the game can be played), and
// a close event with the play time of the whole game when it stops.

#include "analytics/TrackingManager.h"
#include "games/GameLoaderViewController.h"

#include <algorithm>
#include <cctype>

namespace {

// These two go together with kPingInterval: six ticks of 5 s make the 30 s added for each ping.
// Changing one alone makes the reported play time wrong.
constexpr int kTicksPerPing = 6;
constexpr int kSecondsPerPing = 30;

}  // namespace

// Seconds already reported in pings plus the ticks since the last one: after 35 s of play that is
// 30 + 5 * 1. Time inside an unfinished tick is not counted.
int GameLoaderViewController::gameDuration() const {
  return std::max(0, secondsSinceGameStart_ + static_cast<int>(kPingInterval) * gameTimerCounter_);
}

// Stopping first keeps a second call from leaving two timers counting. The counters stay as they
// are, so play time goes on after a pause, but the tick in progress starts over.
void GameLoaderViewController::startTimer() {
  stopTimer();
  // The timer holds the host weakly, so it does not keep a closed host alive, and a late tick
  // finds nothing to do.
  std::weak_ptr<ui::ViewController> weak = shared_from_this();
  gameTimer_ = platform::Timer::scheduled(kPingInterval, true, [weak](platform::Timer&) {
    if (auto me = std::static_pointer_cast<GameLoaderViewController>(weak.lock())) me->fireGamePing();
  });
}

void GameLoaderViewController::stopTimer() {
  if (!gameTimer_) return;
  if (gameTimer_->isValid()) gameTimer_->invalidate();
  gameTimer_.reset();
}

// Call this after the close has been tracked, since the close event reads its duration from these
// counters.
void GameLoaderViewController::clearTimer() {
  stopTimer();
  secondsSinceGameStart_ = 0;
  gameTimerCounter_ = 0;
}

void GameLoaderViewController::fireGamePing() {
  // The counter runs from 0 to 5, and the tick that finds 5 is the sixth.
  int before = gameTimerCounter_++;
  if (before < kTicksPerPing - 1) return;
  // Both counters change before the ping is sent. With the ticks still counted, the first ping
  // would report 60 s and not 30.
  gameTimerCounter_ = 0;
  secondsSinceGameStart_ += kSecondsPerPing;
  trackGamePing();
}

std::optional<std::string> GameLoaderViewController::getGameTitleForAnalytics() const {
  if (!gameDataModel_ || gameDataModel_->title().empty()) return std::nullopt;
  std::string title = gameDataModel_->title();
  // Taking each character as unsigned matters for bytes above 127, for which tolower is undefined
  // when they arrive as negative values.
  std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return title;
}

void GameLoaderViewController::addTrackingParamsToTrackable(Trackable& trackable) const {
  trackable.addContextForKeyValue("pagetype", "games");
  trackable.addContextForKeyValue("gameTitle", getGameTitleForAnalytics());
  trackable.addContextForKeyValue("gameDuration", std::to_string(gameDuration()));
  if (gameDataModel_ && !gameDataModel_->language().empty())
    trackable.addContextForKeyValue("language", gameDataModel_->language());
  if (gameDataModel_) trackable.addContextForKeyValue("accessLevel", std::to_string(gameDataModel_->accessLevel()));
}

void GameLoaderViewController::trackClickForLinkForEventWithTrackable(const std::optional<std::string>& linkName,
                                                                    const std::optional<std::string>& eventName,
                                                                    const std::shared_ptr<Trackable>& trackable) {
  if (!linkName || !eventName || !trackable) return;
  // An event name outside these three adds no event, but the link is still sent.
  if (*eventName == "GameStart") trackable->addEvent("event31");
  else if (*eventName == "GameClose") trackable->addEvent("event32");
  else if (*eventName == "GamePing") trackable->addEvent("event33");
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", *linkName, trackable);
}

// A launch that ends before its record arrives has no title: its link names say "none".
void GameLoaderViewController::trackGameStart() {
  auto t = std::make_shared<Trackable>();
  addTrackingParamsToTrackable(*t);
  TrackingManager::sharedInstance()->trackGameTrackable(GameTrackerEventType::GAMESTART, t);
  trackClickForLinkForEventWithTrackable("start:" + getGameTitleForAnalytics().value_or("none"), "GameStart", t);
}

void GameLoaderViewController::trackGameClose() {
  auto t = std::make_shared<Trackable>();
  addTrackingParamsToTrackable(*t);
  TrackingManager::sharedInstance()->trackGameTrackable(GameTrackerEventType::GAMEEND, t);
  trackClickForLinkForEventWithTrackable("close:" + getGameTitleForAnalytics().value_or("none"), "GameClose", t);
}

void GameLoaderViewController::trackGamePing() {
  auto t = std::make_shared<Trackable>();
  addTrackingParamsToTrackable(*t);
  TrackingManager::sharedInstance()->trackGameTrackable(GameTrackerEventType::GAMEPING, t);
  // A ping without a title sends only the game event, with no link.
  if (auto title = getGameTitleForAnalytics()) trackClickForLinkForEventWithTrackable("ping:" + *title, "GamePing", t);
}
