// Builds a module reply of a few hundred tiles from the back end's own tiles (every kind, with video,
// show, game, link and images), their dates served as the back end serves them, and measures, per reply:
//   - ParseValue: the bytes parsed into a Value alone;
//   - ParseRecords: the bytes parsed and turned into a tile group with its tile records;
//   - RecordsOverParse: the two, one right after the other, many times over; its counter "ratio" is the
//     median of the pairs' ratios (records over parse alone), so a change of the machine's load between
//     two measures does not move it. ParseRecords' own "ratio" divides its time by ParseValue's, measured
//     just before it.

#include "ZelvorSourceDir.h"
#include "config/TileGroupDataModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace backend {
// Texts "{day:N}" become the date N days from `now`, as the back end serves them (backend/BrowseRoutes.cpp).
platform::Value withServingDays(platform::Value v, double now);
}  // namespace backend

namespace {

constexpr int kTiles = 400;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tiles of the featured modules of one brand, repeated up to kTiles, inside one tile group.
const std::string& largeReply() {
  static const std::string reply = [] {
    platform::Value tiles = platform::Value::array();
    for (const char* name : {"featured-new.json", "featured-shows.json", "allshows-grid.json"}) {
      auto module = platform::parseJson(readFile(std::string(ZELVOR_SOURCE_DIR) + "/backend/data/004/module/" + name));
      if (!module) continue;
      if (const platform::Value* list = platform::findPath(*module, "tilegroup.tiles.tile"); list && list->is_array())
        for (const auto& t : *list) tiles.push_back(t);
    }
    platform::Value out = {{"id", "bench"}, {"title", "Bench"}, {"type", "tilegroup"}};
    platform::Value many = platform::Value::array();
    for (int i = 0; !tiles.empty() && i < kTiles; ++i) many.push_back(tiles[static_cast<size_t>(i) % tiles.size()]);
    out["tilegroup"] = {{"title", "Bench"}, {"tiles", {{"total", kTiles}, {"tile", many}}}};
    return backend::withServingDays(std::move(out), double(std::time(nullptr))).dump();
  }();
  return reply;
}

double valueSeconds = 0;

void ParseValue(benchmark::State& state) {
  const std::string& bytes = largeReply();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(platform::parseJson(bytes));
  valueSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                 static_cast<double>(state.iterations());
  state.counters["tiles"] = kTiles;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void ParseRecords(benchmark::State& state) {
  const std::string& bytes = largeReply();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto reply = platform::parseJson(bytes);
    benchmark::DoNotOptimize(TileGroupDataModel::initWithDictionaryAtPosition(*reply, 1));
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   static_cast<double>(state.iterations());
  state.counters["tiles"] = kTiles;
  if (valueSeconds > 0) state.counters["ratio"] = seconds / valueSeconds;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void RecordsOverParse(benchmark::State& state) {
  const std::string& bytes = largeReply();
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  for (auto _ : state) {
    auto a = Clock::now();
    benchmark::DoNotOptimize(platform::parseJson(bytes));
    auto b = Clock::now();
    auto reply = platform::parseJson(bytes);
    benchmark::DoNotOptimize(TileGroupDataModel::initWithDictionaryAtPosition(*reply, 1));
    auto c = Clock::now();
    ratios.push_back(std::chrono::duration<double>(c - b).count() / std::chrono::duration<double>(b - a).count());
  }
  if (ratios.empty()) return;
  std::nth_element(ratios.begin(), ratios.begin() + long(ratios.size() / 2), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["tiles"] = kTiles;
}

BENCHMARK(ParseValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecordsOverParse)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
