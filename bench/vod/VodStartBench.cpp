// Time from the tap on a video tile to the first decoded frame of the content, against the stand-in back end
// on loopback, in one run with the media layer's own measure (play to first frame of the same stream):
//
// - tap to content, no ads: an unlocked video whose ads reply holds no break, so its pre-roll cue ends at
//   once: geolocation, video record, entitlement, ads, then the stream;
// - tap to content, with a pre-roll: the same video with the ads the back end serves, so the pre-roll break
//   plays before the content;
// - media alone: a plain player on the stream address the on-demand road ended with.
//
// The tap is what the tile dispatcher does: a new on-demand screen for a copy of the tile, its view loaded.
// The last lines print each road's mean over the media layer's, the ratio to watch.

#include "ZelvorSourceDir.h"
#include "backend/Services.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaFramework.h"
#include "platform/media/Player.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Window.h"
#include "playback/VODViewController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

backend::Services& services() {
  static backend::Services s;
  static bool started = s.start(0) > 0;
  (void)started;
  return s;
}

void configure() {
  static bool done = [] {
    platform::Bundle::setMainBrand("zev");
    std::ifstream in(ZELVOR_SOURCE_DIR "/backend/data/004/config.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    std::string base = services().baseUrl();
    for (size_t p = doc.find("{base}"); p != std::string::npos; p = doc.find("{base}")) doc.replace(p, 6, base);
    auto manager = ServiceCallManager::instance();
    manager->setConfig(clients::RMQConfiguration::fromDocument(platform::Value::parse(doc)));
    manager->setAuthParams();
    net::Reachability::sharedManager()->setNetworkReachabilityStatus(net::NetworkReachabilityStatus::ReachableViaWiFi);
    media::warmUp();
    platform::RunLoop::main().runUntil([] { return media::isWarm(); }, 60);
    return true;
  }();
  (void)done;
}

std::map<std::string, double> means;
std::string lastStreamUrl;

bool contentFrameShown(const std::shared_ptr<VODViewController>& screen) {
  auto player = screen->player();
  if (!player || player->isOverlayVisible()) return false;
  auto media = player->player();
  return media && media->currentVideoFrame() != nullptr;
}

// Seconds from the tap to the first content frame, or -1.
double tapToContent() {
  auto tile = std::make_shared<TileDataModel>();
  tile->setVideoData(std::make_shared<VideoDataModel>());
  tile->videoData()->setVideoId("v-1001-101");
  auto start = std::chrono::steady_clock::now();
  auto screen = VODViewController::initWithTileDataModel(tile->copy());
  screen->view();
  bool shown = platform::RunLoop::main().runUntil([&] { return contentFrameShown(screen); }, 60);
  auto end = std::chrono::steady_clock::now();
  if (screen->player()) {
    lastStreamUrl = screen->player()->contentURL();
    screen->player()->releasePlayer();
  }
  return shown ? std::chrono::duration<double>(end - start).count() : -1;
}

void record(benchmark::State&, const std::string& name, double total, int n) {
  if (n > 0) means[name] = total / n;
}

void BM_TapToContentNoAds(benchmark::State& state) {
  configure();
  services().setFault("/ads", {backend::Fault::Body, 0, 0, R"({"adbreak": []})"});
  double total = 0;
  int n = 0;
  for (auto _ : state) {
    double s = tapToContent();
    if (s < 0) {
      state.SkipWithError("no content frame within 60 s");
      break;
    }
    state.SetIterationTime(s);
    total += s;
    ++n;
  }
  services().setFault("/ads", {});
  record(state, "tap to content, no ads", total, n);
}

void BM_TapToContentWithPreroll(benchmark::State& state) {
  configure();
  double total = 0;
  int n = 0;
  for (auto _ : state) {
    double s = tapToContent();
    if (s < 0) {
      state.SkipWithError("no content frame within 60 s");
      break;
    }
    state.SetIterationTime(s);
    total += s;
    ++n;
  }
  record(state, "tap to content, with a pre-roll", total, n);
}

void BM_MediaFirstFrame(benchmark::State& state) {
  configure();
  if (lastStreamUrl.empty()) tapToContent();
  double total = 0;
  int n = 0;
  for (auto _ : state) {
    auto player = media::Player::playerWithURL(lastStreamUrl);
    bool rendered = false;
    player->setFirstFrameHandler([&] { rendered = true; });
    auto start = std::chrono::steady_clock::now();
    player->play();
    bool ok = platform::RunLoop::main().runUntil([&] { return rendered; }, 30);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    player->pause();
    player.reset();
    if (!ok) {
      state.SkipWithError("no frame within 30 s");
      break;
    }
    state.SetIterationTime(s);
    total += s;
    ++n;
  }
  record(state, "media alone", total, n);
}

}  // namespace

BENCHMARK(BM_MediaFirstFrame)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapToContentNoAds)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapToContentWithPreroll)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  platform::RunLoop::main();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto media = means.find("media alone");
  if (media != means.end() && media->second > 0) {
    for (const auto& [name, mean] : means)
      if (name != media->first) std::printf("%s / media alone: %.2f\n", name.c_str(), mean / media->second);
  }
  return 0;
}
