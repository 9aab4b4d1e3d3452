// The viewing-progress archive and the keyed archiver, each figure beside a baseline measured in the same run:
//   - ProgressWrite: a player's position write during playback with 5 000 watched videos, the work on the
//     main loop (the write and the turn that hands the encoding to the worker); its "ratio" divides it by
//     DecodeEncodeProgress, one decode and one encode of the stored archive (what every write once did on
//     the main loop, before the disk). Goal: well under 5 ms, so a ratio far under 1.
//   - DecodeTiles / EncodeTiles: the keyed archive of 10 000 video tiles read and written; their "ratio"
//     divides each by ReadPropertyList / WritePropertyList, the property-list layer alone on the same
//     archive (the archiver's own cost is what lies above 1).

#include "config/AppSettings.h"
#include "config/ContentRecordArchive.h"
#include "config/VideoDataModel.h"
#include "config/VideoProgressStore.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kHistory = 5000;
constexpr int kTiles = 10000;

std::shared_ptr<TileDataModel> videoTile(int i) {
  auto t = std::make_shared<TileDataModel>();
  t->setType(TileTypeVideo);
  auto v = std::make_shared<VideoDataModel>();
  std::string id = "video" + std::to_string(i);
  v->setVideoId(id);
  t->setVideoData(v);
  t->setLinkValue(id);
  t->setLinkType("video");
  t->setCollectionName("A rather long collection name " + std::to_string(i % 50));
  return t;
}

void freshDataFolder() {
  platform::Singletons::resetForTesting();
  static std::string folder = [] {
    std::string base = std::filesystem::temp_directory_path().string() + "/zelvor-progress-bench-XXXXXX";
    return std::string(mkdtemp(base.data()));
  }();
  platform::Paths::setDataDirectory(folder);
}

void storeHistory() {
  freshDataFolder();
  FavoritesDataEncoder::Dictionary records;
  for (int i = 0; i < kHistory; ++i) {
    auto r = std::make_shared<FavoritesDataEncoder>();
    r->setCurrentProgress(i % 600);
    r->setPointCount(i % 9);
    r->setShowId("show" + std::to_string(i % 40));
    r->setLastWatchedTimeStamp(platform::Date{1e9 + i});
    records.emplace_back("video" + std::to_string(i), r);
  }
  AppSettings::setVideoDataDictionary(records);
  VideoProgressStore::shared()->flush();
  platform::Singletons::resetForTesting();  // the next run starts from the stored archive
}

double baselineSeconds = 0;

void DecodeEncodeProgress(benchmark::State& state) {
  storeHistory();
  auto bytes = platform::UserDefaults::standardUserDefaults()->dataForKey(VideoProgressStore::kKey);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto d = FavoritesDataEncoder::unarchivedDictionary(*bytes);
    benchmark::DoNotOptimize(FavoritesDataEncoder::archivedDictionary(*d));
  }
  baselineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                    double(state.iterations());
  state.counters["records"] = kHistory;
  state.counters["KB"] = double(bytes->size()) / 1e3;
}

void ProgressWrite(benchmark::State& state) {
  storeHistory();
  auto& loop = platform::RunLoop::main();
  auto store = VideoProgressStore::shared();
  AppSettings::getProgressForVideo("video1");  // the player read the position when the video started
  long n = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto a = std::chrono::steady_clock::now();
    AppSettings::setProgressForVideoWithProgress("video1", ++n * 10);
    loop.runUntil([] { return true; }, 0);  // the turn that starts the encoding on the worker
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    // The encoding lands before the next tick, ten seconds later.
    state.PauseTiming();
    loop.runUntil([&] { return !store->isWriting(); }, 30);
    platform::WorkerQueue::global().drain();
    state.ResumeTiming();
  }
  double each = seconds / double(state.iterations());
  state.counters["ms_per_write"] = each * 1e3;
  if (baselineSeconds > 0) state.counters["ratio"] = each / baselineSeconds;
  state.counters["decodes"] = store->decodeCount();
  state.counters["stored_progress"] = double(AppSettings::getProgressForVideo("video1"));
}

const platform::Bytes& tileArchive() {
  static const platform::Bytes bytes = [] {
    std::vector<std::shared_ptr<TileDataModel>> tiles;
    for (int i = 0; i < kTiles; ++i) tiles.push_back(videoTile(i));
    return *ContentRecordArchive::archivedTiles(tiles);
  }();
  return bytes;
}

double readSeconds = 0, writeSeconds = 0;

void ReadPropertyList(benchmark::State& state) {
  const auto& bytes = tileArchive();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(platform::PropertyList::read(bytes));
  readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                double(state.iterations());
  state.counters["MB"] = double(bytes.size()) / 1e6;
}

void WritePropertyList(benchmark::State& state) {
  auto tree = platform::PropertyList::read(tileArchive());
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(platform::PropertyList::writeBinary(*tree));
  writeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                 double(state.iterations());
}

void DecodeTiles(benchmark::State& state) {
  const auto& bytes = tileArchive();
  auto start = std::chrono::steady_clock::now();
  std::size_t count = 0;
  for (auto _ : state) {
    auto tiles = ContentRecordArchive::unarchivedTiles(bytes);
    count = tiles ? tiles->size() : 0;
    benchmark::DoNotOptimize(tiles);
  }
  double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                double(state.iterations());
  state.counters["us_per_tile"] = each / kTiles * 1e6;
  if (readSeconds > 0) state.counters["ratio"] = each / readSeconds;
  state.counters["tiles"] = double(count);
}

void EncodeTiles(benchmark::State& state) {
  auto tiles = ContentRecordArchive::unarchivedTiles(tileArchive());
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(ContentRecordArchive::archivedTiles(*tiles));
  double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                double(state.iterations());
  state.counters["us_per_tile"] = each / kTiles * 1e6;
  if (writeSeconds > 0) state.counters["ratio"] = each / writeSeconds;
}

BENCHMARK(DecodeEncodeProgress)->Unit(benchmark::kMillisecond);
BENCHMARK(ProgressWrite)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(ReadPropertyList)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePropertyList)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeTiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
