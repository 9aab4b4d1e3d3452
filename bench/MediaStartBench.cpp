// Time from play() to the first rendered video frame of the HLS fixture (8 s, 320x180 H.264 + AAC in
// transport-stream segments with ID3 timed metadata), served by the stand-in back end on loopback.
// The first iteration of the cold case pays for loading the GStreamer plugins; the warm case loads them
// before the clock starts, as the application can at launch.
#include "backend/Services.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/GstEngine.h"
#include "platform/media/Player.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

double timeToFirstFrame(const std::string& url) {
  auto player = media::Player::playerWithURL(url);
  bool rendered = false;
  player->setFirstFrameHandler([&] { rendered = true; });
  auto start = std::chrono::steady_clock::now();
  player->play();
  if (!platform::RunLoop::main().runUntil([&] { return rendered; }, 30)) return -1;
  auto end = std::chrono::steady_clock::now();
  player->pause();
  player.reset();
  return std::chrono::duration<double>(end - start).count();
}

backend::Services& services() {
  static backend::Services s;
  static bool started = [] {
    s.addMediaDirectory(ZELVOR_MEDIA_FIXTURES);
    return s.start(0) > 0;
  }();
  (void)started;
  return s;
}

void runFirstFrame(benchmark::State& state, bool preload) {
  platform::RunLoop::main();  // the calling thread is the main thread
  if (preload) media::preloadGstPlugins();
  std::string url = services().baseUrl() + "/media/hls/index.m3u8";
  for (auto _ : state) {
    double s = timeToFirstFrame(url);
    if (s < 0) {
      state.SkipWithError("no frame within 30 s");
      break;
    }
    state.SetIterationTime(s);
  }
}

void BM_HlsFirstFrameCold(benchmark::State& state) { runFirstFrame(state, false); }
void BM_HlsFirstFrameWarm(benchmark::State& state) { runFirstFrame(state, true); }

}  // namespace

// The cold case runs once: only the first play of a process is cold.
BENCHMARK(BM_HlsFirstFrameCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HlsFirstFrameWarm)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
