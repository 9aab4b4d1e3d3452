// The live player on the GStreamer backend with the back end's live stream, its clock running with the wall
// clock: the stream starts near the live edge, the first programme is authorised with its own rating, and the
// ad that follows is reported within half a second of the moment playback reaches its first segment.

#include "analytics/TrackingManager.h"
#include "backend/LiveSchedule.h"
#include "live/LivePlayerController.h"
#include "playback/PlaybackTest.h"
#include "testing/SignInPages.h"

#include <chrono>
#include <cmath>

namespace {

class Recorder : public LivePlayerControllerDelegate {
 public:
  void livePlayerControllerNeedsAuthRequestWithRating(LivePlayerController&, const std::string& rating) override {
    auths.push_back(rating);
  }
  void livePlayerControllerDidStartPlaying(LivePlayerController&) override { ++starts; }
  void livePlayerControllerDidChangeShow(LivePlayerController&) override { ++showChanges; }
  std::vector<std::string> auths;
  int starts = 0, showChanges = 0;
};

class LivePlayerGstTest : public PlaybackTest {};

TEST_F(LivePlayerGstTest, TheFirstProgrammeIsAuthorisedAndTheAdIsReportedAtItsSegment) {
  auto schedule = backend::LiveSchedule::fromValue(readJson("live/schedule.json"), 2.0, nullptr);
  ASSERT_TRUE(schedule);
  const long long cycle = schedule->cycleSegments();
  const long long firstAd = 60;  // the slot's first 120 s are the programme
  const long long base = static_cast<long long>(kStartDate / 2) / cycle * cycle;
  const double t0 = double(base + firstAd) * 2 - 2 + 0.3;
  const auto started = std::chrono::steady_clock::now();
  services().setLiveClock([t0, started] {
    return t0 + std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  });

  auto delegate = std::make_shared<Recorder>();
  auto player = LivePlayerController::initPlayer();
  player->setDelegate(delegate);
  double adAt = -1;  // player time of the ad event
  std::string adId;
  auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
      kAdTrackerEvents, nullptr, [&](const platform::Notification& n) {
        if (n.userInfo.contains("ADSTARTED") && adAt < 0) {
          adAt = player->currentTime();
          adId = n.userInfo["trackable"]["contextData"].value("adid", "");
        }
      });
  // The stream answers only under a session of the live entitlement, which takes a signed-in device.
  auto address = testing_signin::entitledLiveStream(baseUrl());
  ASSERT_TRUE(address);
  player->setContentURL(*address);
  // When the stream's metadata names the ad (the media layer hands it over when playback reaches the ad's
  // first segment), in player time; and the newest segment of the live clock when playback began.
  const std::string adValuePrefix = schedule->metadataValue(base + firstAd).substr(0, 32);
  double metadataAt = -1;
  long long edgeAtPlay = -1;
  bool gotAd = runUntil(
      [&] {
        if (edgeAtPlay < 0 && player->isPlaying())
          edgeAtPlay = static_cast<long long>(std::floor(
                           (t0 + std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()) /
                           2)) - 1;
        if (auto item = player->playerItem(); item && metadataAt < 0)
          for (const auto& m : item->timedMetadata())
            if (m.stringValue().value_or("").rfind(adValuePrefix, 0) == 0) metadataAt = player->currentTime();
        return adAt >= 0;
      },
      40);
  platform::NotificationCenter::defaultCenter()->removeObserver(token);
  ASSERT_TRUE(gotAd) << "playing " << player->isPlaying() << ", auths " << delegate->auths.size();
  EXPECT_GE(delegate->starts, 1);
  EXPECT_NE(player->player()->currentVideoFrame(), nullptr);
  // The programme of the slot's start, with its rating text as the stream service gives it.
  auto programme = schedule->assetInfo(schedule->metadataValue(base + firstAd - 1).substr(0, 32));
  ASSERT_TRUE(programme);
  ASSERT_FALSE(delegate->auths.empty());
  auto info = UplynkAssetInfo::initWithReply(*programme);
  EXPECT_EQ(delegate->auths.front(), info->ratingFromInfo());
  EXPECT_EQ(delegate->showChanges, 0);
  EXPECT_EQ(adId, adValuePrefix);
  // Reported within half a second of the metadata's time, and the first ad segment was within a few
  // segments of the live edge when playback began.
  ASSERT_GE(metadataAt, 0);
  EXPECT_NEAR(adAt, metadataAt, 0.5);
  EXPECT_LE(std::llabs(edgeAtPlay - (base + firstAd)), 3);

  player->releasePlayer();
}

}  // namespace
