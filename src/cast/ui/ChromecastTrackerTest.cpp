// The cast tracking payloads as the analytics hub receives them.

#include "cast/ui/ChromecastTracker.h"
#include "platform/media/DesktopAudioRoute.h"
#include "testing/ZelvorTest.h"

namespace {

// Listens on the default notification center and keeps the user info of the link events, so a test
// can check what was sent without a network.
class ChromecastTrackerTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    token_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        "LinkTrackerEvents", nullptr, [this](const platform::Notification& n) { links_.push_back(n.userInfo); });
  }
  void TearDown() override {
    // The observer captures this fixture by pointer, so it has to go before the fixture does;
    // otherwise a later event would write into a destroyed vector.
    platform::NotificationCenter::defaultCenter()->removeObserver(token_);
    ZelvorTest::TearDown();
  }
  std::vector<platform::Value> links_;
  platform::ObserverToken token_ = 0;
};

TEST_F(ChromecastTrackerTest, MenuAndControlsPayloads) {
  ChromecastTracker tracker;
  auto& manager = *ChromecastManager::sharedInstance();
  struct Case {
    std::function<void()> call;
    const char* linkName;
    const char* pageType;
    // Left empty for a call that reports a display and not a user action; the loop then requires
    // that eVar 14 be absent, not merely blank.
    std::optional<std::string> action;
    bool event28;
  } cases[] = {
      {[&] { tracker.chromecastManagerDidReceiveChromecastButtonTap(manager); }, "cast button", "chromecastbutton", "cast button", false},
      {[&] { tracker.chromecastManagerDidDisplayChromecastMenu(manager); }, "zev:cast menu", "chromecastmenu", std::nullopt, false},
      {[&] { tracker.chromecastManagerDidSelectDevice(manager); }, "select receiver click", "chromecastmenu", "select receiver", true},
      {[&] { tracker.chromecastManagerDidReceivePlayButtonTap(manager); }, "play resume click", "chromecastmenu", "play resume", false},
      {[&] { tracker.chromecastManagerDidDisplayExpandedControls(manager); }, "thumbnail click", "chromecastmenu", "thumbnail", false},
      {[&] { tracker.expandedControlsDidReceiveCCOnButtonTap(); }, "cc on", "chromecastexpandedcontrols", "cc on", false},
      {[&] { tracker.expandedControlsDidReceivePauseButtonTap(); }, "pause click", "chromecastexpandedcontrols", "pause", false},
      {[] { ChromecastTracker::trackChromecastOverlayDismissedWithCTA("OK"); }, "cast introduction screen:OK",
       "chromecast introduction screen", "OK", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linkName);
    // Drops the previous case's event, so the size check below counts this call alone.
    links_.clear();
    c.call();
    // Delivery must be finished when the call returns, since nothing here waits for it. ASSERT
    // ends the whole test on a mismatch, which keeps links_[0] from being read out of an empty
    // vector.
    ASSERT_EQ(links_.size(), 1u);
    const auto& info = links_[0];
    EXPECT_EQ(info["linkName"], c.linkName);
    EXPECT_EQ(info["linkType"], "o");
    const auto& t = info["trackable"];
    EXPECT_EQ(t["contextData"]["pagetype"], c.pageType);
    // The same value has to travel as eVar 15 and prop 15. Two missing values could also compare
    // equal, so the next check asks for a non-empty string.
    EXPECT_EQ(t["eVars"]["15"], t["props"]["15"]);
    EXPECT_FALSE(t["eVars"]["15"].get<std::string>().empty());
    if (c.action) {
      EXPECT_EQ(t["eVars"]["14"], *c.action);
      EXPECT_EQ(t["props"]["14"], *c.action);
    } else {
      EXPECT_FALSE(t["eVars"].contains("14"));
    }
    EXPECT_EQ(t["events"].size(), c.event28 ? 1u : 0u);
    // Only the coach-mark calls say where the video is shown.
    EXPECT_EQ(t["contextData"].contains("displayDevice"), std::string(c.pageType) == "chromecast introduction screen");
  }
}

TEST_F(ChromecastTrackerTest, TheCoachMarkSaysWhereTheVideoIsShown) {
  media::DesktopAudioRoute::startWithout("test");
  struct Case {
    const char* route;  // the external route's name, "off" for the device's own screen
    // Going back to "off" in the third case proves that the route is read at the time of the call:
    // a value kept from "Den TV" would still say "airplay".
    const char* display;
  } cases[] = {{"off", "native"}, {"Den TV", "airplay"}, {"off", "native"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route);
    media::DesktopAudioRoute::setExternalRoute(c.route);
    links_.clear();
    ChromecastTracker::trackChromecastOverlayDismissedWithCTA("OK");
    ASSERT_EQ(links_.size(), 1u);
    EXPECT_EQ(links_[0]["trackable"]["contextData"]["displayDevice"], c.display);
  }
  media::DesktopAudioRoute::stop();
}

}  // namespace
