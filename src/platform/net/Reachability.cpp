/*
 * Keeps a reachability status current from the kernel's netlink socket and checks whether host
 * names resolve. Starting to monitor, or a readable socket, leads to a new look at the interfaces,
 * and setNetworkReachabilityStatus stores the result and notifies observers if it differs. Host
 * checks consult that status first, so a network known to be down is answered without resolving
 * the name. The status has no lock and belongs to the main thread; the test resolver has a mutex
 * because worker threads read it too.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

#include <ifaddrs.h>
#include <mutex>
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
  // A failed query gives Unknown rather than NotReachable, so a host check still goes on to
  // resolve the name.
  if (getifaddrs(&list) != 0) return NetworkReachabilityStatus::Unknown;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    // An entry may carry no address, so the pointer is tested before its family is read below.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
      continue;
    int family = a->ifa_addr->sa_family;
    // Entries of other families, such as link-level ones, don't count: an interface needs an IPv4
    // or IPv6 address.
    up = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return up ? NetworkReachabilityStatus::ReachableViaWiFi : NetworkReachabilityStatus::NotReachable;
}

void Reachability::startMonitoring() {
  // A repeated start replaces the earlier watch and socket instead of leaking them.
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
  // Without a usable socket this is -1: the first status is still posted below, but later changes
  // go unnoticed and isMonitoring() stays false.
  netlinkFd_ = fd;
  if (fd >= 0)
    watch_ = platform::RunLoop::main().watchFd(fd, platform::RunLoop::kRead, [this](int, unsigned) { onNetlinkReadable(); });
  // The first status is told asynchronously, as every later change.
  std::weak_ptr<Reachability> weak = weak_from_this();
  // The block may run after the monitor is gone, so it holds only a weak pointer.
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->setNetworkReachabilityStatus(probeInterfaces());
  });
}

void Reachability::stopMonitoring() {
  // The watch goes before the descriptor is closed, since the system may reuse that number.
  // Resetting both fields makes a second stop harmless.
  if (watch_) platform::RunLoop::main().unwatchFd(watch_);
  watch_ = 0;
  if (netlinkFd_ >= 0) close(netlinkFd_);
  netlinkFd_ = -1;
}

void Reachability::onNetlinkReadable() {
  char buffer[8192];
  // The messages only signal that something changed, so their contents are dropped. Emptying the
  // non-blocking socket lets a burst of messages end in one probe.
  while (recv(netlinkFd_, buffer, sizeof buffer, 0) > 0) {
  }
  setNetworkReachabilityStatus(probeInterfaces());
}

void Reachability::setNetworkReachabilityStatus(NetworkReachabilityStatus status) {
  if (status == status_) return;
  // Stored before posting, so an observer that asks the monitor already reads the new status.
  status_ = status;
  platform::Value info = platform::Value::object();
  info[kReachabilityNotificationStatusItem] = long(status);
  platform::NotificationCenter::defaultCenter()->post(kReachabilityDidChangeNotification, nullptr, info);
}

namespace {

std::mutex resolverMutex;
std::function<bool(const std::string&)> resolverForTesting;

bool resolves(const std::string& host) {
  std::function<bool(const std::string&)> resolver;
  {
    std::lock_guard lock(resolverMutex);
    // Copied under the lock and called outside it, so a slow resolver doesn't block
    // setResolverForTesting.
    resolver = resolverForTesting;
  }
  if (resolver) return resolver(host);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0) return false;
  freeaddrinfo(result);
  return true;
}

}  // namespace

void Reachability::setResolverForTesting(std::function<bool(const std::string& host)> resolver) {
  static std::once_flag hook;
  // Registered once, however often tests set a resolver; the hook restores real name resolution
  // when the singletons are reset.
  std::call_once(hook, [] { platform::Singletons::addResetHook([] { setResolverForTesting({}); }); });
  std::lock_guard lock(resolverMutex);
  resolverForTesting = std::move(resolver);
}

bool Reachability::isHostReachable(const std::string& host) const {
  if (host.empty() || status_ == NetworkReachabilityStatus::NotReachable) return false;
  // Unknown means no status has been established yet, so the interfaces are asked directly.
  if (status_ == NetworkReachabilityStatus::Unknown && probeInterfaces() == NetworkReachabilityStatus::NotReachable)
    return false;
  return resolves(host);
}

void Reachability::checkHostReachable(const std::string& host, double timeout,
                                      std::function<void(bool reachable)> completion) {
  // Whichever comes first, the answer or the time-out, completes; the other finds the block gone.
  struct Pending {
    std::function<void(bool)> completion;
    std::shared_ptr<platform::Timer> timer;
    void finish(bool reachable) {
      if (timer) timer->invalidate();
      timer.reset();
      // The completion is moved out and cleared before it runs, so a second finish, from the timer
      // or the worker, finds nothing to call.
      auto done = std::move(completion);
      completion = nullptr;
      if (done) done(reachable);
    }
  };
  auto pending = std::make_shared<Pending>();
  pending->completion = std::move(completion);
  auto& loop = platform::RunLoop::main();
  if (host.empty() || status_ == NetworkReachabilityStatus::NotReachable) {
    // Posted rather than called, so the completion doesn't run inside checkHostReachable.
    loop.post([pending] { pending->finish(false); });
    return;
  }
  // Read here on the main thread and passed by value, so the worker doesn't touch status_.
  bool checkInterfaces = status_ == NetworkReachabilityStatus::Unknown;
  // Pending owns the timer; a strong pointer in the timer's block would make a cycle.
  std::weak_ptr<Pending> weak = pending;
  pending->timer = platform::Timer::scheduled(timeout, false, [weak](platform::Timer&) {
    if (auto p = weak.lock()) p->finish(false);
  }, platform::RunLoopMode::Common);
  // The worker holds the request until it answers; the answer is handed to the main thread.
  platform::WorkerQueue::global().async([pending, host, checkInterfaces] {
    bool reachable = !(checkInterfaces && probeInterfaces() == NetworkReachabilityStatus::NotReachable) &&
                     resolves(host);
    // Both ways to finish run on the main thread, so Pending needs no lock.
    platform::RunLoop::main().postFromAnyThread([pending, reachable] { pending->finish(reachable); });
  });
}

}  // namespace net
