// The radio player's logic on virtual media, with the back end's playlist, geolocation and now-playing
// document: start, fades on the manual clock, the now-playing loop, yielding, route changes, interruptions,
// listeners and the faults of the playlist.

#include "config/Notifications.h"
#include "config/ServiceCallDM.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/Player.h"
#include "platform/media/VirtualMedia.h"
#include "platform/net/Reachability.h"
#include "playback/PlaybackTest.h"
#include "playback/VideoManager.h"
#include "radio/RadioMetaDataModel.h"
#include "radio/RadioPlayer.h"
#include "shell/AppDelegate.h"
#include "shell/UniversalAlert.h"
#include "signin/CongratsPlayerManager.h"
#include "signin/SettingsMVPDPickerViewController.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class Listener : public RadioPlayerDelegate {
 public:
  void radioPlayerError(RadioPlayer&) override { events.push_back("error"); }
  void radioPlayerOffline(RadioPlayer&) override { events.push_back("offline"); }
  void radioPlayerDidStartLoading(RadioPlayer&) override { events.push_back("loading"); }
  void radioPlayerDidStart(RadioPlayer&) override { events.push_back("start"); }
  void radioPlayerDidStop(RadioPlayer&) override { events.push_back("stop"); }
  void radioPlayerDidPause(RadioPlayer&) override { events.push_back("pause"); }
  void radioPlayerDidStartPlayingMusic(RadioPlayer&, const std::shared_ptr<RadioMusic>& m) override {
    events.push_back("music:" + m->title().value_or("-"));
  }
  bool saw(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
  std::vector<std::string> events;
};

class RadioPlayerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    media::VirtualMediaDescription radio;
    radio.duration = INFINITY;
    radio.hasVideo = false;
    radio.readyAfter = 0.1;
    stream = media::VirtualMedia::shared()->registerMedia("radio", radio);
    RadioPlayer::setMediaAddressForStreamForTesting([this](const std::string& url) {
      streamsAsked.push_back(url);
      return stream;
    });
    app_ = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication()->setDelegate(app_);
    radio_ = RadioPlayer::sharedInstance();
    radio_->addDelegate(listener);
  }
  void TearDown() override {
    RadioPlayer::setMediaAddressForStreamForTesting(nullptr);
    VideoManager::instance()->setIsLiveVideo(false);
    radio_.reset();
    advance(0.1);
    ui::Application::sharedApplication()->setDelegate(nullptr);
    PlaybackTest::TearDown();
  }
  // Starts the radio and waits until it plays and its item is ready (the fade-in has begun).
  void startPlaying() {
    radio_->toggleRadio();
    ASSERT_TRUE(runUntil([&] { return radio_->radioState() == RadioStatePlaying; })) << "the stream never played";
    advance(0.1);  // the item becomes ready: the fade-in starts from silence
  }
  void waitForSong() {
    ASSERT_TRUE(runUntil([&] { return radio_->music() != nullptr; })) << "no song arrived";
  }
  void fadeInFully() {
    for (int i = 0; i < 10; ++i) advance(0.2);
  }
  float volume() const { return radio_->player() ? radio_->player()->volume() : -1; }

  std::string stream;
  std::vector<std::string> streamsAsked;
  std::shared_ptr<AppDelegate> app_;
  std::shared_ptr<RadioPlayer> radio_;
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(RadioPlayerTest, AStartPlaysThePlaylistsStreamFadesInShowsTheSongAndAStopFadesOut) {
  startPlaying();
  EXPECT_EQ(streamsAsked, std::vector<std::string>{baseUrl() + "/media/radio/stream.mp3"});
  advance(0);  // the posted start notice
  EXPECT_EQ(listener->events, (std::vector<std::string>{"loading", "start"}));
  EXPECT_TRUE(radio_->isPlaying());

  // Ten steps of 0.1 every 0.2 s from silence.
  EXPECT_FLOAT_EQ(volume(), 0.0f);
  for (int i = 1; i <= 10; ++i) {
    advance(0.2);
    EXPECT_NEAR(volume(), 0.1f * i, 1e-4) << "step " << i;
  }
  EXPECT_TRUE(radio_->needsFadeOut());
  EXPECT_EQ(radio_->savedVolume(), 0.0f);

  // The song of the back end's clock: the loop's first, begun at the start date, one minute long.
  waitForSong();
  EXPECT_TRUE(listener->saw("music:Morning on the Hill"));
  auto info = media::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo();
  EXPECT_EQ(info.value(media::MPMediaItemPropertyTitle, ""), "Morning on the Hill");
  EXPECT_EQ(info.value(media::MPMediaItemPropertyArtist, ""), "The Paper Kites Band");
  ASSERT_TRUE(radio_->updateTimer());
  EXPECT_NEAR(radio_->updateTimer()->fireDate() - clock().now(), 60, 2.5);

  // The stop fades out over nine steps first.
  radio_->toggleRadio();
  for (int i = 1; i <= 8; ++i) {
    advance(0.2);
    EXPECT_NEAR(volume(), 1.0f - 0.1f * (i + 1), 1e-4) << "step " << i;
  }
  EXPECT_FALSE(listener->saw("stop"));
  advance(0.2);
  EXPECT_TRUE(listener->saw("stop"));
  EXPECT_EQ(radio_->radioState(), RadioStateStopped);
  EXPECT_EQ(radio_->player(), nullptr);
  EXPECT_EQ(radio_->updateTimer(), nullptr);
  EXPECT_TRUE(media::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo().empty());
  EXPECT_EQ(requestsTo("/radio/playlist").size(), 1u);
}

TEST_F(RadioPlayerTest, AStopDuringAFadeInStopsAtOnceAndNothingOfTheStopIsUndoneLater) {
  startPlaying();
  advance(0.4);
  radio_->toggleRadio();
  EXPECT_EQ(radio_->player(), nullptr);
  EXPECT_EQ(listener->events.back(), "stop");
  advance(3);
  EXPECT_EQ(listener->events.back(), "stop") << "no start notice, fade step or song after the stop";
}

TEST_F(RadioPlayerTest, AStopWhileThePlaylistLoadsWins) {
  radio_->toggleRadio();
  EXPECT_TRUE(radio_->isLoading());
  radio_->toggleRadio();
  EXPECT_FALSE(radio_->isLoading());
  EXPECT_EQ(listener->events, (std::vector<std::string>{"loading", "stop"}));
  runUntil([] { return false; }, 0.5);
  advance(1);
  EXPECT_EQ(radio_->player(), nullptr);
  EXPECT_EQ(radio_->radioState(), RadioStateStopped);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"loading", "stop"}));
}

TEST_F(RadioPlayerTest, PauseAndPlayIfNeededYieldAndComeBackAndTheLiveChannelDefersTheRadio) {
  radio_->playRadioIfNeeded();
  EXPECT_EQ(radio_->player(), nullptr) << "nothing to resume";
  startPlaying();
  fadeInFully();
  auto player = radio_->player();

  radio_->playRadioIfNeeded();
  EXPECT_EQ(radio_->radioState(), RadioStatePlaying) << "not paused: nothing changes";
  radio_->pauseRadioIfNeeded();
  EXPECT_EQ(radio_->radioState(), RadioStatePaused);
  EXPECT_TRUE(radio_->shouldPlayRadio());
  EXPECT_EQ(player->rate(), 0);
  radio_->pauseRadioIfNeeded();  // paused already: stays to be resumed
  radio_->playRadioIfNeeded();
  EXPECT_EQ(radio_->radioState(), RadioStatePlaying);
  EXPECT_EQ(player->rate(), 1);
  EXPECT_FALSE(radio_->shouldPlayRadio());

  // While the live channel plays a resume only defers, and still says it started.
  radio_->pauseRadioIfNeeded();
  app_->setIsPlayingContent(true);
  VideoManager::instance()->setIsLiveVideo(true);
  advance(0);
  listener->events.clear();
  radio_->playRadioIfNeeded();
  EXPECT_EQ(radio_->radioState(), RadioStateDeferred);
  EXPECT_EQ(player->rate(), 0);
  advance(0);
  EXPECT_EQ(listener->events, std::vector<std::string>{"start"});
  EXPECT_EQ(radio_->player(), player);
}

TEST_F(RadioPlayerTest, SongsArriveOnlyWhilePlayingAndOneTimerIsHeldAtATime) {
  startPlaying();
  waitForSong();
  auto first = radio_->updateTimer();
  ASSERT_TRUE(first);
  const platform::Value ended{{"startTime", std::to_string(static_cast<long long>(kStartDate) - 100)},
                              {"songLength", "30000"}, {"title", "Old"}};
  radio_->onDataReadyResponseRequestId(net::ResponseObject::json(ended), std::nullopt, RequestId::kRadioMetaData);
  EXPECT_FALSE(first->isValid()) << "the timer held before is cancelled";
  ASSERT_TRUE(radio_->updateTimer());
  EXPECT_NEAR(radio_->updateTimer()->fireDate() - clock().now(), 10, 1.01) << "an ended song is checked again in 10 s";

  radio_->onDataReadyResponseRequestId(net::ResponseObject::json(ended), std::nullopt, RequestId::kGeolocation);
  EXPECT_EQ(radio_->music()->title(), "Old") << "the geolocation model's own report is not a song";

  radio_->pauseRadioIfNeeded();
  auto timer = radio_->updateTimer();
  const platform::Value later{{"title", "Later"}};
  radio_->onDataReadyResponseRequestId(net::ResponseObject::json(later), std::nullopt, RequestId::kRadioMetaData);
  EXPECT_EQ(radio_->music()->title(), "Old") << "a paused radio drops the song";
  EXPECT_EQ(radio_->updateTimer(), timer);

  // A song while the live channel plays pauses the radio, to be resumed.
  radio_->playRadioIfNeeded();
  app_->setIsPlayingContent(true);
  VideoManager::instance()->setIsLiveVideo(true);
  radio_->onDataReadyResponseRequestId(net::ResponseObject::json(later), std::nullopt, RequestId::kRadioMetaData);
  EXPECT_EQ(radio_->music()->title(), "Later");
  EXPECT_EQ(radio_->radioState(), RadioStatePaused);
  EXPECT_TRUE(radio_->shouldPlayRadio());
}

TEST_F(RadioPlayerTest, PulledHeadphonesStopTheSoundAndKeepThePlayerForTheResume) {
  startPlaying();
  fadeInFully();
  auto player = radio_->player();
  auto session = media::AudioSession::sharedInstance();
  session->setCurrentRoute({{{media::AVAudioSessionPortHeadphones, "Headphones"}}},
                           media::AVAudioSessionRouteChangeReasonNewDeviceAvailable);
  EXPECT_EQ(radio_->radioState(), RadioStatePlaying) << "headphones in: nothing more";
  session->setCurrentRoute({{{media::AVAudioSessionPortBuiltInSpeaker, "Speaker"}}},
                           media::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
  EXPECT_EQ(radio_->radioState(), RadioStateStopped);
  EXPECT_EQ(listener->events.back(), "stop");
  EXPECT_EQ(radio_->player(), player);
  EXPECT_EQ(player->rate(), 0) << "the stream does not move to the speaker";
  radio_->playRadioIfNeeded();
  EXPECT_EQ(radio_->radioState(), RadioStatePlaying);
  EXPECT_EQ(radio_->player(), player);
  EXPECT_EQ(player->rate(), 1);
  // The resumed stream still hears the stop request.
  platform::NotificationCenter::defaultCenter()->post(kInitStopContent);
  advance(2);
  EXPECT_EQ(radio_->player(), nullptr);
}

// An interruption (a call, an alarm) pauses the radio; its end brings the radio back when it says "should
// resume", and stops it otherwise. The stop request still stops it.
TEST_F(RadioPlayerTest, InterruptionsPauseTheRadioAndItsEndResumesItWhenItSaysSo) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;
    long state;
    bool player;
  };
  const std::vector<Case> cases = {
      {"began", {"began"}, RadioStatePaused, true},
      {"ended with should-resume", {"began", "ended-resume"}, RadioStatePlaying, true},
      {"ended without should-resume", {"began", "ended"}, RadioStateStopped, false},
      {"an end without a beginning", {"ended"}, RadioStatePlaying, true},
      {"content ends during the interruption", {"yield", "began", "come-back", "ended-resume"}, RadioStatePlaying, true},
      {"content ends before the interruption does", {"yield", "began", "come-back"}, RadioStatePaused, true},
      {"a stop during the interruption", {"began", "stop", "ended-resume"}, RadioStateStopped, false},
  };
  auto session = media::AudioSession::sharedInstance();
  for (const auto& c : cases) {
    startPlaying();
    fadeInFully();
    auto player = radio_->player();
    for (const auto& step : c.steps) {
      if (step == "began") session->reportInterruption(media::AVAudioSessionInterruptionTypeBegan);
      if (step == "ended") session->reportInterruption(media::AVAudioSessionInterruptionTypeEnded, 0);
      if (step == "ended-resume")
        session->reportInterruption(media::AVAudioSessionInterruptionTypeEnded,
                                    media::AVAudioSessionInterruptionOptionShouldResume);
      if (step == "yield") radio_->pauseRadioIfNeeded();
      if (step == "come-back") radio_->playRadioIfNeeded();
      if (step == "stop") radio_->toggleRadio();
      advance(2);  // a fade-out, when one runs, ends
    }
    EXPECT_EQ(radio_->radioState(), c.state) << c.what;
    EXPECT_EQ(radio_->player() != nullptr, c.player) << c.what;
    if (c.player) {
      EXPECT_EQ(radio_->player(), player) << c.what;
      EXPECT_EQ(player->rate(), c.state == RadioStatePlaying ? 1 : 0) << c.what;
    }
    radio_->stopRadio();
    advance(2);
    ASSERT_EQ(radio_->player(), nullptr) << c.what;
  }
  startPlaying();
  platform::NotificationCenter::defaultCenter()->post(kInitStopContent);
  EXPECT_EQ(radio_->player(), nullptr);
}

TEST_F(RadioPlayerTest, AGeolocationRefusalGoesOfflineAndStopsTheStream) {
  services().setFault("/geo", {backend::Fault::Body, 0, 0, R"({"user":{"allowed":"false"}})"});
  radio_->toggleRadio();
  // The refusal may come before or after the stream began to play: either way it ends the start.
  ASSERT_TRUE(runUntil([&] { return listener->saw("offline"); }));
  EXPECT_EQ(streamsAsked.size(), 1u);
  EXPECT_EQ(radio_->radioState(), RadioStateStopped);
  EXPECT_EQ(radio_->player(), nullptr) << "the stream does not play on unseen";
  EXPECT_EQ(radio_->music(), nullptr);
  EXPECT_TRUE(requestsTo("/radio/metadata").empty());
  radio_->toggleRadio();
  EXPECT_TRUE(radio_->isLoading()) << "a new start is possible";
}

TEST_F(RadioPlayerTest, PlaylistsWithoutAUsableStreamEndTheStartOffline) {
  struct Case {
    const char* what;
    backend::Fault fault;
  };
  const std::vector<Case> cases = {
      {"a failed download", {backend::Fault::Status, 500}},
      {"no stream line", {backend::Fault::Body, 0, 0, "[playlist]\r\nNumberOfEntries=0"}},
      {"a local file", {backend::Fault::Body, 0, 0, "[playlist]\r\nFile1=file:///etc/passwd\r\n"}},
  };
  for (const auto& c : cases) {
    services().setFault("/radio/playlist", c.fault);
    listener->events.clear();
    radio_->toggleRadio();
    ASSERT_TRUE(runUntil([&] { return listener->saw("offline"); })) << c.what;
    EXPECT_EQ(listener->events, (std::vector<std::string>{"loading", "offline"})) << c.what;
    EXPECT_EQ(radio_->radioState(), RadioStateStopped) << c.what;
    EXPECT_EQ(radio_->player(), nullptr) << c.what;
  }
  EXPECT_TRUE(streamsAsked.empty());
}

TEST_F(RadioPlayerTest, AStreamThatFailsReportsTheErrorAndAStallWithoutNetworkGoesOffline) {
  media::VirtualMediaDescription broken;
  broken.openError = platform::Error::make("test", 1, "no such stream");
  stream = media::VirtualMedia::shared()->registerMedia("radio-broken", broken);
  radio_->toggleRadio();
  ASSERT_TRUE(runUntil([&] { return radio_->radioState() == RadioStatePlaying; }));
  advance(0.2);
  EXPECT_EQ(radio_->radioState(), RadioStateFailed);
  EXPECT_TRUE(listener->saw("error"));
  EXPECT_TRUE(UniversalAlert::isAlertVisible());
  radio_->toggleRadio();
  EXPECT_EQ(radio_->player(), nullptr);

  media::VirtualMediaDescription stalling;
  stalling.duration = INFINITY;
  stalling.hasVideo = false;
  stalling.stallAt = 1;
  stream = media::VirtualMedia::shared()->registerMedia("radio-stalling", stalling);
  listener->events.clear();
  startPlaying();
  setConnection(net::NetworkReachabilityStatus::NotReachable);
  advance(1.5);
  EXPECT_TRUE(listener->saw("offline"));
  EXPECT_EQ(radio_->radioState(), RadioStatePaused);
}

// A stream that stands still while it should play is given time, opened again with a back-off, and failed
// with the error notice when it does not come back; the failed radio starts again at the next tap.
TEST_F(RadioPlayerTest, AStalledStreamIsOpenedAgainWithABackOffAndFailsWhenItDoesNotComeBack) {
  media::VirtualMediaDescription dead;
  dead.duration = INFINITY;
  dead.hasVideo = false;
  dead.stallAt = 1;
  dead.stallFor = INFINITY;
  media::VirtualMediaDescription brief = dead;
  brief.stallFor = 4;
  media::VirtualMediaDescription silent = dead;  // the connection stays open and nothing comes
  silent.readyAfter = 1000;
  const std::string silentStream = media::VirtualMedia::shared()->registerMedia("radio-never-opens", silent);
  const std::string healthy = stream;
  const std::string deadStream = media::VirtualMedia::shared()->registerMedia("radio-dead", dead);
  const std::string briefStream = media::VirtualMedia::shared()->registerMedia("radio-brief-stall", brief);
  struct Case {
    const char* what;
    std::string first, reopened;
    size_t opened;
    long state;
  };
  const std::vector<Case> cases = {
      {"a stall that ends by itself", briefStream, healthy, 1, RadioStatePlaying},
      {"a stall that one reopening mends", deadStream, healthy, 2, RadioStatePlaying},
      {"a stall for good", deadStream, deadStream, 3, RadioStateFailed},
      {"a stream that never opens", silentStream, silentStream, 3, RadioStateFailed},
      {"a stream that opens only once reopened", silentStream, healthy, 2, RadioStatePlaying},
  };
  for (const auto& c : cases) {
    stream = c.first;
    streamsAsked.clear();
    listener->events.clear();
    radio_->toggleRadio();
    ASSERT_TRUE(runUntil([&] { return radio_->radioState() == RadioStatePlaying; })) << c.what;
    stream = c.reopened;
    for (int i = 0; i < 45; ++i) advance(1);
    EXPECT_EQ(streamsAsked.size(), c.opened) << c.what;
    EXPECT_EQ(radio_->radioState(), c.state) << c.what;
    EXPECT_EQ(listener->saw("error"), c.state == RadioStateFailed) << c.what;
    if (c.state == RadioStatePlaying) {
      ASSERT_TRUE(radio_->player()) << c.what;
      EXPECT_GT(radio_->player()->currentTime().seconds(), 10) << c.what << ": the stream moves";
      EXPECT_NEAR(volume(), 1.0f, 1e-4) << c.what << ": a reopened stream fades in again";
      radio_->stopRadio();
      advance(2);
    } else {
      EXPECT_EQ(radio_->player(), nullptr) << c.what;
      EXPECT_FALSE(UniversalAlert::isAlertVisible()) << c.what << ": the views show the error, no alert";
      EXPECT_TRUE(media::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo().empty()) << c.what;
      radio_->toggleRadio();
      EXPECT_TRUE(radio_->isLoading()) << c.what << ": a tap starts the failed radio again";
      radio_->toggleRadio();
    }
    ASSERT_EQ(radio_->player(), nullptr) << c.what;
  }
}

// A now-playing reply that fails or cannot be read does not end the loop: it is asked for again ten seconds
// later, and the song arrives once the service answers.
TEST_F(RadioPlayerTest, AnUnreadableNowPlayingReplyIsAskedForAgainTenSecondsLater) {
  services().setFault("/radio/metadata", {backend::Fault::Body, 0, 0, "<nowplaying-info>\xff"});
  startPlaying();
  ASSERT_TRUE(runUntil([&] { return requestsTo("/radio/metadata").size() == 1 && radio_->updateTimer(); }));
  EXPECT_EQ(radio_->music(), nullptr);
  EXPECT_NEAR(radio_->updateTimer()->fireDate() - clock().now(), 10, 0.5);
  services().clearFaults();
  advance(10);
  waitForSong();
  EXPECT_EQ(requestsTo("/radio/metadata").size(), 2u);
  EXPECT_TRUE(listener->saw("music:Morning on the Hill"));
}

// The now-playing address of the configuration names the brand and the device the way every service's does.
TEST_F(RadioPlayerTest, TheNowPlayingRequestNamesTheBrandAndTheDevice) {
  startPlaying();
  ASSERT_TRUE(runUntil([&] { return !requestsTo("/radio/metadata").empty(); }));
  const auto query = requestsTo("/radio/metadata").front().query;
  auto value = [&](const char* key) {
    auto it = query.find(key);
    return it == query.end() ? std::string("(none)") : it->second;
  };
  EXPECT_EQ(value("brand"), ServiceCallDM::getNetworkCode().value_or("?"));
  EXPECT_EQ(value("device"), ServiceCallDM::getPlatformCode());
}

TEST_F(RadioPlayerTest, ListenersAreHeldWeaklyOnceEachAndLeaveOneAtATime) {
  auto second = std::make_shared<Listener>();
  radio_->addDelegate(second);
  radio_->addDelegate(second);
  radio_->addDelegate(listener);
  EXPECT_EQ(radio_->delegateCount(), 2u);
  radio_->removeDelegate(listener.get());
  EXPECT_EQ(radio_->delegateCount(), 1u);
  radio_->toggleRadio();
  EXPECT_TRUE(listener->events.empty());
  EXPECT_EQ(second->events, std::vector<std::string>{"loading"});
  std::weak_ptr<Listener> gone = second;
  second.reset();
  EXPECT_TRUE(gone.expired()) << "the radio does not keep its listeners alive";
  EXPECT_EQ(radio_->delegateCount(), 0u);
  radio_->toggleRadio();
}

}  // namespace

// The sign-in screens take the sound: the provider picker as it appears and the congratulations clip as it is
// made pause a playing radio, to be resumed later; with no radio playing the picker gives the sound to its clips.
TEST_F(RadioPlayerTest, TheSignInScreensPauseAPlayingRadioForLater) {
  auto picker = MVPDPickerViewController::create<SettingsMVPDPickerViewController>();
  picker->view();
  picker->viewWillAppear(false);
  EXPECT_EQ(radio_->player(), nullptr) << "no radio: nothing starts";

  startPlaying();
  picker->viewWillAppear(false);
  EXPECT_EQ(radio_->radioState(), RadioStatePaused);
  EXPECT_TRUE(radio_->shouldPlayRadio());
  radio_->playRadioIfNeeded();
  EXPECT_EQ(radio_->radioState(), RadioStatePlaying);

  auto clip = QRNVideoPlayerController::create<CongratsPlayerController>();
  EXPECT_EQ(radio_->radioState(), RadioStatePaused);
  EXPECT_TRUE(radio_->shouldPlayRadio());
  clip.reset();
  radio_->stopRadio();
  advance(3);
}
