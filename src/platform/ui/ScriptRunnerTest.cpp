/*
 * These tests drive a ScriptRunner against a real 320 by 480 window and check what its steps do to
 * the interface. Script text is parsed, the steps and hooks go to a new runner, and start() leaves
 * the work to the run loop. The tests then move the clock by hand until the runner finishes, and
 * compare its result with side effects such as button taps, typed text and delegate calls. The
 * fixture shares one window, a Play button, a label and a tap counter between the scripts of a
 * test, so a later script sees what an earlier one left. Hooks have to be set before the script
 * starts, because the runner gets them when it is made.
 */
#include "platform/ui/ScriptRunner.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <filesystem>

using namespace ui;

namespace {

// A text target as small as possible: being a View it can join the window and become first
// responder, and being a TextInput it can take what the script types.
class Field : public View, public TextInput {
 public:
  using View::View;
  std::string text;
  void insertText(const std::string& t) override { text += t; }
  void deleteBackward() override {
    // pop_back on an empty string is undefined, so a delete with no text left does nothing.
    if (!text.empty()) text.pop_back();
  }
};

// Writes the callbacks into one list, so a test can check their order across different callbacks
// and not just that each one came.
class RecordingDelegate : public ApplicationDelegate {
 public:
  std::vector<std::string> calls;
  void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
  void applicationWillEnterForeground(Application&) override { calls.push_back("will foreground"); }
  void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
  bool applicationOpenURLSourceApplicationAnnotation(Application&, const std::string& url, const std::string&,
                                                     const platform::Value&) override {
    // Recorded before the answer is given, so a refused URL shows up in the list as well.
    calls.push_back("open " + url);
    return url.rfind("zelvor:", 0) == 0;
  }
};

class ScriptRunnerTest : public ZelvorTest {
 protected:
  // Members with initialisers are built with the fixture object, before SetUp runs; SetUp then
  // places them in the window.
  std::shared_ptr<Window> window = Window::initWithFrame(Rect(0, 0, 320, 480));
  std::shared_ptr<Button> play = Button::buttonWithType(ButtonType::System);
  std::shared_ptr<Label> hello = std::make_shared<Label>(Rect(20, 100, 200, 20));
  int plays = 0;
  // A test fills these in before start(); a hook left empty lets it check what the runner does
  // without one.
  ScriptHooks hooks;
  std::shared_ptr<ScriptRunner> runner;

  void SetUp() override {
    // The base fixture is set up first, before the window is shown and given its content.
    ZelvorTest::SetUp();
    window->makeKeyAndVisible();
    // The centre of this frame is (20 + 100 / 2, 20 + 40 / 2) = (70, 40), the point that the point
    // tap and the "is covered" message below refer to.
    play->setFrame(Rect(20, 20, 100, 40));
    play->setTitleForState("Play", ControlStateNormal);
    // The counter is the evidence that a touch really arrived: a step that passed without reaching
    // the button would leave it unchanged.
    play->addTargetActionForControlEvents(this, [this](Control&) { ++plays; }, ControlEventTouchUpInside);
    window->addSubview(play);
    hello->setText("Hello there");
    window->addSubview(hello);
  }

  // Parses and starts the script; the loop runs it as the test moves the clock.
  void start(const std::string& text) {
    auto parsed = Script::parse(text);
    // A failed ASSERT returns from this helper alone, not from the test that called it, and it
    // needs a void function to do so.
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // Replaces the runner of an earlier script, so a test can run several scripts in turn against
    // the same window.
    runner = std::make_shared<ScriptRunner>(parsed.steps, hooks);
    runner->start();
  }
  // Moves the clock in small steps until the script ends or `seconds` passed.
  void runFor(double seconds) {
    // The limit is counted from this call, so successive calls add up: runFor(2.9) and then
    // runFor(0.2) bring the clock to about 3.1 s. The loop ends early once the runner is finished.
    for (double t = 0; t < seconds && !runner->isFinished(); t += 0.01) advance(0.01);
  }
  // The default of 30 s leaves room for the steps' own time-outs. A script still running after
  // that is reported as a failed expectation, and its result is returned all the same.
  ScriptResult run(const std::string& text, double seconds = 30) {
    start(text);
    runFor(seconds);
    EXPECT_TRUE(runner->isFinished());
    return runner->result();
  }
};

TEST_F(ScriptRunnerTest, TapsAButtonByItsTitleOrAPointOnTheLoopsTurns) {
  // The first step finds the button by its title and the second hits its centre by coordinates, so
  // two plays prove both ways.
  start("tap Play\ntap 70 40\n");
  EXPECT_EQ(plays, 0);  // nothing runs inside start(): the steps wait for the loop
  runFor(1);
  ASSERT_TRUE(runner->isFinished());
  EXPECT_TRUE(runner->result().passed);
  EXPECT_EQ(runner->result().stepsPassed, 2u);
  EXPECT_EQ(plays, 2);
}

TEST_F(ScriptRunnerTest, FailuresNameTheLineAndTheText) {
  // The plays field is the number of taps that must have landed before the script stopped, which
  // shows that the steps after a failure do not run.
  struct Case {
    std::string script;
    int line;
    std::string reason;
    int plays;
  };
  const std::vector<Case> cases = {
      {"# the tour\n\ntap Play\ntap Pause\ntap Play\n", 4, "no visible \"Pause\" to tap", 1},
      {"tap Hello\n", 1, "no visible \"Hello\" to tap", 0},  // whole texts only
      {"expect Hello there\nexpect-not Hello there\n", 2, "\"Hello there\" is visible", 0},
      {"expect-not Bye\nexpect Bye\n", 2, "\"Bye\" is not visible", 0},
      {"tap 400 20\n", 1, "the point (400, 20) is outside the window", 0},
      {"drag 10 10 10 900\n", 1, "the point (10, 900) is outside the window", 0},
      {"type abc\n", 1, "nothing takes text here", 0},
      {"wait main-view\n", 1, "this program does not tell when its main view is up", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The cases share one button, so the counter starts again for each of them.
    plays = 0;
    auto r = run(c.script);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_EQ(plays, c.plays);
  }
}

TEST_F(ScriptRunnerTest, AnAlertsActionIsTappedByItsTitleOverTheScreenBehind) {
  auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  auto behind = Button::buttonWithType(ButtonType::System);
  // This button has the same title as the alert's action. It stays in the window the whole time,
  // so a tap that picked the wrong "Retry" would show up in plays.
  behind->setFrame(Rect(0, 200, 320, 60));
  behind->setTitleForState("Retry", ControlStateNormal);
  behind->addTargetActionForControlEvents(this, [this](Control&) { ++plays; }, ControlEventTouchUpInside);
  root->view()->addSubview(behind);
  std::vector<std::string> handled;
  auto alert = AlertController::alertControllerWithTitleMessagePreferredStyle("No connection", std::nullopt,
                                                                              AlertControllerStyle::Alert);
  alert->addAction(AlertAction::actionWithTitleStyleHandler("Retry", AlertActionStyle::Default,
                                                            [&](AlertAction& a) { handled.push_back(a.title()); }));
  root->presentViewControllerAnimatedCompletion(alert, true, nullptr);

  // The wait gives the alert time to go away before expect-not looks for its title. The last
  // expect then finds the "Retry" of the button behind.
  EXPECT_TRUE(run("wait-for \"No connection\" 2\ntap Retry\nwait 1\nexpect-not No connection\nexpect Retry").passed);
  EXPECT_EQ(handled, (std::vector<std::string>{"Retry"}));
  EXPECT_EQ(plays, 0);  // the alert's button is in front
  // A drag of 0 s has to finish too. It runs at y 300, below the button that ends at 260, and the
  // tap after it now reaches that button because the alert is gone.
  EXPECT_TRUE(run("drag 10 300 200 300 0\ntap Retry").passed);
  EXPECT_EQ(plays, 1);
}

TEST_F(ScriptRunnerTest, ATapNeedsAnEnabledUncoveredTarget) {
  // Both failures in this test come before any touch is sent, so the counter stays at 0 until the
  // last tap.
  play->setEnabled(false);
  EXPECT_EQ(run("tap Play").reason, "\"Play\" is disabled");
  play->setEnabled(true);
  // Clear, but catching touches: the finger would land on it.
  auto glass = View::initWithFrame(Rect(0, 0, 320, 80));
  // Added after the button and therefore in front of it. It reaches down to y 80, so it covers the
  // button's centre at (70, 40).
  window->addSubview(glass);
  EXPECT_EQ(run("tap Play").reason, "\"Play\" is covered at (70, 40) by View");
  // A view that takes no touches lets them through to what lies behind it, so it no longer counts
  // as a cover and the same tap passes.
  glass->setUserInteractionEnabled(false);
  EXPECT_TRUE(run("tap Play").passed);
  EXPECT_EQ(plays, 1);
}

TEST_F(ScriptRunnerTest, WaitsFollowTheLoopClock) {
  start("wait 3\ntap Play");
  // The two calls stop on either side of the 3 s wait, at about 2.9 s and 3.1 s, so a step that
  // ended early or late would be noticed.
  runFor(2.9);
  EXPECT_EQ(plays, 0);
  runFor(0.2);
  EXPECT_EQ(plays, 1);
  EXPECT_TRUE(runner->result().passed);
}

TEST_F(ScriptRunnerTest, WaitForPassesWhenTheTextAppearsAndTimesOutSayingWhichText) {
  auto later = std::make_shared<Label>(Rect(20, 200, 100, 20));
  later->setText("Ready");
  // The label is in the window from the beginning but hidden, so passing too soon would mean that
  // hidden text was taken for visible.
  later->setHidden(true);
  window->addSubview(later);
  // The time counts from now, and the clock stands still until runFor moves it, so the label
  // appears 4 s into the script. The closure holds the label itself and keeps it alive until then.
  platform::RunLoop::main().postDelayed(4, [later] { later->setHidden(false); });
  start("wait-for Ready\ntap Play");
  runFor(3.9);
  EXPECT_FALSE(runner->isFinished());
  runFor(0.2);
  EXPECT_TRUE(runner->isFinished());
  EXPECT_TRUE(runner->result().passed);
  EXPECT_EQ(plays, 1);

  // Taken after the first script, because the clock runs on from one script to the next within a
  // test.
  double began = platform::RunLoop::main().now();
  auto r = run("wait-for \"Season 2\" 2\ntap Play");
  EXPECT_FALSE(r.passed);
  EXPECT_EQ(r.line, 1);
  // The quotes are part of the reported step: they separate the text "Season 2" from the time-out
  // 2.
  EXPECT_EQ(r.step, "wait-for \"Season 2\" 2");
  EXPECT_EQ(r.reason, "\"Season 2\" did not appear within 2 s");
  // The tolerance allows for a few of the 0.01 s steps in which the clock is moved.
  EXPECT_NEAR(platform::RunLoop::main().now() - began, 2, 0.06);
  // Still the one tap of the first script: the tap after the failed wait was not run.
  EXPECT_EQ(plays, 1);

  // Without a number the step waits 10 s, which is well inside the 30 s that run() allows.
  auto d = run("wait-for Never");
  EXPECT_EQ(d.reason, "\"Never\" did not appear within 10 s");
}

// A video view whose pictures the test hands out, as a decoder would: a new bitmap for every picture.
class VideoView : public View {
 public:
  // Handing a PlayerLayer to View as its layer is what allows the casts to PlayerLayer further
  // down.
  VideoView() : View(Rect(0, 240, 320, 180), std::make_shared<PlayerLayer>()) {}
};
// The provider keeps a pointer to this object, so the object has to stay at its place and live for
// as long as the layer may ask for a picture.
struct FakeVideo {
  std::shared_ptr<View> view = std::make_shared<VideoView>();
  std::shared_ptr<const platform::Bitmap> frame;
  FakeVideo() {
    static_cast<PlayerLayer&>(*view->layer()).setFrameProvider([this] { return frame; });
  }
  // A new bitmap object is how a new picture can be told from the last one, since the contents of
  // the bitmaps are the same.
  void decode() { frame = std::make_shared<platform::Bitmap>(); }
};

TEST_F(ScriptRunnerTest, WaitForPictureWaitsForAPictureDecodedAfterItBegan) {
  FakeVideo video;
  window->addSubview(video.view);
  // Delays count from the call, so each decodeAt comes right before the script whose time it
  // shares. The video is captured by reference and has to outlive the posted work.
  auto decodeAt = [&video](double seconds) { platform::RunLoop::main().postDelayed(seconds, [&video] { video.decode(); }); };

  // A video that shows no picture yet: its first picture passes the step.
  decodeAt(2);
  start("wait-for-picture\ntap Play");
  // No picture exists until 2 s have passed; the checks at about 1.9 s and 2.1 s lie on either
  // side of it.
  runFor(1.9);
  EXPECT_FALSE(runner->isFinished());
  runFor(0.2);
  EXPECT_TRUE(runner->result().passed);

  // The last picture of a video that stopped (an item ended, the next one loading) does not count; the next
  // decoded one does.
  decodeAt(3);
  // The provider still returns the picture from the first part. The step must treat it as old and
  // hold out until the decode at 3 s, inside its 5 s limit.
  start("wait-for-picture 5\ntap Play");
  runFor(2.9);
  EXPECT_FALSE(runner->isFinished());
  runFor(0.2);
  EXPECT_TRUE(runner->result().passed);
  EXPECT_EQ(plays, 2);

  // A hidden video, or one covered by an opaque view, is not looked at; without a new picture the step fails.
  video.view->setHidden(true);
  // A new picture does arrive after 1 s, within the 2 s limit, so the failure can come only from
  // the video being hidden.
  decodeAt(1);
  auto hidden = run("wait-for-picture 2");
  EXPECT_FALSE(hidden.passed);
  EXPECT_EQ(hidden.reason, "no video showed a new picture within 2 s");
  video.view->setHidden(false);
  // Spans y 200 to 480 and so hides the whole video, which spans y 240 to 420.
  auto cover = std::make_shared<View>(Rect(0, 200, 320, 280));
  cover->setBackgroundColor(Color::blackColor());
  window->addSubview(cover);
  decodeAt(1);
  EXPECT_FALSE(run("wait-for-picture 2").passed);
  cover->removeFromSuperview();
  // A player layer without a player is no video.
  static_cast<PlayerLayer&>(*video.view->layer()).setFrameProvider(nullptr);
  EXPECT_FALSE(run("wait-for-picture 1").passed);
}

TEST_F(ScriptRunnerTest, ATapWaitsWhileTheApplicationIgnoresInteraction) {
  auto app = Application::sharedApplication();
  app->beginIgnoringInteractionEvents();
  // The step neither taps nor fails while interaction is ignored; it holds and sends the tap once
  // the application listens again.
  start("tap Play");
  runFor(1);
  EXPECT_EQ(plays, 0);
  app->endIgnoringInteractionEvents();
  runFor(1);
  EXPECT_EQ(plays, 1);
  EXPECT_TRUE(runner->result().passed);

  // This time interaction stays off until the step gives up after 5 s.
  app->beginIgnoringInteractionEvents();
  auto r = run("tap Play");
  EXPECT_EQ(r.reason, "the application ignored taps for 5 s");
  // The application object is shared, so the begin call is matched with an end before the test
  // leaves.
  app->endIgnoringInteractionEvents();
}

TEST_F(ScriptRunnerTest, ADragMovesOverItsDurationInTheTrackingMode) {
  auto pad = View::initWithFrame(Rect(0, 240, 320, 240));
  window->addSubview(pad);
  std::vector<GestureRecognizerState> states;
  // Overwritten on each callback, so after the drag they hold the values of the last one, the end
  // of the gesture.
  Point translation, velocity;
  auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
    states.push_back(g.state());
    auto& p = static_cast<PanGestureRecognizer&>(g);
    translation = p.translationInView(pad.get());
    velocity = p.velocityInView(pad.get());
  });
  pad->addGestureRecognizer(pan);
  auto& loop = platform::RunLoop::main();
  double began = loop.now();
  start("drag 10 400 10 300 0.5\n");
  // Half of the 0.5 s drag has passed: the finger is down and the run loop has to be in the
  // Tracking mode.
  runFor(0.25);
  EXPECT_FALSE(runner->isFinished());
  EXPECT_EQ(loop.currentMode(), platform::RunLoopMode::Tracking);
  // Returns as soon as the runner is finished, so the elapsed time checked below is that of the
  // drag and not of this limit.
  runFor(1);
  ASSERT_TRUE(runner->result().passed);
  EXPECT_EQ(loop.currentMode(), platform::RunLoopMode::Default);
  EXPECT_NEAR(loop.now() - began, 0.5, 0.05);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), GestureRecognizerState::Ended);
  // The finger went from y 400 to y 300 with x unchanged, which makes (0, -100).
  EXPECT_EQ(translation, (Point{0, -100}));
  // Moves spread over the half second: a finger's speed, not an instant jump.
  EXPECT_NEAR(velocity.y, -200, 1);
}

TEST_F(ScriptRunnerTest, DroppingARunnerMidDragLeavesTheTrackingMode) {
  start("drag 10 400 10 300 2");
  runFor(0.5);
  EXPECT_EQ(platform::RunLoop::main().currentMode(), platform::RunLoopMode::Tracking);
  // The drag has 1.5 s to go. Destroying the runner has to give back the mode it entered, or the
  // loop would stay in Tracking with nobody left to leave it.
  runner.reset();
  EXPECT_EQ(platform::RunLoop::main().currentMode(), platform::RunLoopMode::Default);
  // Goes past the planned end of the drag, where a leftover timer would call into the destroyed
  // runner.
  advance(3);  // its timers are gone with it
}

TEST_F(ScriptRunnerTest, TypedTextReachesTheFirstResponder) {
  auto field = std::make_shared<Field>(Rect(20, 300, 200, 30));
  window->addSubview(field);
  window->setFirstResponder(field);
  // The quotes keep the blank after the name; without them it would be trimmed and the two words
  // would run together. The second type step adds to the text and does not replace it.
  EXPECT_TRUE(run("type \"Zoë \"\ntype rocks").passed);
  EXPECT_EQ(field->text, "Zoë rocks");
}

TEST_F(ScriptRunnerTest, KeysReachTheFirstResponderAndTheDeviceButtonsTheApplication) {
  auto field = std::make_shared<Field>(Rect(20, 300, 200, 30));
  window->addSubview(field);
  // The field is in the window but is not yet the first responder, so a typed key has no receiver
  // and the step fails.
  auto r = run("key a");
  EXPECT_FALSE(r.passed);
  EXPECT_EQ(r.reason, "nothing takes the key here");
  window->setFirstResponder(field);
  std::vector<std::string> buttons;
  Application::sharedApplication()->setDeviceButtonHandler([&](const KeyPress& k) {
    buttons.push_back(k.name() + (k.phase == KeyPhase::Down ? " down" : " up"));
  });
  EXPECT_TRUE(run("key o\nkey k\nkey delete\nkey space\nkey volume-down\nkey return").passed);
  // The text grows as "o", "ok", "o" after the delete, "o " after the space and "o \n" after the
  // return. The volume key adds nothing to it.
  EXPECT_EQ(field->text, "o \n");
  // One key step makes a full press, down and then up. The typed keys do not appear here because
  // the field took them.
  EXPECT_EQ(buttons, (std::vector<std::string>{"volume-down down", "volume-down up"}));
}

TEST_F(ScriptRunnerTest, LifecycleAndURLsGoThroughTheApplication) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto app = Application::sharedApplication();
  app->setDelegate(delegate);
  app->launchWithOptions();
  // Launching calls the delegate as well; clearing the list leaves just what the script causes.
  delegate->calls.clear();

  // A foreground step is expected to give two callbacks, "will foreground" and then "active", so
  // three steps make four entries.
  EXPECT_TRUE(run("background\nforeground\nopen-url zelvor://show/12").passed);
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{"background", "will foreground", "active", "open zelvor://show/12"}));
  EXPECT_EQ(app->applicationState(), ApplicationState::Active);

  auto r = run("open-url https://example.invalid/x");
  // The delegate returned false for this URL, and the step turns that answer into a failure.
  EXPECT_EQ(r.reason, "the application did not open https://example.invalid/x");
  EXPECT_EQ(run("foreground").reason, "the application is not in the background");
  // The first background step succeeds from the active state, and the second is the one that
  // fails.
  EXPECT_EQ(run("background\nbackground").reason, "the application is already in the background");
  // Takes the delegate out of the shared application so that this test's object does not stay
  // installed.
  app->setDelegate(nullptr);
}

TEST_F(ScriptRunnerTest, WaitMainViewAsksTheProgram) {
  MainViewState state = MainViewState::Pending;
  std::string message;
  // The closure reads both variables by reference, so the test can change the program's answer
  // while a script is waiting.
  hooks.mainViewState = [&](std::string& m) {
    m = message;
    return state;
  };
  start("wait main-view\ntap Play");
  // Five seconds of Pending must not end the step, which keeps asking until the state changes or
  // its time runs out.
  runFor(5);
  EXPECT_FALSE(runner->isFinished());
  state = MainViewState::Shown;
  runFor(1);
  EXPECT_TRUE(runner->result().passed);

  // Failed ends the wait at once, and the text that the hook wrote becomes part of the reason.
  state = MainViewState::Failed;
  message = "The service cannot be reached.";
  EXPECT_EQ(run("wait main-view").reason, "the start-up failed: The service cannot be reached.");
  state = MainViewState::Pending;
  // The step's own limit of 20 s has to run out before the 30 s given to run(), otherwise the
  // script would not be finished.
  EXPECT_EQ(run("wait main-view 20", 30).reason, "the main view did not appear within 20 s");
}

TEST_F(ScriptRunnerTest, ScreenshotsGoThroughTheHookOrTheRenderer) {
  std::string path = dataDir() + "/shots/main.png";
  // No screenshot hook is set here, so the runner writes the picture itself; reading the file back
  // shows that it is a usable PNG.
  ASSERT_TRUE(run("screenshot " + path).passed);
  auto png = Renderer::readPng(path);
  ASSERT_TRUE(png);
  EXPECT_GT(png->width, 0);

  std::vector<std::string> asked;
  // Once set, the hook decides the outcome: false fails the step, and the text put into reason is
  // reported. It gets the path just as the script wrote it.
  hooks.screenshot = [&](const std::string& p, std::string& reason) {
    asked.push_back(p);
    reason = "disk full";
    return false;
  };
  auto r = run("screenshot out/a.png");
  EXPECT_EQ(asked, (std::vector<std::string>{"out/a.png"}));
  EXPECT_EQ(r.reason, "disk full");
}

TEST_F(ScriptRunnerTest, StepsAreReportedAsTheyRun) {
  std::vector<int> lines;
  hooks.stepWillRun = [&](const ScriptStep& s) { lines.push_back(s.line); };
  run("# start\ntap Play\n\nexpect Hello there\ntap Nothing\nwait 1");
  EXPECT_EQ(lines, (std::vector<int>{2, 4, 5}));
}

}  // namespace
