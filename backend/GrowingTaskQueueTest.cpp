#include "backend/GrowingTaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Tasks that hold their worker until the test opens the gate, as kept-alive connections do.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  int started = 0;
  bool open = false;

  std::function<void()> task() {
    return [this] {
      std::unique_lock lock(mutex);
      ++started;
      cv.notify_all();
      cv.wait(lock, [this] { return open; });
    };
  }
  bool waitForStarted(int n) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, 20s, [&] { return started >= n; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
};

template <typename Predicate>
bool eventually(Predicate p) {
  auto limit = std::chrono::steady_clock::now() + 20s;
  while (!p()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(GrowingTaskQueueTest, GrowsToTheBoundAsTasksHoldTheirWorkersAndEndsIdleWorkers) {
  backend::GrowingTaskQueue queue(3, 20ms);
  EXPECT_EQ(queue.threadCount(), 0u);  // nothing made before the first task
  Gate gate;
  for (int i = 0; i < 4; ++i) queue.enqueue(gate.task());
  // Three run at once; the fourth waits for a worker instead of a fourth thread.
  ASSERT_TRUE(gate.waitForStarted(3));
  EXPECT_EQ(queue.threadCount(), 3u);
  gate.release();
  ASSERT_TRUE(gate.waitForStarted(4));
  EXPECT_TRUE(eventually([&] { return queue.threadCount() == 0; }));
  // A worker is made again for later work.
  std::atomic<bool> ran{false};
  queue.enqueue([&] { ran = true; });
  EXPECT_TRUE(eventually([&] { return ran.load(); }));
  queue.shutdown();
}

TEST(GrowingTaskQueueTest, ShutdownRunsWhatIsQueuedAndRefusesLaterTasks) {
  backend::GrowingTaskQueue queue(1, 10s);
  std::atomic<int> ran{0};
  for (int i = 0; i < 5; ++i) queue.enqueue([&] { ++ran; });
  queue.shutdown();
  EXPECT_EQ(ran.load(), 5);
  EXPECT_EQ(queue.threadCount(), 0u);
  queue.enqueue([&] { ++ran; });
  EXPECT_EQ(ran.load(), 5);
}

}  // namespace
