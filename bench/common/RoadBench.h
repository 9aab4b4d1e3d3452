#pragma once
// What the road benchmarks (a tap to the first decoded frame, beside the media layer's own first frame)
// share: the stand-in back end in-process, the first brand's configuration as it serves it, the media layer
// warmed up once, the timing loop over one measured step, and the last lines that print each road's mean
// over the media layer's.

#include "ZelvorSourceDir.h"
#include "backend/Services.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gst/GstBackend.h"
#include "platform/media/MediaFramework.h"
#include "platform/media/Player.h"
#include "platform/net/Reachability.h"
#include "platform/webkit/WebKitEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace road_bench {

inline constexpr const char* kMediaAlone = "media alone";

inline backend::Services& services() {
  static backend::Services s;
  static bool started = s.start(0) > 0;
  (void)started;
  return s;
}

// The means of the measured steps by name, printed at the end.
inline std::map<std::string, double>& means() {
  static std::map<std::string, double> m;
  return m;
}

// Once per program: the first brand's configuration as the back end serves it, a Wi-Fi connection, then the
// road's own set-up (withRoad), then the media layer warmed up.
inline void configureOnce(const std::function<void()>& withRoad = {}) {
  static bool done = [&withRoad] {
    // A data folder of this run's own: a sign-in one road bench stores must not reach the next bench, nor
    // the viewer's own folder.
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("road-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    platform::Paths::setDataDirectory(dir.string());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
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
    if (withRoad) withRoad();
    media::warmUp();
    platform::RunLoop::main().runUntil([] { return media::isWarm(); }, 60);
    return true;
  }();
  (void)done;
}

// Times step (seconds, or negative when it failed) in every iteration; a failure ends the run with the
// error. The mean of the steps is kept under name.
inline void timeSteps(benchmark::State& state, const std::string& name, const char* error,
                      const std::function<double()>& step) {
  double total = 0;
  int n = 0;
  for (auto _ : state) {
    double s = step();
    if (s < 0) {
      state.SkipWithError(error);
      break;
    }
    state.SetIterationTime(s);
    total += s;
    ++n;
  }
  if (n > 0) means()[name] = total / n;
}

// Seconds from play to the first frame of a plain player on the address, or -1 after 30 seconds.
inline double mediaFirstFrame(const std::string& url) {
  auto player = media::Player::playerWithURL(url);
  bool rendered = false;
  player->setFirstFrameHandler([&] { rendered = true; });
  auto start = std::chrono::steady_clock::now();
  player->play();
  bool ok = platform::RunLoop::main().runUntil([&] { return rendered; }, 30);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  player->pause();
  player.reset();
  return ok ? s : -1;
}

// Runs the registered benchmarks, then prints each road's mean over the media layer's (the baseline), beside
// the road's goal for that ratio where it has one.
inline int runAndPrintRatios(int argc, char** argv, const std::map<std::string, double>& goals = {}) {
  media::registerGstBackend();
  web::registerWebKitEngine();
  platform::RunLoop::main();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto media = means().find(kMediaAlone);
  if (media != means().end() && media->second > 0) {
    for (const auto& [name, mean] : means())
      if (name != media->first) {
        std::printf("%s / %s: %.2f (%.1f ms / %.1f ms)", name.c_str(), kMediaAlone, mean / media->second, mean * 1000,
                    media->second * 1000);
        if (auto goal = goals.find(name); goal != goals.end()) std::printf("; goal <= %.2f", goal->second);
        std::printf("\n");
      }
  }
  return 0;
}

}  // namespace road_bench
