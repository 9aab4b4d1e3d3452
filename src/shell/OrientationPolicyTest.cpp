// Which orientations the interface may take for the screen on top.
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/BrandDeviceTest.h"

namespace {

// Asks the application delegate which orientations it allows while plain screens, told apart by
// class name, are shown, presented and dismissed. show() builds a window, gives it to the delegate
// and returns the root, over which a test can present further screens; policy() then passes that
// window to the delegate. An empty answer leaves the choice to what the bundle declares for the
// device. Advancing the clock ends a transition, so a question asked before that sees the screen
// still leaving. The masks hold one bit per orientation: 2 is portrait, 24 is 8 + 16 for both
// landscapes, 30 is all four.
constexpr unsigned long kPortrait = 2, kLandscape = 24, kAll = 30;

// A screen that answers to the class name of one of the application's screens.
class Screen : public ui::ViewController {
 public:
  explicit Screen(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

class OrientationPolicyTest : public BrandDeviceTest {
 protected:
  void SetUp() override {
    BrandDeviceTest::SetUp();
    delegate_ = std::make_shared<AppDelegate>();
    app_->setDelegate(delegate_);
  }
  void TearDown() override {
    // Lets running transitions finish while the delegate can still answer for them, then detaches
    // it before the base class takes its state down.
    advance(5);
    app_->setDelegate(nullptr);
    BrandDeviceTest::TearDown();
  }
  // The application's window with the given root, key and visible.
  std::shared_ptr<ui::ViewController> show(const std::string& rootName) {
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    // Must precede policy(): for a window that is not the delegate's own, the answer is the
    // current orientation, whatever screen is on top.
    delegate_->setWindow(window_);
    auto root = std::make_shared<Screen>(rootName);
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    return root;
  }
  std::optional<unsigned long> policy() {
    return delegate_->applicationSupportedInterfaceOrientationsForWindow(*app_, window_.get());
  }

  std::shared_ptr<ui::Application> app_ = ui::Application::sharedApplication();
  std::shared_ptr<AppDelegate> delegate_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(OrientationPolicyTest, ScreensOnTopDecide) {
  struct Case {
    const char* root;
    const char* presented;  // presented over the root, or nullptr
    bool vodPresented;      // the delegate's flag that an on-demand player is on screen
    std::optional<unsigned long> expected;
  } cases[] = {
      {"VODViewController", nullptr, false, kLandscape},
      {"GameLoaderViewController", nullptr, false, kAll},
      {"QualityViewController", nullptr, false, std::nullopt},
      {"ChromecastMenuViewController", nullptr, true, kLandscape},
      {"ChromecastMenuViewController", nullptr, false, std::nullopt},
      {"FeaturedViewController", nullptr, false, std::nullopt},
      {"FeaturedViewController", "VODViewController", false, kLandscape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " / " + (c.presented ? c.presented : "-"));
    auto root = show(c.root);
    // The delegate outlives the rows, so the flag is set in each one; left true by the fourth, it
    // would make the fifth, with the same screen, come out as landscape.
    delegate_->setIsPresentingVODViewController(c.vodPresented);
    if (c.presented) root->presentViewControllerAnimatedCompletion(std::make_shared<Screen>(c.presented), false, nullptr);
    EXPECT_EQ(policy(), c.expected);
  }
}

TEST_F(OrientationPolicyTest, AlertsFollowThePlayerOrGameThatPresentedThem) {
  for (auto [presenter, expected] : {std::pair{"GameLoaderViewController", kAll}, {"VODViewController", kLandscape}}) {
    auto root = show(presenter);
    auto alert = ui::AlertController::alertControllerWithTitleMessagePreferredStyle("t", "m", ui::AlertControllerStyle::Alert);
    root->presentViewControllerAnimatedCompletion(alert, false, nullptr);
    EXPECT_EQ(policy(), std::optional<unsigned long>(expected)) << presenter;
  }
  // The counterpart: the same alert over an ordinary screen gives no answer, so it is the
  // presenter that decides and not the alert.
  show("FeaturedViewController")
      ->presentViewControllerAnimatedCompletion(
          ui::AlertController::alertControllerWithTitleMessagePreferredStyle("t", "m", ui::AlertControllerStyle::Alert),
          false, nullptr);
  EXPECT_EQ(policy(), std::nullopt);
}

TEST_F(OrientationPolicyTest, ALeavingPlayerGivesBackPortraitOnAPhoneOnly) {
  for (bool tablet : {false, true}) {
    use(0, tablet);
    auto root = show("FeaturedViewController");
    root->presentViewControllerAnimatedCompletion(std::make_shared<Screen>("VODViewController"), false, nullptr);
    // Animated, because the state under test exists only during the animation: a phone is already
    // given 2 while a tablet still gets 24. After a second the root is on top again and the answer
    // is empty.
    root->dismissViewControllerAnimatedCompletion(true, nullptr);  // the player is on its way out
    EXPECT_EQ(policy(), std::optional<unsigned long>(tablet ? kLandscape : kPortrait)) << tablet;
    advance(1);
    EXPECT_EQ(policy(), std::nullopt);
  }
}

TEST_F(OrientationPolicyTest, ThePlayerTurnsTheWindowToLandscapeAndBack) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    use(0, tablet);
    auto app = ui::Application::sharedApplication();
    app->setDelegate(delegate_);
    auto root = show("FeaturedViewController");
    ui::Size portrait = window_->bounds().size;
    auto player = std::make_shared<Screen>("VODViewController");
    root->presentViewControllerAnimatedCompletion(player, true, nullptr);
    EXPECT_EQ(app->statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
    // The window turns as the presentation begins, with its sides swapped, so 375 x 667 would
    // become 667 x 375. The player's frame is compared only once the animation is over.
    EXPECT_EQ(window_->bounds().size, (ui::Size{portrait.height, portrait.width}));
    advance(1);
    EXPECT_EQ(player->view()->frame(), window_->bounds());
    root->dismissViewControllerAnimatedCompletion(true, nullptr);
    // A phone turns back as the player starts to leave, a tablet once it has gone.
    EXPECT_EQ(ui::isLandscape(app->statusBarOrientation()), tablet);
    advance(1);
    EXPECT_EQ(app->statusBarOrientation(), ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(window_->bounds().size, portrait);
    EXPECT_EQ(root->view()->frame().size, portrait);
    app->setDelegate(nullptr);
  }
}

TEST_F(OrientationPolicyTest, OtherScreensTakeWhatTheBundleDeclaresPerDevice) {
  for (bool tablet : {false, true}) {
    use(1, tablet);
    show("FeaturedViewController");
    EXPECT_EQ(app_->allowedOrientations(), tablet ? kAll : kPortrait) << tablet;
  }
}

TEST_F(OrientationPolicyTest, AnotherWindowKeepsTheCurrentOrientation) {
  // By itself the player in the delegate's own window would give 24, yet the other window gets 2.
  show("VODViewController");
  auto other = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  EXPECT_EQ(delegate_->applicationSupportedInterfaceOrientationsForWindow(*app_, other.get()),
            std::optional<unsigned long>(kPortrait));
}

}  // namespace
