#pragma once
// DNS-SD browsing through the Avahi daemon, on Avahi's own thread. Reaching the daemon is a round of blocking
// calls on the system bus (which may hang for the bus's time-out), so start() makes the client on a thread of
// its own and reports there whether a daemon answered.

#include "platform/cast/Device.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace cast {

class DnsSdBrowser {
 public:
  using Found = std::function<void(const Device&)>;
  using Lost = std::function<void(const std::string& deviceId)>;
  DnsSdBrowser();
  ~DnsSdBrowser();
  // Returns at once. `started` runs once on the start thread: true when a daemon answered and browsing runs,
  // false when none does. `found` and `lost` run on Avahi's thread.
  void start(const std::string& serviceType, Found found, Lost lost, std::function<void(bool)> started);
  // Waits for a start under way, then ends the browsing.
  void stop();

 private:
  struct Impl;
  void startNow(const std::string& serviceType, const std::function<void(bool)>& started);
  void freeAll();
  std::unique_ptr<Impl> impl_;
  std::thread starting_;
};

}  // namespace cast
