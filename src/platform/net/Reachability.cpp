#include "platform/net/Reachability.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

std::shared_ptr<Reachability> Reachability::sharedManager() { return platform::Singletons::get<Reachability>(); }

Reachability::Reachability() = default;

Reachability::~Reachability() { stopMonitoring(); }

NetworkReachabilityStatus Reachability::probeInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachabilityStatus::Unknown;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
      continue;
    int family = a->ifa_addr->sa_family;
    up = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return up ? NetworkReachabilityStatus::ReachableViaWiFi : NetworkReachabilityStatus::NotReachable;
}

void Reachability::startMonitoring() {
  stopMonitoring();
  int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd >= 0) {
    sockaddr_nl addr{};
    addr.nl_family = AF_NETLINK;
    addr.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      fd = -1;
    }
  }
  netlinkFd_ = fd;
  if (fd >= 0)
    watch_ = platform::RunLoop::main().watchFd(fd, platform::RunLoop::kRead, [this](int, unsigned) { onNetlinkReadable(); });
  // The first status is told asynchronously, as every later change.
  std::weak_ptr<Reachability> weak = weak_from_this();
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->setNetworkReachabilityStatus(probeInterfaces());
  });
}

void Reachability::stopMonitoring() {
  if (watch_) platform::RunLoop::main().unwatchFd(watch_);
  watch_ = 0;
  if (netlinkFd_ >= 0) close(netlinkFd_);
  netlinkFd_ = -1;
}

void Reachability::onNetlinkReadable() {
  char buffer[8192];
  while (recv(netlinkFd_, buffer, sizeof buffer, 0) > 0) {
  }
  setNetworkReachabilityStatus(probeInterfaces());
}

void Reachability::setNetworkReachabilityStatus(NetworkReachabilityStatus status) {
  if (status == status_) return;
  status_ = status;
  platform::Value info = platform::Value::object();
  info[kReachabilityNotificationStatusItem] = long(status);
  platform::NotificationCenter::defaultCenter()->post(kReachabilityDidChangeNotification, nullptr, info);
}

bool Reachability::isHostReachable(const std::string& host) const {
  if (host.empty() || status_ == NetworkReachabilityStatus::NotReachable) return false;
  if (status_ == NetworkReachabilityStatus::Unknown && probeInterfaces() == NetworkReachabilityStatus::NotReachable)
    return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0) return false;
  freeaddrinfo(result);
  return true;
}

}  // namespace net
