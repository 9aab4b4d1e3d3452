// Casting start: from loadVideo on the cast manager to the receiver's first "playing" status at the sender,
// on loopback with our own receiver and the stand-in back end, beside the receiver's own time from the load
// to its first decoded frame. The last line prints the ratio of the two and its goal.

#include "ZelvorSourceDir.h"
#include "backend/Services.h"
#include "backend/receiver/CastReceiver.h"
#include "cast/core/ChromecastDataModel.h"
#include "cast/ui/ChromecastManager.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr double kGoal = 1.25;  // the sender's road may add a quarter to what the receiver itself needs
// Both sums are in seconds and grow together, only after a round has reached playing, so they
// cover the same rounds and their quotient equals the ratio of the two means.
double senderTotal = 0, receiverTotal = 0;
int runs = 0;

// Keeps the latest reply for World's constructor to poll; the optional tells "no reply yet" apart
// from a reply that holds an empty value.
struct ManifestWaiter : ChromecastDataModelDelegate {
  std::optional<platform::Value> reply;
  void onPlayManifestReady(const platform::Value& r) override { reply = r; }
};

// Builds the whole casting session in its constructor: back end, receiver, configuration,
// connection, then the play manifest. Each early return leaves ok false, which the benchmark
// checks before it touches anything else.
struct World {
  backend::Services services;
  backend::CastReceiver receiver;
  platform::Value manifest;
  bool ok = false;
  World() {
    std::string dir = std::filesystem::temp_directory_path().string() + "/zelvor-cast-bench-XXXXXX";
    // mkdtemp writes the generated name over the X's in place, so dir names the new folder from
    // here on.
    if (!mkdtemp(dir.data())) return;
    platform::Paths::setDataDirectory(dir);
    if (services.start(0) <= 0 || !receiver.start()) return;
    platform::Bundle::setMainBrand("zev");
    std::ifstream in(ZELVOR_SOURCE_DIR "/backend/data/004/config.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    const std::string base = services.baseUrl();
    // Each search restarts at the front of the text, so the loop ends only because the base
    // address does not itself contain {base}.
    for (size_t p = doc.find("{base}"); p != std::string::npos; p = doc.find("{base}")) doc.replace(p, 6, base);
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(platform::Value::parse(doc)));
    platform::UserDefaults::standardUserDefaults()->setObjectForKey(platform::Value::array({receiver.address()}),
                                                                    "CastReceiverAddresses");
    ChromecastClientOptions::shared().scanner.dnsSd = false;
    auto manager = ChromecastManager::sharedInstance();
    manager->setupManager();
    auto& loop = platform::RunLoop::main();
    // A wait that runs out of time returns false, and the set-up stops there; past this line the
    // list has a first device to select.
    if (!loop.runUntil([&] { return !manager->chromecastService()->chromecastDeviceList().empty(); }, 10)) return;
    manager->chromecastMenuViewControllerDidSelectDevice(manager->chromecastService()->chromecastDeviceList()[0]);
    if (!loop.runUntil([&] { return manager->isConnected() && manager->currentDeviceIP(); }, 10)) return;
    auto model = ChromecastDataModel::init();
    auto waiter = std::make_shared<ManifestWaiter>();
    model->setChromecastDataModelDelegate(waiter);
    model->getPlayManifestWithVideoId(ChromecastDataModel::kPlayManifestRequest, std::string("v-1001-101"));
    // The result is not checked here: without a reply the manifest stays a default value, and the
    // lookup below decides ok.
    loop.runUntil([&] { return waiter->reply.has_value(); }, 10);
    manifest = waiter->reply.value_or(platform::Value());
    // The benchmark dereferences this same path without a check, so ok must stay tied to it.
    ok = platform::findPath(manifest, "playmanifest.video.assets.asset.$") != nullptr;
  }
};

// Built on the first call, which comes from inside the benchmark, and then shared by later calls.
World& world() {
  static World w;
  return w;
}

void BM_LoadToFirstPlayingStatus(benchmark::State& state) {
  auto& w = world();
  if (!w.ok) {
    state.SkipWithError("the receiver or the back end did not start");
    return;
  }
  auto manager = ChromecastManager::sharedInstance();
  auto channel = manager->chromecastService()->mediaController()->mediaControlChannel();
  auto& loop = platform::RunLoop::main();
  const std::string url = platform::findPath(w.manifest, "playmanifest.video.assets.asset.$")->get<std::string>();
  for (auto _ : state) {
    manager->stopCasting();
    loop.runUntil([&] { return w.receiver.snapshot().playerState == "IDLE"; }, 10);
    // The sender's own copy of the status must leave Playing too; otherwise the timed wait below
    // would match the previous round's status and end at once. With no status yet, this gives up
    // after 5 s, outside the timed part.
    loop.runUntil([&] { return channel->mediaStatus() && channel->mediaStatus()->playerState != cast::MediaPlayerState::Playing; }, 5);
    const auto start = std::chrono::steady_clock::now();
    manager->loadVideoImageURLThumbnailURLTitleSubTitleMimeTypeStartTimeAutoPlayPlaymanifestAnalyticDataLiveStream(
        url, nullptr, nullptr, "Show", "Episode", "video/mp4", 0, true, w.manifest, nullptr, false);
    const bool playing = loop.runUntil(
        [&] { return channel->mediaStatus() && channel->mediaStatus()->playerState == cast::MediaPlayerState::Playing; }, 30);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!playing) {
      state.SkipWithError("the receiver never reported playing");
      return;
    }
    state.SetIterationTime(seconds);
    // The receiver's figure is negative until it has one, and the sender may hear of playing
    // first, so this waits outside the measured time.
    loop.runUntil([&] { return w.receiver.snapshot().loadToFirstFrame >= 0; }, 10);
    senderTotal += seconds;
    receiverTotal += std::max(0.0, w.receiver.snapshot().loadToFirstFrame);
    ++runs;
  }
  state.counters["receiver_first_frame_ms"] = runs ? receiverTotal / runs * 1000 : 0;
}

// Manual time makes the reported column the seconds passed to SetIterationTime, leaving out the
// stop and the waits around each load.
BENCHMARK(BM_LoadToFirstPlayingStatus)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  platform::RunLoop::main();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The guard avoids dividing by zero when no round succeeded. For example, sums of 2.4 s and 2.0
  // s over 5 rounds print 1.20 (480.0 ms / 400.0 ms). The goal is only printed: a higher ratio
  // does not change the exit code.
  if (runs > 0 && receiverTotal > 0)
    std::printf("loadVideo to first playing status / receiver load to first frame: %.2f (%.1f ms / %.1f ms); goal <= %.2f\n",
                senderTotal / receiverTotal, senderTotal / runs * 1000, receiverTotal / runs * 1000, kGoal);
  return 0;
}
