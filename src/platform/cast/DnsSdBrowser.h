#pragma once
// DNS-SD browsing through the Avahi daemon, on Avahi's own thread. start() is false when no daemon answers.

#include "platform/cast/Device.h"

#include <functional>
#include <memory>
#include <string>

namespace cast {

class DnsSdBrowser {
 public:
  using Found = std::function<void(const Device&)>;
  using Lost = std::function<void(const std::string& deviceId)>;
  DnsSdBrowser();
  ~DnsSdBrowser();
  // The callbacks run on Avahi's thread.
  bool start(const std::string& serviceType, Found found, Lost lost);
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cast
