/*
 * Numbers each task and passes its start or cancellation to the HTTP engine, directly on the main
 * thread and through the main loop from others.
 */
#include "platform/net/SessionDataTask.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpEngine.h"

#include <atomic>

namespace net {

namespace {
// Atomic, so tasks built on different threads still get distinct numbers.
std::atomic<std::uint64_t> nextIdentifier{1};
}

SessionDataTask::SessionDataTask(UrlRequest request, Completion completion)
    : request_(std::move(request)), completion_(std::move(completion)), identifier_(nextIdentifier++) {}

SessionDataTask::~SessionDataTask() = default;

void SessionDataTask::resume() {
  // Keeps the task alive until a posted block has run; the task must already be owned by a
  // shared_ptr.
  auto self = shared_from_this();
  auto& loop = platform::RunLoop::main();
  if (loop.isMainThread()) {
    HttpEngine::shared()->start(self);
  } else {
    loop.postFromAnyThread([self] { HttpEngine::shared()->start(self); });
  }
}

void SessionDataTask::cancel() {
  auto self = shared_from_this();
  auto& loop = platform::RunLoop::main();
  if (loop.isMainThread()) {
    HttpEngine::shared()->cancel(self);
  } else {
    loop.postFromAnyThread([self] { HttpEngine::shared()->cancel(self); });
  }
}

}  // namespace net
