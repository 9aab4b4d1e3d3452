#pragma once
// The back end's workers: a thread per connection being served, made when a connection arrives and no worker
// is idle, up to a bound, and ended after a while without work. A kept-alive connection holds its worker
// until it closes, so a page that asks for many pictures at once needs many workers for a moment; at rest,
// none is left. (A fixed pool of that size kept its threads for the whole life of the process, also inside
// the application, which embeds the back end.)

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace backend {

class GrowingTaskQueue : public httplib::TaskQueue {
 public:
  explicit GrowingTaskQueue(std::size_t maxThreads, std::chrono::milliseconds idleLimit = std::chrono::seconds(2))
      : maxThreads_(maxThreads), idleLimit_(idleLimit) {}
  ~GrowingTaskQueue() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    std::list<std::thread> ended;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (shutdown_) return;
      tasks_.push_back(std::move(fn));
      ended.splice(ended.end(), ended_);
      if (idle_ < tasks_.size() && running_ < maxThreads_) {
        ++running_;
        threads_.emplace_back();
        auto self = std::prev(threads_.end());
        *self = std::thread([this, self] { work(self); });
      }
    }
    cv_.notify_one();
    for (auto& t : ended) t.join();
  }

  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (shutdown_ && threads_.empty() && ended_.empty()) return;
      shutdown_ = true;
    }
    cv_.notify_all();
    // Workers finish the tasks already queued, then end; each moves itself to ended_ as it goes.
    std::unique_lock<std::mutex> lock(mutex_);
    allEnded_.wait(lock, [this] { return running_ == 0; });
    std::list<std::thread> ended;
    ended.splice(ended.end(), ended_);
    lock.unlock();
    for (auto& t : ended) t.join();
  }

  // Threads alive now (for tests and the start-up figures).
  std::size_t threadCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
  }

 private:
  void work(std::list<std::thread>::iterator self) {
    pthread_setname_np(pthread_self(), "services");
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++idle_;
      bool woke = cv_.wait_for(lock, idleLimit_, [this] { return shutdown_ || !tasks_.empty(); });
      --idle_;
      if (tasks_.empty() && (shutdown_ || !woke)) break;
      auto fn = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      fn();
      lock.lock();
    }
    // Joined by the next enqueue or by shutdown; it cannot join itself.
    ended_.splice(ended_.end(), threads_, self);
    if (--running_ == 0) allEnded_.notify_all();
  }

  const std::size_t maxThreads_;
  const std::chrono::milliseconds idleLimit_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable allEnded_;
  std::deque<std::function<void()>> tasks_;
  std::list<std::thread> threads_;
  std::list<std::thread> ended_;
  std::size_t running_ = 0;
  std::size_t idle_ = 0;
  bool shutdown_ = false;
};

}  // namespace backend
