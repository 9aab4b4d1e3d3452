/*
 * Drives real windows, views and controls with injected touches and text, then checks which
 * callbacks ran and with what values. The fixture supplies a visible window with a touch pad in
 * its upper part; each test adds its own recognisers or controls, sends input through the injector
 * and moves time with advance(). Callbacks write into locals captured by reference, and the
 * expectations read those locals after each step. Order matters within a test, because later steps
 * build on the counts and states left by earlier ones.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

using namespace ui;

namespace {

class GestureRecognizerTest : public ZelvorTest {
 protected:
  // Members are initialised in the order they are declared, and the injector is built from the
  // window, so the window has to stay above it.
  std::shared_ptr<Window> window = Window::initWithFrame(Rect(0, 0, 320, 480));
  // The pad ends at y = 300 and leaves 180 points of bare window below it, which tests use for
  // touches that must miss it and for controls of their own.
  std::shared_ptr<View> pad = View::initWithFrame(Rect(0, 0, 320, 300));
  EventInjector input{window};
  void SetUp() override {
    // GoogleTest calls just the most derived SetUp, so the base fixture's has to be called by
    // hand, before the window is shown.
    ZelvorTest::SetUp();
    window->addSubview(pad);
    window->makeKeyAndVisible();
  }
};

TEST_F(GestureRecognizerTest, TapReportsItsLocationAndMovementFailsIt) {
  std::vector<Point> taps;
  auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) { taps.push_back(g.locationInView(pad.get())); });
  pad->addGestureRecognizer(tap);
  input.tap({40, 50});
  // An assertion that stops the test, since the next check indexes the vector.
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0], (Point{40, 50}));
  EXPECT_EQ(tap->state(), GestureRecognizerState::Ended);
  // The finger travels 100 points, far over the 10 that kAllowableMovement grants, so the count
  // stays at 1 and the state reads Failed.
  input.drag({40, 50}, {140, 50});
  EXPECT_EQ(taps.size(), 1u);
  EXPECT_EQ(tap->state(), GestureRecognizerState::Failed);
  // Outside the view: the hit test gives the touch to someone else.
  input.tap({40, 400});
  EXPECT_EQ(taps.size(), 1u);
}

TEST_F(GestureRecognizerTest, SingleTapWaitsForTheDoubleTapToFail) {
  int singles = 0, doubles = 0;
  auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++singles; });
  auto twice = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++doubles; });
  twice->setNumberOfTapsRequired(2);
  // The single tap now depends on the double tap: it fires when that one fails and fails when that
  // one recognises.
  single->requireGestureRecognizerToFail(twice);
  pad->addGestureRecognizer(single);
  pad->addGestureRecognizer(twice);

  input.tap({10, 10});
  EXPECT_EQ(singles, 0);  // held back while a second tap may come
  // 0.35 + 0.01 = 0.36 seconds passes the multi-tap window, so the double tap fails and releases
  // the single tap held back since the touch ended.
  advance(TapGestureRecognizer::kMultiTapInterval + 0.01);
  EXPECT_EQ(singles, 1);
  EXPECT_EQ(doubles, 0);

  // This pair is 0.1 seconds and 2 points apart, inside both limits of 0.35 seconds and 10 points.
  input.tap({10, 10});
  advance(0.1);
  input.tap({12, 10});
  EXPECT_EQ(doubles, 1);
  // Waits well past the window, so that a single tap that was merely delayed would still show up
  // in the count.
  advance(1);
  EXPECT_EQ(singles, 1);  // the double tap won
}

TEST_F(GestureRecognizerTest, LongPressPanAndSwipe) {
  std::vector<GestureRecognizerState> press;
  auto longPress = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) { press.push_back(g.state()); });
  pad->addGestureRecognizer(longPress);
  input.touchDown({100, 100});
  // The default press duration is 0.5 seconds: 0.4 is too short, and the further 0.2 makes 0.6 and
  // begins the press.
  advance(0.4);
  EXPECT_TRUE(press.empty());
  advance(0.2);
  EXPECT_EQ(press, (std::vector<GestureRecognizerState>{GestureRecognizerState::Began}));
  input.touchUp({100, 100});
  EXPECT_EQ(press.back(), GestureRecognizerState::Ended);
  // Each recogniser is taken off before the next is tried, so that the following drag meets one
  // recogniser at a time.
  pad->removeGestureRecognizer(longPress);

  std::vector<Point> translations;
  auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
    // The cast holds because an action receives the recogniser it was installed on, here the pan.
    translations.push_back(static_cast<PanGestureRecognizer&>(g).translationInView(pad.get()));
  });
  pad->addGestureRecognizer(pan);
  input.drag({50, 50}, {150, 90}, 4, 0.2);
  ASSERT_GE(translations.size(), 3u);
  // The last translation is the whole way from touch-down, (150 - 50, 90 - 50), so the distance
  // spent on getting past the hysteresis is included.
  EXPECT_EQ(translations.back(), (Point{100, 40}));
  EXPECT_EQ(pan->state(), GestureRecognizerState::Ended);
  EXPECT_GT(pan->velocityInView(pad.get()).x, 0);
  pad->removeGestureRecognizer(pan);

  int lefts = 0;
  auto swipe = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++lefts; });
  swipe->setDirection(SwipeGestureRecognizerDirectionLeft);
  pad->addGestureRecognizer(swipe);
  // 140 points to the left with 5 of vertical drift, beyond the minimum distance of 50. The next
  // drag covers the same distance to the right and must not count.
  input.drag({200, 100}, {60, 105});
  EXPECT_EQ(lefts, 1);
  input.drag({60, 100}, {200, 105});  // the wrong way
  EXPECT_EQ(lefts, 1);
}

TEST_F(GestureRecognizerTest, ButtonEventsAndTheyWinOverAncestorTaps) {
  auto button = Button::buttonWithType(ButtonType::Custom);
  button->setFrame(Rect(20, 20, 100, 44));
  button->setTitleForState("Play", ControlStateNormal);
  button->setTitleForState("Playing", ControlStateSelected);
  pad->addSubview(button);
  int padTaps = 0;
  pad->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++padTaps; }));
  std::vector<std::string> events;
  auto record = [&](const char* name, unsigned long e) {
    // The name is captured by value because it is a parameter of record and is gone when record
    // returns; the events vector outlives the button's use of it.
    button->addTargetActionForControlEvents(this, [&events, name](Control&) { events.push_back(name); }, e);
  };
  record("down", ControlEventTouchDown);
  record("upInside", ControlEventTouchUpInside);
  record("upOutside", ControlEventTouchUpOutside);
  record("cancel", ControlEventTouchCancel);

  EXPECT_TRUE(input.tapView(button));
  EXPECT_EQ(events, (std::vector<std::string>{"down", "upInside"}));
  EXPECT_EQ(padTaps, 0);
  events.clear();
  input.touchDown({30, 30});
  EXPECT_TRUE(button->isHighlighted());
  // The button spans x 20 to 120 and y 20 to 64, so this point is outside it, yet the button still
  // gets the release because the touch began there.
  input.touchMove({300, 290});
  input.touchUp({300, 290});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "upOutside"}));
  EXPECT_FALSE(button->isHighlighted());
  events.clear();
  input.touchDown({30, 30});
  input.touchCancel();
  EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));

  button->setSelected(true);
  EXPECT_EQ(button->currentTitle(), "Playing");
  button->setEnabled(false);
  events.clear();
  input.tapView(button);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(button->currentTitle(), "Playing");  // disabled + selected falls back to selected

  // Ignoring interaction drops whole touches.
  button->setEnabled(true);
  Application::sharedApplication()->beginIgnoringInteractionEvents();
  input.tapView(button);
  EXPECT_TRUE(events.empty());
  Application::sharedApplication()->endIgnoringInteractionEvents();
  input.tapView(button);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(GestureRecognizerTest, SliderFollowsTheDragAndReportsChanges) {
  // The track is 200 points long for a range of 10, so each point is worth 0.05.
  auto slider = std::make_shared<Slider>(Rect(0, 320, 228, 31));  // track from 14 to 214
  slider->setMaximumValue(10);
  window->addSubview(slider);
  std::vector<double> values;
  slider->addTargetActionForControlEvents(
      this, [&](Control& c) { values.push_back(static_cast<Slider&>(c).value()); }, ControlEventValueChanged);
  // Two steps, to x = 64 and x = 114: 50 / 200 * 10 = 2.5 and 100 / 200 * 10 = 5.
  input.drag({14, 335}, {114, 335}, 2);
  EXPECT_DOUBLE_EQ(slider->value(), 5);
  EXPECT_EQ(values, (std::vector<double>{2.5, 5}));
  slider->setValue(42);
  EXPECT_EQ(slider->value(), 10);
}

TEST_F(GestureRecognizerTest, AlertTapDismissesThenReportsTheAction) {
  auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  std::vector<std::string> tapped;
  auto alert = AlertController::alertControllerWithTitleMessagePreferredStyle("Title", "Message",
                                                                              AlertControllerStyle::Alert);
  for (auto [title, style] : {std::pair{"Cancel", AlertActionStyle::Cancel},
                              std::pair{"Delete", AlertActionStyle::Destructive},
                              std::pair{"Other", AlertActionStyle::Default}})
    alert->addAction(AlertAction::actionWithTitleStyleHandler(title, style,
                                                              [&](AlertAction& a) { tapped.push_back(a.title()); }));
  root->presentViewControllerAnimatedCompletion(alert, true, nullptr);
  EXPECT_EQ(window->visibleViewController(), alert);
  advance(1);
  // Lays the alert out first, so that its button has its final place when the tap is aimed at it.
  window->layoutIfNeeded();
  ASSERT_EQ(alert->actions().size(), 3u);
  EXPECT_EQ(alert->actions()[1]->style(), AlertActionStyle::Destructive);
  EXPECT_TRUE(input.tapView(alert->buttonForAction(*alert->actions()[1])));
  EXPECT_TRUE(tapped.empty());  // the handler runs once the alert is gone
  EXPECT_TRUE(alert->isBeingDismissed());
  advance(1);
  EXPECT_EQ(tapped, (std::vector<std::string>{"Delete"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace

namespace {

class GestureField : public View, public TextInput {
 public:
  std::string text;
  void insertText(const std::string& t) override { text += t; }
  void deleteBackward() override {
    // Drop the last whole UTF-8 character.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xc0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
  }
};

TEST_F(GestureRecognizerTest, TypedTextGoesToTheFirstResponder) {
  EXPECT_FALSE(input.typeText("x"));  // nobody takes text yet
  auto field = std::make_shared<GestureField>();
  window->addSubview(field);
  window->setFirstResponder(field);
  // The backspace in the middle removes the two-byte ë before é and ! are added.
  EXPECT_TRUE(input.typeText("Zoë\bé!"));
  EXPECT_EQ(field->text, "Zoé!");
}

}  // namespace
