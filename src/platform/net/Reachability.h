#pragma once
// The shared network-reachability monitor: is the network reachable, and through Wi-Fi or cellular.
//
// On this machine there is no radio: the monitor reports Wi-Fi while any interface other than loopback is
// up with an address, and not reachable otherwise. It learns of changes from the kernel's routing socket
// (netlink), watched on the main run loop. Tests and the program can set the status themselves; a status
// set that way holds until monitoring starts again.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace net {

enum class NetworkReachabilityStatus : long {
  Unknown = -1,
  NotReachable = 0,
  ReachableViaWWAN = 1,
  ReachableViaWiFi = 2,
};

// Posted on the main thread whenever the status changes; userInfo holds the new status (a number) under
// kReachabilityNotificationStatusItem.
inline constexpr const char* kReachabilityDidChangeNotification = "net.reachability.change";
inline constexpr const char* kReachabilityNotificationStatusItem = "NetworkReachabilityNotificationStatusItem";

class Reachability : public std::enable_shared_from_this<Reachability> {
 public:
  static std::shared_ptr<Reachability> sharedManager();
  Reachability();
  ~Reachability();
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

  void startMonitoring();
  void stopMonitoring();
  bool isMonitoring() const { return netlinkFd_ >= 0; }

  NetworkReachabilityStatus networkReachabilityStatus() const { return status_; }
  bool isReachable() const { return isReachableViaWWAN() || isReachableViaWiFi(); }
  bool isReachableViaWWAN() const { return status_ == NetworkReachabilityStatus::ReachableViaWWAN; }
  bool isReachableViaWiFi() const { return status_ == NetworkReachabilityStatus::ReachableViaWiFi; }

  // Sets the status and, when it changed, posts the notification. Tests and the program (an offline run).
  void setNetworkReachabilityStatus(NetworkReachabilityStatus status);

  // A synchronous check that a host could be reached now: the network is not known to be down and the name
  // resolves. Sends nothing to the host. Main thread (it may wait for name resolution).
  bool isHostReachable(const std::string& host) const;

  // The same check off the main loop: the name is resolved on a worker thread and the answer comes back on
  // the main thread, exactly once. No answer within timeout seconds (run-loop clock) counts as not
  // reachable; a late answer is then dropped. A network known to be down answers false on the next turn.
  void checkHostReachable(const std::string& host, double timeout, std::function<void(bool reachable)> completion);

  // Tests: replaces name resolution (called on the worker thread); an empty function restores it.
  static void setResolverForTesting(std::function<bool(const std::string& host)> resolver);

  // The status the interfaces give now.
  static NetworkReachabilityStatus probeInterfaces();

 private:
  void onNetlinkReadable();

  NetworkReachabilityStatus status_ = NetworkReachabilityStatus::Unknown;
  int netlinkFd_ = -1;
  std::uint64_t watch_ = 0;
};

}  // namespace net
