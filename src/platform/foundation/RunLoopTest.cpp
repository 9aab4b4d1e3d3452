/*
 * Drives the main run loop through the fixture: a test schedules timers, tasks or I/O that record
 * into local variables, moves time with advance() or waits in real time with runUntil(), then
 * checks the record. Callbacks capture those locals by reference, so their work must have run or
 * been removed before a test returns. Expected dates are offsets from kStartDate, and activity is
 * compared with a count taken at the start.
 */
#include "platform/foundation/RunLoop.h"

#include "testing/ZelvorTest.h"

#include <atomic>
#include <thread>
#include <unistd.h>

using platform::RunLoop;
using platform::RunLoopMode;
using platform::Timer;

class RunLoopTest : public ZelvorTest {};

TEST_F(RunLoopTest, TimersFireInFireDateOrderAndMovedTimerFiresAtNewDate) {
  std::vector<std::string> fired;
  std::vector<double> at;
  auto a = Timer::scheduled(3, false, [&](Timer&) { fired.push_back("a"); at.push_back(RunLoop::main().now()); });
  auto b = Timer::scheduled(1, false, [&](Timer&) { fired.push_back("b"); at.push_back(RunLoop::main().now()); });
  auto c = Timer::scheduled(5, false, [&](Timer&) { fired.push_back("c"); at.push_back(RunLoop::main().now()); });
  // c moves from +5 to +0.5 and so overtakes b at +1. advance(2) stops at +2, which leaves a
  // waiting for +3.
  c->setFireDate(kStartDate + 0.5);  // moved earlier than every other
  advance(2);
  EXPECT_EQ(fired, (std::vector<std::string>{"c", "b"}));
  advance(10);
  EXPECT_EQ(fired, (std::vector<std::string>{"c", "b", "a"}));
  // The clock stands at each timer's own date while it fires: a sees +3 although the advance ends
  // at +12.
  EXPECT_EQ(at, (std::vector<double>{kStartDate + 0.5, kStartDate + 1, kStartDate + 3}));
  EXPECT_FALSE(a->isValid());
  EXPECT_EQ(RunLoop::main().scheduledTimerCount(), 0u);
}

TEST_F(RunLoopTest, RepeatingTimerFiresEachIntervalAndStopsWhenInvalidatedInItsCallback) {
  int count = 0;
  auto t = Timer::scheduled(1, true, [&](Timer& self) {
    // The third firing, at +3, ends the series, so the other seven seconds of advance(10) fire
    // nothing.
    if (++count == 3) self.invalidate();
  });
  advance(10);
  EXPECT_EQ(count, 3);
  EXPECT_FALSE(t->isValid());
  EXPECT_EQ(RunLoop::main().scheduledTimerCount(), 0u);
}

TEST_F(RunLoopTest, DefaultModeTimerWaitsWhileTrackingCommonModeTimerDoesNot) {
  int defaults = 0, commons = 0;
  auto d = Timer::scheduled(1, false, [&](Timer&) { ++defaults; });
  auto c = Timer::scheduled(1, false, [&](Timer&) { ++commons; }, RunLoopMode::Common);
  RunLoop::main().enterMode(RunLoopMode::Tracking);
  // Both timers are due at +1, so only the mode holds the first one back.
  advance(2);
  EXPECT_EQ(defaults, 0);
  EXPECT_EQ(commons, 1);
  RunLoop::main().leaveMode();
  // The clock does not move here: the overdue timer was kept and fires once Default mode is back.
  RunLoop::main().runOnce(0);
  EXPECT_EQ(defaults, 1);
}

TEST_F(RunLoopTest, TasksPostedByTimersRunBeforeLaterTimers) {
  std::vector<std::string> order;
  // The returned pointers are dropped, as the loop itself owns scheduled timers.
  Timer::scheduled(1, false, [&](Timer&) {
    order.push_back("t1");
    RunLoop::main().post([&] { order.push_back("task"); });
  });
  Timer::scheduled(2, false, [&](Timer&) { order.push_back("t2"); });
  RunLoop::main().postDelayed(1.5, [&] { order.push_back("delayed"); });
  advance(3);
  // The task runs while the clock is still at +1, before it moves on to +1.5 and +2.
  EXPECT_EQ(order, (std::vector<std::string>{"t1", "task", "delayed", "t2"}));
}

TEST_F(RunLoopTest, PostFromAnyThreadWakesTheLoopAndRunsOnMainThread) {
  std::atomic<bool> onMain{false};
  bool done = false;
  std::thread th([&] {
    RunLoop::main().postFromAnyThread([&] {
      onMain = RunLoop::main().isMainThread();
      done = true;
    });
  });
  EXPECT_TRUE(runUntil([&] { return done; }, 5));
  th.join();
  EXPECT_TRUE(onMain);
}

TEST_F(RunLoopTest, WorkerQueueResultComesBackToMain) {
  int result = 0;
  platform::WorkerQueue::global().async([&] {
    int v = 42;
    // v is copied because the worker's local is gone when the main thread runs this.
    RunLoop::main().postFromAnyThread([&result, v] { result = v; });
  });
  EXPECT_TRUE(runUntil([&] { return result == 42; }));
}

TEST_F(RunLoopTest, WatchedDescriptorAndRealTimeoutProgressUnderManualClock) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string got;
  auto id = RunLoop::main().watchFd(fds[0], RunLoop::kRead, [&](int fd, unsigned ev) {
    char buf[16];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) got.append(buf, size_t(n));
  });
  bool timedOut = false;
  // Nothing calls advance() in this test, so both the read and this time-out must progress in real
  // time.
  RunLoop::main().addRealTimeout(0.01, [&] { timedOut = true; });
  ASSERT_EQ(write(fds[1], "hi", 2), 2);
  EXPECT_TRUE(runUntil([&] { return got == "hi" && timedOut; }, 5));
  // Stop watching before closing, so the loop never polls a closed or reused descriptor.
  RunLoop::main().unwatchFd(id);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(RunLoopTest, SemaphoreCountsAndTimesOut) {
  platform::Semaphore s(1);
  // This takes the initial unit, so the next wait finds zero and times out.
  EXPECT_TRUE(s.wait(0));
  EXPECT_FALSE(s.wait(0.001));
  std::thread th([&] { s.signal(); });
  EXPECT_TRUE(s.wait(5));
  th.join();
}

TEST_F(RunLoopTest, ActivityCountsWhatRanAndStandsStillWhenNothingDid) {
  auto& loop = RunLoop::main();
  auto count = [&] { return loop.activity(); };
  std::uint64_t start = count();
  // A quiet loop: passes that run nothing leave the count alone.
  loop.runOnce(0);
  loop.runOnce(0);
  EXPECT_EQ(count(), start);

  // Each task, timer firing and time-out counts once.
  loop.post([] {});
  loop.post([] {});
  loop.runOnce(0);
  EXPECT_EQ(count(), start + 2);
  auto timer = Timer::scheduled(1, false, [](Timer&) {});
  advance(1);
  EXPECT_EQ(count(), start + 3);
  bool timedOut = false;
  loop.addRealTimeout(0, [&] { timedOut = true; });
  loop.runOnce(0);
  EXPECT_TRUE(timedOut);
  EXPECT_EQ(count(), start + 4);
  loop.runOnce(0);
  EXPECT_EQ(count(), start + 4);

  // Another thread's word that the screen changed (a new video picture) counts without a task.
  std::thread([&] { loop.noteActivity(); }).join();
  EXPECT_EQ(count(), start + 5);
}
