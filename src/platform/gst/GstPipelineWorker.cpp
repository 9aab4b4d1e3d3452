#include "platform/gst/GstPipelineWorker.h"
#include "platform/foundation/ThreadName.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

namespace {

// Players whose pipeline work may run at once. Each start or stop of a pipeline waits on its own threads
// for tens of milliseconds at most (more under load), so a few suffice for a storm of plays and releases;
// a bound keeps a storm from making a thread per player.
constexpr size_t kMaxThreads = 4;

}  // namespace

struct GstPipelineWorker::Strand {
  std::deque<std::function<void()>> tasks;  // under State::mutex
  bool queued = false;                      // in State::ready, or running on a thread
};

struct GstPipelineWorker::State {
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable drained;   // every task given has run
  std::deque<std::shared_ptr<Strand>> ready;  // strands with a task to run and no thread on them
  size_t threads = 0;
  size_t idle = 0;
  size_t pending = 0;
  bool held = false;
  bool finishing = false;            // the process ends: threads leave once nothing is left to run
  std::vector<std::thread> joinable;  // the threads made before the end, joined by finish()
};

namespace {

void work(std::shared_ptr<GstPipelineWorker::State> s) {
  platform::nameThisThread("media-pipeline");
  std::unique_lock lock(s->mutex);
  for (;;) {
    ++s->idle;
    s->wake.wait(lock, [&] { return (!s->held && !s->ready.empty()) || (s->finishing && s->ready.empty()); });
    --s->idle;
    if (s->ready.empty()) {
      --s->threads;
      return;
    }
    auto strand = std::move(s->ready.front());
    s->ready.pop_front();
    auto task = std::move(strand->tasks.front());
    strand->tasks.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // what it holds goes before the next task of the strand can start
    lock.lock();
    --s->pending;
    if (s->pending == 0) s->drained.notify_all();  // finish() waits for it
    if (strand->tasks.empty())
      strand->queued = false;
    else
      s->ready.push_back(std::move(strand));  // behind the other players' strands: none waits for long
  }
}

}  // namespace

GstPipelineWorker& GstPipelineWorker::shared() {
  // Never destroyed: its threads wait on it until the process ends.
  static GstPipelineWorker* worker = new GstPipelineWorker;
  return *worker;
}

GstPipelineWorker::GstPipelineWorker() : state_(std::make_shared<State>()) {}

std::shared_ptr<GstPipelineWorker::Strand> GstPipelineWorker::makeStrand() { return std::make_shared<Strand>(); }

void GstPipelineWorker::run(const std::shared_ptr<Strand>& strand, std::function<void()> task) {
  std::lock_guard lock(state_->mutex);
  strand->tasks.push_back(std::move(task));
  ++state_->pending;
  if (strand->queued) return;  // its thread, or its place in the queue, takes the task in turn
  strand->queued = true;
  state_->ready.push_back(strand);
  if (state_->idle < state_->ready.size() && state_->threads < kMaxThreads) {
    ++state_->threads;
    if (state_->finishing)
      std::thread(work, state_).detach();  // given while the process ends: nobody joins it any more
    else
      state_->joinable.emplace_back(work, state_);
  }
  state_->wake.notify_one();
}

bool GstPipelineWorker::finish(double timeoutSeconds) {
  std::vector<std::thread> threads;
  {
    std::unique_lock lock(state_->mutex);
    state_->held = false;
    state_->wake.notify_all();
    bool done = state_->drained.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                         [&] { return state_->pending == 0; });
    if (!done) return false;  // a task still waits (a stop that hangs): its thread is left to the end
    state_->finishing = true;
    threads.swap(state_->joinable);
  }
  state_->wake.notify_all();
  for (auto& t : threads) t.join();
  return true;
}

void GstPipelineWorker::holdForTesting(bool held) {
  std::lock_guard lock(state_->mutex);
  state_->held = held;
  state_->wake.notify_all();
}

size_t GstPipelineWorker::pendingCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->pending;
}

}  // namespace media
