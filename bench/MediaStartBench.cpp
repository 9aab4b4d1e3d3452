// Time from play() to the first rendered video frame of the HLS fixture (8 s, 320x180 H.264 + AAC in
// transport-stream segments with ID3 timed metadata), served by the stand-in back end on loopback.
//
// - first play of a process, cold: nothing started the media framework before the tap;
// - first play of a process after warm-up: media::warmUp() ran at start-up (on its own thread) and
//   finished before the tap, as it does while the application shows its first screens;
// - later plays in the same process, each player released right after its first frame (as a viewer
//   zapping through videos does).
// A first play can only be measured once per process: those cases run this program again as a child
// ("--first-play=cold|warm") and read the seconds it prints.
#include "backend/Services.h"
#include "platform/gst/GstBackend.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaFramework.h"
#include "platform/media/Player.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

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

std::string hlsUrl() { return services().baseUrl() + "/media/hls/index.m3u8"; }

// The child: one first play, its seconds on stdout.
int firstPlay(bool warm) {
  platform::RunLoop::main();  // the calling thread is the main thread
  std::string url = hlsUrl();
  if (warm) {
    media::warmUp();
    if (!platform::RunLoop::main().runUntil([] { return media::isWarm(); }, 60)) return 1;
  }
  double s = timeToFirstFrame(url);
  std::printf("%.6f\n", s);
  return s < 0 ? 1 : 0;
}

std::string selfPath;

void runFirstPlayChild(benchmark::State& state, const char* mode) {
  std::string cmd = "'" + selfPath + "' --first-play=" + mode;
  for (auto _ : state) {
    FILE* child = popen(cmd.c_str(), "r");
    double s = -1;
    if (!child || std::fscanf(child, "%lf", &s) != 1) s = -1;
    if (child) pclose(child);
    if (s < 0) {
      state.SkipWithError("the child saw no frame within 30 s");
      break;
    }
    state.SetIterationTime(s);
  }
}

void BM_HlsFirstPlayCold(benchmark::State& state) { runFirstPlayChild(state, "cold"); }
void BM_HlsFirstPlayAfterWarmUp(benchmark::State& state) { runFirstPlayChild(state, "warm"); }

void BM_HlsLaterPlays(benchmark::State& state) {
  platform::RunLoop::main();
  static bool first = timeToFirstFrame(hlsUrl()) >= 0;  // the process's first play is not one of these
  if (!first) {
    state.SkipWithError("no first frame");
    return;
  }
  for (auto _ : state) {
    double s = timeToFirstFrame(hlsUrl());
    if (s < 0) {
      state.SkipWithError("no frame within 30 s");
      break;
    }
    state.SetIterationTime(s);
  }
}

}  // namespace

BENCHMARK(BM_HlsFirstPlayCold)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HlsFirstPlayAfterWarmUp)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HlsLaterPlays)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  media::registerGstBackend();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--first-play=cold") == 0) return firstPlay(false);
    if (std::strcmp(argv[i], "--first-play=warm") == 0) return firstPlay(true);
  }
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  selfPath = n > 0 ? std::string(buf, size_t(n)) : std::string(argv[0]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
