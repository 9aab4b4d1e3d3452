// The cast button following the cast state, the error and the menu's visibility; the manager pinning it into
// its container and opening the menu (a navigation with Done on a phone, a popover on a tablet); the coach
// mark's hole and its OK.
#include "cast/ui/ChromecastButton.h"
#include "cast/ui/ChromecastManager.h"
#include "cast/ui/ChromecastOverlayView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include "shell/BrandDeviceTest.h"

namespace {

// Makes an opaque white bitmap one row high with 4 bytes per pixel: width 3 gives a stride of 12
// and 12 bytes. The tests compare shared pointers, so two images of the same width still count as
// different.
std::shared_ptr<ui::Image> image(int width) {
  auto bitmap = std::make_shared<platform::Bitmap>();
  bitmap->width = width;
  bitmap->height = 1;
  bitmap->stride = width * 4;
  bitmap->pixels.assign(size_t(width) * 4, 0xff);
  return std::make_shared<ui::Image>(bitmap, 1);
}

// Goes through the notification and not the setter, so that the button's own observer is tested as
// well.
void postState(ChromecastConnectionState s) {
  postChromecastNotification(kChromecastDidChangeStateNotification, {{{kChromecastState, s}}});
}

// Gives each test a phone-sized setup and a fresh button with images of its own, so an expected
// image can be told apart by its pointer and no bundled picture is needed.
class ChromecastButtonTest : public BrandDeviceTest {
 protected:
  void SetUp() override {
    BrandDeviceTest::SetUp();
    use(0, false);
    on_ = image(1);
    off_ = image(2);
    frames_ = {image(3), image(4), image(5), image(4)};
    button_ = ChromecastButton::initWithOnImageOffImageConnectingImages(on_, off_, frames_);
  }
  std::shared_ptr<ui::Image> on_, off_;
  std::vector<std::shared_ptr<ui::Image>> frames_;
  std::shared_ptr<ChromecastButton> button_;
};

// Runs one button through all five states in turn, so each row also checks that nothing is left
// over from the row before.
TEST_F(ChromecastButtonTest, EachStateHasItsVisibilityImageAndAnimation) {
  EXPECT_TRUE(button_->isHidden()) << "a new button waits for a receiver";
  struct Case {
    ChromecastConnectionState state;
    bool hidden, on, animating;
  };
  // The states are written as plain numbers, which pins their values too: 0 connected, 1
  // connecting, 2 casting, 3 disconnected, 4 no devices. Casting follows connecting, so its row
  // also proves that the animation stops.
  for (auto c : {Case{0, false, true, false}, Case{1, false, false, true}, Case{2, false, true, false},
                 Case{3, false, false, false}, Case{4, true, false, false}}) {
    postState(c.state);
    EXPECT_EQ(button_->chromecastState(), c.state);
    EXPECT_EQ(button_->isHidden(), c.hidden) << c.state;
    EXPECT_EQ(button_->imageForState(ui::ControlStateNormal), c.on ? on_ : off_) << c.state;
    EXPECT_EQ(button_->imageView()->isAnimating(), c.animating) << c.state;
  }
  // The loop ended in a state without animation, so connecting is entered again before the frames
  // and the cycle time are checked.
  postState(1);
  EXPECT_EQ(button_->imageView()->animationImages(), frames_);
  EXPECT_DOUBLE_EQ(button_->imageView()->animationDuration(), 2);
  postState(0);
  EXPECT_FALSE(button_->imageView()->isAnimating()) << "connected stops the connecting animation";
  EXPECT_EQ(button_->imageForState(ui::ControlStateNormal), on_);
}

TEST_F(ChromecastButtonTest, AnErrorShowsNotConnectedUntilTheNextState) {
  // Starts from casting, where the on image shows, so that the change to the off image can only
  // come from the error.
  postState(2);
  // The payload is empty because the button reacts to the error itself and reads nothing from it.
  postChromecastNotification(kChromecastErrorDetectedNotification, {});
  EXPECT_EQ(button_->chromecastState(), ChromecastConnectionStateDisconnected);
  EXPECT_FALSE(button_->isHidden());
  EXPECT_EQ(button_->imageForState(ui::ControlStateNormal), off_);
  postState(0);
  EXPECT_EQ(button_->imageForState(ui::ControlStateNormal), on_);
}

TEST_F(ChromecastButtonTest, TheMenuVisibilityReachesTheOwnerWhenItListens) {
  auto post = [](bool visible) {
    platform::NotificationCenter::defaultCenter()->post(kChromecastMenuDidChangeVisibility, nullptr,
                                                        platform::Value{{"visible", visible}});
  };
  post(true);  // no callback yet: nothing to call
  std::vector<bool> seen;
  button_->setVisibilityChangeBlock([&](bool v) { seen.push_back(v); });
  post(true);
  post(false);
  // Two entries and not three: the post made before the callback was set is neither stored nor
  // delivered later.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(ChromecastButtonTest, TheManagerPinsAHiddenButtonIntoTheContainerAndIgnoresTapsWithoutReceiver) {
  // The container sits at 10, 20 inside the root. The button's frame is in the container's
  // coordinates, so it is expected at 0, 0 with the full 50 by 82.
  auto container = std::make_shared<ui::View>(ui::Rect(10, 20, 50, 82));
  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));
  root->addSubview(container);
  auto vc = std::make_shared<ui::ViewController>();
  auto manager = ChromecastManager::sharedInstance();
  bool told = false;
  auto button = manager->addButtonInViewRootViewControllerMenuDataSourceVisibilityBlock(container, vc, {},
                                                                                        [&](bool) { told = true; });
  ASSERT_TRUE(button);
  root->layoutIfNeeded();
  EXPECT_EQ(button->superview(), container);
  EXPECT_EQ(button->frame(), ui::Rect(0, 0, 50, 82)) << "the container decides the button's size";
  EXPECT_TRUE(button->isHidden()) << "no service, no receiver";
  EXPECT_EQ(button->parentViewController(), vc);
  // Sends the tap event straight to the button although it is hidden, so it is not a touch missing
  // its target that keeps the menu closed.
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(manager->isDiplayingChromecastMenu());
  EXPECT_FALSE(vc->presentedViewController());
  EXPECT_FALSE(told);
}

// Adds nothing to its base. It only gives the coach mark tests a suite name of their own.
class ChromecastOverlayViewTest : public BrandDeviceTest {};

TEST_F(ChromecastOverlayViewTest, TheHoleIsACircleOfTheSmallerSideCentredOnTheButton) {
  struct Case {
    ui::Rect frame;
    ui::Point inside, outside;  // a point in the hole, one just beyond it
  };
  // The first frame has its centre at 140, 220 and a smaller side of 40, so the radius is 20 and a
  // point 21 to the right is dimmed. The second has its centre at 35, 51 and a radius of 25, so 26
  // below is dimmed. Both outer points still lie within the button's frame, which proves the hole
  // is a circle and not the frame itself.
  for (auto c : {Case{ui::Rect(100, 200, 80, 40), {140, 220}, {140 + 21, 220}},
                 Case{ui::Rect(10, 10, 50, 82), {35, 51}, {35, 51 + 26}}}) {
    for (bool tablet : {false, true}) {
      use(0, tablet);
      auto overlay = ChromecastOverlayView::initWithButtonFrame(c.frame);
      overlay->setFrame(ui::Rect(0, 0, 768, 1024));
      overlay->layoutIfNeeded();
      auto layer = overlay->backgroundLayer();
      ASSERT_TRUE(layer);
      // With the even-odd rule a point enclosed by both the outer shape and the circle counts as
      // not filled, and that is what cuts the hole.
      EXPECT_EQ(layer->fillRule(), ui::FillRule::EvenOdd);
      EXPECT_DOUBLE_EQ(layer->opacity(), 0.85);
      EXPECT_FALSE(layer->path().containsPoint(c.inside)) << "the button shows through";
      EXPECT_TRUE(layer->path().containsPoint(c.outside));
      // A point near the bottom left of the 768 by 1024 overlay, far from either button, shows
      // that the dimming covers the whole area.
      EXPECT_TRUE(layer->path().containsPoint({5, 1000}));
      // Every layout pass replaces the layer; there is only ever one.
      overlay->setNeedsLayout();
      overlay->layoutIfNeeded();
      EXPECT_EQ(overlay->overlayView()->layer()->sublayers().size(), 1u);
      EXPECT_EQ(overlay->chromecastOverlayLabel()->text(), "Touch to cast videos\nto your TV");
      EXPECT_EQ(overlay->okButton()->currentTitle(), "OK");
    }
  }
  // With a side of 0 the circle has no area, so even its centre at 40, 40 must be dimmed.
  auto flat = ChromecastOverlayView::initWithButtonFrame(ui::Rect(40, 40, 0, 0));
  flat->setFrame(ui::Rect(0, 0, 320, 480));
  flat->layoutIfNeeded();
  EXPECT_TRUE(flat->backgroundLayer()->path().containsPoint({40, 40})) << "no hole: all dimmed";
}

// Counts the calls, so that a tap reported twice would fail the test as well as one not reported.
struct OverlayDelegate : ChromecastOverlayViewDelegate {
  int taps = 0;
  void chromecastOverlayViewDidTapOkButton(ChromecastOverlayView&, ui::Button&) override { ++taps; }
};

TEST_F(ChromecastOverlayViewTest, OkAlwaysRemovesTheCoachMarkAndTellsTheDelegateWhenThereIsOne) {
  use(0, false);
  auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));
  auto delegate = std::make_shared<OverlayDelegate>();
  auto withDelegate = ChromecastOverlayView::initWithButtonFrame(ui::Rect(0, 0, 50, 50));
  withDelegate->setDelegate(delegate);
  // The overlay needs a parent first. Without one, the check for a missing superview after the tap
  // would pass even if OK removed nothing.
  host->addSubview(withDelegate);
  withDelegate->okButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(delegate->taps, 1);
  EXPECT_FALSE(withDelegate->superview());

  // Without a delegate the full-screen layer would otherwise stay and block every touch.
  auto orphan = ChromecastOverlayView::initWithButtonFrame(ui::Rect(0, 0, 50, 50));
  host->addSubview(orphan);
  orphan->okButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(orphan->superview());
}

}  // namespace

namespace {

class ChromecastButtonMenuTest : public BrandDeviceTest {};

// Both device kinds run through the same steps and part only where the presented controller is
// examined. The phone pass also closes the menu with Done.
TEST_F(ChromecastButtonMenuTest, ATapOpensTheMenuAsANavigationOnAPhoneAndAPopoverOnATablet) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    use(0, tablet);
    // Switches off the DNS-SD search, so the test does not depend on receivers in the network
    // around it. The state is supplied by hand below.
    ChromecastClientOptions::shared().scanner.dnsSd = false;
    auto manager = ChromecastManager::sharedInstance();
    manager->setupManager();
    auto service = manager->chromecastService();
    // Disconnected means that a receiver is known but not in use. This brings the button out of
    // hiding; with no devices it would stay hidden and the tap would open nothing.
    service->connectionControllerDidChangeConnectionState(*service->connectionController(),
                                                          ChromecastConnectionStateDisconnected);
    auto window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto holder = std::make_shared<ui::View>(ui::Rect(300, 0, 54, 50));
    root->view()->addSubview(holder);
    auto dataSource = std::make_shared<ChromecastMenuDataSource>();
    auto button = manager->addButtonInViewRootViewControllerMenuDataSourceVisibilityBlock(holder, root, dataSource, nullptr);
    window->layoutIfNeeded();
    EXPECT_FALSE(button->isHidden());

    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    auto shown = root->presentedViewController();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(manager->isDiplayingChromecastMenu());
    std::shared_ptr<ChromecastMenuViewController> menu;
    if (tablet) {
      // The cast gives null if the menu arrives wrapped in a navigation controller, so it checks
      // the kind of presentation and not only that something is shown.
      menu = std::dynamic_pointer_cast<ChromecastMenuViewController>(shown);
      ASSERT_TRUE(menu) << "the controller itself, as a popover";
      EXPECT_EQ(menu->view()->frame().width(), 320);
    } else {
      auto nav = std::dynamic_pointer_cast<ui::NavigationController>(shown);
      ASSERT_TRUE(nav) << "wrapped in a navigation";
      // On a phone the menu is one level down, as the top controller of the navigation.
      menu = std::dynamic_pointer_cast<ChromecastMenuViewController>(nav->topViewController());
      ASSERT_TRUE(menu);
      auto done = nav->navigationBar()->rightButton();
      ASSERT_TRUE(done);
      EXPECT_EQ(done->currentTitle(), "Done");
      done->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
      advance(1);
      EXPECT_FALSE(root->presentedViewController());
      EXPECT_FALSE(manager->isDiplayingChromecastMenu());
      // Done has just closed the menu, so it is opened again. Otherwise the dismissal below would
      // have nothing to close on a phone and the last checks would prove nothing.
      button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
      advance(1);
    }
    // The manager closes it (as on a receiver chosen).
    manager->dismissChromecastMenu();
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(manager->isDiplayingChromecastMenu());
  }
}

}  // namespace
