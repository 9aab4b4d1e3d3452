#pragma once
// The beacon addresses of an ad, an ad break or a sponsor logo, which the ad tracker fires at the start,
// the quartiles and the end.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class AnalyticsModel {
 public:
  using Beacons = std::vector<std::string>;
  // From an "analytics" object with "tracker": one tracker object or a list of them, concatenated in order.
  static std::shared_ptr<AnalyticsModel> initWithDictionary(const platform::Value& dictionary);

  Beacons& startBeacons() { return startBeacons_; }
  Beacons& clickBeacons() { return clickBeacons_; }
  Beacons& clickThroughBeacons() { return clickThroughBeacons_; }
  Beacons& completeBeacons() { return completeBeacons_; }
  Beacons& firstQuartileBeacons() { return firstQuartileBeacons_; }
  Beacons& midBeacons() { return midBeacons_; }
  Beacons& thirdQuartileBeacons() { return thirdQuartileBeacons_; }

 private:
  void readTracker(const platform::Value& tracker);
  Beacons startBeacons_, clickBeacons_, clickThroughBeacons_, completeBeacons_, firstQuartileBeacons_, midBeacons_,
      thirdQuartileBeacons_;
};
