// Scrolls the home screen's trays of a full layout (10 rows of 30 tiles of every kind, artwork in the image
// cache) from top to bottom, one frame per iteration, beside the toolkit's own 1,000-item grid, so that the
// two read side by side from one run. Reported per frame (the Time column): the layout pass alone, and
// layout plus rendering at scale 2. Each frame also runs the main loop's due work once (what the cells post
// is part of the frame). Counters: tile cells in the rows on screen at most, tile cells alive in the tree at
// the end (the rows keep their own pools), and "ratio": the featured screen's time per frame over the grid's
// time per frame of the same kind, measured just before it in the same run.

#include "../scroll/GridScroll.h"

#include "browse/FeaturedView.h"
#include "browse/TileCell.h"
#include "platform/foundation/Paths.h"
#include "platform/gst/GstBackend.h"
#include "platform/webkit/WebKitEngine.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

constexpr int kRows = 10;
constexpr int kTilesPerRow = 30;
constexpr double kFrameStep = 24;

std::shared_ptr<const platform::Bitmap> artwork(int seed) {
  auto bitmap = std::make_shared<platform::Bitmap>();
  bitmap->width = 320;
  bitmap->height = 180;
  bitmap->stride = 320 * 4;
  bitmap->pixels.resize(size_t(bitmap->stride) * 180);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x) {
      std::uint32_t argb = 0xff000000u | std::uint32_t((x + seed * 37) & 255) << 16 | std::uint32_t(y & 255) << 8 | 0x60u;
      *reinterpret_cast<std::uint32_t*>(bitmap->pixels.data() + size_t(y) * size_t(bitmap->stride) + size_t(x) * 4) = argb;
    }
  return bitmap;
}

platform::Value tile(int row, int i) {
  static const char* kinds[] = {"video", "video", "show", "game", "link", "collection", "video"};
  std::string kind = kinds[(row + i) % 7];
  std::string id = std::to_string(row) + "-" + std::to_string(i);
  std::string url = "http://127.0.0.1:9/artwork/" + std::to_string((row * 7 + i) % 24) + ".png";
  platform::Value t = {{"id", row * 100 + i},
                       {"type", kind},
                       {"title", "Tile " + id},
                       {"accesslevel", i % 5 == 2 ? 1 : 0},
                       {"width", 1},
                       {"height", 1},
                       {"images", {{"image", platform::Value::array({{{"type", "1x1"}, {"quality", "high"}, {"value", url}}})}}},
                       {"link", {{"type", kind}, {"value", id}}}};
  if (kind == "video")
    t["video"] = {{"id", "v" + id}, {"title", "Episode " + id}, {"showtitle", "Show " + std::to_string(row)},
                  {"duration", "660000"}, {"airtime", "2026-05-30T10:00:00Z"}};
  if (kind == "show" || kind == "collection") t["show"] = {{"id", id}, {"title", "Show " + id}};
  if (kind == "game") t["game"] = {{"id", id}, {"title", "Game " + id}};
  return t;
}

platform::Value layout() {
  platform::Value components = platform::Value::array();
  for (int r = 0; r < kRows; ++r) {
    platform::Value tiles = platform::Value::array();
    for (int i = 0; i < kTilesPerRow; ++i) tiles.push_back(tile(r, i));
    components.push_back({{"id", "row" + std::to_string(r)}, {"type", "tilegroup"}, {"title", "Row " + std::to_string(r)},
                          {"tilegroup", {{"title", "Row " + std::to_string(r)}, {"tiles", {{"tile", tiles}, {"total", kTilesPerRow}}}}}});
  }
  return components;
}

long tileCellsIn(const ui::View& view) {
  long n = dynamic_cast<const TileCell*>(&view) ? 1 : 0;
  for (const auto& v : view.subviews()) n += tileCellsIn(*v);
  return n;
}

struct Page {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<FeaturedView> view;
  Page() {
    auto cache = net::ImageLoader::sharedLoader();
    for (int i = 0; i < 24; ++i)
      cache->imageCache().addImageWithIdentifier(artwork(i), "http://127.0.0.1:9/artwork/" + std::to_string(i) + ".png");
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    view = FeaturedView::initWithSlideShowDelegateSlideShowDataSourceTrayViewDelegate({}, nullptr, {});
    window->addSubview(view);
    view->setFrame(window->bounds());
    window->makeKeyAndVisible();
    view->trayViewDataSource()->updateTileGroupsWithModuleComponents(layout());
    view->reloadData();
    window->layoutIfNeeded();
  }
  ui::CollectionView& list() { return *view->trayView()->collectionView(); }
  void step() {
    double y = list().contentOffset().y + kFrameStep;
    list().setContentOffset({0, y > list().maximumContentOffset().y ? 0 : y});
    window->layoutIfNeeded();
    platform::RunLoop::main().runOnce(0);
  }
  // Tile cells in the rows on screen.
  long visibleTileCells() {
    long n = 0;
    for (const auto& row : view->trayView()->visibleCells()) n += tileCellsIn(*row);
    return n;
  }
  long frames() { return long(list().maximumContentOffset().y / kFrameStep) + 1; }
};

// Seconds per frame of the grid's last run, by kind (0 layout, 1 layout and render): the baseline of the
// featured run of the same kind, which runs after it.
double gridSecondsPerFrame[2] = {0, 0};
double featuredSecondsPerFrame[2] = {0, 0};

using Clock = std::chrono::steady_clock;

// Times one frame (the Time column is this manual time) and adds it to total.
template <typename Frame>
void timeFrame(benchmark::State& state, double& total, Frame&& frame) {
  auto start = Clock::now();
  frame();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  state.SetIterationTime(seconds);
  total += seconds;
}

double perFrame(benchmark::State& state, double total) {
  return total / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void featuredScroll(benchmark::State& state, int kind) {
  Page page;
  long most = 0;
  double total = 0;
  for (auto _ : state) {
    timeFrame(state, total, [&] {
      page.step();
      if (kind == 1) benchmark::DoNotOptimize(ui::Renderer::renderView(*page.window, 2));
    });
    most = std::max(most, page.visibleTileCells());
  }
  state.counters["frames_per_pass"] = double(page.frames());
  state.counters["visible_cells_max"] = double(most);
  state.counters["live_cells"] = double(tileCellsIn(*page.view));
  featuredSecondsPerFrame[kind] = perFrame(state, total);
  if (gridSecondsPerFrame[kind] > 0) state.counters["ratio"] = featuredSecondsPerFrame[kind] / gridSecondsPerFrame[kind];
}

void gridScroll(benchmark::State& state, int kind) {
  gridscroll::Grid grid;
  long most = 0;
  double total = 0;
  for (auto _ : state) {
    timeFrame(state, total, [&] {
      grid.step();
      platform::RunLoop::main().runOnce(0);
      if (kind == 1) benchmark::DoNotOptimize(ui::Renderer::renderView(*grid.view, 2));
    });
    most = std::max(most, long(grid.view->visibleCells().size()));
  }
  state.counters["frames_per_pass"] = double(grid.frames());
  state.counters["visible_cells_max"] = double(most);
  state.counters["live_cells"] = double(gridscroll::GridCell::alive);
  gridSecondsPerFrame[kind] = perFrame(state, total);
}

void BM_FeaturedScrollLayout(benchmark::State& state) { featuredScroll(state, 0); }
void BM_FeaturedScrollLayoutAndRender(benchmark::State& state) { featuredScroll(state, 1); }
void BM_GridScrollLayout(benchmark::State& state) { gridScroll(state, 0); }
void BM_GridScrollLayoutAndRender(benchmark::State& state) { gridScroll(state, 1); }

}  // namespace

int main(int argc, char** argv) {
  media::registerGstBackend();
  web::registerWebKitEngine();
  // The cells read the viewer's stored progress: a data folder of this run's own.
  auto dir = std::filesystem::temp_directory_path() / ("featured-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  platform::Paths::setDataDirectory(dir.string());
  ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);

  long featuredFrames = Page().frames();
  long gridFrames = gridscroll::Grid().frames();
  using benchmark::RegisterBenchmark;
  // Each grid run comes right before the featured run it is the baseline of.
  struct Run {
    const char* name;
    void (*bench)(benchmark::State&);
    long frames;
  };
  for (const Run& run : {Run{"GridScroll/layout", BM_GridScrollLayout, gridFrames},
                         Run{"FeaturedScroll/layout", BM_FeaturedScrollLayout, featuredFrames},
                         Run{"GridScroll/layout+render", BM_GridScrollLayoutAndRender, gridFrames},
                         Run{"FeaturedScroll/layout+render", BM_FeaturedScrollLayoutAndRender, featuredFrames}})
    RegisterBenchmark(run.name, run.bench)->Iterations(run.frames)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The figure to watch, beside its baseline (the grid's frame of the same run) and its goal.
  if (featuredSecondsPerFrame[1] > 0)
    std::printf("scrolled home screen frame, layout and render: %.2f ms; the grid's %.2f ms (%.2f x); goal <= 4 ms\n",
                featuredSecondsPerFrame[1] * 1000, gridSecondsPerFrame[1] * 1000,
                gridSecondsPerFrame[1] > 0 ? featuredSecondsPerFrame[1] / gridSecondsPerFrame[1] : 0);
  std::filesystem::remove_all(dir);
  return 0;
}
