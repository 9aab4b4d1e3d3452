#pragma once
// One HTTP transfer of a session. Made by HttpSessionManager; runs on the main run loop once resumed and
// calls its completion there exactly once (also when cancelled, with -999). The completion, and whatever it
// captured, is released right after it ran.

#include "platform/foundation/Error.h"
#include "platform/net/UrlRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace net {

class HttpEngine;

class SessionDataTask : public std::enable_shared_from_this<SessionDataTask> {
 public:
  enum class State { Suspended, Running, Canceling, Completed };
  // body: everything received; error: the transfer's failure (transport errors and cancellation only:
  // statuses are judged by the session's response reader).
  using Completion = std::function<void(const std::shared_ptr<SessionDataTask>& task, const platform::Bytes& body,
                                        const std::optional<platform::Error>& error)>;

  SessionDataTask(UrlRequest request, Completion completion);
  ~SessionDataTask();

  std::uint64_t taskIdentifier() const { return identifier_; }
  const UrlRequest& originalRequest() const { return request_; }
  // The HTTP response once its headers arrived (the last one after redirects).
  const std::optional<platform::HttpUrlResponse>& response() const { return response_; }
  State state() const { return state_; }
  const std::optional<platform::Error>& error() const { return error_; }

  // Starts the transfer; safe from any thread (the start moves to the main thread).
  void resume();
  // Stops the transfer; the completion runs later on the main thread with -999.
  void cancel();

 private:
  friend class HttpEngine;
  UrlRequest request_;
  Completion completion_;
  std::uint64_t identifier_;
  State state_ = State::Suspended;
  std::optional<platform::HttpUrlResponse> response_;
  std::optional<platform::Error> error_;
  // Transfer state, owned by the engine while the task runs.
  void* easy_ = nullptr;
  void* headerList_ = nullptr;
  platform::Bytes body_;
  std::size_t maximumBody_ = 0;
  bool bodyTooLarge_ = false;
  platform::HeaderMap receivedHeaders_;
  std::uint64_t idleTimeout_ = 0;
  double lastActivity_ = 0;
  std::int64_t lastUp_ = -1;
  std::int64_t lastDown_ = -1;
  char errorBuffer_[256] = {};
};

}  // namespace net
