// Every start ends: on the main view, a mode screen or the start-up error screen. Replies that cannot be
// used, replies that never finish and a start that takes too long all end on the error screen.
#include "config/ServiceCallManager.h"
#include "platform/clients/Monitoring.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/net/RequestLimits.h"
#include "platform/ui/Application.h"
#include "shell/AppDelegate.h"
#include "shell/UniversalAlert.h"
#include "shell/AppLaunchTest.h"

#include "config/AppSettings.h"

#include <string>

namespace {

class StartupLimitsTest : public AppLaunchTest {
 protected:
  bool errorScreenShown() const { return delegate_->loadingErrorViewController() != nullptr; }
  bool requested(const std::string& path) {
    for (const auto& r : services().requests())
      if (r.path == path || r.path.rfind(path + "/", 0) == 0) return true;
    return false;
  }

  // The start ended on the error screen and nothing went on from there.
  void expectEndedOnTheErrorScreen(const std::string& what) {
    EXPECT_TRUE(runUntil([&] { return errorScreenShown(); }, 10)) << what << ": no start-up error screen";
    runUntil([&] { return mainViewShown(); }, 0.3);
    EXPECT_FALSE(mainViewShown()) << what;
    EXPECT_FALSE(ServiceCallManager::instance()->isInitComplete()) << what;
    EXPECT_FALSE(delegate_->isStartupPending()) << what;
    if (auto alert = UniversalAlert::visibleAlert()) {
      ADD_FAILURE() << what << ": an alert instead of the error screen: " << alert->alertTitle().value_or("");
    }
  }

};

std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct LayoutCase {
  const char* name;
  std::string body;
};

class UnusableLayoutTest : public StartupLimitsTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(UnusableLayoutTest, EndsOnTheErrorScreen) {
  backend::Fault fault{backend::Fault::Body};
  fault.body = GetParam().body;
  services().setFault("/layout", fault);
  launch();
  expectEndedOnTheErrorScreen(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, UnusableLayoutTest,
    ::testing::Values(LayoutCase{"NoModuleList", R"({"type":"12"})"},
                      LayoutCase{"EmptyModuleList", R"({"type":"12","modules":[]})"},
                      LayoutCase{"ModuleListNotAList", R"({"modules":"menu"})"},
                      LayoutCase{"ModulesNotObjects", R"({"modules":[1,null,"menu",[]]})"},
                      LayoutCase{"NoMenuModule", R"({"modules":[{"type":"tilegroup","id":"featured"}]})"},
                      LayoutCase{"MenuWithoutId", R"({"modules":[{"type":"menu"}]})"},
                      LayoutCase{"NotAnObject", R"(["menu"])"},
                      LayoutCase{"NestedTenThousandDeep", "{\"modules\":" + nestedArrays(10000) + "}"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// A reply that drips a byte at a time is never idle; each request still ends at its deadline, and the
// start with it, whichever route drips.
class DrippingRouteTest : public StartupLimitsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DrippingRouteTest, EndsTheStartOnTheErrorScreen) {
  for (auto kind : {net::ReplyKind::Json, net::ReplyKind::Data, net::ReplyKind::Xml})
    net::RequestLimits::setForKind(kind, {1u << 20, 0.8});
  services().setFault(GetParam(), {backend::Fault::Drip, 0, 0.05});
  launch();
  expectEndedOnTheErrorScreen(GetParam());
  EXPECT_TRUE(requested(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Routes, DrippingRouteTest,
                         ::testing::Values("/config", "/geo", "/channels", "/distributors", "/layout", "/module"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param + 1); });

TEST_F(StartupLimitsTest, AStartThatTakesTooLongEndsOnTheErrorScreenAndIgnoresLateReplies) {
  AppDelegate::setStartupTimeLimit(20);
  services().setFault("/layout", {backend::Fault::Delay, 0, 1.0});
  auto monitoring = clients::Monitoring::shared();
  launch();
  ASSERT_TRUE(runUntil([&] { return requested("/layout"); }, 10));
  EXPECT_TRUE(delegate_->isStartupPending());
  advance(19);
  EXPECT_FALSE(errorScreenShown()) << "not before the limit";
  size_t events = monitoring->recordedEvents().size();
  advance(1.5);
  ASSERT_TRUE(errorScreenShown());
  ASSERT_GT(monitoring->recordedEvents().size(), events);
  EXPECT_EQ(monitoring->recordedEvents().back().attributes.value("errorCode", ""), "ERR-1001");

  // The late layout reply and its menu module change nothing.
  ASSERT_TRUE(runUntil([&] { return requested("/module"); }, 10));
  runUntil([&] { return mainViewShown(); }, 0.5);
  EXPECT_FALSE(mainViewShown());
  EXPECT_FALSE(ServiceCallManager::instance()->isInitComplete());

  // The next become-active starts again and, with a prompt back end, reaches the main view.
  services().clearFaults();
  auto app = ui::Application::sharedApplication();
  app->enterBackground();
  app->enterForeground();
  app->becomeActive();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, 10));
  EXPECT_FALSE(errorScreenShown());
  EXPECT_FALSE(delegate_->isStartupPending());
  advance(60);
  EXPECT_FALSE(errorScreenShown()) << "the limit ended with the start";
}

}  // namespace
