// The back end's live channel played by the GStreamer backend: the stream starts near the live edge and
// the ID3 metadata of its segments reaches the player's timed metadata with the values the schedule
// gives, each at its segment's time. Real time: the back end's live clock runs with the wall clock.
#include "backend/LiveSchedule.h"
#include "platform/media/Player.h"
#include "testing/BackendFixture.h"
#include "testing/SignInPages.h"

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

using namespace media;

namespace {

class GstLiveStreamTest : public BackendTest {};

TEST_F(GstLiveStreamTest, TheStreamsMetadataReachesThePlayerAtItsTimes) {
  auto schedule = backend::LiveSchedule::fromValue(readJson("live/schedule.json"), 2.0, nullptr);
  ASSERT_TRUE(schedule);
  // Start the clock 2 s before the first ad of a slot: the player starts about three segments behind
  // the newest one, so the change from the programme to the ad comes a few seconds into playback.
  const long long cycle = schedule->cycleSegments();
  const long long firstAd = 60;  // the first 120 s of the slot are the programme
  const long long base = static_cast<long long>(kStartDate / 2) / cycle * cycle;
  const double t0 = double(base + firstAd) * 2 - 2 + 0.3;
  const auto started = std::chrono::steady_clock::now();
  services().setLiveClock([t0, started] {
    return t0 + std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  });
  const long long edgeAtStart = static_cast<long long>(std::floor(t0 / 2)) - 1;

  // The stream answers only under a session of the live entitlement, which takes a signed-in device.
  auto address = testing_signin::entitledLiveStream(baseUrl());
  ASSERT_TRUE(address);
  auto player = Player::playerWithURL(*address);
  auto item = player->currentItem();
  struct Delivery {
    std::string value;
    double at;  // player time
  };
  std::vector<Delivery> got;
  player->addObserverForKeyPath("currentItem.timedMetadata", 0, [&](const std::string&, const platform::Value&) {
    for (const auto& m : item->timedMetadata())
      if (m.key == "TXXX") got.push_back({m.stringValue().value_or(""), player->currentTime().seconds()});
  });
  player->play();
  auto hasAd = [&] {
    for (const auto& d : got)
      if (d.value.substr(0, 32) != got.front().value.substr(0, 32)) return true;
    return false;
  };
  ASSERT_TRUE(runUntil(hasAd, 40)) << "status " << long(item->status()) << ", " << got.size() << " values";
  EXPECT_EQ(item->status(), PlayerItemStatus::ReadyToPlay);
  EXPECT_NE(player->currentVideoFrame(), nullptr);

  // The segment each value names, from the schedule.
  auto segmentOf = [&](const std::string& value) -> long long {
    for (long long n = edgeAtStart - 20; n < edgeAtStart + 40; ++n)
      if (schedule->metadataValue(n) == value) return n;
    return -1;
  };
  const long long first = segmentOf(got.front().value);
  ASSERT_GE(first, 0) << got.front().value;
  // Near the live edge: among the newest few segments when playback started.
  EXPECT_GE(first, edgeAtStart - 4);
  EXPECT_LE(first, edgeAtStart + 1);
  std::string deliveries;
  for (const auto& d : got) deliveries += d.value + " at " + std::to_string(d.at) + "\n";
  SCOPED_TRACE(deliveries);
  // Player time counts from the start of the first playlist the player read (segment newest - 9 of the
  // live clock when the request arrived): the first value comes at its own segment's place in it.
  double firstListAt = -1;
  for (const auto& r : services().requests()) {
    if (r.path == "/media/live/004/live.m3u8") {
      firstListAt = t0 + r.time - std::chrono::duration<double>(started.time_since_epoch()).count();
      break;
    }
  }
  ASSERT_GT(firstListAt, 0);
  const long long listFirst = static_cast<long long>(std::floor(firstListAt / 2)) - 1 - 9;
  EXPECT_NEAR(got.front().at, double(first - listFirst) * 2, 0.5);
  // Each value comes when playback reaches its segment (2 s per segment from the first), and the
  // programme gives way to the ad exactly at the ad's first segment.
  for (const auto& d : got) {
    SCOPED_TRACE(d.value);
    long long n = segmentOf(d.value);
    ASSERT_GE(n, first);
    EXPECT_NEAR(d.at - got.front().at, double(n - first) * 2, 0.5);
    auto info = schedule->assetInfo(d.value.substr(0, 32));
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["is_ad"], n >= base + firstAd ? 1 : 0);
  }
}

}  // namespace
