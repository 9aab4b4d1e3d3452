#pragma once
// What the hub keeps of a tracker: its name, under which it is registered once for the life of the process.

#include "analytics/Trackable.h"

#include <memory>
#include <string>

class Tracker {
 public:
  virtual ~Tracker() = default;
  virtual const std::string& trackerName() const = 0;
  virtual void track(const std::shared_ptr<Trackable>&) {}
};
