// Volume-button capture: presses reported against the held volume (0.95 at full, 0.05 at silence), the
// volume put back, a second press within 0.1 s unseen, one capture however often it is asked, a fresh
// volume after a return from the background, and no observation left by a release during the pause; the
// device's volume keys pressed through the window, as the program connects them.

#include "live/VolumeChangeController.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Window.h"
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
  // A shown window and the volume keys connected, as the program has them.
  std::shared_ptr<ui::Window> window;
  void connectKeys() {
    window = ui::Window::initWithFrame(ui::Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    media::AudioSession::connectVolumeKeys();
  }
  bool press(ui::KeyCode key) { return ui::EventInjector(window).pressKey(ui::KeyPress::key(key)); }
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

TEST_F(VolumeChangeControllerTest, VolumeKeysThroughTheWindowAreReportedAndTheVolumeIsPutBack) {
  connectKeys();
  using ui::KeyCode;
  struct Case {
    float start;
    KeyCode key;
    const char* reported;
    float after;
    const char* afterADownPress;  // all reports once a press down follows the re-enable
  };
  const Case cases[] = {
      {1.0f, KeyCode::VolumeDown, "D", 0.95f, "DD"},  // full volume holds 0.95
      {1.0f, KeyCode::VolumeUp, "", 1.0f, "D"},       // already at the top: the volume does not move
      {0.0f, KeyCode::VolumeUp, "U", 0.05f, "UD"},    // silence holds 0.05
      {0.0f, KeyCode::VolumeDown, "", 0.0f, ""},
      {0.5f, KeyCode::VolumeUp, "U", 0.5f, "UD"},
      {0.5f, KeyCode::VolumeDown, "D", 0.5f, "DD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + (c.key == KeyCode::VolumeUp ? " up" : " down"));
    presses->got.clear();
    session->setOutputVolume(c.start);
    auto controller = capture();
    EXPECT_TRUE(press(c.key));
    EXPECT_EQ(presses->got, c.reported);
    EXPECT_FLOAT_EQ(session->outputVolume(), c.after);
    // Once the observation is back (0.1 s on the loop's clock) the next press is seen too.
    advance(VolumeChangeController::kReenableDelay);
    EXPECT_TRUE(press(KeyCode::VolumeDown));
    EXPECT_EQ(presses->got, c.afterADownPress);
    controller->releaseVolumeButtons();
  }
}

TEST_F(VolumeChangeControllerTest, VolumeKeysWhilePausedMoveTheVolumeUnreported) {
  connectKeys();
  session->setOutputVolume(0.5f);
  auto controller = capture();
  post(kAppWillResignActive);
  press(ui::KeyCode::VolumeUp);
  press(ui::KeyCode::VolumeUp);
  EXPECT_EQ(presses->got, "");
  EXPECT_FLOAT_EQ(session->outputVolume(), 0.5f + 2 * media::AudioSession::kVolumeStep);  // nothing holds it
  post(kAppDidBecomeActive);
  EXPECT_FLOAT_EQ(controller->initialVolume(), 0.625f);
  press(ui::KeyCode::VolumeDown);
  EXPECT_EQ(presses->got, "D");
  EXPECT_FLOAT_EQ(session->outputVolume(), 0.625f);
}

TEST_F(VolumeChangeControllerTest, VolumeKeysStepTheOutputVolumeWithinItsBoundsAndIgnoreInteractionLocks) {
  connectKeys();
  // Hardware buttons are not touches: ignored interaction does not stop them.
  ui::Application::sharedApplication()->beginIgnoringInteractionEvents();
  session->setOutputVolume(0.9f);
  press(ui::KeyCode::VolumeUp);
  EXPECT_FLOAT_EQ(session->outputVolume(), 0.9625f);
  press(ui::KeyCode::VolumeUp);
  EXPECT_FLOAT_EQ(session->outputVolume(), 1.0f);
  ui::Application::sharedApplication()->endIgnoringInteractionEvents();
  session->setOutputVolume(0.05f);
  press(ui::KeyCode::VolumeDown);
  EXPECT_FLOAT_EQ(session->outputVolume(), 0.0f);
}
