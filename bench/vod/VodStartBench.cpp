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

#include "common/RoadBench.h"
#include "platform/ui/Window.h"
#include "playback/VODViewController.h"

namespace {

using road_bench::configureOnce;
using road_bench::services;
using road_bench::timeSteps;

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

void BM_TapToContentNoAds(benchmark::State& state) {
  configureOnce();
  services().setFault("/ads", {backend::Fault::Body, 0, 0, R"({"adbreak": []})"});
  timeSteps(state, "tap to content, no ads", "no content frame within 60 s", tapToContent);
  services().setFault("/ads", {});
}

void BM_TapToContentWithPreroll(benchmark::State& state) {
  configureOnce();
  timeSteps(state, "tap to content, with a pre-roll", "no content frame within 60 s", tapToContent);
}

void BM_MediaFirstFrame(benchmark::State& state) {
  configureOnce();
  if (lastStreamUrl.empty()) tapToContent();
  timeSteps(state, road_bench::kMediaAlone, "no frame within 30 s",
            [] { return road_bench::mediaFirstFrame(lastStreamUrl); });
}

}  // namespace

BENCHMARK(BM_MediaFirstFrame)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapToContentNoAds)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapToContentWithPreroll)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return road_bench::runAndPrintRatios(argc, argv); }
