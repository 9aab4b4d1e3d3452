/*
 * Tests that values sent from a worker thread arrive on the main thread in order and cease at
 * completion, and that destroying a bag ends its subscription.
 */
#include "platform/foundation/Observable.h"

#include "testing/ZelvorTest.h"

#include <thread>

using platform::DisposeBag;
using platform::Observable;
using platform::Subscriber;

class ObservableTest : public ZelvorTest {};

TEST_F(ObservableTest, ValuesFromAWorkerArriveOnMainUntilCompleted) {
  auto obs = Observable<int>::create([](std::shared_ptr<Subscriber<int>> s) {
    std::thread([s] {
      s->onNext(1);
      s->onNext(2);
      s->onCompleted();
      s->onNext(3);  // after completion: dropped
    }).detach();
    return platform::Disposable();
  });
  DisposeBag bag;
  std::vector<int> got;
  bool completed = false, allOnMain = true;
  obs.subscribe([&](const int& v) {
       allOnMain = allOnMain && platform::RunLoop::main().isMainThread();
       got.push_back(v);
     },
     nullptr, [&] { completed = true; })
      .disposedBy(bag);
  EXPECT_TRUE(runUntil([&] { return completed; }));
  // The condition never holds, so the loop runs on for a short while, giving a wrongly delivered 3
  // time to show up in got.
  runUntil([] { return false; }, 0.05);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  EXPECT_TRUE(allOnMain);
}

TEST_F(ObservableTest, SubscriptionEndsWithItsBag) {
  std::shared_ptr<Subscriber<int>> producerSide;
  bool innerDisposed = false;
  auto obs = Observable<int>::create([&](std::shared_ptr<Subscriber<int>> s) {
    producerSide = s;
    return platform::Disposable([&] { innerDisposed = true; });
  });
  int count = 0;
  {
    DisposeBag bag;
    obs.subscribe([&](const int&) { ++count; }).disposedBy(bag);
    // The count is checked without running the loop, so this relies on delivery being immediate on
    // the main thread.
    producerSide->onNext(1);
  }
  // The producer still holds the subscriber, but the bag's end has stopped it, so count stays 1.
  producerSide->onNext(2);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(innerDisposed);
}
