// Volume-button capture: presses reported against the held volume (0.95 at full, 0.05 at silence), the
// volume put back, a second press within 0.1 s unseen, one capture however often it is asked, a fresh
// volume after a return from the background, and no observation left by a release during the pause.

#include "live/VolumeChangeController.h"
#include "platform/media/AudioSession.h"
#include "shell/AppDelegate.h"
#include "testing/ZelvorTest.h"

namespace {

class Presses : public VolumeChangeControllerDelegate {
 public:
  void didChangeVolumeUp() override { got += "U"; }
  void didChangeVolumeDown() override { got += "D"; }
  std::string got;
};

class VolumeChangeControllerTest : public ZelvorTest {
 protected:
  std::shared_ptr<media::AudioSession> session;
  void SetUp() override {
    ZelvorTest::SetUp();
    session = media::AudioSession::sharedInstance();
  }
  std::shared_ptr<Presses> presses = std::make_shared<Presses>();
  std::shared_ptr<VolumeChangeController> capture() {
    auto c = std::make_shared<VolumeChangeController>();
    c->setDelegate(presses);
    c->captureVolumeButtons();
    return c;
  }
  void post(const char* name) { platform::NotificationCenter::defaultCenter()->post(name, nullptr, platform::Value()); }
  size_t observers() { return session->observerCountForKeyPath("outputVolume"); }
};

}  // namespace

TEST_F(VolumeChangeControllerTest, PressesAreReportedAgainstTheHeldVolumeWhichIsPutBack) {
  struct Case {
    float start, press;
    float held;
    const char* reported;
    float after;
  };
  const Case cases[] = {
      {1.0f, 0.9f, 0.95f, "D", 0.95f},  // full volume holds 0.95: down is reported and 0.95 set
      {1.0f, 1.0f, 0.95f, "", 1.0f},    // up at full changes nothing, so nothing is seen
      {0.0f, 0.1f, 0.05f, "U", 0.05f},  // silence holds 0.05
      {0.5f, 0.5625f, 0.5f, "U", 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    presses->got.clear();
    session->setOutputVolume(c.start);
    auto controller = capture();
    EXPECT_FLOAT_EQ(controller->initialVolume(), c.held);
    session->setOutputVolume(c.press);
    EXPECT_EQ(presses->got, c.reported);
    EXPECT_FLOAT_EQ(session->outputVolume(), c.after);
    advance(0.2);
    controller->releaseVolumeButtons();
  }
}

TEST_F(VolumeChangeControllerTest, ASecondPressWithinTheReenableDelayIsNotSeen) {
  session->setOutputVolume(0.5f);
  auto controller = capture();
  session->setOutputVolume(0.6f);
  session->setOutputVolume(0.7f);
  EXPECT_EQ(presses->got, "U");
  advance(0.1);
  session->setOutputVolume(0.4f);
  EXPECT_EQ(presses->got, "UD");
}

TEST_F(VolumeChangeControllerTest, CapturingTwiceMakesOneViewAndOneObservation) {
  auto controller = capture();
  auto view = controller->volumeView();
  controller->captureVolumeButtons();
  EXPECT_EQ(controller->volumeView(), view);
  EXPECT_EQ(observers(), 1u);
}

TEST_F(VolumeChangeControllerTest, AReleaseDuringThePauseLeavesNoObservation) {
  session->setOutputVolume(0.5f);
  auto controller = capture();
  session->setOutputVolume(0.6f);  // the observation is off until the re-enable
  controller->releaseVolumeButtons();
  advance(1);
  EXPECT_EQ(observers(), 0u);
  session->setOutputVolume(0.3f);
  EXPECT_EQ(presses->got, "U");
}

TEST_F(VolumeChangeControllerTest, BackgroundAndBackResumesWithTheVolumeReadAnew) {
  session->setOutputVolume(0.5f);
  auto controller = capture();
  post(kAppWillResignActive);
  EXPECT_FALSE(controller->capturedVolumeButtons());
  EXPECT_EQ(observers(), 0u);
  session->setOutputVolume(0.2f);
  post(kAppDidBecomeActive);
  EXPECT_TRUE(controller->capturedVolumeButtons());
  EXPECT_FLOAT_EQ(controller->initialVolume(), 0.2f);
  session->setOutputVolume(0.1f);
  EXPECT_EQ(presses->got, "D");
  controller.reset();
  EXPECT_EQ(observers(), 0u);
}
