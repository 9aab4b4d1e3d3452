// Page views from a real start: the application's start and its home screen reach the back end's collection
// route as page views, in that order.
#include "analytics/WebAnalyticsClient.h"
#include "platform/foundation/Bundle.h"
#include "shell/AppLaunchTest.h"

#include <string>
#include <vector>

namespace {

class PageViewsTest : public AppLaunchTest {
 protected:
  std::vector<platform::Value> pageViews() {
    std::vector<platform::Value> out;
    for (const auto& r : services().requests()) {
      if (r.path != "/analytics/hit") continue;
      auto hit = platform::parseJson(r.body).value_or(platform::Value());
      if (hit.is_object() && hit.value("type", "") == "page") out.push_back(hit);
    }
    return out;
  }
};

TEST_F(PageViewsTest, TheStartAndTheHomeScreenAreSentAsPageViews) {
  launch();
  // Bounds against hangs on a busy machine, not speed requirements.
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, 30));
  ASSERT_TRUE(runUntil([&] { return pageViews().size() >= 2 && WebAnalyticsClient::sharedInstance()->pendingHits() == 0; },
                       30));
  auto brand = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandShort");
  ASSERT_TRUE(brand.is_string());
  std::string B = brand.get<std::string>();
  auto views = pageViews();
  EXPECT_EQ(views[0].value("pageName", ""), B + ":launch");
  EXPECT_EQ(views[0].value("events", ""), "event21");
  EXPECT_EQ(views[1].value("pageName", ""), B + ":featured");
  EXPECT_EQ(views[1].value("channel", ""), B + ":featured");
}

}  // namespace
