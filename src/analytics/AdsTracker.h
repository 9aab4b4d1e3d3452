#pragma once
// Sends the ad server's tracking beacons. When an ad event reaches it through the tracking hub it takes the
// break ("adGroup") or the ad ("ad") of the event's payload, picks that moment's beacon list and requests
// every address once, with a random cache-busting number. Beacons go one at a time, in the order they were
// fired, so that the ad server sees the moments of an ad in the order they happened. Replies are only logged;
// a beacon that fails is dropped and the next one goes.

#include "analytics/Tracker.h"
#include "analytics/TrackingManager.h"
#include "platform/foundation/NotificationCenter.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace net {
class HttpSessionManager;
}

class AdsTracker : public Tracker, public std::enable_shared_from_this<AdsTracker> {
 public:
  static constexpr const char* kTrackerName = "ADS_TRACKER";
  // Makes the tracker and subscribes it to the hub's ad events.
  static std::shared_ptr<AdsTracker> create();
  ~AdsTracker();

  const std::string& trackerName() const override;
  void receiveTrackerEvent(const platform::Notification& notification);
  // Requests every address of the list once, each with its own "rand" query value.
  void fireTrackingBeacons(const std::vector<std::string>& beacons);
  // The address a beacon is requested at: "rand" appended as the first or a further query value.
  static std::string beaconURL(const std::string& url, unsigned rand);

 private:
  void sendNext();
  std::shared_ptr<net::HttpSessionManager> manager_;
  std::deque<std::string> queue_;  // front: the beacon in flight
  bool inFlight_ = false;
  platform::ObserverToken token_ = 0;
};
