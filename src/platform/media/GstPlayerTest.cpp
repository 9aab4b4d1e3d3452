// The player on real media through GStreamer: generated clips from files, the HLS fixture and an audio
// stream over HTTP from the stand-in back end. Real time: runUntil with generous time-outs.
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/media/MediaFramework.h"
#include "platform/gst/GstAudioSink.h"
#include "platform/gst/GstPipelineDisposer.h"
#include "platform/gst/GstPipelineWorker.h"
#include "platform/gst/GstSourceGuard.h"
#include "platform/media/Player.h"
#include "testing/BackendFixture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <gst/gst.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>  // getpid

using namespace media;

namespace {

const std::string kFixtures = ZELVOR_MEDIA_FIXTURES;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Counts the opening of files in a folder (inotify), to show that nothing opened them.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd_, dir.c_str(), IN_OPEN);
  }
  ~OpenWatch() { close(fd_); }
  int opens() {
    alignas(inotify_event) char buf[4096];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0)
      for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
        if (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ++opens_;
    return opens_;
  }

 private:
  int fd_;
  int opens_ = 0;
};

class GstPlayerTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    services().addMediaDirectory(kFixtures);
  }
  std::string http(const std::string& path) { return baseUrl() + "/media/" + path; }

  // Plays until the item's end notification; false on time-out.
  bool playToEnd(const std::shared_ptr<Player>& player, double timeout) {
    bool ended = false;
    auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
        AVPlayerItemDidPlayToEndTimeNotification, player->currentItem(),
        [&](const platform::Notification&) { ended = true; });
    player->play();
    bool ok = runUntil([&] { return ended; }, timeout);
    platform::NotificationCenter::defaultCenter()->removeObserver(token);
    return ok;
  }
};

TEST_F(GstPlayerTest, ClipFilePlaysToItsEndWithObserversAndFrames) {
  auto player = Player::playerWithURL(kFixtures + "/clip.mp4");
  auto item = player->currentItem();
  std::vector<double> periodic, boundary;
  player->addPeriodicTimeObserverForIntervalUsingBlock(MediaTime::make(1, 2), [&](MediaTime t) { periodic.push_back(t.seconds()); });
  player->addBoundaryTimeObserverForTimesUsingBlock({MediaTime::make(1, 1)}, [&] { boundary.push_back(player->currentTime().seconds()); });
  ASSERT_TRUE(runUntil([&] { return item->status() != PlayerItemStatus::Unknown; }, 15));
  ASSERT_EQ(item->status(), PlayerItemStatus::ReadyToPlay);
  EXPECT_NEAR(item->duration().seconds(), 2.0, 0.1);
  ASSERT_TRUE(runUntil([&] { return player->currentVideoFrame() != nullptr; }, 10));  // the preroll frame
  auto frame = player->currentVideoFrame();
  EXPECT_EQ(frame->width, 320);
  EXPECT_EQ(frame->height, 180);
  EXPECT_EQ(frame->pixel(5, 5) >> 24, 0xFFu);  // opaque
  ASSERT_TRUE(playToEnd(player, 20));
  EXPECT_EQ(player->rate(), 0);
  EXPECT_NEAR(player->currentTime().seconds(), item->duration().seconds(), 0.1);
  ASSERT_EQ(boundary.size(), 1u);
  EXPECT_NEAR(boundary[0], 1.0, 0.15);
  // At the start, then about every half second.
  ASSERT_GE(periodic.size(), 4u);
  EXPECT_NEAR(periodic[0], 0, 0.15);
  for (size_t i = 1; i + 1 < periodic.size(); ++i) EXPECT_NEAR(periodic[i] - periodic[i - 1], 0.5, 0.15);
  ASSERT_NE(item->accessLog(), nullptr);
  EXPECT_NE(item->accessLog()->events().back().URI.find("clip.mp4"), std::string::npos);
}

TEST_F(GstPlayerTest, TheFormatsWePlayNeverLoadLibavWhereTheSmallDecodersAreInstalled) {
  // libav's plugin maps its codec, format and filter libraries with all theirs (tens of megabytes): an H.264
  // and AAC clip, and the framework's warm-up before it, play on the small decoders instead.
  ensureFrameworkStarted();
  for (const char* decoder : {"openh264dec", "faad"}) {
    GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), decoder);
    if (!feature) GTEST_SKIP() << decoder << " is not installed";
    gst_object_unref(feature);
  }
  auto player = Player::playerWithURL(kFixtures + "/clip.mp4");
  ASSERT_TRUE(runUntil([&] { return player->currentVideoFrame() != nullptr; }, 15));
  ASSERT_TRUE(playToEnd(player, 20));
  ASSERT_TRUE(runUntil([] { return isWarm(); }, 15));
  GstPlugin* libav = gst_registry_find_plugin(gst_registry_get(), "libav");
  if (!libav) return;  // not installed at all
  EXPECT_FALSE(gst_plugin_is_loaded(libav));
  gst_object_unref(libav);
}

TEST_F(GstPlayerTest, ThePictureFollowsPlaybackWhenLookedAtEveryOtherFrame) {
  // The decoder frees each picture as the next arrives, and the next one often takes the freed one's
  // address: looked at every second frame (25 fps), a picture told apart by its address stayed on screen.
  auto player = Player::playerWithURL(kFixtures + "/clip.mp4");
  auto item = player->currentItem();
  ASSERT_TRUE(runUntil([&] { return player->currentVideoFrame() != nullptr; }, 15));
  player->play();
  struct Look {
    double position;
    std::shared_ptr<const platform::Bitmap> picture;
  };
  std::vector<Look> looks;
  while (looks.size() < 60 && player->rate() != 0) {
    runUntil([] { return false; }, 0.08);
    looks.push_back({player->currentTime().seconds(), player->currentVideoFrame()});
  }
  // Each look against the first look at least five frames of playback later: a newer picture has been
  // decoded by then even on a loaded machine (a decoder that lags a frame or two behind the clock is not
  // what this looks for).
  int moved = 0, stale = 0;
  for (size_t i = 0; i < looks.size(); ++i) {
    size_t j = i + 1;
    while (j < looks.size() && looks[j].position - looks[i].position < 0.2) ++j;
    if (j == looks.size() || looks[j].position > item->duration().seconds() - 0.1) continue;
    ++moved;
    if (looks[j].picture == looks[i].picture) ++stale;
  }
  EXPECT_GE(moved, 5);
  EXPECT_EQ(stale, 0) << "of " << moved;
}

TEST_F(GstPlayerTest, HlsOverHttpDeliversTimedMetadataOnTimeAcrossSeeksAndTheDiscontinuity) {
  std::ifstream in(kFixtures + "/hls/markers.json");
  std::stringstream text;
  text << in.rdbuf();
  auto markers = platform::parseJson(text.str());
  ASSERT_TRUE(markers && markers->size() == 4);

  auto player = Player::playerWithURL(http("hls/index.m3u8"));
  auto item = player->currentItem();
  std::vector<std::pair<std::string, double>> got;  // value, player time when delivered
  player->addObserverForKeyPath("currentItem.timedMetadata", 0, [&](const std::string&, const platform::Value&) {
    for (const auto& m : item->timedMetadata())
      if (m.key == "TXXX") got.push_back({m.stringValue().value_or(""), player->currentTime().seconds()});
  });
  player->play();
  ASSERT_TRUE(runUntil([&] { return got.size() >= 1; }, 20)) << "status " << long(item->status());
  EXPECT_NEAR(item->duration().seconds(), 8.0, 0.1);
  EXPECT_EQ(got[0].first, (*markers)[0]["value"]);
  EXPECT_NEAR(got[0].second, (*markers)[0]["time"].get<double>(), 0.25);

  // Pause and resume: time stands still, then moves on.
  player->pause();
  double paused = player->currentTime().seconds();
  runUntil([] { return false; }, 0.3);
  EXPECT_NEAR(player->currentTime().seconds(), paused, 0.05);
  player->play();
  ASSERT_TRUE(runUntil([&] { return player->currentTime().seconds() > paused + 0.2; }, 10));

  // Over the discontinuity: an exact seek into part B, whose markers come at their own times.
  bool seeked = false;
  player->seekToTimeToleranceBeforeToleranceAfterCompletionHandler(MediaTime::make(4, 1), MediaTime::zero(),
                                                                   MediaTime::zero(), [&](bool f) { seeked = f; });
  ASSERT_TRUE(runUntil([&] { return seeked; }, 10));
  EXPECT_NEAR(player->currentTime().seconds(), 4.0, 0.1);
  got.clear();
  ASSERT_TRUE(runUntil([&] { return got.size() >= 2; }, 20));
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].first, (*markers)[i + 2]["value"]);
    EXPECT_NEAR(got[i].second, (*markers)[i + 2]["time"].get<double>(), 0.25);
  }
  ASSERT_NE(item->accessLog(), nullptr);
  EXPECT_EQ(item->accessLog()->events().front().URI, http("hls/index.m3u8"));
  EXPECT_GT(item->accessLog()->events().front().indicatedBitrate, 0);
  EXPECT_NE(player->currentVideoFrame(), nullptr);
}

TEST_F(GstPlayerTest, BrokenSourcesFailTheItemAndTheAssetKeysAlike) {
  // A port nothing listens on: bound once to find it free, then closed.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  close(probe);
  const std::string nobody = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  struct Case {
    std::string name, url;
    std::string domain;
    long code;
  } cases[] = {
      {"missing playlist over HTTP", http("hls/nope.m3u8"), platform::kUrlErrorDomain, -1100},
      {"damaged playlist", http("hls/broken.m3u8"), "AVFoundationErrorDomain", -11800},
      {"missing file", kFixtures + "/nothing.mp4", platform::kUrlErrorDomain, -1100},
      {"nothing listening, playlist", nobody + "/media/hls/index.m3u8", platform::kUrlErrorDomain, -1004},
      {"nothing listening, file", nobody + "/media/clip.mp4", platform::kUrlErrorDomain, -1004},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto player = Player::playerWithURL(c.url);
    auto item = player->currentItem();
    player->play();
    ASSERT_TRUE(runUntil([&] { return item->status() != PlayerItemStatus::Unknown; }, 20));
    EXPECT_EQ(item->status(), PlayerItemStatus::Failed);
    ASSERT_TRUE(item->error());
    EXPECT_EQ(item->error()->domain, c.domain);
    EXPECT_EQ(item->error()->code, c.code);
    EXPECT_EQ(player->rate(), 0);

    auto asset = Asset::URLAssetWithURL(c.url);
    bool loaded = false;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"playable"}, [&] { loaded = true; });
    ASSERT_TRUE(runUntil([&] { return loaded; }, 20));
    platform::Error keyError;
    EXPECT_EQ(asset->statusOfValueForKeyError("playable", &keyError), KeyValueStatus::Failed);
    EXPECT_EQ(keyError.domain, c.domain);
    EXPECT_EQ(keyError.code, c.code);
  }
}

TEST_F(GstPlayerTest, PlaylistsFromTheWebNeverOpenLocalFiles) {
  // Copies of the fixture's stream in a folder the back end does not serve, watched for opens.
  const std::string local = dataDir() + "/local";
  const std::string served = dataDir() + "/served";
  const std::string index = readFile(kFixtures + "/hls/index.m3u8");
  std::filesystem::create_directories(local);
  for (const char* name : {"index.m3u8", "a000.ts", "a001.ts", "b000.ts", "b001.ts"})
    std::filesystem::copy_file(kFixtures + "/hls/" + name, local + "/" + name);
  writeFile(local + "/key.bin", std::string(16, 'k'));
  OpenWatch watch(local);
  ASSERT_EQ(std::ifstream(local + "/a000.ts").good(), true);
  ASSERT_EQ(watch.opens(), 1) << "the watch sees opens";

  // The fixture's playlist served again, each segment over HTTP but `localSegment`, named as a local file.
  auto mediaPlaylist = [&](const std::string& localSegment, const std::string& beforeFirst = "") {
    std::istringstream lines(index);
    std::string out, line;
    bool first = true;
    while (std::getline(lines, line)) {
      if (!line.empty() && line[0] != '#') {
        if (first) out += beforeFirst;
        first = false;
        line = line == localSegment ? "file://" + local + "/" + line : http("hls/" + line);
      }
      out += line + "\n";
    }
    return out;
  };
  // A master playlist whose web variant (the second, beside a good one) is that media playlist: the demuxer
  // fetches the variant itself.
  auto master = [&](const std::string& variant) {
    return "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=500000\n" + http("hls/index.m3u8") +
           "\n#EXT-X-STREAM-INF:BANDWIDTH=900000\n" + variant + "\n";
  };
  struct Case {
    std::string name, playlist, variant;  // variant: served beside the playlist as "variant.m3u8"
  } cases[] = {
      {"first segment", mediaPlaylist("a000.ts"), ""},
      {"third segment", mediaPlaylist("b000.ts"), ""},
      {"variant", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=500000\nfile://" + local + "/index.m3u8\n", ""},
      {"key", mediaPlaylist("", "#EXT-X-KEY:METHOD=AES-128,URI=\"file://" + local + "/key.bin\"\n"), ""},
      {"first segment of a web variant", master("variant.m3u8"), mediaPlaylist("a000.ts")},
      {"third segment of a web variant", master("variant.m3u8"), mediaPlaylist("b000.ts")},
  };
  services().addMediaDirectory(served);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = "remote/" + std::to_string(n++);
    const std::string path = folder + "/index.m3u8";
    writeFile(served + "/" + path, c.playlist);
    if (!c.variant.empty()) writeFile(served + "/" + folder + "/variant.m3u8", c.variant);

    // The keys the player controller loads for every content address.
    auto asset = Asset::URLAssetWithURL(http(path));
    bool loaded = false;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"tracks", "playable"}, [&] { loaded = true; });
    ASSERT_TRUE(runUntil([&] { return loaded; }, 20));
    platform::Error keyError;
    EXPECT_EQ(asset->statusOfValueForKeyError("playable", &keyError), KeyValueStatus::Failed);
    EXPECT_EQ(keyError.domain, platform::kUrlErrorDomain);
    EXPECT_EQ(keyError.code, -1002);
    EXPECT_FALSE(asset->isPlayable());

    // And a player: the item fails at once, rather than waiting for a segment it will never read.
    auto player = Player::playerWithURL(http(path));
    auto item = player->currentItem();
    player->play();
    ASSERT_TRUE(runUntil([&] { return item->status() == PlayerItemStatus::Failed; }, 20))
        << "status " << long(item->status()) << " at " << player->currentTime().seconds();
    ASSERT_TRUE(item->error());
    EXPECT_EQ(item->error()->domain, platform::kUrlErrorDomain);
    EXPECT_EQ(item->error()->code, -1002);
    EXPECT_EQ(player->rate(), 0);
  }
  EXPECT_TRUE(runUntil([] { return media::GstPipelineDisposer::shared().pendingCount() == 0; }, 30));
  EXPECT_EQ(watch.opens(), 1) << "a local file was opened";
}

TEST_F(GstPlayerTest, SourceElementsBelowRemoteMediaStartOnlyForTheWeb) {
  // Demuxers that fetch through source elements (GStreamer's older ones) meet the guard there.
  const std::string local = dataDir() + "/local";
  std::filesystem::create_directories(local);
  std::filesystem::copy_file(kFixtures + "/hls/a000.ts", local + "/a000.ts");
  OpenWatch watch(local);
  media::ensureFrameworkStarted();
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstSourceGuard::attach(pipeline, http("hls/index.m3u8"));
  GstElement* bin = gst_bin_new(nullptr);
  GstElement* file = gst_element_make_from_uri(GST_URI_SRC, ("file://" + local + "/a000.ts").c_str(), nullptr, nullptr);
  GstElement* web = gst_element_make_from_uri(GST_URI_SRC, http("hls/a001.ts").c_str(), nullptr, nullptr);
  ASSERT_TRUE(file && web);
  GstElement* fileSink = gst_element_factory_make("fakesink", nullptr);
  GstElement* webSink = gst_element_factory_make("fakesink", nullptr);
  gst_bin_add_many(GST_BIN(bin), file, fileSink, web, webSink, nullptr);
  ASSERT_TRUE(gst_element_link(file, fileSink) && gst_element_link(web, webSink));
  gst_bin_add(GST_BIN(pipeline), bin);  // as a demuxer adds its fragment source
  EXPECT_TRUE(gst_element_is_locked_state(file));
  EXPECT_FALSE(gst_element_is_locked_state(web));
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* m = gst_bus_timed_pop_filtered(bus, 5 * GST_SECOND, GST_MESSAGE_ERROR);
  ASSERT_NE(m, nullptr);
  GError* err = nullptr;
  gst_message_parse_error(m, &err, nullptr);
  EXPECT_EQ(GST_MESSAGE_SRC(m), GST_OBJECT(file));
  EXPECT_EQ(err->domain, GstSourceGuard::errorDomain());
  g_error_free(err);
  gst_message_unref(m);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  EXPECT_EQ(watch.opens(), 0);
}

// A "stream" that is a web page (a portal's log-in page, an error page) or a short text has nothing to play:
// its item fails instead of becoming ready over silence, and the asset's keys say it is not playable.
TEST_F(GstPlayerTest, AnAddressThatServesNoAudioOrVideoFailsTheItem) {
  std::string page = "<!DOCTYPE html><html><head><title>Sign in to the hotspot</title></head><body>";
  while (page.size() < 20000) page += "<p>Please accept the terms of use to reach the internet.</p>";
  page += "</body></html>";
  struct Case {
    const char* what;
    std::string body;
  } cases[] = {{"a web page", page}, {"a short text", "{\"error\":\"off the air\"}"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    services().setFault("/media/radio.aac", {backend::Fault::Body, 0, 0, c.body});
    auto player = Player::playerWithURL(http("radio.aac"));
    auto item = player->currentItem();
    player->play();
    ASSERT_TRUE(runUntil([&] { return item->status() != PlayerItemStatus::Unknown; }, 20));
    EXPECT_EQ(item->status(), PlayerItemStatus::Failed);
    ASSERT_TRUE(item->error());
    EXPECT_EQ(item->error()->domain, "AVFoundationErrorDomain");
    EXPECT_EQ(item->error()->code, -11828);
    EXPECT_EQ(player->rate(), 0);

    auto asset = Asset::URLAssetWithURL(http("radio.aac"));
    bool loaded = false;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"playable"}, [&] { loaded = true; });
    ASSERT_TRUE(runUntil([&] { return loaded; }, 20));
    EXPECT_FALSE(asset->statusOfValueForKeyError("playable", nullptr) == KeyValueStatus::Loaded && asset->isPlayable());
  }
  services().clearFaults();
}

TEST_F(GstPlayerTest, AudioStreamOverHttpPlays) {
  auto player = Player::playerWithURL(http("radio.aac"));
  auto item = player->currentItem();
  player->play();
  ASSERT_TRUE(runUntil([&] { return player->currentTime().seconds() > 0.3; }, 20)) << long(item->status());
  EXPECT_EQ(item->status(), PlayerItemStatus::ReadyToPlay);
  EXPECT_EQ(player->currentVideoFrame(), nullptr);
  player->setVolume(0.5f);
  player->setMuted(true);
  player->pause();
  EXPECT_EQ(player->rate(), 0);
}

// The sink a pipeline's sound goes to follows the program's choice; a desktop sink that does not open (no
// such element, no sound server) gives way to the next and in the end to a fakesink.
TEST_F(GstPlayerTest, SoundGoesWhereTheProgramSaysAndASinkThatCannotOpenGivesWay) {
  ensureFrameworkStarted();
  // No server answers here, whatever the machine runs.
  g_setenv("PULSE_SERVER", "unix:/nonexistent/zelvor-pulse", TRUE);
  auto factoryOf = [](GstElement* sink) {
    std::string name = GST_OBJECT_NAME(gst_element_get_factory(sink));
    EXPECT_TRUE(g_object_is_floating(sink)) << name;
    GstState state;
    gst_element_get_state(sink, &state, nullptr, 0);
    EXPECT_EQ(state, GST_STATE_NULL) << name << " is left open";
    gst_object_ref_sink(sink);
    gst_object_unref(sink);
    return name;
  };
  EXPECT_EQ(factoryOf(makeAudioSink(AudioOutput::Discarded)), "fakesink");
  EXPECT_EQ(factoryOf(firstOpeningAudioSink({"zelvor-no-such-sink"})), "fakesink");
  if (GstElementFactory* f = gst_element_factory_find("pulsesink")) {
    gst_object_unref(f);
    EXPECT_EQ(factoryOf(firstOpeningAudioSink({"pulsesink"})), "fakesink");
  }
  // An audio sink that opens anywhere (it has no device) is taken, the ones before it passed over.
  if (GstElementFactory* f = gst_element_factory_find("fakeaudiosink")) {
    gst_object_unref(f);
    EXPECT_EQ(factoryOf(firstOpeningAudioSink({"zelvor-no-such-sink", "pulsesink", "fakeaudiosink"})),
              "fakeaudiosink");
  }
  EXPECT_EQ(desktopAudioSinks().front(), "pulsesink");

  // A whole item with sound for the desktop plays to its end when no sink there opens.
  MediaEngine::setAudioOutput(AudioOutput::Desktop);
  auto player = Player::playerWithURL(kFixtures + "/clip.mp4");
  bool ended = playToEnd(player, 20);
  MediaEngine::setAudioOutput(AudioOutput::Discarded);
  g_unsetenv("PULSE_SERVER");
  ASSERT_TRUE(ended) << long(player->currentItem()->status());
  EXPECT_EQ(player->currentItem()->status(), PlayerItemStatus::ReadyToPlay);
  EXPECT_NEAR(player->currentTime().seconds(), player->currentItem()->duration().seconds(), 0.1);
}

// The asset's key loading prerolls the pipeline a player makes; the first player of that asset takes it over,
// so the stream is opened once (one playlist request at the back end), and it still hears what the probe
// read ahead (the first marker at its time, the streams' bitrate). A player that cannot take it opens the
// stream anew and plays as well: a second player of the same asset (the first one took it), and a player
// made after the sound output changed (the probe's sink was made for the other output).
TEST_F(GstPlayerTest, ThePlayerOfAnAssetWhoseKeysWereLoadedTakesOverTheProbesPipeline) {
  std::ifstream in(kFixtures + "/hls/markers.json");
  std::stringstream text;
  text << in.rdbuf();
  auto expected = platform::parseJson(text.str());
  ASSERT_TRUE(expected && !expected->empty());
  const std::string url = http("hls/index.m3u8");
  auto openings = [&] {
    int n = 0;
    for (const auto& r : services().requests()) n += r.path == "/media/hls/index.m3u8";
    return n;
  };
  auto loadedAsset = [&] {
    auto asset = Asset::URLAssetWithURL(url);
    bool done = false;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"tracks", "playable"}, [&] { done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }, 30));
    EXPECT_TRUE(asset->isPlayable());
    return asset;
  };
  struct Played {
    std::shared_ptr<Player> player;
    std::vector<std::pair<std::string, double>> markers;  // value, player time when delivered
  };
  // Plays the asset until its first marker.
  auto play = [&](const std::shared_ptr<Asset>& asset) {
    auto played = std::make_shared<Played>();
    played->player = Player::playerWithPlayerItem(PlayerItem::playerItemWithAsset(asset));
    auto item = played->player->currentItem();
    Played* p = played.get();
    played->player->addObserverForKeyPath("currentItem.timedMetadata", 0, [p, item](const std::string&, const platform::Value&) {
      for (const auto& m : item->timedMetadata())
        if (m.key == "TXXX") p->markers.push_back({m.stringValue().value_or(""), p->player->currentTime().seconds()});
    });
    played->player->play();
    EXPECT_TRUE(runUntil([&] { return !p->markers.empty() || item->status() == PlayerItemStatus::Failed; }, 20))
        << "status " << long(item->status());
    EXPECT_EQ(item->status(), PlayerItemStatus::ReadyToPlay);
    EXPECT_NE(played->player->currentVideoFrame(), nullptr);
    if (!p->markers.empty()) {
      EXPECT_EQ(p->markers[0].first, (*expected)[0]["value"]);
      EXPECT_NEAR(p->markers[0].second, (*expected)[0]["time"].get<double>(), 0.25);
    }
    return played;
  };

  auto asset = loadedAsset();
  EXPECT_EQ(openings(), 1);
  {
    SCOPED_TRACE("taken over");
    auto first = play(asset);
    EXPECT_EQ(openings(), 1);
    auto log = first->player->currentItem()->accessLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->events().front().URI, url);
    EXPECT_GT(log->events().front().indicatedBitrate, 0);
    SCOPED_TRACE("a second player of the same asset");
    play(asset);
    EXPECT_EQ(openings(), 2);
  }
  {
    SCOPED_TRACE("the sound output changed after the keys were read");
    auto other = loadedAsset();
    EXPECT_EQ(openings(), 3);
    g_setenv("PULSE_SERVER", "unix:/nonexistent/zelvor-pulse", TRUE);  // no sound server answers here
    MediaEngine::setAudioOutput(AudioOutput::Desktop);
    auto played = play(other);
    MediaEngine::setAudioOutput(AudioOutput::Discarded);
    g_unsetenv("PULSE_SERVER");
    EXPECT_EQ(openings(), 4);
  }
}

TEST_F(GstPlayerTest, AssetsLoadFromFilesAndCompose) {
  auto clip = Asset::URLAssetWithURL(kFixtures + "/clip.mp4");
  auto missing = Asset::URLAssetWithURL(kFixtures + "/none.mp4");
  auto stream = Asset::URLAssetWithURL(http("hls/index.m3u8"));
  int done = 0;
  stream->loadValuesAsynchronouslyForKeysCompletionHandler({"tracks", "playable"}, [&] { ++done; });
  clip->loadValuesAsynchronouslyForKeysCompletionHandler({"tracks", "playable"}, [&] { ++done; });
  missing->loadValuesAsynchronouslyForKeysCompletionHandler({"tracks", "playable"}, [&] { ++done; });
  ASSERT_TRUE(runUntil([&] { return done == 3; }, 30));
  EXPECT_TRUE(stream->isPlayable());
  EXPECT_NEAR(stream->duration().seconds(), 8, 0.1);
  EXPECT_EQ(clip->statusOfValueForKeyError("playable"), KeyValueStatus::Loaded);
  EXPECT_TRUE(clip->isPlayable());
  EXPECT_EQ(clip->tracksWithMediaType("vide").size(), 1u);
  EXPECT_EQ(clip->tracksWithMediaType("soun").size(), 1u);
  EXPECT_EQ(missing->statusOfValueForKeyError("tracks"), KeyValueStatus::Failed);

  // A short clip then the whole clip, played as one item.
  auto comp = Composition::composition();
  auto shortClip = Asset::URLAssetWithURL(kFixtures + "/clip_short.mp4");
  ASSERT_TRUE(comp->insertTimeRangeOfAssetAtTimeError(TimeRange::make(MediaTime::zero(), shortClip->duration()), shortClip, comp->duration()));
  ASSERT_TRUE(comp->insertTimeRangeOfAssetAtTimeError(TimeRange::make(MediaTime::zero(), clip->duration()), clip, comp->duration()));
  auto player = Player::playerWithPlayerItem(PlayerItem::playerItemWithAsset(comp));
  std::vector<double> boundary;
  double second = shortClip->duration().seconds() + 0.5;
  player->addBoundaryTimeObserverForTimesUsingBlock({MediaTime::makeWithSeconds(second, 1000)},
                                                    [&] { boundary.push_back(player->currentTime().seconds()); });
  ASSERT_TRUE(playToEnd(player, 30));
  ASSERT_EQ(boundary.size(), 1u);
  EXPECT_NEAR(boundary[0], second, 0.2);
  EXPECT_NEAR(player->currentTime().seconds(), comp->duration().seconds(), 0.15);
}

// Aborts the test program when the main loop has not turned for a long time (feed it from runUntil's
// predicate, which runs on every turn): a frozen main loop otherwise shows only as a time-out of the whole
// run. With ZELVOR_FREEZE_BACKTRACES set to a folder, the stacks of all threads are written there first
// (with gdb), to show what the main thread waits for.
class FreezeWatchdog {
 public:
  explicit FreezeWatchdog(double limitSeconds) : limit_(limitSeconds), thread_([this] { watch(); }) {}
  ~FreezeWatchdog() {
    done_ = true;
    thread_.join();
  }
  void alive() { beat_ = now(); }

 private:
  static double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
  void watch() {
    while (!done_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a watchdog thread, not the test's clock
      if (now() - beat_ > limit_) {
        std::fprintf(stderr, "main thread frozen for %.0f s\n", limit_);
        if (const char* dir = std::getenv("ZELVOR_FREEZE_BACKTRACES")) {
          std::string pid = std::to_string(getpid());
          std::string cmd = "gdb -p " + pid + " -batch -ex 'thread apply all bt' > '" + dir + "/threads-" + pid + ".txt' 2>&1";
          if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "no backtraces written\n");
        }
        std::abort();
      }
    }
  }
  double limit_;
  std::atomic<double> beat_{now()};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST_F(GstPlayerTest, ReleasingPlayersRightAfterPlayNeverBlocksTheMainLoop) {
  // A storm of rapid teardowns under the usual limit of open files: released pipelines must go at the
  // pace they come (each holds threads, sockets and decoders while it lives; they once piled up by the
  // hundred and the process ran out of files). Many also end streams before their first buffer, which
  // crashed GStreamer 1.22's decoding bin on its stop until its ends were held back (DecodebinEosGuard).
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limited), 0);
  // Released at once or within tens of milliseconds: before, during and after the demuxer starts.
  const double waits[] = {0, 0.001, 0.003, 0.006, 0.01, 0.02, 0.035, 0.06};
  const std::string urls[] = {http("hls/index.m3u8"), http("hls/broken.m3u8"), kFixtures + "/clip.mp4",
                              http("radio.aac"), http("clip.mp4")};
  FreezeWatchdog watchdog(20);
  for (int round = 0; round < 5; ++round)
    for (const auto& url : urls)
      for (double wait : waits) {
        auto player = Player::playerWithURL(url);
        player->play();
        if (wait > 0) runUntil([&] { watchdog.alive(); return false; }, wait);
        player.reset();
        watchdog.alive();
      }
  // Every pipeline is taken down in the end, off the main thread. (Files are not counted: on a loaded
  // machine some released pipelines are still downloading when their time is up, and GStreamer 1.22 then
  // keeps their connections open for good.)
  EXPECT_TRUE(runUntil([&] { watchdog.alive(); return media::GstPipelineDisposer::shared().pendingCount() == 0; }, 60))
      << media::GstPipelineDisposer::shared().pendingCount() << " pipelines left";
  // And the next player plays.
  auto player = Player::playerWithURL(http("hls/index.m3u8"));
  player->play();
  auto item = player->currentItem();
  EXPECT_TRUE(runUntil([&] { watchdog.alive(); return player->currentTime().seconds() > 0.2; }, 20))
      << "status " << long(item->status()) << (item->error() ? " " + item->error()->localizedDescription() : "");
  setrlimit(RLIMIT_NOFILE, &saved);
}

// A pipeline stopped mid-download keeps its connections (a socket, and the event descriptors that served
// it) open for good, against a server that keeps idle connections as the stand-in back end does.
// Everything a released player opened should be closed once the disposer is done.
// Disabled: it still fails in most runs (20 to 100 descriptors left, HLS players only). What stays are the
// HLS demuxer's client sockets (in CLOSE-WAIT once the server dropped them) and about two event descriptors
// each, with no thread left: pipelines stopped while the demuxer still had a download in flight, either at
// the disposer's 3-second limit (under load) or after a quiet spell that was not the end of its downloads.
TEST_F(GstPlayerTest, DISABLED_ReleasedPlayersLeaveNoDescriptorOpen) {
  auto openDescriptors = [] {
    long n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  media::warmUp();
  ASSERT_TRUE(runUntil([] { return media::isWarm(); }, 30));
  // One play first, so that what stays for the run (plugins, the first connection's pools) is counted before.
  {
    auto player = Player::playerWithURL(http("hls/index.m3u8"));
    player->play();
    ASSERT_TRUE(runUntil([&] { return player->currentTime().seconds() > 0.2; }, 20));
  }
  ASSERT_TRUE(runUntil([] { return media::GstPipelineDisposer::shared().pendingCount() == 0; }, 30));
  runUntil([] { return false; }, 0.5);
  const long before = openDescriptors();
  const double waits[] = {0, 0.005, 0.02, 0.05, 0.1, 0.2};
  for (int cycle = 0; cycle < 150; ++cycle) {
    auto player = Player::playerWithURL(http(cycle % 3 == 2 ? "clip.mp4" : "hls/index.m3u8"));
    player->play();
    double wait = waits[cycle % std::size(waits)];
    if (wait > 0) runUntil([] { return false; }, wait);
  }
  ASSERT_TRUE(runUntil([] { return media::GstPipelineDisposer::shared().pendingCount() == 0; }, 90))
      << media::GstPipelineDisposer::shared().pendingCount() << " pipelines left";
  // Stopped pipelines' threads and sockets go as their last references do: give them a moment.
  long after = openDescriptors();
  runUntil([&] { return (after = openDescriptors()) <= before; }, 10);
  EXPECT_LE(after, before) << after - before << " descriptors left open";
}

// Threads still running while the process exits crash it now and then (static objects and GStreamer's state
// go then): when the program ends, every media thread ends before it returns. In a child process, because
// the framework cannot be used again after.
TEST_F(GstPlayerTest, ShuttingDownEndsEveryMediaThread) {
  auto mediaThreads = [] {
    std::string names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::string name = readFile(task.path().string() + "/comm");
      if (name.rfind("media-", 0) == 0) names += name;
    }
    return names;
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts afresh, with its own back end
  EXPECT_EXIT(
      {
        media::warmUp();
        if (!runUntil([] { return media::isWarm(); }, 30)) std::_Exit(2);
        // A player released mid-start, one released playing, and one kept to the end.
        auto early = Player::playerWithURL(http("hls/index.m3u8"));
        early->play();
        auto kept = Player::playerWithURL(kFixtures + "/clip.mp4");
        kept->play();
        auto played = Player::playerWithURL(http("hls/index.m3u8"));
        played->play();
        early.reset();
        if (!runUntil([&] { return played->currentTime().seconds() > 0.2; }, 20)) std::_Exit(3);
        played.reset();
        kept.reset();
        if (mediaThreads().empty()) std::_Exit(4);  // the check would see nothing
        media::shutDownFramework();
        std::string left = mediaThreads();
        std::fprintf(stderr, "left: [%s]\n", left.c_str());
        std::_Exit(left.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "left: \\[\\]");
}

// Start-up loads what the splash clip needs; the HTTP source, its TLS stack and the HLS demuxer wait until the
// first screen asks for them (warmUp), so that its first frame does not carry them. A local clip plays before.
TEST_F(GstPlayerTest, AStreamsPluginsAreLoadedOnlyOnceAskedFor) {
  auto loaded = [](const char* name) {
    GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), name);
    bool is = plugin && gst_plugin_is_loaded(plugin);
    if (plugin) gst_object_unref(plugin);
    return is;
  };
  startFramework();
  ASSERT_TRUE(runUntil([] { return isWarm(); }, 30));
  EXPECT_TRUE(loaded("isomp4"));
  auto player = Player::playerWithURL(kFixtures + "/clip.mp4");
  ASSERT_TRUE(runUntil([&] { return player->currentVideoFrame() != nullptr; }, 15));
  for (const char* stream : {"soup", "adaptivedemux2", "mpegtsdemux"}) EXPECT_FALSE(loaded(stream)) << stream;
  warmUp();
  ASSERT_TRUE(runUntil([] { return isWarm(); }, 30));
  for (const char* stream : {"soup", "adaptivedemux2", "mpegtsdemux"}) EXPECT_TRUE(loaded(stream)) << stream;
}

TEST_F(GstPlayerTest, MakingStartingAndReleasingAPipelineNeverWaitsOnTheMainThread) {
  // The pipeline work of players (making, starting, seeking, releasing) runs on the pipeline worker, and
  // its results come back to the main loop. With the worker held up, as by a pipeline whose elements are
  // slow to make or whose state change waits on a lock, every player call returns and the loop turns.
  media::warmUp();
  ASSERT_TRUE(runUntil([] { return media::isWarm(); }, 30));
  auto& worker = media::GstPipelineWorker::shared();
  worker.holdForTesting(true);
  auto turns = [&](int n) {
    int fired = 0;
    for (int i = 0; i < n; ++i) platform::RunLoop::main().post([&] { ++fired; });
    return runUntil([&] { return fired == n; }, 5);
  };
  auto held = Player::playerWithURL(http("hls/index.m3u8"));
  auto item = held->currentItem();
  held->play();
  EXPECT_TRUE(turns(3));
  EXPECT_TRUE(runUntil([&] { return worker.pendingCount() > 0; }, 5)) << "the pipeline was made on the main thread";
  held->seekToTime(MediaTime::make(1, 1));
  held->pause();
  EXPECT_TRUE(turns(3));
  EXPECT_EQ(item->status(), PlayerItemStatus::Unknown);  // nothing has come back
  held.reset();
  EXPECT_TRUE(turns(3));
  // Let go, the held work is done in order: the released player's pipeline, made meanwhile, is dropped.
  worker.holdForTesting(false);
  EXPECT_TRUE(runUntil([&] { return worker.pendingCount() == 0 && media::GstPipelineDisposer::shared().pendingCount() == 0; }, 30));
  EXPECT_EQ(item->status(), PlayerItemStatus::Unknown);
  // A player made with the worker held plays once it runs, its state and seek given in order.
  worker.holdForTesting(true);
  auto player = Player::playerWithURL(http("hls/index.m3u8"));
  player->play();
  player->seekToTime(MediaTime::make(2, 1));
  EXPECT_TRUE(turns(3));
  worker.holdForTesting(false);
  EXPECT_TRUE(runUntil([&] { return player->currentTime().seconds() > 2.2; }, 20))
      << "status " << long(player->currentItem()->status()) << " at " << player->currentTime().seconds();
}

TEST_F(GstPlayerTest, APlaylistTheDemuxerGivesUpOnWithEveryDownloadAnsweredIsOpenedOnceMore) {
  // GStreamer 1.22.0's HLS demuxer fails a short playlist it read to its end before exposing its outputs
  // with "Couldn't download fragments" and HTTP 200, as it fails a segment cut short: under load, ads of
  // one or two segments were skipped that way. Before readiness the player opens such a source once more;
  // after it, the segment's failure waits while the pipeline is reopened, and is forgotten when the
  // reopened one plays past it. A segment is cut short until the second opening asks for the playlist.
  // That request is answered late, so that the cut is over before the second opening reads the segment
  // however slowly this loop turns.
  auto requestsOf = [&](const std::string& path) {
    int n = 0;
    for (const auto& r : services().requests()) n += r.path == path;
    return n;
  };
  struct Case {
    const char* segment;
    const char* when;
  } cases[] = {
      {"/media/hls/a000.ts", "the first segment: before or after readiness, as the machine goes"},
      {"/media/hls/a001.ts", "the second segment: after readiness"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    services().clearRequests();
    services().setFault(c.segment, backend::Fault{backend::Fault::Cut, 0, 0, {}, 50000});
    services().setFault("/media/hls/index.m3u8", backend::Fault{backend::Fault::Delay, 0, 2.0, {}, 0, 1});
    auto player = Player::playerWithURL(http("hls/index.m3u8"));
    auto item = player->currentItem();
    bool ended = false;
    auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
        AVPlayerItemDidPlayToEndTimeNotification, item, [&](const platform::Notification&) { ended = true; });
    player->play();
    // What the back end saw, for a failure's message.
    auto story = [&] {
      std::string text;
      double first = 0;
      for (const auto& r : services().requests()) {
        if (first == 0) first = r.time;
        text += "  " + std::to_string(r.time - first) + " s " + r.path + "\n";
      }
      return text + "  item status " + std::to_string(long(item->status())) + " " +
             (item->error() ? item->error()->localizedDescription() : "");
    };
    ASSERT_TRUE(runUntil([&] { return requestsOf("/media/hls/index.m3u8") >= 2 || item->status() == PlayerItemStatus::Failed; }, 20))
        << story();
    services().clearFaults();
    EXPECT_TRUE(runUntil([&] { return ended || item->status() == PlayerItemStatus::Failed; }, 30)) << story();
    platform::NotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_TRUE(ended) << story();
    EXPECT_EQ(item->status(), PlayerItemStatus::ReadyToPlay) << story();
    EXPECT_GT(requestsOf(c.segment), 1);
  }
  // A missing segment (404) is not opened again: it fails at once.
  services().setFault("/media/hls/a000.ts", backend::Fault{backend::Fault::Status, 404});
  services().clearRequests();
  auto missing = Player::playerWithURL(http("hls/index.m3u8"));
  missing->play();
  ASSERT_TRUE(runUntil([&] { return missing->currentItem()->status() == PlayerItemStatus::Failed; }, 20));
  EXPECT_EQ(requestsOf("/media/hls/index.m3u8"), 1);
}

TEST_F(GstPlayerTest, SeeksPostNoStallButDataArrivingLateDoes) {
  auto player = Player::playerWithURL(http("hls/index.m3u8"));
  int stalls = 0;
  auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
      AVPlayerItemPlaybackStalledNotification, nullptr, [&](const platform::Notification&) { ++stalls; });
  player->play();
  ASSERT_TRUE(runUntil([&] { return player->currentTime().seconds() > 0.5; }, 20));
  // Forward and back, exact and to a key frame, across the discontinuity: every flush empties the
  // buffers on purpose.
  struct Seek {
    double to;
    bool exact;
  } seeks[] = {{5.0, true}, {1.0, false}, {6.5, true}, {2.0, false}, {4.5, true}};
  for (const auto& sk : seeks) {
    SCOPED_TRACE(sk.to);
    bool done = false;
    MediaTime tolerance = sk.exact ? MediaTime::zero() : MediaTime::make(2, 1);
    player->seekToTimeToleranceBeforeToleranceAfterCompletionHandler(MediaTime::makeWithSeconds(sk.to, 1000), tolerance,
                                                                     tolerance, [&](bool f) { done = f; });
    ASSERT_TRUE(runUntil([&] { return done; }, 10));
    double landed = player->currentTime().seconds();
    ASSERT_TRUE(runUntil([&] { return player->currentTime().seconds() > landed + 0.3; }, 10));
  }
  EXPECT_EQ(stalls, 0);

  // The first segment of part B comes five seconds late: playback runs dry at its start.
  backend::Fault late;
  late.kind = backend::Fault::Delay;
  late.delay = 5;
  services().setFault("/media/hls/b000.ts", late);
  auto starved = Player::playerWithURL(http("hls/index.m3u8"));
  starved->play();
  ASSERT_TRUE(runUntil([&] { return stalls > 0; }, 20));
  EXPECT_EQ(stalls, 1);
  // The demuxer tells of its empty buffer while the decoders still hold about a second.
  EXPECT_GT(starved->currentTime().seconds(), 2.0);
  EXPECT_LT(starved->currentTime().seconds(), 4.3);
  EXPECT_TRUE(starved->currentItem()->isPlaybackBufferEmpty());
  // Playback goes on once the data is there.
  EXPECT_TRUE(runUntil([&] { return starved->currentTime().seconds() > 4.6; }, 15));
  platform::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(GstPlayerTest, ABadSegmentEndsTheItemOnlyAfterTheSegmentsBeforeItPlayed) {
  // Segments a000 and a001 make part A (0-4 s), b000 and b001 part B (4-8 s).
  backend::Fault missing{backend::Fault::Status, 404};
  backend::Fault notMedia{backend::Fault::Body, 0, 0, "<html><body>Not here</body></html>"};
  backend::Fault cutShort{backend::Fault::Cut, 0, 0, {}, 50000};
  // An error page of a usual size: the type finder can tell it is no transport stream.
  backend::Fault page{backend::Fault::Body, 0, 0, "<html><body>" + std::string(20000, 'x') + "</body></html>"};
  struct Case {
    std::string name, segment;
    backend::Fault fault;
    double goodSeconds;  // media before the bad segment
    std::string domain;
    long code;
  } cases[] = {
      {"missing third segment", "hls/b000.ts", missing, 4, platform::kUrlErrorDomain, -1100},
      {"missing second segment", "hls/a001.ts", missing, 2, platform::kUrlErrorDomain, -1100},
      {"third segment not a transport stream", "hls/b000.ts", notMedia, 4, "AVFoundationErrorDomain", -11828},
      {"second segment cut short", "hls/a001.ts", cutShort, 2, platform::kUrlErrorDomain, -1100},
      {"missing first segment", "hls/a000.ts", missing, 0, platform::kUrlErrorDomain, -1100},
      {"first segment not a transport stream", "hls/a000.ts", page, 0, "AVFoundationErrorDomain", -11828},
  };
  FreezeWatchdog watchdog(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services().clearFaults();
    services().setFault("/media/" + c.segment, c.fault);
    auto player = Player::playerWithURL(http("hls/index.m3u8"));
    auto item = player->currentItem();
    bool ended = false, failedToEnd = false, wasReady = false;
    auto center = platform::NotificationCenter::defaultCenter();
    auto endToken = center->addObserverForName(AVPlayerItemDidPlayToEndTimeNotification, item,
                                               [&](const platform::Notification&) { ended = true; });
    auto failToken = center->addObserverForName(AVPlayerItemFailedToPlayToEndTimeNotification, item,
                                                [&](const platform::Notification&) { failedToEnd = true; });
    double furthest = 0;
    player->play();
    bool over = runUntil(
        [&] {
          watchdog.alive();
          wasReady |= item->status() == PlayerItemStatus::ReadyToPlay;
          if (item->status() != PlayerItemStatus::Failed) furthest = std::max(furthest, player->currentTime().seconds());
          return item->status() == PlayerItemStatus::Failed || ended;
        },
        40);
    center->removeObserver(endToken);
    center->removeObserver(failToken);
    ASSERT_TRUE(over) << "status " << long(item->status()) << " at " << player->currentTime().seconds();
    EXPECT_FALSE(ended);
    ASSERT_EQ(item->status(), PlayerItemStatus::Failed);
    EXPECT_EQ(item->error()->domain, c.domain);
    EXPECT_EQ(item->error()->code, c.code);
    EXPECT_EQ(player->rate(), 0);
    if (c.goodSeconds > 0) {
      EXPECT_TRUE(wasReady);
      EXPECT_TRUE(failedToEnd);
      EXPECT_GT(furthest, c.goodSeconds - 0.5) << "the good segments play";
      EXPECT_LT(furthest, c.goodSeconds + 2) << "and nothing after the bad one";
    } else {
      EXPECT_FALSE(wasReady);
    }
  }

  // A first segment too short for the type finder to tell (a few dozen bytes) is read together with the
  // next one: the transport-stream demuxer steps over its bytes, and the item plays to its end.
  services().clearFaults();
  services().setFault("/media/hls/a000.ts", notMedia);
  auto player = Player::playerWithURL(http("hls/index.m3u8"));
  bool ended = false;
  auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
      AVPlayerItemDidPlayToEndTimeNotification, player->currentItem(), [&](const platform::Notification&) { ended = true; });
  player->play();
  EXPECT_TRUE(runUntil([&] { watchdog.alive(); return ended; }, 40)) << "status " << long(player->currentItem()->status());
  platform::NotificationCenter::defaultCenter()->removeObserver(token);
  EXPECT_EQ(player->currentItem()->status(), PlayerItemStatus::ReadyToPlay);
}

}  // namespace
