/*
 * Turns ad notifications into GET requests sent one after another. create() sets up the HTTP
 * manager and the observer; receiveTrackerEvent then matches a notification to a row of kHooks,
 * reads that row's list from the trackable's contextData and passes it to fireTrackingBeacons. The
 * addresses join a queue that sendNext works through from the front, called again by each
 * request's completion until nothing is left. Observer and completions hold only weak pointers, so
 * the tracker has to be owned by a shared_ptr, as create() arranges.
 */
#include "analytics/AdsTracker.h"

#include "platform/foundation/Log.h"
#include "platform/net/HttpSessionManager.h"

#include <random>

namespace {

// Follows context, object, "analytics", list: "ad" with "midBeacons" reads
// ad.analytics.midBeacons. A missing step or a list that is not an array gives an empty result,
// and entries that are not strings are skipped.
std::vector<std::string> listAt(const platform::Value& context, const char* object, const char* list) {
  std::vector<std::string> out;
  const auto* o = platform::find(context, object);
  const auto* analytics = o ? platform::find(*o, "analytics") : nullptr;
  const auto* beacons = analytics ? platform::find(*analytics, list) : nullptr;
  if (!beacons || !beacons->is_array()) return out;
  for (const auto& b : *beacons)
    if (b.is_string()) out.push_back(b.get<std::string>());
  return out;
}

struct AdHook {
  const char* event;
  const char* logLine;
  const char* object;  // nullptr: nothing is fired
  const char* list;
};

// Row order matters: the first row whose event is a key of the payload wins, and later rows are
// not looked at.
constexpr AdHook kHooks[] = {
    {"BREAKSTART", "Ads Tracker - ad breaks started", "adGroup", "startBeacons"},
    {"BREAKCOMPLETE", "Ads Tracker - ad breaks end", "adGroup", "completeBeacons"},
    {"ADSTARTED", "Ads Tracker - ad start", "ad", "startBeacons"},
    {"ADLOADED", "Ads Tracker - ad loaded", "ad", "startBeacons"},
    {"ADFIRSTQUARTILE", "Ads Tracker - ad first quartile", "ad", "firstQuartileBeacons"},
    {"ADMIDPOINT", "Ads Tracker - ad mid point", "ad", "midBeacons"},
    {"ADTHIRDQUARTILE", "Ads Tracker - ad third quartile point", "ad", "thirdQuartileBeacons"},
    {"ADCOMPLETED", "Ads Tracker - ad end", "ad", "completeBeacons"},
    {"ADERROR", "Ads Tracker - ad error", nullptr, nullptr},
    {"ADSKIPPED", "Ads Tracker - ad skipped", nullptr, nullptr},
};

}  // namespace

std::shared_ptr<AdsTracker> AdsTracker::create() {
  auto tracker = std::make_shared<AdsTracker>();
  tracker->manager_ = net::HttpSessionManager::manager();
  // Beacons answer with a picture (or nothing); the reply is only logged.
  tracker->manager_->setResponseSerializer(net::ImageResponseSerializer::serializer());
  // A strong pointer here would let the notification centre keep the tracker alive, and the
  // destructor that removes the observer would not run.
  std::weak_ptr<AdsTracker> weak = tracker;
  tracker->token_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
      kAdTrackerEvents, nullptr, [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->receiveTrackerEvent(n);
      });
  return tracker;
}

const std::string& AdsTracker::trackerName() const {
  static const std::string name = kTrackerName;
  return name;
}

AdsTracker::~AdsTracker() {
  if (token_) platform::NotificationCenter::defaultCenter()->removeObserver(token_);
}

void AdsTracker::receiveTrackerEvent(const platform::Notification& notification) {
  if (!notification.userInfo.is_object()) return;
  for (const auto& hook : kHooks) {
    if (!platform::find(notification.userInfo, hook.event)) continue;
    platform::Log::line(hook.logLine);
    if (!hook.object) return;
    const auto* trackable = platform::find(notification.userInfo, "trackable");
    const auto* context = trackable ? platform::find(*trackable, "contextData") : nullptr;
    if (!context) return;
    auto beacons = listAt(*context, hook.object, hook.list);
    if (beacons.empty()) return;
    fireTrackingBeacons(beacons);
    return;
  }
}

std::string AdsTracker::beaconURL(const std::string& url, unsigned rand) {
  return url + (url.find('?') == std::string::npos ? "?rand=" : "&rand=") + std::to_string(rand);
}

void AdsTracker::fireTrackingBeacons(const std::vector<std::string>& beacons) {
  if (beacons.empty()) {
    platform::Log::line("beacon array empty");
    return;
  }
  static std::mt19937 random{std::random_device{}()};
  // The remainder keeps the number between 0 and 999. New addresses go behind those still waiting,
  // and if a request is under way its completion picks them up.
  for (const auto& url : beacons) queue_.push_back(beaconURL(url, static_cast<unsigned>(random() % 1000)));
  sendNext();
}

void AdsTracker::sendNext() {
  if (inFlight_ || queue_.empty()) return;
  inFlight_ = true;
  const std::string address = queue_.front();
  // Beacon addresses carry only ad and break ids; the query stays out of the console all the same.
  platform::Log::line("track ad beacon: " + address.substr(0, address.find('?')));
  std::weak_ptr<AdsTracker> weak = weak_from_this();
  // Runs after success and failure alike, so a failed address is not retried. The flag must be
  // cleared and the front removed before sendNext(), which would otherwise return at once or
  // request the same address again.
  auto done = [weak]() {
    auto self = weak.lock();
    if (!self) return;
    self->inFlight_ = false;
    if (!self->queue_.empty()) self->queue_.pop_front();
    self->sendNext();
  };
  manager_->GET(
      address, nullptr,
      [done](const auto&, const auto&) {
        platform::Log::line("track ad beacon success");
        done();
      },
      [done](const auto&, const platform::Error& error) {
        platform::Log::line("track ad beacon error: " + error.domain + " " + std::to_string(error.code));
        done();
      });
}
