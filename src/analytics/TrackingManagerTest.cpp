// The hub's sign-in events reach the trackers' hooks of the same name.
#include "analytics/BaseTracker.h"
#include "analytics/TrackingManager.h"
#include "testing/ZelvorTest.h"

#include <string>
#include <vector>

namespace {

class SignInRecorder : public BaseTracker {
 public:
  static std::shared_ptr<SignInRecorder> create() {
    auto r = std::make_shared<SignInRecorder>();
    r->subscribe({kAuthTrackerEvents});
    return r;
  }
  void trackAuthNStart(const T& t) override { heard("AUTHNSTART", t); }
  void trackAuthNSuccess(const T& t) override { heard("AUTHNSUCCESS", t); }
  void trackAuthNFail(const T& t) override { heard("AUTHNFAIL", t); }
  void trackAuthNError(const T& t) override { heard("AUTHNERROR", t); }
  void trackAuthZStart(const T& t) override { heard("AUTHZSTART", t); }
  void trackAuthZSuccess(const T& t) override { heard("AUTHZSUCCESS", t); }
  void trackAuthZFail(const T& t) override { heard("AUTHZFAIL", t); }
  void trackAuthZError(const T& t) override { heard("AUTHZERROR", t); }
  void heard(const std::string& hook, const T& t) {
    hooks.push_back(hook);
    contexts.push_back(t ? t->context("auth_context").value_or("") : "");
  }
  std::vector<std::string> hooks, contexts;
};

using TrackingManagerTest = ZelvorTest;

TEST_F(TrackingManagerTest, EverySignInEventReachesTheHookOfItsName) {
  auto recorder = SignInRecorder::create();
  auto hub = TrackingManager::sharedInstance();
  const std::vector<std::string> names{"AUTHNSTART", "AUTHNSUCCESS", "AUTHNFAIL",    "AUTHNERROR",
                                       "AUTHZSTART", "AUTHZSUCCESS", "AUTHZFAIL", "AUTHZERROR"};
  for (long i = 1; i <= 8; ++i) {
    auto t = std::make_shared<Trackable>();
    t->addContextForKeyValue(std::string("auth_context"), std::string("default"));
    hub->trackAuthTrackable(static_cast<AuthTrackerEventType>(i), t);
  }
  hub->trackAuthTrackable(AuthTrackerEventType::DEBUG, std::make_shared<Trackable>());  // no hook
  EXPECT_EQ(recorder->hooks, names);
  EXPECT_EQ(recorder->contexts, std::vector<std::string>(8, "default"));
}

}  // namespace
