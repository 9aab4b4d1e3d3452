/*
 * Tests sender filtering, delivery order and removal on the shared default centre. The observers
 * are lambdas that count or record their calls, and since post runs them before it returns, the
 * results can be read straight afterwards. The count of zero observers expected in one test also
 * relies on the centre starting out empty.
 */
#include "platform/foundation/NotificationCenter.h"

#include "testing/ZelvorTest.h"

#include <functional>
#include <vector>

using platform::Notification;
using platform::NotificationCenter;

class NotificationCenterTest : public ZelvorTest {};

TEST_F(NotificationCenterTest, DeliversInRegistrationOrderFilteredBySender) {
  auto nc = NotificationCenter::defaultCenter();
  auto senderA = std::make_shared<int>(1);
  auto senderB = std::make_shared<int>(2);
  std::vector<std::string> got;
  nc->addObserverForName("n", nullptr, [&](const Notification&) { got.push_back("any"); });
  nc->addObserverForName("n", senderA, [&](const Notification& n) {
    got.push_back("a:" + n.userInfo.value("k", std::string()));
  });
  nc->addObserverForName("other", nullptr, [&](const Notification&) { got.push_back("other"); });
  nc->post("n", senderA, platform::Value{{"k", "v"}});
  nc->post("n", senderB);
  // The first post reaches the open observer and then senderA's; the second, from senderB, reaches
  // only the open one.
  EXPECT_EQ(got, (std::vector<std::string>{"any", "a:v", "any"}));
}

TEST_F(NotificationCenterTest, ObserversRemovedDuringDeliveryAreNotCalled) {
  auto nc = NotificationCenter::defaultCenter();
  int self = 0, other = 0, third = 0;
  int observerKey = 0;
  platform::ObserverToken selfToken = 0;
  // The token is known only after registration returns, so the block captures the variable by
  // reference and reads it when called.
  selfToken = nc->addObserverForName("n", nullptr, [&](const Notification&) {
    ++self;
    nc->removeObserver(selfToken);      // itself
    nc->removeObserver(&observerKey);   // another, later in the list
  });
  nc->addObserver(&observerKey, "n", nullptr, [&](const Notification&) { ++other; });
  nc->addObserverForName("n", nullptr, [&](const Notification&) { ++third; });
  // The first post snapshots all three observers, but the first block clears the second's alive
  // flag before its turn. The second post finds only the third left, hence 1, 0 and 2.
  nc->post("n");
  nc->post("n");
  EXPECT_EQ(self, 1);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(third, 2);
}

TEST_F(NotificationCenterTest, RemoveByObserverAndName) {
  auto nc = NotificationCenter::defaultCenter();
  int key = 0, a = 0, b = 0;
  nc->addObserver(&key, "a", nullptr, [&](const Notification&) { ++a; });
  nc->addObserver(&key, "b", nullptr, [&](const Notification&) { ++b; });
  // Takes away only the entry for "a"; the one for "b" under the same key still hears its post.
  nc->removeObserver(&key, "a");
  nc->post("a");
  nc->post("b");
  nc->removeObserver(&key);
  nc->post("b");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(nc->observerCount(), 0u);
}

// A sender is recognised by ownership: whatever is allocated after it died, at its address or not, and
// however the pointer posted with is typed, never reaches its observers; a pointer to the sender's own
// object posted through another owner does not either.
TEST_F(NotificationCenterTest, ASenderIsRecognisedByOwnershipNotByAddress) {
  auto nc = NotificationCenter::defaultCenter();
  struct Base1 { virtual ~Base1() = default; long a = 1; };
  struct Base2 { virtual ~Base2() = default; long b = 2; };
  // With two polymorphic bases, the Base2 part lies at a different address from the whole object,
  // while pointers to either share one owner.
  struct Both : Base1, Base2 {};
  auto sender = std::make_shared<Both>();
  int heard = 0;
  nc->addObserverForName("n", std::static_pointer_cast<Base1>(sender), [&](const Notification&) { ++heard; });

  struct Case {
    const char* what;
    std::function<std::shared_ptr<void>()> object;
    bool heard;
  };
  // The last row is the reverse of the two before it: it holds the sender's exact address but has
  // an empty owner, so it must not be heard.
  const Case cases[] = {
      {"the sender itself", [&] { return std::shared_ptr<void>(sender); }, true},
      {"the sender through its second base (another address)",
       [&] { return std::shared_ptr<void>(std::static_pointer_cast<Base2>(sender)); }, true},
      {"a member of the sender (same owner)",
       [&] { return std::shared_ptr<void>(sender, &sender->b); }, true},
      {"no object", [] { return std::shared_ptr<void>(); }, false},
      {"the same address under another owner",
       [&] { return std::shared_ptr<void>(std::shared_ptr<void>(), sender.get()); }, false},
  };
  for (const auto& c : cases) {
    heard = 0;
    nc->post("n", c.object());
    EXPECT_EQ(heard, c.heard ? 1 : 0) << c.what;
  }

  // After the sender died, new objects of its size (the allocator hands its memory out again) are
  // never heard.
  const void* oldAddress = sender.get();
  sender.reset();
  heard = 0;
  bool reused = false;
  // Keeping every object alive forces each new one to a different address, so the loop tries 64 of
  // them.
  std::vector<std::shared_ptr<Both>> others;
  for (int i = 0; i < 64; ++i) {
    others.push_back(std::make_shared<Both>());
    // Only words the failure message; the test does not require that the address is reused.
    reused = reused || others.back().get() == oldAddress;
    nc->post("n", others.back());
  }
  EXPECT_EQ(heard, 0) << (reused ? "an object at the old address was heard" : "");
}
