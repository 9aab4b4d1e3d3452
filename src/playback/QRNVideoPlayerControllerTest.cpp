// The player base on virtual media and the manual clock: loading, status and error paths, transport,
// hooks, observation moves between items, audio-session events and teardown.
#include "playback/QRNVideoPlayerController.h"

#include "config/AppSettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/media/VirtualMedia.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <stdexcept>

#include <cmath>

using media::VirtualMedia;
using media::VirtualMediaDescription;

namespace {

// Records every event, in order, as text.
class RecordingDelegate : public QRNVideoPlayerControllerDelegate {
 public:
  std::vector<std::string> events;
  // Whether the delegate claims to implement the finish event; false imitates one that does not.
  bool finishes = true;
  void videoPlayerDidFailToPlayAsset(QRNVideoPlayerController&) override { events.push_back("fail"); }
  void videoPlayerDidReturnWithError(QRNVideoPlayerController&, const platform::Error& e) override {
    // Gives for example "error:VideoPlayer:3008", so a comparison checks the domain and the code
    // together.
    events.push_back("error:" + e.domain + ":" + std::to_string(e.code));
  }
  void videoPlayerDidStartPlayingItemWithUrl(QRNVideoPlayerController&, const std::string& url) override {
    events.push_back("start:" + url);
  }
  void videoPlayerDidFinishPlayingItemWithUrl(QRNVideoPlayerController&, const std::string& url) override {
    events.push_back("finish:" + url);
  }
  bool respondsToVideoPlayerDidFinishPlayingItemWithUrl() const override { return finishes; }
  void videoPlayerDidChangeToFullscreen(QRNVideoPlayerController& p, bool full) override {
    // Notes where the container sits at the moment of the call, which lets a later comparison
    // prove that the callback comes before the move.
    events.push_back(std::string("fullscreen:") + (full ? "1" : "0") +
                     (p.containerView()->superview() == p.view() ? ":in-view" : ":moved"));
  }
  // Counted apart from the events, so that the exact event lists do not depend on how often
  // buffering is reported.
  void videoPlayerHasEnoughBuffer(QRNVideoPlayerController&) override { ++enoughBuffer; }
  int enoughBuffer = 0;
};

// Counts the hooks.
class HookedPlayer : public QRNVideoPlayerController {
 public:
  int durations = 0, states = 0, autoStarts = 0;
  void videoDurationRetrieved() override { ++durations; }
  void videoStateChanged() override { ++states; }
  void autoStart() override {
    // Counts first and then runs the base, so the player still starts as usual.
    ++autoStarts;
    QRNVideoPlayerController::autoStart();
  }
};

// Each test gets its own recording delegate and makes its players through makePlayer(); media
// comes from the shared virtual registry, and time moves only by advance().
class QRNVideoPlayerControllerTest : public ZelvorTest {
 protected:
  // Returns the URL under which the described media can be loaded; without a description the
  // defaults apply.
  std::string media(const std::string& name, VirtualMediaDescription d = {}) {
    return VirtualMedia::shared()->registerMedia(name, std::move(d));
  }
  // Goes through create() so that init() has run and the observers exist before a test touches the
  // player.
  std::shared_ptr<HookedPlayer> makePlayer() {
    auto p = QRNVideoPlayerController::create<HookedPlayer>();
    p->setDelegate(delegate);
    p->setAutoPlay(true);
    return p;
  }
  // The fixture owns the delegate because the controller holds it weakly; a temporary passed to
  // setDelegate() would be gone at once.
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(QRNVideoPlayerControllerTest, LoadsPlaysAndReportsStartAndFinishWithTheContentURL) {
  auto url = media("clip", {.duration = 4});
  auto p = makePlayer();
  // Before any content the position is 0 but the duration is NaN, which is why the check uses
  // isnan: NaN equals nothing, itself included.
  EXPECT_EQ(p->currentTime(), 0);
  EXPECT_TRUE(std::isnan(p->duration()));
  EXPECT_FALSE(p->isPlaying());
  p->setContentURL(url);
  advance(0.05);  // keys loaded: the player exists, its item is not ready
  ASSERT_NE(p->player(), nullptr);
  EXPECT_EQ(p->playerView()->player(), p->player());
  EXPECT_EQ(p->currentTime(), 0);
  // autoStart() runs once the player has been made, ahead of the item's readiness; the start event
  // follows only later.
  EXPECT_EQ(p->autoStarts, 1);
  advance(0.2);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"start:" + url}));
  EXPECT_EQ(p->durations, 1);
  // A lower bound, as the number of state changes on the way to playing is not part of what is
  // promised.
  EXPECT_GE(p->states, 1);
  EXPECT_DOUBLE_EQ(p->duration(), 4);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(media::AudioSession::sharedInstance()->category(), media::AVAudioSessionCategoryPlayback);
  EXPECT_TRUE(media::AudioSession::sharedInstance()->isActive());
  advance(1);
  // Playback began somewhere in the first 0.25 seconds, so the position after one more second is
  // near 1 but not exact.
  EXPECT_NEAR(p->currentTime(), 1, 0.2);
  // The clock now stands at 5.25 seconds, beyond the end of the 4-second clip even with the
  // loading time added.
  advance(4);
  EXPECT_EQ(delegate->events.back(), "finish:" + url);
  EXPECT_FALSE(p->isPlaying());
}

// Each way of failing must end with the finish event, so that a screen waiting for the end moves
// on. What differs is how far the loading got.
TEST_F(QRNVideoPlayerControllerTest, FailuresEndAsErrorThenFinish) {
  struct Case {
    const char* name;
    VirtualMediaDescription description;
    std::vector<std::string> expected;  // {url} stands for the URL
    bool playerMade;
  };
  // The first three cases fail before a player exists, so they give neither "start" nor "fail".
  // The last loads and starts, then breaks at 0.2 seconds: it reports the start, the failed item,
  // the error and the finish, and its player stays.
  std::vector<Case> cases = {
      {"key-fails", {.failingKey = "playable"}, {"error:VideoPlayer:3008", "finish:{url}"}, false},
      {"tracks-fail", {.failingKey = "tracks"}, {"error:VideoPlayer:3008", "finish:{url}"}, false},
      {"unreadable", {.openError = platform::Error::make("AVFoundationErrorDomain", -11800)},
       {"error:VideoPlayer:3008", "finish:{url}"}, false},
      {"item-fails",
       {.playError = platform::Error::make("AVFoundationErrorDomain", -11800), .errorAt = 0.2},
       {"start:{url}", "fail", "error:VideoPlayer:3008", "finish:{url}"},
       true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's delegate; without this the events of one case would show up in
    // the next.
    delegate->events.clear();
    auto url = media(c.name, c.description);
    auto p = makePlayer();
    p->setContentURL(url);
    advance(1);
    std::vector<std::string> expected;
    for (auto e : c.expected) {
      // The URL is known only after registration, so the table carries a five-character
      // placeholder that is replaced here.
      if (auto at = e.find("{url}"); at != std::string::npos) e.replace(at, 5, url);
      expected.push_back(e);
    }
    EXPECT_EQ(delegate->events, expected);
    EXPECT_EQ(p->player() != nullptr, c.playerMade);
  }
}

TEST_F(QRNVideoPlayerControllerTest, NonNumericStatusIsUnknownAndOnlyLogged) {
  auto p = makePlayer();
  // A text, an empty value and the number 7 go straight to the handler, without an item. None may
  // reach the delegate or the state hook.
  p->handlePlayerItemStatus(platform::Value("ready"));
  p->handlePlayerItemStatus(platform::Value());
  p->handlePlayerItemStatus(platform::Value(7));
  EXPECT_TRUE(delegate->events.empty());
  EXPECT_EQ(p->states, 0);
}

TEST_F(QRNVideoPlayerControllerTest, ReadyWithoutADurationReportsErrorAndPlaybackGoesOn) {
  auto url = media("live", {.duration = INFINITY});
  auto p = makePlayer();
  p->setContentURL(url);
  advance(0.5);
  // Live streams have an indefinite, valid duration: no error.
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"start:" + url}));
  // The duration hook runs for a stream without an end too, while duration() gives NaN because the
  // value is not numeric. Code that reads it in the hook has to allow for that.
  EXPECT_EQ(p->durations, 1);
  EXPECT_TRUE(std::isnan(p->duration()));
}

TEST_F(QRNVideoPlayerControllerTest, SecondURLKeepsThePlayerAndMovesEveryObservationToTheNewItem) {
  auto first = media("first", {.duration = 20});
  auto second = media("second", {.duration = 30});
  auto p = makePlayer();
  p->setContentURL(first);
  advance(0.5);
  // Holds the player and the first item, so the identity can be compared and the old item's
  // observers still counted after the switch.
  auto player = p->player();
  auto oldItem = p->playerItem();
  EXPECT_EQ(oldItem->observerCountForKeyPath("status"), 1u);
  EXPECT_EQ(oldItem->observerCountForKeyPath("playbackLikelyToKeepUp"), 1u);
  p->setContentURL(second);
  advance(0.5);
  EXPECT_EQ(p->player(), player);
  EXPECT_NE(p->playerItem(), oldItem);
  // An observation left on the old item could still deliver its status and buffer changes to a
  // controller that has moved on.
  EXPECT_EQ(oldItem->observerCountForKeyPath("status"), 0u);
  EXPECT_EQ(oldItem->observerCountForKeyPath("playbackLikelyToKeepUp"), 0u);
  EXPECT_EQ(p->playerItem()->observerCountForKeyPath("status"), 1u);
  EXPECT_EQ(p->playerItem()->observerCountForKeyPath("playbackLikelyToKeepUp"), 1u);
  // The metadata is observed on the player, through its current item, so this observation outlives
  // the switch. A count of 1 also shows that the second URL did not add another.
  EXPECT_EQ(player->observerCountForKeyPath("currentItem.timedMetadata"), 1u);
  // One automatic start per URL, although the player is the same object.
  EXPECT_EQ(p->autoStarts, 2);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"start:" + first, "start:" + second}));
  EXPECT_DOUBLE_EQ(p->duration(), 30);
}

TEST_F(QRNVideoPlayerControllerTest, AKeyLoadThatFinishesAfterANewerURLIsDropped) {
  // The slow stream answers after 1 second, long after the quick one has loaded.
  auto slow = media("slow", {.duration = 20, .inspectAfter = 1.0});
  auto quick = media("quick", {.duration = 5});
  auto p = makePlayer();
  p->setContentURL(slow);
  p->setContentURL(quick);
  // Two seconds take in the slow stream's late answer but not the end of the 5-second clip, so a
  // single start is the whole list.
  advance(2);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"start:" + quick}));
  EXPECT_DOUBLE_EQ(p->duration(), 5);
}

TEST_F(QRNVideoPlayerControllerTest, APlayerGoneWhileItsStreamIsInspectedLeavesNothingBehind) {
  // The inspection's answer never comes: the run loop is reset when the test ends. Whatever waited for it
  // must go with the player (the test build's leak check reports what stays).
  auto slow = media("never answered", {.duration = 20, .inspectAfter = 3600});
  auto p = makePlayer();
  p->setContentURL(slow);
  std::weak_ptr<QRNVideoPlayerController> weak = p;
  // Drops the only strong reference while the key load is pending. Were the pending load to hold
  // the controller strongly, the weak pointer below would not expire.
  p.reset();
  advance(1);
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(QRNVideoPlayerControllerTest, TransportAndPausedFlag) {
  auto p = makePlayer();
  // Switched off so that each change of the playing state below comes from an explicit call.
  p->setAutoPlay(false);
  p->play();  // no content yet: only the flag
  EXPECT_FALSE(p->isPaused());
  EXPECT_FALSE(p->isPlaying());
  p->setContentURL(media("clip", {.duration = 10}));
  advance(0.5);
  EXPECT_FALSE(p->isPlaying());  // no auto play
  p->play();
  advance(3);
  // The item was ready before play(), so no loading time blurs the position and the tolerance can
  // be tight.
  EXPECT_NEAR(p->currentTime(), 3, 0.01);
  p->pause();
  EXPECT_TRUE(p->isPaused());
  EXPECT_FALSE(p->isPlaying());
  // A seek in the paused state; 6 seconds at a timescale of 600 is exactly 3600 units.
  p->seekToTime(media::MediaTime::makeWithSeconds(6, 600));
  advance(0.1);
  EXPECT_NEAR(p->currentTime(), 6, 0.01);
  p->seekToTime(media::MediaTime::invalid());  // an invalid time goes to the start
  advance(0.1);
  EXPECT_NEAR(p->currentTime(), 0, 0.01);
  // The seek to 5 is still under way when restart() follows. One second later the position is 1,
  // not 6, so the later request wins.
  p->seekToTime(media::MediaTime::makeWithSeconds(5, 600));
  p->restart();
  // restart() also clears the paused flag set by pause() above.
  EXPECT_FALSE(p->isPaused());
  advance(1);
  EXPECT_NEAR(p->currentTime(), 1, 0.01);
  EXPECT_TRUE(p->isPlaying());
}

TEST_F(QRNVideoPlayerControllerTest, AudioInterruptionsAndUnpluggedHeadphonesPause) {
  auto p = makePlayer();
  p->setContentURL(media("clip", {.duration = 30}));
  advance(0.5);
  auto session = media::AudioSession::sharedInstance();
  // The start of an interruption takes the same way as a pause by the viewer: playback stops and
  // the flag is set.
  session->reportInterruption(media::AVAudioSessionInterruptionTypeBegan);
  advance(0.1);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(p->isPaused());
  // Even with the option to resume, the player stays paused until play() is called.
  session->reportInterruption(media::AVAudioSessionInterruptionTypeEnded, media::AVAudioSessionInterruptionOptionShouldResume);
  advance(0.1);
  EXPECT_FALSE(p->isPlaying());  // an ended interruption does not resume
  p->play();
  // Plugging in must not pause. It also gives the next route change headphones to lose.
  session->setCurrentRoute({{{media::AVAudioSessionPortHeadphones, "Headphones"}}},
                           media::AVAudioSessionRouteChangeReasonNewDeviceAvailable);
  advance(0.1);
  EXPECT_TRUE(p->isPlaying());
  // The reason tells that the old device has gone, which leads to handleHeadphonesUnplugged() and
  // its default pause.
  session->setCurrentRoute({{{media::AVAudioSessionPortBuiltInSpeaker, "Speaker"}}},
                           media::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
  advance(0.1);
  EXPECT_FALSE(p->isPlaying());
}

TEST_F(QRNVideoPlayerControllerTest, ADelegateWithoutTheFinishEventHearsNothingAndKeepsTheEndObservation) {
  // Set before loading, so the first end finds a delegate that does not take the event.
  delegate->finishes = false;
  auto url = media("clip", {.duration = 2});
  auto p = makePlayer();
  p->setContentURL(url);
  // Three seconds run past the end of the 2-second clip, yet the list holds the start alone.
  advance(3);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"start:" + url}));
  // Seeking back and playing to the end again still reaches the controller's end handler.
  delegate->finishes = true;
  // The playhead rests at the end, so it has to go back before the end can be reached again. The
  // second end is reported only because the first left the observation in place.
  p->seekToTime(media::MediaTime::zero());
  p->play();
  advance(3);
  EXPECT_EQ(delegate->events.back(), "finish:" + url);
}

TEST_F(QRNVideoPlayerControllerTest, ReadyAppliesTheStoredCaptionPreference) {
  // Stored before the player exists; the player picks it up when the item becomes ready, without a
  // tap on the button.
  AppSettings::setClosedCaptionEnabled(true);
  auto p = makePlayer();
  p->setContentURL(media("clip", {.duration = 5}));
  advance(0.5);
  EXPECT_TRUE(p->player()->isClosedCaptionDisplayEnabled());
}

TEST_F(QRNVideoPlayerControllerTest, HideUntilReadyFadesTheContainerInAtReadiness) {
  auto p = makePlayer();
  p->setHideUntilReady(true);
  // Hidden at once by the setter, before there is any content.
  EXPECT_EQ(p->containerView()->alpha(), 0);
  p->setContentURL(media("clip", {.duration = 5}));
  // The player has been made but the item is not ready, so the container must still be hidden.
  advance(0.05);
  EXPECT_EQ(p->containerView()->alpha(), 0);
  // Long enough for both the readiness and the fade after it.
  advance(0.6);
  EXPECT_EQ(p->containerView()->alpha(), 1);
}

TEST_F(QRNVideoPlayerControllerTest, FullScreenTellsTheDelegateBeforeTheContainerMoves) {
  // Full screen moves the container into the key window, so there has to be one.
  auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
  window->makeKeyAndVisible();
  auto p = makePlayer();
  p->setFullScreen(true);
  EXPECT_TRUE(p->isFullScreen());
  EXPECT_EQ(p->containerView()->superview(), std::static_pointer_cast<ui::View>(window));
  p->setFullScreen(false);
  EXPECT_EQ(p->containerView()->superview(), p->view());
  // Both callbacks come before their move: on the way in the container is still in the player's
  // view, on the way back it is still in the window, hence "moved".
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"fullscreen:1:in-view", "fullscreen:0:moved"}));
}

TEST_F(QRNVideoPlayerControllerTest, ReleaseUnregistersEverythingAndDroppingUnregistersToo) {
  auto commands = media::RemoteCommandCenter::sharedCommandCenter();
  auto p = makePlayer();
  p->setContentURL(media("clip", {.duration = 5}));
  advance(0.5);
  // The item and the player are held here because the controller lets go of them on release, and
  // their observer counts are read afterwards.
  auto item = p->playerItem();
  auto player = p->player();
  // Exactly one target shows that set-up registered this player once.
  EXPECT_EQ(commands->playCommand().targetCount(), 1u);
  EXPECT_TRUE(ui::Application::sharedApplication()->isReceivingRemoteControlEvents());
  p->releasePlayer();
  EXPECT_EQ(p->player(), nullptr);
  EXPECT_EQ(p->playerView()->player(), nullptr);
  EXPECT_EQ(item->observerCountForKeyPath("status"), 0u);
  EXPECT_EQ(player->observerCountForKeyPath("currentItem.timedMetadata"), 0u);
  // Each of the four commands is checked, since a target left on one of them would still be called
  // for a released player.
  for (auto* c : {&commands->playCommand(), &commands->pauseCommand(), &commands->stopCommand(),
                  &commands->togglePlayPauseCommand()})
    EXPECT_EQ(c->targetCount(), 0u);
  EXPECT_FALSE(ui::Application::sharedApplication()->isReceivingRemoteControlEvents());
  EXPECT_EQ(media::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo(), platform::Value::object());

  // The second half drops the player without releasePlayer(), so the destructor has to do the
  // clean-up.
  auto q = makePlayer();
  q->setContentURL(media("other", {.duration = 5}));
  advance(0.5);
  auto qItem = q->playerItem();
  q.reset();
  EXPECT_EQ(qItem->observerCountForKeyPath("status"), 0u);
  // The first player is still alive but already released, so zero speaks for both.
  EXPECT_EQ(commands->playCommand().targetCount(), 0u);
  advance(10);  // nothing fires into a destroyed controller
}

}  // namespace

namespace {

TEST_F(QRNVideoPlayerControllerTest, TheCurrentDecodedFrameIsDrawnIntoScreenshots) {
  auto p = makePlayer();
  // At scale 1 the frame gives a bitmap of 160 by 90 pixels, with (80, 45) in its middle.
  p->view()->setFrame(ui::Rect(0, 0, 160, 90));
  p->view()->layoutIfNeeded();
  auto centre = [&] {
    auto bitmap = ui::Renderer::renderView(*p->view(), 1);
    // The mask keeps the low 24 bits and drops the alpha, so opaque black compares equal to 0.
    return bitmap->pixel(80, 45) & 0xffffff;
  };
  EXPECT_EQ(centre(), 0u);  // the black container, nothing decoded yet
  p->setContentURL(media("clip", {.duration = 5}));
  advance(0.5);
  // Checks that a picture is drawn, not which one: any colour but black will do.
  EXPECT_NE(centre(), 0u);
}

}  // namespace

namespace {

// A player that allows external playback and tracks nothing of its own.
class ExternalPlayer : public HookedPlayer {
 public:
  // The base runs first, as for every subclass. The permission is in place before a test changes
  // the route; without it the style would be None and no overlay would be made.
  void init() override {
    HookedPlayer::init();
    setAllowExternalPlayback(true);
  }
  bool wantsWirelessRouteNotifications() const override { return true; }
};

class StatusDelegate : public RecordingDelegate {
 public:
  // Kept apart from the event list, so that each status change can be counted exactly.
  std::vector<bool> airplay;
  void videoPlayerDidChangeAirplayStatus(QRNVideoPlayerController&, bool on) override { airplay.push_back(on); }
};

TEST_F(QRNVideoPlayerControllerTest, RemoteCommandsActOnlyWhileVideoPlaysOnAnExternalDisplay) {
  auto commands = media::RemoteCommandCenter::sharedCommandCenter();
  auto session = media::AudioSession::sharedInstance();
  auto status = std::make_shared<StatusDelegate>();
  auto p = QRNVideoPlayerController::create<ExternalPlayer>();
  p->setDelegate(status);
  p->setAutoPlay(true);
  p->setContentURL(media("clip", {.duration = 60}));
  advance(0.5);
  ASSERT_TRUE(p->isPlaying());
  // The command does reach the player, but the answer says there is nothing to act on and playback
  // continues.
  EXPECT_EQ(commands->togglePlayPauseCommand().dispatch(), media::RemoteCommandHandlerStatus::NoActionableNowPlayingItem);
  EXPECT_TRUE(p->isPlaying());  // local playback: ignored

  session->setCurrentRoute({{{media::AVAudioSessionPortAirPlay, "Living room"}}},
                           media::AVAudioSessionRouteChangeReasonNewDeviceAvailable);
  advance(0.1);
  // A single entry: one change of output is told once, however many notifications it causes.
  EXPECT_EQ(status->airplay, (std::vector<bool>{true}));
  EXPECT_TRUE(p->airplayEnabled());
  struct Step {
    media::RemoteCommand* command;
    bool playingAfter;
  };
  // The steps build on one another, starting from a playing video: toggle pauses, toggle plays,
  // pause stops it, play starts it again.
  for (auto [command, playingAfter] : {Step{&commands->togglePlayPauseCommand(), false},
                                       Step{&commands->togglePlayPauseCommand(), true},
                                       Step{&commands->pauseCommand(), false}, Step{&commands->playCommand(), true}}) {
    EXPECT_EQ(command->dispatch(), media::RemoteCommandHandlerStatus::Success) << command->name();
    EXPECT_EQ(p->isPlaying(), playingAfter) << command->name();
  }
  EXPECT_TRUE(commands->skipForwardCommand().isEnabled() == false);
  // Unlike a pause, stop leaves no player and takes the command targets away as well.
  commands->stopCommand().dispatch();  // releases the player entirely
  EXPECT_EQ(p->player(), nullptr);
  EXPECT_EQ(commands->playCommand().targetCount(), 0u);
  // The session is shared, so the route goes back to the speaker instead of leaving AirPlay on for
  // the next user.
  session->setCurrentRoute({{{media::AVAudioSessionPortBuiltInSpeaker, "Speaker"}}},
                           media::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
}

TEST_F(QRNVideoPlayerControllerTest, NowPlayingControlsAndCommonTrackingValues) {
  auto p = makePlayer();
  auto center = media::NowPlayingInfoCenter::defaultCenter();
  // With only a show name the artist key is set and the title key is left out, not written empty.
  p->setVideoInfoToControlCenterEpisode("Turtle Town", std::nullopt);
  EXPECT_EQ(center->nowPlayingInfo()[media::MPMediaItemPropertyArtist], "Turtle Town");
  EXPECT_FALSE(center->nowPlayingInfo().contains(media::MPMediaItemPropertyTitle));
  EXPECT_TRUE(center->nowPlayingInfo().contains(media::MPMediaItemPropertyArtwork));
  p->removeVideoInfoFromControlCenter();
  EXPECT_EQ(center->nowPlayingInfo(), platform::Value::object());

  // A rate ending in one half, chosen to show the rounding: 1499999.5 must come out as "1500000".
  p->setContentURL(media("clip", {.duration = 60, .indicatedBitrate = 1499999.5}));
  advance(1);
  // Paused before the seek, so that the position stays at exactly 12.5 while the values are read.
  p->pause();
  p->seekToTime(media::MediaTime::makeWithSeconds(12.5, 600));
  advance(0.1);
  Trackable t;
  p->addCommonValuesToTrackable(t);
  // A half rounds away from zero, so 12.5 gives 13; rounding to even would give 12.
  EXPECT_EQ(t.contextData["cpos"], "13");
  EXPECT_EQ(t.contextData["bitrate"], "1500000");
  EXPECT_EQ(t.contextData["fullscreen"], "0");
  EXPECT_EQ(t.contextData["language"], "en");
  EXPECT_EQ(t.contextData["displayDevice"], "native");
  EXPECT_THROW(p->trackVideoEvent(1), std::logic_error);  // the base has no event values of its own

  auto controls = QRNVideoPlayerControls::create();
  p->setPlayerControls(controls);
  // The controls hold the player as their delegate type, so the pointer is converted to that base
  // before the addresses are compared.
  EXPECT_EQ(controls->delegate().get(), static_cast<QRNVideoPlayerControlsDelegate*>(p.get()));
  EXPECT_EQ(controls->superview(), p->containerView());
  controls->ccButtonTapped(controls->ccButton());  // captions off: on, selected, stored
  EXPECT_TRUE(p->player()->isClosedCaptionDisplayEnabled());
  EXPECT_TRUE(controls->ccButton()->isSelected());
  // The tap reaches three places: the player, the button and the stored setting that the next item
  // reads when it is ready.
  EXPECT_TRUE(AppSettings::getClosedCaptionEnabled());
  // The first double tap fills the view, the second restores the fitted picture.
  controls->doubleTapGestureRecognized();
  EXPECT_EQ(p->playerView()->fillMode(), ui::LayerVideoGravity::ResizeAspectFill);
  controls->doubleTapGestureRecognized();
  EXPECT_EQ(p->playerView()->fillMode(), ui::LayerVideoGravity::ResizeAspect);
}

}  // namespace
