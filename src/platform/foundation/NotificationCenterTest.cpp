#include "platform/foundation/NotificationCenter.h"

#include "testing/ZelvorTest.h"

using platform::Notification;
using platform::NotificationCenter;

class NotificationCenterTest : public ZelvorTest {};

TEST_F(NotificationCenterTest, DeliversInRegistrationOrderFilteredBySender) {
  auto nc = NotificationCenter::defaultCenter();
  auto senderA = std::make_shared<int>(1);
  auto senderB = std::make_shared<int>(2);
  std::vector<std::string> got;
  nc->addObserverForName("n", nullptr, [&](const Notification&) { got.push_back("any"); });
  nc->addObserverForName("n", senderA.get(), [&](const Notification& n) {
    got.push_back("a:" + n.userInfo.value("k", std::string()));
  });
  nc->addObserverForName("other", nullptr, [&](const Notification&) { got.push_back("other"); });
  nc->post("n", senderA, platform::Value{{"k", "v"}});
  nc->post("n", senderB);
  EXPECT_EQ(got, (std::vector<std::string>{"any", "a:v", "any"}));
}

TEST_F(NotificationCenterTest, ObserversRemovedDuringDeliveryAreNotCalled) {
  auto nc = NotificationCenter::defaultCenter();
  int self = 0, other = 0, third = 0;
  int observerKey = 0;
  platform::ObserverToken selfToken = 0;
  selfToken = nc->addObserverForName("n", nullptr, [&](const Notification&) {
    ++self;
    nc->removeObserver(selfToken);      // itself
    nc->removeObserver(&observerKey);   // another, later in the list
  });
  nc->addObserver(&observerKey, "n", nullptr, [&](const Notification&) { ++other; });
  nc->addObserverForName("n", nullptr, [&](const Notification&) { ++third; });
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
  nc->removeObserver(&key, "a");
  nc->post("a");
  nc->post("b");
  nc->removeObserver(&key);
  nc->post("b");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(nc->observerCount(), 0u);
}
