// The desktop window (platform/ui/DesktopWindow.h) on the display in DISPLAY, else on an Xvfb of its own:
//
// - Window/frame-to-window: the toolkit's grid scrolled by one frame, to that frame painted in the window and
//   the display server done with it: the window's wait for its next look (every 1/60 s while things move; the
//   scroll comes right after a look, so the whole interval), the render at the window's scale, the comparison
//   with the frame on screen and the painting;
// - Window/render-in-memory: the same scrolled frame rendered at the same scale, in memory only;
// - Window/video: a 25 frames-a-second clip playing in the window, once per iteration; the counters give the
//   frames the window drew per second of playback beside the clip's own rate.
// Each iteration's time is the time of its own work (manual time).

#include "GridScroll.h"

#include "platform/foundation/RunLoop.h"
#include "platform/gst/GstBackend.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerLayerAttachment.h"
#include "platform/ui/DesktopWindow.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDisplay.h"
#include "platform/webkit/WebKitEngine.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace gridscroll;

constexpr double kClipRate = 25;  // the fixture clip's frames a second

double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A view whose layer shows a player's pictures.
struct VideoView : ui::View {
  VideoView() : ui::View(ui::Rect(0, 0, 320, 180), std::make_shared<ui::PlayerLayer>()) {}
};

// The key window on screen, with the grid in it.
struct Scene {
  Grid grid;
  std::shared_ptr<ui::Window> window = ui::Window::initWithFrame(ui::Rect(0, 0, 320, 568));
  std::unique_ptr<ui::DesktopWindow> desktop;
  std::string whyNot;

  Scene() {
    window->addSubview(grid.view);
    window->makeKeyAndVisible();
    if (!web::Display::ensure()) {
      whyNot = "no display: " + web::Display::reason();
      return;
    }
    desktop.reset(zelvor_desktop_window("Window bench", nullptr, nullptr, whyNot));
    if (!desktop) return;
    // Shown, laid out and drawn once.
    auto& loop = platform::RunLoop::main();
    loop.runUntil([&] { return desktop->framesShown() > 0; }, 10);
    if (desktop->framesShown() == 0) whyNot = "the window never drew";
  }
  double scale() const { return double(desktop->pixelWidth()) / window->bounds().width(); }
};

Scene& scene() {
  static Scene s;
  return s;
}

void BM_FrameToWindow(benchmark::State& state) {
  auto& s = scene();
  if (!s.whyNot.empty()) {
    state.SkipWithError(s.whyNot.c_str());
    return;
  }
  auto& loop = platform::RunLoop::main();
  for (auto _ : state) {
    double start = seconds();
    unsigned long before = s.desktop->framesShown();
    s.grid.step();
    if (!loop.runUntil([&] { return s.desktop->framesShown() > before; }, 2)) {
      state.SkipWithError("the window did not draw the frame within 2 s");
      break;
    }
    gdk_display_sync(gdk_display_get_default());
    state.SetIterationTime(seconds() - start);
  }
  state.counters["scale"] = s.scale();
}

void BM_RenderInMemory(benchmark::State& state) {
  auto& s = scene();
  if (!s.whyNot.empty()) {
    state.SkipWithError(s.whyNot.c_str());
    return;
  }
  double scale = s.scale();
  for (auto _ : state) {
    double start = seconds();
    s.grid.step();
    s.window->layoutIfNeeded();
    auto frame = ui::Renderer::renderView(*s.window, scale);
    benchmark::DoNotOptimize(frame);
    state.SetIterationTime(seconds() - start);
  }
  state.counters["scale"] = scale;
}

void BM_Video(benchmark::State& state) {
  auto& s = scene();
  if (!s.whyNot.empty()) {
    state.SkipWithError(s.whyNot.c_str());
    return;
  }
  auto& loop = platform::RunLoop::main();
  auto video = std::make_shared<VideoView>();
  s.window->addSubview(video);
  double shown = 0, played = 0;
  for (auto _ : state) {
    auto player = media::Player::playerWithURL(std::string("file://") + ZELVOR_MEDIA_FIXTURES + "/clip.mp4");
    media::setPlayerOfLayer(*std::static_pointer_cast<ui::PlayerLayer>(video->layer()), player);
    bool first = false;
    player->setFirstFrameHandler([&] { first = true; });
    player->play();
    if (!loop.runUntil([&] { return first; }, 30)) {
      state.SkipWithError("no video frame within 30 s");
      break;
    }
    // From the first picture to the last one of the 2 s clip.
    double start = seconds();
    unsigned long before = s.desktop->framesShown();
    loop.runUntil([&] { return player->currentTime().seconds() >= 1.9; }, 10);
    double elapsed = seconds() - start;
    shown += double(s.desktop->framesShown() - before);
    played += elapsed;
    state.SetIterationTime(elapsed);
    media::setPlayerOfLayer(*std::static_pointer_cast<ui::PlayerLayer>(video->layer()), nullptr);
  }
  video->removeFromSuperview();
  state.counters["window_frames_per_second"] = played > 0 ? shown / played : 0;
  state.counters["video_frames_per_second"] = kClipRate;
}

}  // namespace

BENCHMARK(BM_FrameToWindow)->Name("Window/frame-to-window")->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderInMemory)->Name("Window/render-in-memory")->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Video)->Name("Window/video")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  platform::RunLoop::main();  // the calling thread is the main thread
  media::registerGstBackend();
  web::registerWebKitEngine();  // the window's display comes from the web engine, linked in here
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The window goes while GTK and the run loop are still there.
  scene().desktop.reset();
  return 0;
}
