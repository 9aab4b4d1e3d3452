// The provider-support check before a screen opens.
#include "signin/Authentication.h"

#include "config/AppSettings.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "shell/UniversalAlert.h"
#include "testing/ZelvorTest.h"

namespace {

// Puts a plain root controller into a visible window, so that the screens and alerts under test
// have somewhere to be presented.
class AuthenticationTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    // A test may end with its alert still up, as the "Close" one below does. The first button is
    // "Cancel" or "Close", so tapping it runs no sign-in action.
    if (auto alert = UniversalAlert::visibleAlert()) alert->tapAction(alert->actions()[0]);
    // Gives the alert time to close before the root dismisses its own screen and the window is
    // released.
    advance(1);
    root_->dismissViewControllerAnimatedCompletion(false, nullptr);
    window_.reset();
    root_.reset();
    ZelvorTest::TearDown();
  }
  void markUnsupported(bool v) {
    // Both settings are written on each call, so a test does not depend on what an earlier one
    // left in them.
    AppSettings::setVideoSubscriberAccessStatus(3);
    AppSettings::setTvProviderUnsupported(v);
  }
  std::vector<std::string> titles(const std::shared_ptr<ui::AlertController>& alert) {
    std::vector<std::string> out;
    for (const auto& a : alert->actions()) out.push_back(a->title());
    return out;
  }
  std::shared_ptr<ui::ViewController> root_ = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::Window> window_ = ui::Window::initWithFrame({0, 0, 375, 667});
};

TEST_F(AuthenticationTest, SupportedProviderOpensAtOnce) {
  markUnsupported(false);
  auto screen = std::make_shared<ui::ViewController>();
  Authentication::checkProviderAndPresentViewController(root_, screen);
  // Checked without advancing the clock: for a supported provider the action runs inside the call
  // itself.
  EXPECT_EQ(root_->presentedViewController(), screen);
  EXPECT_FALSE(UniversalAlert::visibleAlert());
}

TEST_F(AuthenticationTest, UnsupportedProviderAsksFirst) {
  markUnsupported(true);
  auto screen = std::make_shared<ui::ViewController>();
  Authentication::checkProviderAndPresentViewController(root_, screen);
  auto alert = UniversalAlert::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("MVPD Not Supported"));
  std::string message = alert->message().value_or("");
  // Searching backwards from position 0 can match only at the very start. The text is checked in
  // two halves because the brand name between them comes from the bundle.
  EXPECT_EQ(message.rfind("Sorry, you are signed into a TV provider that ", 0), 0u);
  EXPECT_NE(message.find(" does not currently support.\n\nIf you have another TV provider, please sign in now."),
            std::string::npos);
  EXPECT_EQ(titles(alert), (std::vector<std::string>{"Cancel", "Sign In"}));
  // Index 1 is "Sign In", which runs the stored closure and so presents the screen that was held
  // back.
  alert->tapAction(alert->actions()[1]);
  advance(1);
  EXPECT_EQ(root_->presentedViewController(), screen);

  // Without an action there is only "Close".
  root_->dismissViewControllerAnimatedCompletion(false, nullptr);
  // A null action selects the branch with a single button.
  Authentication::presentMvpdNotSupportedAlertWithSignInAction(root_, nullptr);
  auto closeOnly = UniversalAlert::visibleAlert();
  ASSERT_TRUE(closeOnly);
  EXPECT_EQ(titles(closeOnly), (std::vector<std::string>{"Close"}));
}

}  // namespace
