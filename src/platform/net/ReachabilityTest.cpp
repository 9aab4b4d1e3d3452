/*
 * Tests the shared monitor's notifications, its interface probe and both forms of host check. The
 * fixture records each posted status as a number, and the tests compare that list or the answers
 * given to completions. Asynchronous results arrive only as the main loop turns, so the tests
 * drive it with runUntil or advance before they look.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "testing/ZelvorTest.h"

namespace {

using net::NetworkReachabilityStatus;
using net::Reachability;

class ReachabilityTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    token_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        net::kReachabilityDidChangeNotification, nullptr, [this](const platform::Notification& n) {
          auto* s = platform::find(n.userInfo, net::kReachabilityNotificationStatusItem);
          // No status has the value -99, so a missing or non-integer item shows up as a failed
          // comparison.
          statuses_.push_back(s && s->is_number_integer() ? s->get<long>() : -99);
        });
  }
  void TearDown() override {
    // The observer captures this fixture, so it must be removed before the fixture goes away.
    platform::NotificationCenter::defaultCenter()->removeObserver(token_);
    ZelvorTest::TearDown();
  }
  platform::ObserverToken token_ = 0;
  std::vector<long> statuses_;
};

TEST_F(ReachabilityTest, SetStatusNotifiesChangesOnly) {
  auto r = Reachability::sharedManager();
  EXPECT_EQ(r->networkReachabilityStatus(), NetworkReachabilityStatus::Unknown);
  EXPECT_FALSE(r->isReachable());
  r->setNetworkReachabilityStatus(NetworkReachabilityStatus::ReachableViaWiFi);
  r->setNetworkReachabilityStatus(NetworkReachabilityStatus::ReachableViaWiFi);
  r->setNetworkReachabilityStatus(NetworkReachabilityStatus::ReachableViaWWAN);
  EXPECT_TRUE(r->isReachableViaWWAN());
  EXPECT_FALSE(r->isReachableViaWiFi());
  r->setNetworkReachabilityStatus(NetworkReachabilityStatus::NotReachable);
  // Four calls give three notifications: Wi-Fi (2) set twice posts once, then WWAN posts 1 and
  // NotReachable posts 0.
  EXPECT_EQ(statuses_, (std::vector<long>{2, 1, 0}));
  EXPECT_FALSE(r->isReachable());
}

TEST_F(ReachabilityTest, MonitoringReportsWhatTheInterfacesSay) {
  auto r = Reachability::sharedManager();
  r->startMonitoring();
  EXPECT_TRUE(statuses_.empty());  // told later, as every change
  ASSERT_TRUE(runUntil([&] { return !statuses_.empty(); }));
  // Compared with a fresh probe rather than a fixed status, because the machine running the test
  // may or may not have a network.
  EXPECT_EQ(statuses_.back(), long(Reachability::probeInterfaces()));
  EXPECT_NE(r->networkReachabilityStatus(), NetworkReachabilityStatus::Unknown);
  EXPECT_NE(r->networkReachabilityStatus(), NetworkReachabilityStatus::ReachableViaWWAN);  // no radio here
  r->stopMonitoring();
}

TEST_F(ReachabilityTest, HostProbe) {
  auto r = Reachability::sharedManager();
  r->setNetworkReachabilityStatus(NetworkReachabilityStatus::ReachableViaWiFi);
  EXPECT_TRUE(r->isHostReachable("127.0.0.1"));
  EXPECT_TRUE(r->isHostReachable("localhost"));
  EXPECT_FALSE(r->isHostReachable(""));
  // The .invalid domain is reserved and never resolves, so this case needs no particular network.
  EXPECT_FALSE(r->isHostReachable("no-such-host.invalid"));
  r->setNetworkReachabilityStatus(NetworkReachabilityStatus::NotReachable);
  // The address that passed above now fails, because the status is judged before the name is
  // resolved.
  EXPECT_FALSE(r->isHostReachable("127.0.0.1"));
}

// The asynchronous probe answers once, on the main thread, from the resolver or the network status.
TEST_F(ReachabilityTest, AsynchronousHostProbeAnswersOnceOnTheMainLoop) {
  auto r = Reachability::sharedManager();
  r->setNetworkReachabilityStatus(NetworkReachabilityStatus::ReachableViaWiFi);
  // The first two cases reach name resolution; the empty host and the network that is down are
  // answered without it.
  struct Case {
    const char* host;
    NetworkReachabilityStatus status;
    bool reachable;
  } cases[] = {{"127.0.0.1", NetworkReachabilityStatus::ReachableViaWiFi, true},
               {"no-such-host.invalid", NetworkReachabilityStatus::ReachableViaWiFi, false},
               {"", NetworkReachabilityStatus::ReachableViaWiFi, false},
               {"127.0.0.1", NetworkReachabilityStatus::NotReachable, false}};
  for (const auto& c : cases) {
    r->setNetworkReachabilityStatus(c.status);
    std::vector<bool> answers;
    bool onMain = false;
    // Capturing locals by reference works because the loop body waits for the answer before they
    // go out of scope.
    r->checkHostReachable(c.host, 30, [&](bool reachable) {
      answers.push_back(reachable);
      onMain = platform::RunLoop::main().isMainThread();
    });
    EXPECT_TRUE(answers.empty()) << c.host << ": never inside the call";
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); })) << c.host;
    // Letting the worker finish and turning the loop a little longer gives a wrong second answer
    // the chance to arrive, so the comparison below proves there was exactly one.
    platform::WorkerQueue::global().drain();
    runUntil([] { return false; }, 0.05);
    EXPECT_EQ(answers, std::vector<bool>{c.reachable}) << c.host;
    EXPECT_TRUE(onMain);
  }
}

// A name that does not resolve in time counts as unreachable; its late answer is dropped.
TEST_F(ReachabilityTest, AsynchronousHostProbeTimesOutOnTheRunLoopClock) {
  auto r = Reachability::sharedManager();
  r->setNetworkReachabilityStatus(NetworkReachabilityStatus::ReachableViaWiFi);
  // Shared with the resolver, which a worker may still be running when the test body ends early on
  // a failure.
  auto release = std::make_shared<platform::Semaphore>();
  Reachability::setResolverForTesting([release](const std::string&) {
    // Holds the worker until the test signals; the bound keeps a failed test from blocking it for
    // ever.
    release->wait(10);
    return true;
  });
  std::vector<bool> answers;
  r->checkHostReachable("slow.example", 3, [&](bool reachable) { answers.push_back(reachable); });
  // 2.9 seconds stay short of the 3-second limit and the next 0.1 reaches it. The resolver is
  // still blocked then, so the false can only come from the timer.
  advance(2.9);
  EXPECT_TRUE(answers.empty());
  advance(0.1);
  EXPECT_EQ(answers, std::vector<bool>{false});
  // The resolver now returns true, but the time-out has already used up the completion, so the
  // list must still hold the single false.
  release->signal();
  platform::WorkerQueue::global().drain();
  runUntil([] { return false; }, 0.05);
  EXPECT_EQ(answers, std::vector<bool>{false}) << "the late answer is dropped";
}

}  // namespace
