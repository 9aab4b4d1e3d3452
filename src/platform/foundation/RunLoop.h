#pragma once
// The main thread's run loop: tasks, timers, run-loop modes, a real or manual clock, and the pumping of
// GLib's default main context so that GLib-based libraries (GStreamer, WebKitGTK) progress on the main
// thread.
//
// Times are seconds since 1970 (the same base as platform::Date), read from the loop's clock. The real
// clock is anchored to the wall clock once and then follows the monotonic clock, so timers are immune to
// wall-clock jumps. The manual clock only moves when a test calls advance(); every timer due by then fires
// in fire-date order, with the tasks they post run in between.
//
// File descriptors are watched through GLib: watchFd() adds a GSource to the default main context, so one
// poll() waits for sockets, GLib sources and our own deadline together. I/O layers (libcurl) that need
// their own time-outs use addRealTimeout(), which always follows real time even under the manual clock:
// a transfer's progress is real I/O and must not wait for a test to move the clock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class RunLoopMode { Default, Tracking, Common };

class RunLoop;

class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void(Timer&)>;

  // Makes a timer and schedules it on the main run loop. A one-shot timer invalidates itself after it fired.
  static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback,
                                          RunLoopMode mode = RunLoopMode::Default);
  // Makes a timer that is not yet scheduled; RunLoop::addTimer schedules it.
  static std::shared_ptr<Timer> make(double fireDate, double interval, bool repeats, Callback callback);

  void invalidate();
  bool isValid() const { return valid_; }
  double fireDate() const { return fireDate_; }
  void setFireDate(double date);
  double timeInterval() const { return interval_; }
  bool repeats() const { return repeats_; }
  // Fires now, out of schedule; a one-shot timer is invalidated by it, a repeating one keeps its date.
  void fire();

 private:
  friend class RunLoop;
  Timer(double fireDate, double interval, bool repeats, Callback cb);
  double fireDate_;
  double interval_;
  bool repeats_;
  bool valid_ = true;
  bool scheduled_ = false;
  RunLoopMode mode_ = RunLoopMode::Default;
  std::uint64_t order_ = 0;
  Callback callback_;
};

class ManualClock {
 public:
  // Moves time forward and fires, in fire-date order, every timer that falls due.
  void advance(double seconds);
  double now() const;

 private:
  friend class RunLoop;
  explicit ManualClock(RunLoop& loop) : loop_(loop) {}
  RunLoop& loop_;
};

class RunLoop {
 public:
  enum IoEvents : unsigned { kRead = 1, kWrite = 2, kError = 4 };
  using Task = std::function<void()>;

  static RunLoop& main();
  bool isMainThread() const;

  // Clock.
  double now() const;
  bool usesManualClock() const { return manual_; }
  // Switches to a manual clock that starts at the given date; returns it for advance().
  ManualClock& useManualClock(double startDate);
  void useRealClock();
  ManualClock& manualClock() { return manualClock_; }

  // Tasks run in every mode, in the order posted. post() and postFromAnyThread() are safe from any
  // thread; postFromAnyThread also wakes a loop that sleeps in poll().
  void post(Task task);
  void postFromAnyThread(Task task);
  void postDelayed(double seconds, Task task);

  void addTimer(const std::shared_ptr<Timer>& timer, RunLoopMode mode);

  // Modes: while the loop is in Tracking (a view being dragged), Default-mode timers wait.
  RunLoopMode currentMode() const { return mode_; }
  void enterMode(RunLoopMode mode);
  void leaveMode();

  // Runs one turn: due tasks and timers, and at most one poll of the GLib context that waits no longer
  // than maxWait seconds of real time (0 = do not wait).
  void runOnce(double maxWait);
  // Runs until the predicate holds or timeout seconds of real time passed; tells which.
  bool runUntil(const std::function<bool()>& predicate, double timeout);
  // Runs until stop().
  void run();
  void stop();

  // File-descriptor watching for I/O libraries. The callback gets the events seen.
  std::uint64_t watchFd(int fd, unsigned events, std::function<void(int fd, unsigned events)> callback);
  void updateFdWatch(std::uint64_t id, unsigned events);
  void unwatchFd(std::uint64_t id);

  // A deadline in real time, for I/O libraries only; independent of the manual clock.
  std::uint64_t addRealTimeout(double seconds, Task task);
  void cancelRealTimeout(std::uint64_t id);

  // Drops every task, timer, watch and time-out and goes back to the real clock. Tests only.
  void resetForTesting();

  size_t pendingTaskCount() const;
  size_t scheduledTimerCount() const;

  // A count of everything the loop has run (tasks, timers, time-outs, GLib's sources) and of what other
  // threads said they changed for the screen (noteActivity: a new video picture). Unchanged between two
  // looks, nothing that could change the screen has happened: the desktop window skips drawing then.
  std::uint64_t activity() const { return activity_.load(std::memory_order_relaxed); }
  // Any thread.
  void noteActivity() { activity_.fetch_add(1, std::memory_order_relaxed); }

  ~RunLoop();

 private:
  friend class ManualClock;
  friend class Timer;
  RunLoop();
  bool runTasks();
  bool fireDueTimers(double until, bool stepClock);
  void fireRealTimeouts();
  void removeTimer(Timer* timer);
  bool timerEligible(const Timer& t) const;
  std::shared_ptr<Timer> nextDueTimer(double until) const;
  double nextTimerDate() const;
  double pollTimeout(double maxWait) const;
  void advanceManual(double seconds);

  struct Impl;
  std::unique_ptr<Impl> impl_;

  mutable std::mutex taskMutex_;
  std::deque<Task> tasks_;
  std::vector<std::shared_ptr<Timer>> timers_;
  std::uint64_t timerOrder_ = 0;
  RunLoopMode mode_ = RunLoopMode::Default;
  std::vector<RunLoopMode> modeStack_;
  bool manual_ = false;
  double manualNow_ = 0;
  double realAnchorWall_ = 0;
  double realAnchorMono_ = 0;
  ManualClock manualClock_{*this};
  std::atomic<bool> stopRequested_{false};
  std::atomic<std::uint64_t> activity_{0};
  std::uint64_t nextRealTimeoutId_ = 1;
  std::map<std::uint64_t, std::pair<double, Task>> realTimeouts_;  // id -> (monotonic deadline, task)
};

// A small pool for the few steps that must leave the main thread. Results come back with
// RunLoop::main().postFromAnyThread.
class WorkerQueue {
 public:
  static WorkerQueue& global();
  void async(std::function<void()> task);
  // Waits until every task queued so far has run. Tests only.
  void drain();
  ~WorkerQueue();

 private:
  WorkerQueue(int threads);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Semaphore {
 public:
  explicit Semaphore(long value = 0) : value_(value) {}
  void signal();
  // Waits up to timeout seconds (negative = for ever); false when it timed out.
  bool wait(double timeout = -1);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  long value_;
};

}  // namespace platform
