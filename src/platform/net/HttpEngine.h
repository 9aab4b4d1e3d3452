#pragma once
// Drives every HTTP transfer of the process with one libcurl multi handle on the main run loop: curl's
// sockets are watched with RunLoop::watchFd and its timer is a RunLoop real-time time-out, so transfers
// progress while the loop runs (runUntil in tests) and never wait for the manual clock. Internal to the
// network layer: sessions hand it their tasks.

#include "platform/foundation/Error.h"

#include <cstdint>
#include <map>
#include <memory>

namespace net {

class CookieStorage;
class SessionDataTask;

class HttpEngine {
 public:
  // One per process (reset with the other singletons). Sessions do not keep it: a reset drops every
  // transfer in flight, and with them the completion blocks and what those hold.
  static std::shared_ptr<HttpEngine> shared();
  HttpEngine();
  ~HttpEngine();
  HttpEngine(const HttpEngine&) = delete;
  HttpEngine& operator=(const HttpEngine&) = delete;

  // Main thread only. The request leaves at once (curl connects, or takes a kept connection, and writes
  // it); whatever comes of it, a failure to connect included, is told on a later turn of the loop.
  void start(const std::shared_ptr<SessionDataTask>& task);
  void cancel(const std::shared_ptr<SessionDataTask>& task);
  size_t runningTaskCount() const { return running_.size(); }

  // The platform error for a failed transfer: the curl code and the socket's errno.
  static platform::Error errorForTransfer(int curlCode, long osErrno, const std::string& url, const std::string& detail);

 private:
  struct Callbacks;
  friend struct Callbacks;
  void onSocketEvent(int fd, unsigned events);
  void onTimer();
  void processCompletions();
  void finish(const std::shared_ptr<SessionDataTask>& task, std::optional<platform::Error> error);
  static void deliver(const std::shared_ptr<SessionDataTask>& task, std::optional<platform::Error> error);
  void armIdleTimeout(const std::shared_ptr<SessionDataTask>& task, double after);
  void detach(SessionDataTask& task);

  void* multi_ = nullptr;
  std::shared_ptr<CookieStorage> cookies_;
  std::map<void*, std::shared_ptr<SessionDataTask>> running_;  // easy handle -> task
  std::map<int, std::uint64_t> watches_;                       // socket -> run-loop watch
  std::uint64_t timer_ = 0;
  bool closing_ = false;
  std::uint64_t completionCheck_ = 0;  // a transfer may have ended inside start()
};

}  // namespace net
