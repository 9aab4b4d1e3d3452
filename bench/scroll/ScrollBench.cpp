// Scrolls a 1,000-item grid of labelled image cells from top to bottom, one frame per iteration, and reports
// the time per frame for the layout pass alone and for layout plus rendering, with the number of cells alive
// (shown and pooled) at the end of the pass. The Time column is the time per frame.

#include "GridScroll.h"

#include "platform/ui/Renderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace gridscroll;

void report(benchmark::State& state, Grid& grid, long mostVisible) {
  state.counters["frames_per_pass"] = double(grid.frames());
  state.counters["visible_cells_max"] = double(mostVisible);
  state.counters["live_cells"] = double(GridCell::alive);
}

void BM_GridScrollLayout(benchmark::State& state) {
  Grid grid;
  long most = 0;
  for (auto _ : state) {
    grid.step();
    most = std::max(most, long(grid.view->visibleCells().size()));
  }
  report(state, grid, most);
}

void BM_GridScrollLayoutAndRender(benchmark::State& state) {
  Grid grid;
  long most = 0;
  for (auto _ : state) {
    grid.step();
    auto bitmap = Renderer::renderView(*grid.view, 2);
    benchmark::DoNotOptimize(bitmap);
    most = std::max(most, long(grid.view->visibleCells().size()));
  }
  report(state, grid, most);
}

// One iteration per frame of one whole pass through the grid.
long framesPerPass() { return Grid().frames(); }

}  // namespace

int main(int argc, char** argv) {
  long frames = framesPerPass();
  benchmark::RegisterBenchmark("GridScroll/layout", BM_GridScrollLayout)->Iterations(frames)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("GridScroll/layout+render", BM_GridScrollLayoutAndRender)
      ->Iterations(frames)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
