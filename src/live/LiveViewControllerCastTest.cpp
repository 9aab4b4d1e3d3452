// The live screen's side of casting, without a receiver: the receiver's player states and what each does to
// the live cast controls and the play button, the stop button, the play button tapped with no receiver left,
// the caption and volume reports, the controls kept above the player through full screen, the texts the
// controls are given, the coach mark over the player's cast button (moved with full screen, gone on OK), and
// the orientation rule the casting-live flag holds on a phone.

#include "cast/core/ChromecastTypes.h"
#include "cast/ui/ChromecastManager.h"
#include "config/AppSettings.h"
#include "live/LiveContainerViewController.h"
#include "live/LiveViewController.h"
#include "platform/ui/Window.h"
#include "playback/PlaybackTest.h"
#include "shell/AppDelegate.h"
#include "shell/DeviceUtility.h"
#include "shell/UniversalAlert.h"

namespace {

// Runs a real live screen inside a key window, so a test drives it through notifications, button
// taps and direct calls and then reads the resulting views. No receiver is ever connected, so
// whatever one would report is posted by hand.
class LiveViewControllerCastTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    // The delegate is in place before the screen enters the window, so code that runs while the
    // view loads can already reach it.
    ui::Application::sharedApplication()->setDelegate(app);
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    window->setRootViewController(screen);
    // Constraints turn into frames in a layout pass; without one here the tests would start from
    // unplaced views.
    window->layoutIfNeeded();
  }
  void TearDown() override {
    // The window lets go of the screen before the fixture does, so the screen can go while the
    // application delegate is still set. The half second afterwards lets short animations run out
    // before the base class tears down.
    window->setRootViewController(nullptr);
    screen.reset();
    window.reset();
    ui::Application::sharedApplication()->setDelegate(nullptr);
    advance(0.5);
    PlaybackTest::TearDown();
  }
  // Sends the state as a notification rather than calling the screen, so a test using it also
  // covers the screen's subscription and its reading of the payload key.
  static void postPlayerState(ChromecastPlayerState state) {
    auto payload = std::make_shared<ChromecastNotificationPayload>();
    payload->userInfo = platform::Value{{kChromecastPlayerState, state}};
    postChromecastNotificationWithObject(kChromecastMediaStateDidChangeNotification, payload);
  }
  // The look of a hand-off under way: controls shown and loading, no play button.
  void handOffUnderWay() {
    auto controls = screen->liveChromecastPlayerControls();
    controls->setHidden(false);
    controls->showLoadingIndicator();
    // The play button may not exist at all, since the screen drops it when it is not needed; hence
    // the null check.
    if (screen->playButton()) screen->hidePlayButton();
    app->setIsCastingLive(true);
  }
  // A missing button and a hidden one both count as not shown.
  bool playButtonShown() const { return screen->playButton() && !screen->playButton()->isHidden(); }

  std::shared_ptr<AppDelegate> app = std::make_shared<AppDelegate>();
  std::shared_ptr<LiveViewController> screen = std::make_shared<LiveViewController>();
  std::shared_ptr<ui::Window> window;
};

TEST_F(LiveViewControllerCastTest, TheReceiversPlayerStates) {
  struct Case {
    ChromecastPlayerState state;
    bool controlsShown, loading, playButton;
    const char* meaning;
  };
  // The starting look is controls shown, loading, no play button, so the "nothing changes" rows
  // repeat exactly that: true, true, false. Idle and stopped hide the controls but leave the
  // loading indicator as it was, which is why their loading column stays true.
  const Case cases[] = {
      {ChromecastPlayerStateIdle, false, true, true, "idle: the play button returns"},
      {ChromecastPlayerStateStopped, false, true, true, "stopped: the play button returns"},
      {ChromecastPlayerStatePlaying, true, false, false, "playing: the casting look"},
      {ChromecastPlayerStateBuffering, true, true, false, "buffering: loading"},
      {ChromecastPlayerStatePaused, true, true, false, "paused: nothing changes"},
      {ChromecastPlayerStateUnknown, true, true, false, "unknown: nothing changes"},
      {ChromecastPlayerStateFinished, true, true, false, "finished (on demand only): nothing changes"},
      {ChromecastPlayerStateLoadingMedia, true, true, false, "loading media: nothing changes"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.meaning);
    // Each row starts from the same look again; otherwise the hidden controls after stopped, or
    // the ended loading after playing, would leak into the next row.
    handOffUnderWay();
    postPlayerState(k.state);
    auto controls = screen->liveChromecastPlayerControls();
    EXPECT_EQ(!controls->isHidden(), k.controlsShown);
    EXPECT_EQ(!controls->loadingIndicator()->isHidden(), k.loading);
    // The stop button and the loading indicator exclude each other, so one column serves both:
    // loading true means the stop button is hidden.
    EXPECT_EQ(controls->stopButton()->isHidden(), k.loading);
    EXPECT_EQ(playButtonShown(), k.playButton);
    EXPECT_TRUE(app->isCastingLive()) << "the play button over the video keeps the phone upright too";
    EXPECT_FALSE(screen->shouldPreventDoubleTapOnCastButton());
  }

  // Playing shows hidden controls again; buffering after playing goes back to loading.
  screen->liveChromecastPlayerControls()->setHidden(true);
  // The last row of the table leaves the controls shown, so without hiding them first this step
  // would pass even if playing did nothing.
  postPlayerState(ChromecastPlayerStatePlaying);
  EXPECT_FALSE(screen->liveChromecastPlayerControls()->isHidden());
  postPlayerState(ChromecastPlayerStateBuffering);
  EXPECT_EQ(screen->liveChromecastPlayerControls()->castingLabel()->text(), "Loading");
}

TEST_F(LiveViewControllerCastTest, StopHidesTheControlsAndBringsBackThePlayButtonThatPlaysHereWithoutAReceiver) {
  handOffUnderWay();
  auto controls = screen->liveChromecastPlayerControls();
  // The tap's handlers finish within this call, so the results are checked at once, with no
  // waiting.
  controls->stopButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_TRUE(controls->isHidden());
  ASSERT_TRUE(playButtonShown());
  EXPECT_EQ(screen->playButton()->superview(), screen->liveView()->videoContainerView());

  // No receiver is connected: the tap plays the channel here again, on a new player, without the button.
  auto before = screen->playerController();
  // The test holds its own reference because the screen drops the button on the tap, and the
  // button's superview is still checked afterwards.
  auto button = screen->playButton();
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(app->isCastingLive());
  EXPECT_NE(screen->playerController(), before);
  EXPECT_EQ(screen->playButton(), nullptr);
  EXPECT_EQ(button->superview(), nullptr) << "a dropped play button does not stay under the new player";
}

TEST_F(LiveViewControllerCastTest, TheReceiversCaptionsAndVolumeReachTheControls) {
  auto controls = screen->liveChromecastPlayerControls();
  postChromecastNotification(kChromecastCCEnabledNotification, {{{"enabled", true}}});
  EXPECT_TRUE(controls->ccButton()->isSelected());
  postChromecastNotification(kChromecastCCEnabledNotification, {{{"enabled", false}}});
  EXPECT_FALSE(controls->ccButton()->isSelected());

  // A marker text that a refresh has to overwrite. The expected label ends after "to " because
  // there is no receiver name to add.
  controls->castingLabel()->setText("stale");
  postChromecastNotification(kChromecastVolumeDidChangeNotification, {{{"volume", 0.5}}});
  EXPECT_EQ(controls->castingLabel()->text(), "Casting to ") << "the volume report refreshes every text";

  // The volume slider up: the page holds still; down: it scrolls again.
  auto scroll = screen->liveView()->scrollView();
  // Starts away from the top, so that the offset of 0 checked below proves the page was moved
  // back.
  scroll->setContentOffset(ui::Point(0, 40));
  screen->chromecastPlayerControlsDidChangeVolumeVisibility(*controls, true);
  EXPECT_EQ(scroll->contentOffset(), ui::Point(0, 0));
  EXPECT_FALSE(scroll->isScrollEnabled());
  screen->chromecastPlayerControlsDidChangeVolumeVisibility(*controls, false);
  EXPECT_TRUE(scroll->isScrollEnabled());
}

TEST_F(LiveViewControllerCastTest, TheControlsStayJustAboveThePlayerThroughFullScreen) {
  auto container = screen->liveView()->videoContainerView();
  // Gives a view's position among the container's subviews, where a higher number is drawn further
  // in front. A view that is not there gets the subview count.
  auto index = [&](const std::shared_ptr<ui::View>& v) {
    const auto& subviews = container->subviews();
    return std::find(subviews.begin(), subviews.end(), v) - subviews.begin();
  };
  auto controls = screen->liveChromecastPlayerControls();
  // Has to come before the index check: with the player alone at 0, controls missing from the
  // container would get index 1 and still look right.
  ASSERT_EQ(controls->superview(), container);
  EXPECT_EQ(index(controls), index(screen->playerController()->view()) + 1);

  // Entering full screen takes the player out of the container and leaving adds it back on top.
  // From [player, controls] the order becomes [controls], then [controls, player], so the controls
  // must be placed again to end one above the player.
  screen->setFullScreen(true);
  screen->setFullScreen(false);
  EXPECT_EQ(index(controls), index(screen->playerController()->view()) + 1);
  window->layoutIfNeeded();
  EXPECT_EQ(controls->frame(), container->bounds());
}

TEST_F(LiveViewControllerCastTest, TheControlsReadTheProgrammeOnAirAndAnEmptyPictureAddress) {
  auto controls = screen->liveChromecastPlayerControls();
  // No programme gives no value at all, whereas a programme without a picture, further down, gives
  // an empty string.
  EXPECT_EQ(screen->showNameForChromecastPlayerControls(*controls), std::nullopt) << "no schedule yet";
  auto show = std::make_shared<ScheduleTileData>();
  show->setShowTitle("Pip the Penguin");
  show->setEpisodeTitle("Snow Day");
  show->setTvRating("TV-Y");
  screen->scheduleModuleDataReady({show});
  EXPECT_EQ(screen->showNameForChromecastPlayerControls(*controls), "Pip the Penguin");
  EXPECT_EQ(screen->episodeDescriptionForChromecastPlayerControls(*controls), "Snow Day");
  EXPECT_EQ(screen->currentRatingForChromecastPlayerControls(*controls), "TV-Y");
  EXPECT_EQ(screen->showImageURLForChromecastPlayerControls(*controls), std::string());
  EXPECT_EQ(controls->showDetailsLabel()->text(), "Snow Day | TV-Y") << "a new programme refreshes the controls";
}

TEST_F(LiveViewControllerCastTest, TheLiveManifestsStreamAddress) {
  using platform::Value;
  struct Case {
    const char* reply;
    std::optional<std::string> url;
  };
  // The address is read from "$" of the asset, under either "channel" or "video". An asset may be
  // one object or a list, where the first entry wins: of a.m3u8 and b.m3u8, a.m3u8 is taken. An
  // empty address counts as none.
  const Case cases[] = {
      {R"({"playmanifest":{"channel":{"assets":{"asset":{"$":"http://h/c.m3u8"}}}}})", "http://h/c.m3u8"},
      {R"({"playmanifest":{"channel":{"assets":{"asset":[{"$":"http://h/a.m3u8"},{"$":"http://h/b.m3u8"}]}}}})",
       "http://h/a.m3u8"},
      {R"({"playmanifest":{"video":{"assets":{"asset":{"$":"http://h/v.m3u8"}}}}})", "http://h/v.m3u8"},
      {R"({"playmanifest":{"channel":{"assets":{"asset":{"$":""}}}}})", std::nullopt},
      {R"({"playmanifest":{}})", std::nullopt},
  };
  for (const auto& k : cases)
    EXPECT_EQ(LiveViewController::castStreamURLForPlayManifest(Value::parse(k.reply)), k.url) << k.reply;

  // A manifest with nothing to load ends the hand-off: the play button is back and a new tap may try.
  handOffUnderWay();
  screen->onPlayManifestReady(Value::parse(R"({"playmanifest":{}})"));
  EXPECT_TRUE(screen->liveChromecastPlayerControls()->isHidden());
  EXPECT_TRUE(playButtonShown());
  EXPECT_FALSE(screen->shouldPreventDoubleTapOnCastButton());
}

TEST_F(LiveViewControllerCastTest, AHandOffThatFailsEndsInItsErrorWithThePlayButtonBack) {
  using backend::Fault;
  struct Case {
    const char* name;
    const char* route;
    Fault fault;
    bool alert;  // the viewer is told here (a failed geolocation request tells by itself)
    bool menuUp;  // a screen (the cast menu on its way out) is still presented over the live screen
  } cases[] = {
      {"geolocation refused", "/geo", {.kind = Fault::Body, .body = R"({"user":{"allowed":"false"}})"}, true, false},
      {"geolocation request failed", "/geo", {.kind = Fault::Status, .status = 500}, false, false},
      {"geolocation refused under the menu", "/geo", {.kind = Fault::Body, .body = R"({"user":{"allowed":"false"}})"},
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows use the same route, so the fault of the previous row is dropped before the next is
    // set.
    services().clearFaults();
    services().setFault(c.route, c.fault);
    handOffUnderWay();
    auto menu = std::make_shared<ui::ViewController>();
    if (c.menuUp) screen->presentViewControllerAnimatedCompletion(menu, false, nullptr);
    screen->requestLivePlayManifest();
    // The reply arrives later, so the test polls for the play button, the sign that the hand-off
    // has ended.
    ASSERT_TRUE(runUntil([&] { return playButtonShown(); }, 10));
    EXPECT_TRUE(screen->liveChromecastPlayerControls()->isHidden());
    EXPECT_FALSE(screen->shouldPreventDoubleTapOnCastButton());
    // The condition is never true, so this simply lets time pass, enough for an alert to come up.
    runUntil([] { return false; }, 0.3);
    if (c.menuUp) {
      // Not over the menu, where it would go with it: once the menu has gone.
      advance(0.3);
      EXPECT_FALSE(UniversalAlert::isAlertVisible());
      // With the menu gone, the alert that was held back has to appear; the check below expects
      // it.
      screen->dismissViewControllerAnimatedCompletion(false, nullptr);
      advance(0.2);
    }
    if (c.alert) {
      ASSERT_TRUE(UniversalAlert::isAlertVisible());
    }
    // Whatever told the viewer (the refusal here, the failed request's own alert) is answered.
    if (auto alert = UniversalAlert::visibleAlert(); alert && !alert->actions().empty()) {
      // Answering the alert takes it down, so the next row, which may expect none while the menu
      // is up, does not find this one.
      alert->tapAction(alert->actions().at(0));
      advance(0.5);
    }
  }
}

TEST_F(LiveViewControllerCastTest, TheCoachMarkPointsAtThePlayersCastButtonFollowsFullScreenAndGoesOnOK) {
  // The root view controller is the live screen itself, so the host is its own view.
  auto host = window->rootViewController()->view();
  window->layoutIfNeeded();
  screen->presentChromecastOverlayInSuperview(host);
  auto first = screen->chromecastOverlayView();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->superview(), host);
  auto controls = screen->playerController()->livePlayerControls();
  auto button = controls->chromecastView();
  // The button's frame is relative to its parent, so it is converted to the host's coordinates: a
  // button 10 down in a player that starts at 100 belongs at 110.
  EXPECT_EQ(first->circleFrame(), button->convertRectToView(button->bounds(), host.get()));
  // Longer than the 0.5 fade-in, so the alpha has reached 1. The second call returns early while a
  // coach mark exists and so does not restart the fade.
  advance(0.6);
  screen->presentChromecastOverlayInSuperview(host);
  EXPECT_EQ(screen->chromecastOverlayView(), first) << "one coach mark at a time";
  EXPECT_EQ(first->alpha(), 1);

  // Full screen moves it over the player's controls.
  screen->setFullScreen(true);
  // Full screen discards the old coach mark and builds a new one, because both the host and the
  // button's place in it change. The original host is remembered for the way back.
  auto moved = screen->chromecastOverlayView();
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(moved->superview(), std::static_pointer_cast<ui::View>(controls));
  screen->setFullScreen(false);
  ASSERT_NE(screen->chromecastOverlayView(), nullptr);
  EXPECT_EQ(screen->chromecastOverlayView()->superview(), host) << "and back when full screen ends";

  auto last = screen->chromecastOverlayView();
  // Cleared first, so that the true read at the end can come from nothing but the OK tap.
  AppSettings::setHasDetectedChromecast(false);
  last->okButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // The screen drops its reference during the tap, and the coach mark then removes itself from its
  // superview; the test's own reference keeps it alive for the next check.
  EXPECT_EQ(screen->chromecastOverlayView(), nullptr);
  EXPECT_EQ(last->superview(), nullptr);
  EXPECT_TRUE(AppSettings::getHasDetectedChromecast());
}

TEST_F(LiveViewControllerCastTest, APhoneOnTheLiveTabStaysUprightWhileTheChannelIsCast) {
  if (DeviceUtility::isTablet()) GTEST_SKIP() << "the rule is a phone's";
  auto container = std::make_shared<LiveContainerViewController>();
  app->setWindow(window);
  window->setRootViewController(container);
  // Asks the delegate which orientations the window may take, afresh on each call, so it reflects
  // the flags set just before.
  auto policy = [&] {
    return app->applicationSupportedInterfaceOrientationsForWindow(*ui::Application::sharedApplication(), window.get());
  };
  constexpr unsigned long kLandscapes = ui::InterfaceOrientationMaskLandscapeLeft | ui::InterfaceOrientationMaskLandscapeRight;
  app->setIsPresentingLiveViewControllerFullScreen(true);
  app->setIsCastingLive(false);
  EXPECT_EQ(policy(), ui::InterfaceOrientationMaskPortrait | kLandscapes);
  // The full screen flag is still on here, so this shows that casting overrides it and takes both
  // landscapes away.
  app->setIsCastingLive(true);
  EXPECT_EQ(policy(), ui::InterfaceOrientationMaskPortrait);
  app->setIsPresentingLiveViewControllerFullScreen(false);
}

}  // namespace
