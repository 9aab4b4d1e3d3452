// The radio on the GStreamer backend against the back end: the playlist's endless stream is decoded, the
// song follows the back end's clock, and a stream that stalls and comes back keeps being decoded.

#include "platform/gst/GstEngine.h"
#include "platform/media/Player.h"
#include "platform/net/HttpSessionManager.h"
#include "playback/PlaybackTest.h"
#include "radio/RadioPlayer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class SongListener : public RadioPlayerDelegate {
 public:
  void radioPlayerError(RadioPlayer&) override { ++errors; }
  void radioPlayerDidStartPlayingMusic(RadioPlayer&, const std::shared_ptr<RadioMusic>& m) override {
    titles.push_back(m->title().value_or(""));
  }
  int errors = 0;
  std::vector<std::string> titles;
};

class RadioPlayerGstTest : public PlaybackTest {
 protected:
  // Lets real time and the program's clock pass together, as they do in the program: the stream plays in
  // real time, and the radio's watch of its position runs on the program's clock.
  void runBoth(double seconds) {
    for (double t = 0; t < seconds; t += 0.25) {
      runUntil([] { return false; }, 0.25);
      advance(0.25);
    }
  }
  void debugRadio(const std::string& query) {
    bool done = false;
    net::HttpSessionManager::manager()->GET(
        baseUrl() + "/debug/radio?" + query, nullptr,
        [&](const std::shared_ptr<net::SessionDataTask>&, const net::ResponseObject&) { done = true; },
        [&](const std::shared_ptr<net::SessionDataTask>&, const platform::Error&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
  }
};

TEST_F(RadioPlayerGstTest, TheStreamIsDecodedTheSongFollowsTheDocumentAndAStallIsRidden) {
  // The back end's clock: just before the loop's second song, running with the wall clock.
  const double t0 = kStartDate + 60 - 3;  // the start date begins the loop
  const auto began = std::chrono::steady_clock::now();
  auto clockNow = [t0, began] {
    return t0 + std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  };
  services().setLiveClock(clockNow);
  services().setFixedTime(t0);
  advance(t0 - clock().now());  // the program's clock agrees

  auto radio = RadioPlayer::sharedInstance();
  auto listener = std::make_shared<SongListener>();
  radio->addDelegate(listener);
  const auto before = media::decodedAudioBufferCount();
  radio->toggleRadio();
  ASSERT_TRUE(runUntil([&] { return media::decodedAudioBufferCount() > before + 20; }, 20))
      << "state " << radio->radioState() << ", decoded " << media::decodedAudioBufferCount() - before;
  EXPECT_EQ(radio->radioState(), RadioStatePlaying);
  EXPECT_EQ(listener->errors, 0);
  ASSERT_TRUE(runUntil([&] { return !listener->titles.empty(); }, 10));
  EXPECT_EQ(listener->titles.front(), "Morning on the Hill");

  // The first song ends three seconds in: the timer waits its ten seconds at least, then the next song
  // is read from the document of the back end's clock.
  ASSERT_TRUE(runUntil([&] { return clockNow() > t0 + 4; }, 10));
  ASSERT_TRUE(radio->updateTimer());
  EXPECT_GE(radio->updateTimer()->fireDate() - clock().now(), 10 - 4.5);
  radio->updateTimer()->fire();  // the program's clock stands still meanwhile: the wait is skipped
  ASSERT_TRUE(runUntil([&] { return listener->titles.size() >= 2; }, 10));
  EXPECT_EQ(listener->titles.back(), "Sailing to the Moon");

  // The stream stalls (the connection stays open and nothing comes), then comes back: decoding goes on.
  debugRadio("stall=1");
  runBoth(4);  // the burst and the buffer run out
  const auto stalledAt = media::decodedAudioBufferCount();
  runBoth(1);
  EXPECT_LT(media::decodedAudioBufferCount() - stalledAt, 10u) << "nothing to decode while the stream stands";
  debugRadio("stall=0");
  EXPECT_TRUE(runUntil([&] { return media::decodedAudioBufferCount() > stalledAt + 40; }, 10))
      << "the stream came back but was not decoded";
  runBoth(6);  // the stall's first look finds it moving
  EXPECT_EQ(radio->radioState(), RadioStatePlaying);
  EXPECT_EQ(requestsTo("/media/radio/stream.mp3").size(), 1u);
  radio->stopRadio();
  advance(2);
  EXPECT_EQ(radio->player(), nullptr);
}

// A stream that stalls for good with the network up (the connection stays open, nothing comes) is opened
// again twice and then fails: the listeners hear the error, and nothing plays on in silence.
TEST_F(RadioPlayerGstTest, AStreamThatStallsForGoodIsOpenedAgainAndThenFails) {
  auto radio = RadioPlayer::sharedInstance();
  auto listener = std::make_shared<SongListener>();
  radio->addDelegate(listener);
  const auto before = media::decodedAudioBufferCount();
  radio->toggleRadio();
  ASSERT_TRUE(runUntil([&] { return media::decodedAudioBufferCount() > before + 20; }, 20));
  debugRadio("stall=1");
  for (int i = 0; i < 60 && listener->errors == 0; ++i) runBoth(1);
  EXPECT_EQ(listener->errors, 1);
  EXPECT_EQ(radio->radioState(), RadioStateFailed);
  EXPECT_EQ(radio->player(), nullptr);
  // The first opening and two more (the HTTP source may ask again by itself after its own time-out).
  EXPECT_GE(requestsTo("/media/radio/stream.mp3").size(), 3u);
  debugRadio("stall=0");
}

// A "stream" that is a web page (what a hotspot's portal answers) fails the start with the error: it does not
// play as "playing" over silence.
TEST_F(RadioPlayerGstTest, AStreamThatIsAWebPageFailsWithTheError) {
  std::string page = "<!DOCTYPE html><html><head><title>Welcome</title></head><body>";
  while (page.size() < 20000) page += "<p>Accept the terms of use to go on.</p>";
  services().setFault("/media/radio/stream.mp3", {backend::Fault::Body, 0, 0, page + "</body></html>"});
  auto radio = RadioPlayer::sharedInstance();
  auto listener = std::make_shared<SongListener>();
  radio->addDelegate(listener);
  radio->toggleRadio();
  ASSERT_TRUE(runUntil([&] { return listener->errors > 0; }, 20)) << "state " << radio->radioState();
  EXPECT_EQ(radio->radioState(), RadioStateFailed);
  EXPECT_FALSE(radio->isPlaying());
  radio->toggleRadio();
  advance(2);
  EXPECT_EQ(radio->player(), nullptr);
}

}  // namespace
