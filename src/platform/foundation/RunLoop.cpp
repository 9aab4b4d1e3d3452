/*
 * Runs the main thread's work in turn: posted tasks, timers, real-time timeouts and file
 * descriptor events polled through GLib's default context. Each runOnce runs what is due, polls
 * once for no longer than the next deadline, and then runs what became due meanwhile. Timers
 * follow now(), which may be a manual clock that advances only on request, while real timeouts and
 * runUntil use the monotonic clock. Of the loop's containers only the task list is locked, so
 * other threads hand work over with postFromAnyThread. A thread pool and a counting semaphore are
 * defined here as well.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadName.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <thread>

// Every program links the run loop: the leak checker's hooks are defined here (LeakSuppressions.h).
#include "platform/foundation/LeakSuppressions.h"

namespace platform {

namespace {

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The id is taken on the first call, which the RunLoop constructor makes, so the thread that first
// calls RunLoop::main() becomes the main thread.
std::thread::id& mainThreadId() {
  static std::thread::id id = std::this_thread::get_id();
  return id;
}

// One GSource per watched descriptor, in GLib's default context.
struct FdSource {
  // Must stay the first member: GLib allocates the block and hands back a GSource*, which is cast
  // to FdSource*.
  GSource source;
  gpointer tag;
  // Held by pointer because GLib allocates the struct without running C++ constructors; fdFinalize
  // deletes it.
  std::function<void(int, unsigned)>* callback;
  int fd;
};

GIOCondition toCondition(unsigned events) {
  int c = 0;
  if (events & RunLoop::kRead) c |= G_IO_IN | G_IO_PRI;
  if (events & RunLoop::kWrite) c |= G_IO_OUT;
  return GIOCondition(c | G_IO_ERR | G_IO_HUP);
}

}  // namespace

struct RunLoop::Impl {
  GMainContext* context = nullptr;
  std::map<std::uint64_t, FdSource*> fdSources;
  std::uint64_t nextFdId = 1;
};

static gboolean fdDispatch(GSource* s, GSourceFunc, gpointer) {
  auto* fs = reinterpret_cast<FdSource*>(s);
  GIOCondition c = g_source_query_unix_fd(s, fs->tag);
  unsigned ev = 0;
  if (c & (G_IO_IN | G_IO_PRI)) ev |= RunLoop::kRead;
  if (c & G_IO_OUT) ev |= RunLoop::kWrite;
  if (c & (G_IO_ERR | G_IO_HUP | G_IO_NVAL)) ev |= RunLoop::kError;
  if (ev && fs->callback) {
    auto cb = *fs->callback;  // the callback may unwatch this very descriptor
    cb(fs->fd, ev);
  }
  return G_SOURCE_CONTINUE;
}

static void fdFinalize(GSource* s) {
  auto* fs = reinterpret_cast<FdSource*>(s);
  delete fs->callback;
  fs->callback = nullptr;
}

static GSourceFuncs kFdFuncs = {nullptr, nullptr, fdDispatch, fdFinalize, nullptr, nullptr};

// --- Timer ---

Timer::Timer(double fireDate, double interval, bool repeats, Callback cb)
    : fireDate_(fireDate), interval_(interval), repeats_(repeats), callback_(std::move(cb)) {}

std::shared_ptr<Timer> Timer::make(double fireDate, double interval, bool repeats, Callback callback) {
  return std::shared_ptr<Timer>(new Timer(fireDate, interval, repeats, std::move(callback)));
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback, RunLoopMode mode) {
  auto& loop = RunLoop::main();
  auto t = make(loop.now() + std::max(0.0, interval), interval, repeats, std::move(callback));
  loop.addTimer(t, mode);
  return t;
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  // Dropping the callback releases whatever it captured even while the timer object lives on.
  auto cb = std::move(callback_);
  callback_ = nullptr;
  // The loop may hold the last reference, so this object may be gone after the call; nothing below
  // touches it.
  if (scheduled_) RunLoop::main().removeTimer(this);
}

void Timer::setFireDate(double date) {
  fireDate_ = date;
  // timers_ is unsorted and searched afresh each time, so changing the date needs no reinsertion.
  // The new order number puts this timer behind others with the same date.
  order_ = ++RunLoop::main().timerOrder_;
}

void Timer::fire() {
  if (!valid_) return;
  // The callback may drop the last outside reference or call invalidate(), which clears callback_.
  // The extra reference and the copied callback keep both alive until it returns.
  auto self = shared_from_this();
  auto cb = callback_;
  if (cb) cb(*this);
  if (!repeats_) invalidate();
}

// --- ManualClock ---

void ManualClock::advance(double seconds) { loop_.advanceManual(seconds); }
double ManualClock::now() const { return loop_.now(); }

// --- RunLoop ---

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {
  mainThreadId();
  realAnchorWall_ = wallSeconds();
  realAnchorMono_ = monotonicSeconds();
  impl_->context = g_main_context_default();
}

RunLoop::~RunLoop() {
  resetForTesting();
}

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop();  // lives for the process: GLib sources point at it
  return *loop;
}

bool RunLoop::isMainThread() const { return std::this_thread::get_id() == mainThreadId(); }

// Wall time at the anchor plus monotonic time since, so a change of the system clock does not move
// timers. Anchored at wall 1000 and monotonic 50, a reading of 53 gives 1003.
double RunLoop::now() const {
  if (manual_) return manualNow_;
  return realAnchorWall_ + (monotonicSeconds() - realAnchorMono_);
}

ManualClock& RunLoop::useManualClock(double startDate) {
  manual_ = true;
  manualNow_ = startDate;
  return manualClock_;
}

void RunLoop::useRealClock() {
  manual_ = false;
  realAnchorWall_ = wallSeconds();
  realAnchorMono_ = monotonicSeconds();
}

// Does not wake a loop that is already sleeping in its poll; postFromAnyThread does.
void RunLoop::post(Task task) {
  std::lock_guard lock(taskMutex_);
  tasks_.push_back(std::move(task));
}

void RunLoop::postFromAnyThread(Task task) {
  post(std::move(task));
  g_main_context_wakeup(impl_->context);
}

void RunLoop::postDelayed(double seconds, Task task) {
  auto t = Timer::make(now() + std::max(0.0, seconds), 0, false,
                       [task = std::move(task)](Timer&) { task(); });
  addTimer(t, RunLoopMode::Common);
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, RunLoopMode mode) {
  if (!timer || !timer->valid_ || timer->scheduled_) return;
  timer->scheduled_ = true;
  timer->mode_ = mode;
  timer->order_ = ++timerOrder_;
  timers_.push_back(timer);
}

void RunLoop::removeTimer(Timer* timer) {
  timer->scheduled_ = false;
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](auto& t) { return t.get() == timer; });
  if (it != timers_.end()) {
    auto keep = *it;  // release after the vector is consistent
    timers_.erase(it);
  }
}

void RunLoop::enterMode(RunLoopMode mode) {
  modeStack_.push_back(mode_);
  mode_ = mode;
}

void RunLoop::leaveMode() {
  if (modeStack_.empty()) {
    mode_ = RunLoopMode::Default;
    return;
  }
  mode_ = modeStack_.back();
  modeStack_.pop_back();
}

bool RunLoop::timerEligible(const Timer& t) const {
  return t.valid_ && (t.mode_ == RunLoopMode::Common || t.mode_ == mode_);
}

// Picks the earliest date up to and including until; among equal dates the lower order number,
// that is the timer added or rescheduled first, wins.
std::shared_ptr<Timer> RunLoop::nextDueTimer(double until) const {
  std::shared_ptr<Timer> best;
  for (auto& t : timers_) {
    if (!timerEligible(*t) || t->fireDate_ > until) continue;
    if (!best || t->fireDate_ < best->fireDate_ ||
        (t->fireDate_ == best->fireDate_ && t->order_ < best->order_))
      best = t;
  }
  return best;
}

double RunLoop::nextTimerDate() const {
  double best = INFINITY;
  for (auto& t : timers_)
    if (timerEligible(*t)) best = std::min(best, t->fireDate_);
  return best;
}

size_t RunLoop::pendingTaskCount() const {
  std::lock_guard lock(taskMutex_);
  return tasks_.size();
}

size_t RunLoop::scheduledTimerCount() const { return timers_.size(); }

bool RunLoop::runTasks() {
  std::deque<Task> batch;
  {
    // The list is swapped out so that tasks run without the lock and may post. What they post
    // waits for the next runTasks, so a task that reposts itself cannot hold the loop here.
    std::lock_guard lock(taskMutex_);
    batch.swap(tasks_);
  }
  activity_.fetch_add(batch.size(), std::memory_order_relaxed);
  for (auto& t : batch) t();
  return !batch.empty();
}

bool RunLoop::fireDueTimers(double until, bool stepClock) {
  bool any = false;
  // Each timer fires once per pass; a repeating timer whose next date is still due fires on a later pass,
  // after the tasks its callback posted.
  for (int guard = 0; guard < 100000; ++guard) {
    auto t = nextDueTimer(until);
    if (!t) break;
    any = true;
    noteActivity();
    // Steps the clock forward to the due date, so that the callback sees that time in now() and
    // not the end of the span.
    if (stepClock && t->fireDate_ > manualNow_) manualNow_ = t->fireDate_;
    double fired = t->fireDate_;
    if (t->repeats_) {
      // Skip missed beats instead of firing a burst.
      double interval = t->interval_ > 0 ? t->interval_ : 1e-3;
      double next = fired + interval;
      double cur = now();
      // Jumps to the next beat on the timer's existing grid. Fired for 10 with interval 2 at 15.5:
      // fmod(5.5, 2) is 1.5, so next is 15.5 + 2 - 1.5 = 16. Under stepClock no beat is skipped.
      if (next <= cur && !stepClock) next = cur + interval - std::fmod(cur - fired, interval);
      // Set before the callback runs, so that a setFireDate() made inside it stands.
      t->fireDate_ = next;
      t->order_ = ++timerOrder_;
      auto cb = t->callback_;
      if (cb) cb(*t);
    } else {
      t->fire();  // invalidates and unschedules
    }
    runTasks();
  }
  return any;
}

void RunLoop::fireRealTimeouts() {
  double mono = monotonicSeconds();
  // Ids are gathered first because a task may add or cancel timeouts and so change the map during
  // the walk.
  std::vector<std::uint64_t> due;
  for (auto& [id, entry] : realTimeouts_)
    if (entry.first <= mono) due.push_back(id);
  for (auto id : due) {
    auto it = realTimeouts_.find(id);
    if (it == realTimeouts_.end()) continue;  // cancelled by an earlier one
    auto task = std::move(it->second.second);
    realTimeouts_.erase(it);
    noteActivity();
    task();
  }
}

void RunLoop::advanceManual(double seconds) {
  if (!manual_) return;
  double target = manualNow_ + std::max(0.0, seconds);
  // Posted tasks go first, as they may add timers that fall inside the span. From 100, advancing 5
  // with a 2-second repeating timer due at 102 fires it at 102 and 104 and leaves the clock at
  // 105.
  runTasks();
  fireDueTimers(target, /*stepClock=*/true);
  manualNow_ = target;
  runTasks();
}

double RunLoop::pollTimeout(double maxWait) const {
  double wait = std::max(0.0, maxWait);
  if (pendingTaskCount()) return 0;
  double next = nextTimerDate();
  if (std::isfinite(next)) {
    // One reading of the clock: with two, a timer due between them left a negative wait, which the poll took
    // for "no time-out" and slept until some file descriptor woke it, if ever.
    double at = now();
    if (next <= at) return 0;
    // A manual clock does not move during the poll, so a future timer on it must not shorten the
    // wait.
    if (!manual_) wait = std::min(wait, next - at);
  }
  double mono = monotonicSeconds();
  for (auto& [id, entry] : realTimeouts_) wait = std::min(wait, std::max(0.0, entry.first - mono));
  return std::max(0.0, wait);
}

void RunLoop::runOnce(double maxWait) {
  runTasks();
  fireDueTimers(now(), false);
  fireRealTimeouts();

  // One poll of GLib's default context with our own timeout.
  GMainContext* ctx = impl_->context;
  if (g_main_context_acquire(ctx)) {
    gint priority = 0;
    g_main_context_prepare(ctx, &priority);
    gint glibTimeout = -1;
    GPollFD fds[64];
    gint n = g_main_context_query(ctx, priority, &glibTimeout, fds, 64);
    std::vector<GPollFD> many;
    GPollFD* pfds = fds;
    if (n > 64) {
      many.resize(size_t(n));
      n = g_main_context_query(ctx, priority, &glibTimeout, many.data(), n);
      pfds = many.data();
    }
    double wait = pollTimeout(maxWait);
    // Rounded up: 0.4 ms cut to 0 would make the loop spin until the timer is due. A GLib time-out
    // of -1 means none and leaves ms alone.
    gint ms = std::max(0, gint(std::ceil(wait * 1000)));
    if (glibTimeout >= 0 && glibTimeout < ms) ms = glibTimeout;
    GPollFunc poll = g_main_context_get_poll_func(ctx);
    poll(pfds, guint(n), ms);
    if (g_main_context_check(ctx, priority, pfds, n)) {
      noteActivity();
      g_main_context_dispatch(ctx);
    }
    g_main_context_release(ctx);
  }

  runTasks();
  fireDueTimers(now(), false);
  fireRealTimeouts();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeout) {
  double deadline = monotonicSeconds() + timeout;
  while (true) {
    if (predicate()) return true;
    double left = deadline - monotonicSeconds();
    if (left <= 0) return predicate();
    // Short slices let the predicate be tested again even when nothing wakes the loop.
    runOnce(std::min(left, 0.05));
  }
}

void RunLoop::run() {
  stopRequested_ = false;
  while (!stopRequested_) runOnce(1.0);
}

void RunLoop::stop() {
  stopRequested_ = true;
  g_main_context_wakeup(impl_->context);
}

std::uint64_t RunLoop::watchFd(int fd, unsigned events, std::function<void(int, unsigned)> callback) {
  GSource* s = g_source_new(&kFdFuncs, sizeof(FdSource));
  auto* fs = reinterpret_cast<FdSource*>(s);
  fs->fd = fd;
  fs->callback = new std::function<void(int, unsigned)>(std::move(callback));
  fs->tag = g_source_add_unix_fd(s, fd, toCondition(events));
  // The context takes its own reference; the one from g_source_new stays with fdSources until
  // unwatchFd or a reset drops it.
  g_source_attach(s, impl_->context);
  std::uint64_t id = impl_->nextFdId++;
  impl_->fdSources[id] = fs;
  return id;
}

void RunLoop::updateFdWatch(std::uint64_t id, unsigned events) {
  auto it = impl_->fdSources.find(id);
  if (it == impl_->fdSources.end()) return;
  g_source_modify_unix_fd(&it->second->source, it->second->tag, toCondition(events));
}

void RunLoop::unwatchFd(std::uint64_t id) {
  auto it = impl_->fdSources.find(id);
  if (it == impl_->fdSources.end()) return;
  GSource* s = &it->second->source;
  impl_->fdSources.erase(it);
  // Destroying detaches the source; the callback is freed with the last reference, which GLib may
  // still hold if this is called from within the source's own dispatch.
  g_source_destroy(s);
  g_source_unref(s);
}

std::uint64_t RunLoop::addRealTimeout(double seconds, Task task) {
  std::uint64_t id = nextRealTimeoutId_++;
  realTimeouts_[id] = {monotonicSeconds() + std::max(0.0, seconds), std::move(task)};
  return id;
}

void RunLoop::cancelRealTimeout(std::uint64_t id) { realTimeouts_.erase(id); }

void RunLoop::resetForTesting() {
  std::deque<Task> drop;
  {
    std::lock_guard lock(taskMutex_);
    // Swapped out and cleared after the lock is released, because destroying a task may run
    // destructors that post again, and post takes the same mutex.
    drop.swap(tasks_);
  }
  drop.clear();
  auto timers = std::move(timers_);
  timers_.clear();
  for (auto& t : timers) {
    t->scheduled_ = false;
    t->valid_ = false;
    t->callback_ = nullptr;
  }
  timers.clear();
  auto timeouts = std::move(realTimeouts_);
  realTimeouts_.clear();
  timeouts.clear();
  for (auto& [id, fs] : impl_->fdSources) {
    g_source_destroy(&fs->source);
    g_source_unref(&fs->source);
  }
  impl_->fdSources.clear();
  mode_ = RunLoopMode::Default;
  modeStack_.clear();
  useRealClock();
}

// --- WorkerQueue ---

struct WorkerQueue::Impl {
  std::mutex mutex;
  std::condition_variable cv;
  std::condition_variable idle;
  std::deque<std::function<void()>> tasks;
  // Tasks taken from the queue but not yet finished; drain needs this as well as an empty queue.
  int running = 0;
  bool quit = false;
  std::vector<std::thread> threads;
};

WorkerQueue::WorkerQueue(int threads) : impl_(std::make_unique<Impl>()) {
  for (int i = 0; i < threads; ++i) {
    impl_->threads.emplace_back([impl = impl_.get()] {
      nameThisThread("worker");
      std::unique_lock lock(impl->mutex);
      while (true) {
        impl->cv.wait(lock, [&] { return impl->quit || !impl->tasks.empty(); });
        // Quitting waits for an empty queue, so tasks queued before destruction still run.
        if (impl->quit && impl->tasks.empty()) return;
        auto task = std::move(impl->tasks.front());
        impl->tasks.pop_front();
        ++impl->running;
        lock.unlock();
        task();
        lock.lock();
        --impl->running;
        if (impl->tasks.empty() && impl->running == 0) impl->idle.notify_all();
      }
    });
  }
}

WorkerQueue::~WorkerQueue() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->quit = true;
  }
  impl_->cv.notify_all();
  for (auto& t : impl_->threads) t.join();
}

WorkerQueue& WorkerQueue::global() {
  static WorkerQueue q(2);
  return q;
}

void WorkerQueue::async(std::function<void()> task) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->tasks.push_back(std::move(task));
  }
  impl_->cv.notify_one();
}

// Must not be called from a task on this queue: that task counts as running, so the wait would
// never end.
void WorkerQueue::drain() {
  std::unique_lock lock(impl_->mutex);
  impl_->idle.wait(lock, [&] { return impl_->tasks.empty() && impl_->running == 0; });
}

// --- Semaphore ---

void Semaphore::signal() {
  {
    std::lock_guard lock(mutex_);
    ++value_;
  }
  cv_.notify_one();
}

bool Semaphore::wait(double timeout) {
  std::unique_lock lock(mutex_);
  // A negative time-out waits without limit, and 0 tests once. On a time-out the count is left as
  // it was.
  if (timeout < 0) {
    cv_.wait(lock, [&] { return value_ > 0; });
  } else if (!cv_.wait_for(lock, std::chrono::duration<double>(timeout), [&] { return value_ > 0; })) {
    return false;
  }
  --value_;
  return true;
}

}  // namespace platform
