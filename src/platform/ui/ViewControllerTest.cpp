/*
 * Drives real windows and controllers through root display, modal presentation, navigation, child
 * containment, rotation, popovers and sheets, and checks the order of callbacks and the resulting
 * frames. Recording controllers write into one log held by the fixture, and take() hands that log
 * over and empties it, so an expectation covers just what happened since the previous take().
 * Unanimated transitions are checked as soon as the call returns. Animated ones are checked twice,
 * before and after advance() moves the clock past their duration. Tests that depend on the device
 * choose its profile before they make their own window.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

using namespace ui;

namespace {

// Records every callback as "name:event".
class Recording : public ViewController {
 public:
  // Keeps a reference to the caller's log, so the log has to outlive the controller; several
  // controllers share one log, which is what lets a test see how their callbacks interleave.
  Recording(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void viewDidLoad() override { log_.push_back(name_ + ":load"); }
  void viewWillAppear(bool) override { log_.push_back(name_ + ":willAppear"); }
  void viewDidAppear(bool) override { log_.push_back(name_ + ":didAppear"); }
  void viewWillDisappear(bool) override { log_.push_back(name_ + ":willDisappear"); }
  void viewDidDisappear(bool) override { log_.push_back(name_ + ":didDisappear"); }
  void willMoveToParentViewController(ViewController* p) override {
    // A null parent means the controller is leaving its container, so it is logged as a separate
    // event; otherwise arrivals and departures would look alike in the expected lists.
    log_.push_back(name_ + (p ? ":willMoveTo" : ":willMoveToNull"));
  }
  void didMoveToParentViewController(ViewController* p) override {
    log_.push_back(name_ + (p ? ":didMoveTo" : ":didMoveToNull"));
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class ViewControllerTest : public ZelvorTest {
 protected:
  // Declared before the window so that it is destroyed after it: a controller that the window
  // still holds at teardown can then log through its reference.
  std::vector<std::string> log;
  // The size is fixed because later frame checks are computed from it, such as a content height of
  // 667 - 64 = 603 under the navigation bar.
  std::shared_ptr<Window> window = Window::initWithFrame(Rect(0, 0, 375, 667));
  std::shared_ptr<Recording> make(const std::string& name) { return std::make_shared<Recording>(name, log); }
  // std::exchange returns the old entries and leaves an empty log in one step. A bare take() drops
  // the callbacks of the setup, so the next expectation starts clean.
  std::vector<std::string> take() { return std::exchange(log, {}); }
  using L = std::vector<std::string>;
};

TEST_F(ViewControllerTest, RootControllerAppearsWithTheWindow) {
  auto a = make("A");
  window->setRootViewController(a);
  // Setting the root loads its view at once, but the appearance callbacks wait until the window is
  // shown.
  EXPECT_EQ(take(), (L{"A:load"}));
  window->makeKeyAndVisible();
  EXPECT_EQ(take(), (L{"A:willAppear", "A:didAppear"}));
  EXPECT_EQ(a->view()->frame(), window->bounds());
  EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(ViewControllerTest, PresentAndDismissInOrderAnimatedAndNot) {
  auto a = make("A");
  window->setRootViewController(a);
  window->makeKeyAndVisible();
  take();
  // A stays the root through both passes while B is new in each, so the animated pass also shows
  // that the first dismissal left A able to present again.
  for (bool animated : {false, true}) {
    SCOPED_TRACE(animated ? "animated" : "not animated");
    auto b = make("B");
    bool presentedDone = false;
    a->presentViewControllerAnimatedCompletion(b, animated, [&] { presentedDone = true; });
    // Links are set at once, so the presented controller is the visible one straight away.
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);
    EXPECT_EQ(window->visibleViewController(), b);
    // An unanimated presentation has already finished when the call returns, so the flag is down
    // again by now; it is still up only while an animated one is running.
    EXPECT_EQ(b->isBeingPresented(), animated);
    if (animated) {
      EXPECT_EQ(take(), (L{"B:load", "A:willDisappear", "B:willAppear"}));
      EXPECT_FALSE(presentedDone);
      // The extra 0.01 s puts the clock clearly past the 0.3 s transition, so the result does not
      // hang on how the end time is rounded or compared.
      advance(ViewController::kTransitionDuration + 0.01);
      EXPECT_EQ(take(), (L{"A:didDisappear", "B:didAppear"}));
    } else {
      EXPECT_EQ(take(), (L{"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear"}));
    }
    EXPECT_TRUE(presentedDone);
    EXPECT_FALSE(b->isBeingPresented());
    EXPECT_EQ(b->view()->superview(), window);

    // A second presentation from the same chain is refused while B is up.
    auto c = make("C");
    bool cDone = false;
    // Refusal has two visible signs: the completion does not run, even though the call is
    // unanimated, and A's link still points at B. The take() below drops whatever the refused call
    // may have logged.
    a->presentViewControllerAnimatedCompletion(c, false, [&] { cDone = true; });
    EXPECT_FALSE(cDone);
    EXPECT_EQ(a->presentedViewController(), b);
    take();

    bool dismissed = false;
    // B presents nothing itself, so calling this on B ends B's own presentation. Other tests call
    // it on the presenter, which reaches the same dismissal from the other side.
    b->dismissViewControllerAnimatedCompletion(animated, [&] { dismissed = true; });
    if (animated) {
      EXPECT_TRUE(b->isBeingDismissed());
      EXPECT_EQ(take(), (L{"B:willDisappear", "A:willAppear"}));
      advance(ViewController::kTransitionDuration + 0.01);
      EXPECT_EQ(take(), (L{"B:didDisappear", "A:didAppear"}));
    } else {
      EXPECT_EQ(take(), (L{"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}));
    }
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(b->view()->superview(), nullptr);
  }
}

TEST_F(ViewControllerTest, OverFullScreenKeepsThePresenterOnScreen) {
  auto a = make("A");
  window->setRootViewController(a);
  window->makeKeyAndVisible();
  take();
  auto b = make("B");
  b->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
  a->presentViewControllerAnimatedCompletion(b, false, nullptr);
  // This style leaves the presenter's view showing, so A gets no callbacks here, nor when B goes.
  // With the default full screen style A would be told to disappear and later to appear.
  EXPECT_EQ(take(), (L{"B:load", "B:willAppear", "B:didAppear"}));
  a->dismissViewControllerAnimatedCompletion(false, nullptr);
  EXPECT_EQ(take(), (L{"B:willDisappear", "B:didDisappear"}));
}

// Allows only the orientations given.
class Oriented : public ViewController {
 public:
  explicit Oriented(unsigned long mask) : mask_(mask) {}
  unsigned long supportedInterfaceOrientations() const override { return mask_; }

 private:
  unsigned long mask_;
};

// Leaves the choice to the controllers (the bundle of the tests allows portrait only on a phone).
class AnyOrientation : public ApplicationDelegate {
 public:
  std::optional<unsigned long> applicationSupportedInterfaceOrientationsForWindow(Application&, Window*) override {
    return InterfaceOrientationMaskAll;
  }
};

TEST_F(ViewControllerTest, AFullScreenControllerTurnsTheWindowToItsOrientationAndBackWhenItGoes) {
  // The phone cases need this delegate: under the bundle's portrait-only rule the player's
  // landscape mask would have no orientation in common with what the application allows.
  Application::sharedApplication()->setDelegate(std::make_shared<AnyOrientation>());
  struct Case {
    const char* device;
    bool animated;
  } cases[] = {{"phone", false}, {"phone", true}, {"tablet", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.device) + (c.animated ? " animated" : ""));
    // Has to come before the screen size is read and the window is made, so that both belong to
    // the device of this case.
    Device::useProfile(DeviceProfile::named(c.device), InterfaceOrientation::Portrait);
    // Both sizes are copied before anything turns, so the later checks compare with fixed values.
    // A 375 x 667 screen, for example, gives a landscape size of 667 x 375.
    Size portrait = Screen::mainScreen()->bounds().size, landscape{portrait.height, portrait.width};
    auto window = std::make_shared<Window>();
    auto root = make("A");
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    auto player = std::make_shared<Oriented>(InterfaceOrientationMaskLandscape);
    root->presentViewControllerAnimatedCompletion(player, c.animated, nullptr);
    // One second outlasts the 0.3 s transition, so the same checks serve the animated and the
    // unanimated cases.
    advance(1);
    EXPECT_EQ(Application::sharedApplication()->statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(window->bounds().size, landscape);
    EXPECT_EQ(player->view()->frame(), Rect({0, 0}, landscape));
    // The covered root is resized with the window too, so it already fits if the window is still
    // turned when it shows again.
    EXPECT_EQ(root->view()->frame(), Rect({0, 0}, landscape));

    // A sheet that keeps the screen under it visible does not turn it.
    auto sheet = std::make_shared<Oriented>(InterfaceOrientationMaskPortrait);
    sheet->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    player->presentViewControllerAnimatedCompletion(sheet, c.animated, nullptr);
    advance(1);
    EXPECT_EQ(window->bounds().size, landscape);
    sheet->dismissViewControllerAnimatedCompletion(c.animated, nullptr);
    advance(1);

    player->dismissViewControllerAnimatedCompletion(c.animated, nullptr);
    advance(1);
    // The root's inherited mask allows landscape as well, so its own limits do not force this turn
    // back; the window returns to portrait because that is how the device is held.
    EXPECT_EQ(Application::sharedApplication()->statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window->bounds().size, portrait);
    EXPECT_EQ(root->view()->frame(), Rect({0, 0}, portrait));
  }
}

TEST_F(ViewControllerTest, AControllerThatAllowsTheOrientationShownLeavesItAndTheHeldOneComesBack) {
  Application::sharedApplication()->setDelegate(std::make_shared<AnyOrientation>());
  auto window = std::make_shared<Window>();
  auto root = make("A");
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  Device::currentDevice()->setOrientation(DeviceOrientation::LandscapeLeft);  // the interface turns right
  // An assertion rather than an expectation, because the rest of the test means nothing unless the
  // window starts out on its side.
  ASSERT_EQ(window->bounds().size, (Size{667, 375}));
  // This mask includes the landscape being shown, so presenting leaves the window at 667 x 375.
  // The portrait-only controller further down excludes it and turns the window to 375 x 667.
  auto any = std::make_shared<Oriented>(InterfaceOrientationMaskAllButUpsideDown);
  root->presentViewControllerAnimatedCompletion(any, false, nullptr);
  EXPECT_EQ(window->bounds().size, (Size{667, 375}));
  any->dismissViewControllerAnimatedCompletion(false, nullptr);
  auto upright = std::make_shared<Oriented>(InterfaceOrientationMaskPortrait);
  root->presentViewControllerAnimatedCompletion(upright, false, nullptr);
  EXPECT_EQ(window->bounds().size, (Size{375, 667}));
  upright->dismissViewControllerAnimatedCompletion(false, nullptr);
  // The device is still held on its side.
  EXPECT_EQ(window->bounds().size, (Size{667, 375}));
  EXPECT_EQ(Application::sharedApplication()->statusBarOrientation(), InterfaceOrientation::LandscapeRight);
}

TEST_F(ViewControllerTest, PushAndPopInOrder) {
  auto root = make("R");
  auto nav = NavigationController::initWithRootViewController(root);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // The root joins the navigation controller when that is created, but its view loads only once
  // the navigation controller is put on show, hence both move events before the load.
  EXPECT_EQ(take(), (L{"R:willMoveTo", "R:didMoveTo", "R:load", "R:willAppear", "R:didAppear"}));

  auto p = make("P");
  nav->pushViewControllerAnimated(p, true);
  // P learns of the coming move before its view is loaded, and R is told it will leave before P's
  // load. P:didMoveTo is missing here because a push completes the move only after its animation,
  // following P:didAppear.
  EXPECT_EQ(take(), (L{"P:willMoveTo", "R:willDisappear", "P:load", "P:willAppear"}));
  EXPECT_EQ(nav->topViewController(), p);
  EXPECT_EQ(p->navigationController(), nav);
  advance(NavigationController::kPushDuration + 0.01);
  EXPECT_EQ(take(), (L{"R:didDisappear", "P:didAppear", "P:didMoveTo"}));
  // R stays in the stack but its view leaves the hierarchy once the push is over, so a later pop
  // has to put it back.
  EXPECT_EQ(root->view()->superview(), nullptr);
  window->layoutIfNeeded();
  // The shown bar takes the top 64 points, leaving 667 - 64 = 603; once it is hidden the content
  // gets the full 667. Both frames are settled by the layout pass, hence layoutIfNeeded before
  // each check.
  EXPECT_EQ(p->view()->frame(), Rect(0, 64, 375, 603));
  nav->setNavigationBarHidden(true);
  window->layoutIfNeeded();
  EXPECT_EQ(p->view()->frame(), Rect(0, 0, 375, 667));

  EXPECT_EQ(nav->popViewControllerAnimated(false), p);
  // Unanimated, the whole pop runs inside the call. Both move events fall between the will and the
  // did callbacks, so P has already left its parent when it hears viewDidDisappear.
  EXPECT_EQ(take(), (L{"P:willDisappear", "R:willAppear", "P:willMoveToNull", "P:didMoveToNull", "P:didDisappear",
                       "R:didAppear"}));
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
  EXPECT_EQ(p->parentViewController(), nullptr);

  auto x = make("X"), y = make("Y");
  // Replaces the whole stack in one call. X lands in the middle and is not shown, so its view
  // stays unloaded; popping to the root then hands back both X and Y and leaves one controller.
  nav->setViewControllersAnimated({root, x, y}, false);
  EXPECT_EQ(nav->topViewController(), y);
  EXPECT_FALSE(x->isViewLoaded());  // only the top is shown
  auto popped = nav->popToRootViewControllerAnimated(false);
  EXPECT_EQ(popped.size(), 2u);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ViewControllerTest, TheBarsBackButtonShowsOverARootAndPopsAndTheTitleViewIsCentred) {
  auto root = make("R");
  auto nav = NavigationController::initWithRootViewController(root);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  auto bar = nav->navigationBar();
  auto back = bar->backButton();
  EXPECT_TRUE(back->isHidden()) << "nothing to go back to from the root";

  auto title = std::make_shared<View>(Rect(0, 0, 120, 20));
  bar->setTitleView(title);
  auto p = make("P");
  nav->pushViewControllerAnimated(p, false);
  window->layoutIfNeeded();
  EXPECT_FALSE(back->isHidden());
  EXPECT_EQ(back->titleForState(ControlStateNormal), std::optional<std::string>("Back"));
  // The title is centred on the full width of the bar, not on the room beside the back button:
  // (375 - 120) / 2 = 127.5.
  EXPECT_EQ(title->frame(), Rect((375 - 120) / 2.0, 12, 120, 20));

  // With a back image the button shows the image alone; a tap pops, animated.
  auto pixels = std::make_shared<platform::Bitmap>();
  // A 2 x 2 bitmap at 4 bytes a pixel: the stride is 2 * 4 = 8 bytes and two rows take 16. The
  // button's image view is expected to come out at this same 2 x 2 size.
  pixels->width = pixels->height = 2;
  pixels->stride = 8;
  pixels->pixels.resize(16);
  bar->setBackIndicatorImage(std::make_shared<Image>(pixels, 1));
  EXPECT_EQ(back->titleForState(ControlStateNormal), std::nullopt);
  window->layoutIfNeeded();
  EXPECT_EQ(back->imageView()->frame().size, (Size{2, 2})) << "the image is laid out in the button";
  // Fires the button's action directly, without a touch, so this checks what the button does and
  // not whether a tap would land on it. The pop it starts is animated, hence the advance.
  back->sendActionsForControlEvents(ControlEventTouchUpInside);
  advance(NavigationController::kPushDuration + 0.01);
  EXPECT_EQ(nav->topViewController(), root);
  EXPECT_TRUE(back->isHidden());

  // A title wider than the room between the back columns is narrowed, never drawn over the button.
  auto wide = std::make_shared<View>(Rect(0, 0, 400, 20));
  bar->setTitleView(wide);
  EXPECT_EQ(title->superview(), nullptr) << "the old title view leaves the bar";
  window->layoutIfNeeded();
  // The 400 point title exceeds the 375 point bar, so it must shrink. A back column plus 4 points
  // is kept free on both sides, which keeps the title centred, and it is kept even here at the
  // root where the button is hidden.
  EXPECT_GE(wide->frame().x(), NavigationBar::kBackButtonWidth + 4);
  EXPECT_LE(wide->frame().x() + wide->frame().width(), 375 - NavigationBar::kBackButtonWidth - 4);
}

TEST_F(ViewControllerTest, ChildContainmentFollowsTheParentsAppearance) {
  auto parent = make("A");
  window->setRootViewController(parent);
  window->makeKeyAndVisible();
  take();
  auto child = make("C");
  parent->addChildViewController(child);
  // The parent is already on screen, so adding the child's view is enough to run the child's full
  // appearance at once. The two move events come from addChildViewController before it and the
  // caller's own call after it.
  parent->view()->addSubview(child->view());
  child->didMoveToParentViewController(parent.get());
  EXPECT_EQ(take(), (L{"C:willMoveTo", "C:load", "C:willAppear", "C:didAppear", "C:didMoveTo"}));

  // The parent's own transitions reach the child.
  auto b = make("B");
  parent->presentViewControllerAnimatedCompletion(b, false, nullptr);
  // Each of A's callbacks is followed directly by the child's, before B hears its own, so a
  // container and its contents leave as one unit.
  EXPECT_EQ(take(), (L{"B:load", "A:willDisappear", "C:willDisappear", "B:willAppear", "A:didDisappear",
                       "C:didDisappear", "B:didAppear"}));
  parent->dismissViewControllerAnimatedCompletion(false, nullptr);
  take();

  // Removal in the order containment requires: announce the move, take the view out, then cut the
  // link. Taking the view out runs both disappearance callbacks at once, so they fall between the
  // two move events.
  child->willMoveToParentViewController(nullptr);
  child->view()->removeFromSuperview();
  child->removeFromParentViewController();
  EXPECT_EQ(take(), (L{"C:willMoveToNull", "C:willDisappear", "C:didDisappear", "C:didMoveToNull"}));
  EXPECT_TRUE(parent->childViewControllers().empty());
}

// A container that swaps its child while a presented screen slides off it (a tab chosen during the slide): the
// child that arrives appears with the container, the one that leaves disappears at once.
TEST_F(ViewControllerTest, AChildSwappedWhileTheParentAppearsAppearsWithIt) {
  auto parent = make("A");
  window->setRootViewController(parent);
  window->makeKeyAndVisible();
  auto old = make("O");
  parent->addChildViewController(old);
  parent->view()->addSubview(old->view());
  old->didMoveToParentViewController(parent.get());
  // No local variable keeps B; the presenter owns what it presents, which holds B alive until the
  // dismissal ends.
  parent->presentViewControllerAnimatedCompletion(make("B"), false, nullptr);
  // Left unfinished on purpose: the swap below happens while the parent has had viewWillAppear but
  // not yet viewDidAppear.
  parent->dismissViewControllerAnimatedCompletion(true, nullptr);
  take();

  old->willMoveToParentViewController(nullptr);
  old->view()->removeFromSuperview();
  old->removeFromParentViewController();
  auto fresh = make("N");
  parent->addChildViewController(fresh);
  parent->view()->addSubview(fresh->view());
  fresh->didMoveToParentViewController(parent.get());
  // The old child gets both disappearance callbacks at once, but the new one gets only
  // viewWillAppear, since its parent is still arriving. Its viewDidAppear comes with the parent's
  // when the slide ends.
  EXPECT_EQ(take(), (L{"O:willMoveToNull", "O:willDisappear", "O:didDisappear", "O:didMoveToNull", "N:willMoveTo",
                       "N:load", "N:willAppear", "N:didMoveTo"}));
  advance(1);
  EXPECT_EQ(take(), (L{"B:didDisappear", "A:didAppear", "N:didAppear"}));
  EXPECT_TRUE(fresh->isVisible());
  EXPECT_FALSE(old->isVisible());
}

TEST_F(ViewControllerTest, ControllersAreReleased) {
  // Checked after the block has dropped its own references, while the window lives on with A as
  // its root. B can then expire only if A and the animated transitions, including their
  // completions, have let go of it.
  std::weak_ptr<ViewController> weakB;
  {
    auto a = make("A");
    window->setRootViewController(a);
    window->makeKeyAndVisible();
    auto b = make("B");
    weakB = b;
    a->presentViewControllerAnimatedCompletion(b, true, nullptr);
    advance(1);
    a->dismissViewControllerAnimatedCompletion(true, nullptr);
    advance(1);
  }
  EXPECT_TRUE(weakB.expired());
}

}  // namespace

namespace {

TEST_F(ViewControllerTest, APopoverStandsUnderItsSourceInsideTheWindowAndATapOutsideClosesIt) {
  // A tablet is needed, because on a phone the popover style falls back to a sheet.
  Device::useProfile(DeviceProfile::named("tablet"), InterfaceOrientation::Portrait);
  auto tabletWindow = std::make_shared<Window>();
  auto root = make("A");
  tabletWindow->setRootViewController(root);
  tabletWindow->makeKeyAndVisible();
  const Rect bounds = tabletWindow->bounds();
  // A source at the top right: the popover is kept inside the window, its top under the source's bottom.
  auto source = std::make_shared<View>(Rect(bounds.width() - 50, 10, 40, 40));
  root->view()->addSubview(source);
  auto popover = make("P");
  popover->setModalPresentationStyle(ModalPresentationStyle::Popover);
  popover->setPreferredContentSize({320, 142});
  popover->popoverPresentationController().sourceView = source;
  // The rectangle is in the source view's coordinates, so it points at x = width - 50 + 20 = width
  // - 30 and y = 10 + 40 = 50. Centred there, a 320 wide popover would end at width + 130, so it
  // is pushed left until its right edge is 8 from the window's; its top is 50 + 10 = 60.
  popover->popoverPresentationController().sourceRect = Rect(20, 40, 0, 0);
  root->presentViewControllerAnimatedCompletion(popover, false, nullptr);
  const Rect f = popover->view()->frame();
  EXPECT_EQ(f.size, (Size{320, 142}));
  EXPECT_DOUBLE_EQ(f.origin.y, 50 + PopoverPresentationController::kArrowHeight);
  EXPECT_DOUBLE_EQ(f.origin.x + f.width(), bounds.width() - PopoverPresentationController::kMargin);
  EXPECT_TRUE(root->isVisible()) << "the screen under a popover stays";

  take();
  EventInjector(tabletWindow).tap({f.midX(), f.midY()});
  EXPECT_EQ(root->presentedViewController(), popover) << "a tap inside keeps it";
  // The popover spans y from 60 to 60 + 142 = 202, so a tap at 600 is well outside it. The
  // dismissal is animated, so its result is checked after the clock has moved.
  EventInjector(tabletWindow).tap({100, 600});
  advance(1);
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_EQ(popover->view()->superview(), nullptr);
  // The one view left is the root's; the tap catcher and arrow must go along with the popover, or
  // they would go on taking touches.
  EXPECT_EQ(tabletWindow->subviews().size(), 1u) << "nothing of the popover is left in the window";
  // The profile is set through a static call and is not tied to this fixture's objects, so the
  // phone is put back at the end.
  Device::useProfile(DeviceProfile::phone(), InterfaceOrientation::Portrait);
}

TEST_F(ViewControllerTest, ASheetOnATabletDimsTheScreenBehindWhichTakesNoTouchAndTheVeilGoesWithIt) {
  struct Case {
    const char* device;
    ModalPresentationStyle style;
    bool animated;
    bool veiled;
  } cases[] = {{"tablet", ModalPresentationStyle::FormSheet, false, true},
               {"tablet", ModalPresentationStyle::FormSheet, true, true},
               {"tablet", ModalPresentationStyle::FullScreen, false, false},
               {"phone", ModalPresentationStyle::FormSheet, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device << (c.animated ? " animated" : "") << " style " << int(c.style));
    Device::useProfile(DeviceProfile::named(c.device), InterfaceOrientation::Portrait);
    auto w = std::make_shared<Window>();
    auto root = make("A");
    w->setRootViewController(root);
    w->makeKeyAndVisible();
    int taps = 0;
    auto under = Button::buttonWithType(ButtonType::Custom);
    // The tap below at (30, 30) hits the middle of this button, so a touch that got through the
    // veil would be counted.
    under->setFrame(Rect(0, 0, 60, 60));
    under->addTargetActionForControlEvents(this, [&taps](Control&) { ++taps; }, ControlEventTouchUpInside);
    root->view()->addSubview(under);
    auto sheet = make("S");
    sheet->setModalPresentationStyle(c.style);
    root->presentViewControllerAnimatedCompletion(sheet, c.animated, nullptr);
    advance(1);
    // The window holds the root, the sheet and, under the sheet, the veil.
    auto views = w->subviews();
    // Stops the test on a wrong count, since the veil is read by index from this list. The order
    // is back to front: root, veil, sheet.
    ASSERT_EQ(views.size(), c.veiled ? 3u : 2u);
    EXPECT_EQ(views.back(), sheet->view());
    if (c.veiled) {
      auto veil = views[1];
      EXPECT_EQ(veil->frame(), w->bounds());
      ASSERT_TRUE(veil->backgroundColor());
      // The bounds are loose: the veil must dim visibly yet let the screen show through, and its
      // exact shade may change without breaking the test.
      EXPECT_GT(veil->backgroundColor()->alpha, 0.2);
      EXPECT_LT(veil->backgroundColor()->alpha, 0.8);
      EventInjector(w).tap({30, 30});
      EXPECT_EQ(taps, 0) << "the screen behind takes no touch while the sheet is up";
      EXPECT_EQ(root->presentedViewController(), sheet);
    }
    sheet->dismissViewControllerAnimatedCompletion(c.animated, nullptr);
    advance(1);
    // Runs for the cases without a veil too; where there was one, a veil left behind would make
    // this 2 and keep blocking the root.
    EXPECT_EQ(w->subviews().size(), 1u) << "nothing of the sheet is left in the window";
  }
  Device::useProfile(DeviceProfile::phone(), InterfaceOrientation::Portrait);
}

}  // namespace
