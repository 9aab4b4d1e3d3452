// The on-demand player of the external route on a virtual stitched stream and the manual clock: where a
// resumed video starts, with and without the pre-roll on resume, and where a slider release goes, with its
// seek ping. Breaks of the stream: 0-30 (the pre-roll's) and 630-690 (the mid-roll's, at content 600).

#include "config/AppSettings.h"
#include "platform/media/AudioSession.h"
#include "platform/media/VirtualMedia.h"
#include "playback/AirplayVODPlayerController.h"
#include "playback/PlaybackTest.h"

#include <string>
#include <vector>

namespace {

class Owner : public AirplayVODPlayerControllerDelegate, public VODPlayerControllerDataSource {
 public:
  std::shared_ptr<AdManager> adManagerForVODPlayer(VODPlayerController&) override { return adManager; }
  void vodPlayerPlayNextVideo(VODPlayerController&, const std::shared_ptr<EndCardDataModel>&) override {}
  void vodPlayerChangeStreamQuality(VODPlayerController&) override {}
  void timeFinishedForVODPlayerController(VODPlayerController&) override {}
  void videoPlayerDidStopByAirplay(QRNVideoPlayerController&) override { ++rebuilds; }
  std::shared_ptr<AdManager> adManager = AdManager::init();
  int rebuilds = 0;
};

std::shared_ptr<AdCueModel> cue(long seconds, AdGroupType type) {
  auto c = std::make_shared<AdCueModel>();
  c->setTimestamp(seconds);
  c->setType(type);
  return c;
}

std::shared_ptr<AirplayAdBreakModel> adBreak(const char* type, double start, double end) {
  return AirplayAdBreakModel::initWithDictionary(
      {{"@type", type}, {"start", start}, {"end", end}, {"adgroup", {{"@type", type}, {"creative", {{"start", start}, {"end", end}}}}}});
}

class AirplayVODPlayerControllerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    // The route goes to a television, as it does whenever the screen makes this player.
    media::AudioSession::sharedInstance()->setCurrentRoute({{{media::AVAudioSessionPortAirPlay, "TV"}}}, 1);
  }
  void TearDown() override {
    if (player) player->releasePlayer();
    player.reset();
    advance(0.1);
    PlaybackTest::TearDown();
  }
  void prerollOnResume(bool on) {
    auto doc = servedConfiguration();
    std::function<bool(platform::Value&)> patch = [&](platform::Value& v) {
      if (!v.is_object() && !v.is_array()) return false;
      if (v.is_object() && v.contains("videoPlayer") && v["videoPlayer"].is_object()) {
        v["videoPlayer"]["params"]["prerollOnResume"] = on;
        return true;
      }
      for (auto& child : v) if (patch(child)) return true;
      return false;
    };
    ASSERT_TRUE(patch(doc));
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
  }
  // The player of a 1290-second stitched stream (1200 s of content), fed as the on-demand screen feeds it.
  void open(bool resuming) {
    auto tile = std::make_shared<TileDataModel>();
    tile->setVideoData(std::make_shared<VideoDataModel>());
    tile->videoData()->setVideoId("v-1");
    player = AirplayVODPlayerController::initWithTileDataModel(tile);
    player->setResumingFromSavedPosition(resuming);
    player->setDelegate(owner);
    player->setDataSource(owner);
    auto model = std::make_shared<VideoModel>();
    model->setVideoId("v-1");
    model->setVideoType("lf");
    model->setAdCues({cue(0, AdGroupTypePreRoll), cue(600, AdGroupTypeMidRoll)});
    model->setVideoData(std::make_shared<VideoDataModel>());
    player->setVideoModel(model);
    media::VirtualMediaDescription d;
    d.duration = 1290;
    player->setContentURL(media::VirtualMedia::shared()->registerMedia("route-" + std::to_string(++serial), d));
    player->uplynkPingService()->setPingURL(baseUrl() + "/uplynk/session/ping/0123456789abcdef0123456789abcdef.json");
    player->setAdList({adBreak("bb", 0, 30), adBreak("ad", 630, 690)});
    advance(0.5);
  }
  double now() const { return player->currentTime(); }
  // The stream is at that point, or played on from it for less than two seconds.
  void expectAt(double point) {
    EXPECT_GE(now(), point - 0.01);
    EXPECT_LT(now(), point + 2);
  }
  void tick(double seconds) {
    for (double t = 0; t < seconds; t += 0.25) advance(0.25);
  }
  std::vector<backend::RequestRecord> seekPings() {
    std::vector<backend::RequestRecord> out;
    for (auto& r : requestsTo("/uplynk/session/ping/"))
      if (r.query.count("ev") && r.query.find("ev")->second == "seek") out.push_back(r);
    return out;
  }

  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
  std::shared_ptr<AirplayVODPlayerController> player;
  int serial = 0;
};

TEST_F(AirplayVODPlayerControllerTest, ResumePointIsTheStoredProgressPastThePreRoll) {
  struct Case {
    bool prerollOnResume;
    double startsAt;  // stream seconds
  } cases[] = {{false, 150}, {true, 1}};  // with the pre-roll first: its break, from its start + 1
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prerollOnResume);
    prerollOnResume(c.prerollOnResume);
    AppSettings::setProgressForVideoWithProgress("v-1", 120);
    open(true);
    tick(1.5);
    expectAt(c.startsAt);
    const long content = c.prerollOnResume ? 0 : 120;  // content time: the break's point, or the stored progress
    EXPECT_GE(player->currentTimeMonitoring(), content);
    EXPECT_LT(player->currentTimeMonitoring(), content + 2);
    if (c.prerollOnResume) {
      // The pre-roll plays out, and the video goes on at the resume point, not from the break's end.
      ASSERT_TRUE(player->airplayAdManager()->isAdPlaying());
      for (int i = 0; i < 60 && player->airplayAdManager()->isAdPlaying(); ++i) tick(0.5);
      EXPECT_FALSE(player->airplayAdManager()->isAdPlaying());
      expectAt(150);
    } else {
      // Its pre-roll counts as played: the ticks after the resume do not go back to it.
      tick(3);
      EXPECT_FALSE(player->airplayAdManager()->isAdPlaying());
      EXPECT_GT(now(), 150);
    }
    player->releasePlayer();
  }
}

TEST_F(AirplayVODPlayerControllerTest, SliderReleaseSeeksToTheStreamTimeOfItsValueAndPingsIt) {
  prerollOnResume(false);
  AppSettings::setProgressForVideoWithProgress("v-1", 120);
  open(true);
  tick(1.5);
  expectAt(150);
  auto slider = QRNSlider::create();
  slider->setMaximumValue(player->progressSliderMaximumValue());
  EXPECT_EQ(slider->maximumValue(), 1200);  // the content's length
  auto& controls = *player->airplayControls();
  player->playerControlsProgressSliderTouchBegan(controls, slider);
  slider->setValue(600);
  player->playerControlsProgressSliderTouchEnded(controls, slider);
  // Content 600 is the mid-roll's cue: stream 630, the break's start (the pre-roll's 30 s taken in only).
  EXPECT_DOUBLE_EQ(player->timePositionToReturn(), 630);
  ASSERT_TRUE(runUntil([&] { return !seekPings().empty(); }));
  auto pings = seekPings();
  ASSERT_EQ(pings.size(), 1u);
  EXPECT_DOUBLE_EQ(std::stod(pings[0].query.find("pt")->second), 630);
  // The break there then plays, once, and the video goes on after it.
  tick(1.5);
  ASSERT_TRUE(player->airplayAdManager()->isAdPlaying());
  expectAt(631);
  for (int i = 0; i < 160 && player->airplayAdManager()->isAdPlaying(); ++i) tick(0.5);
  EXPECT_FALSE(player->airplayAdManager()->isAdPlaying());
  EXPECT_GE(now(), 690);
  EXPECT_LT(now(), 693);
  EXPECT_EQ(player->currentTimeMonitoring(), long(now()) - 90);
}

}  // namespace
