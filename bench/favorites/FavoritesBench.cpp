// The favourites with a long history, each figure beside a baseline measured in the same run:
//   - RankAmongHistory: video rankings (the work on the main loop) with 5 000 watched videos, every
//     one in top videos and most recent, each right after a player's write of the position (not timed); its "ratio" divides it by DecodeProgressOnce, one decode of the
//     stored progress archive of those videos (what a ranking once did for every listed tile). Goal: a
//     ranking under 5 ms, so a ratio well under 1.
//   - MergeDocument: a cloud document of 10 000 entries (tiles in every list, a record each) merged into a
//     local state of 10 000 others and half shared, with the encoding of the merged lists and records as
//     the start does on the worker queue; its "ratio" divides it by DecodeDocument, the reading of the
//     same document's bytes; "merge_ms" is the merge alone, without the encoding. Goal: well under a second.

#include "config/AppSettings.h"
#include "config/ContentRecordArchive.h"
#include "config/VideoDataModel.h"
#include "config/VideoProgressStore.h"
#include "favorites/FavoritesManager.h"
#include "favorites/FavoritesMerge.h"
#include "platform/foundation/Paths.h"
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
constexpr int kDocument = 10000;

std::shared_ptr<TileDataModel> videoTile(const std::string& id) {
  auto t = std::make_shared<TileDataModel>();
  t->setType(TileTypeVideo);
  auto v = std::make_shared<VideoDataModel>();
  v->setVideoId(id);
  t->setVideoData(v);
  t->setLinkValue(id);
  t->setLinkType("video");
  return t;
}

std::shared_ptr<FavoritesDataEncoder> progressRecord(int i, double watchedAt) {
  auto r = std::make_shared<FavoritesDataEncoder>();
  r->setCurrentProgress(i % 600);
  r->setPointCount(i % 9);
  r->setShowId("show" + std::to_string(i % 40));
  r->setLastWatchedTimeStamp(platform::Date{watchedAt});
  return r;
}

void freshDataFolder() {
  platform::Singletons::resetForTesting();
  static std::string folder = [] {
    std::string base = std::filesystem::temp_directory_path().string() + "/zelvor-fav-bench-XXXXXX";
    return std::string(mkdtemp(base.data()));
  }();
  platform::Paths::setDataDirectory(folder);
}

// A store whose defaults hold 5 000 watched videos, each in top videos and most recent.
std::shared_ptr<FavoritesManager> storeWithHistory() {
  freshDataFolder();
  FavoritesDataEncoder::Dictionary records;
  FavoritesManager::Tiles tiles;
  for (int i = 0; i < kHistory; ++i) {
    std::string id = "video" + std::to_string(i);
    records.emplace_back(id, progressRecord(i, 1e9 + i));
    tiles.push_back(videoTile(id));
  }
  AppSettings::setVideoDataDictionary(records);
  VideoProgressStore::shared()->flush();  // stored before the favourites store reads it
  AppSettings::setFavoritesTopVideosTiles(tiles);
  AppSettings::setFavoritesMostRecentTiles(tiles);
  AppSettings::setPreviousAppVersion(AppSettings::getAppVersion());
  return FavoritesManager::sharedManager();
}

double decodeSeconds = 0;

void DecodeProgressOnce(benchmark::State& state) {
  storeWithHistory();
  auto bytes = platform::UserDefaults::standardUserDefaults()->dataForKey("VideoDataDictionary");
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(FavoritesDataEncoder::unarchivedDictionary(*bytes));
  decodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  double(state.iterations());
  state.counters["records"] = kHistory;
}

void RankAmongHistory(benchmark::State& state) {
  auto store = storeWithHistory();
  auto& loop = platform::RunLoop::main();
  int n = 0;
  double seconds = 0;
  for (auto _ : state) {
    std::string id = "video" + std::to_string((n++ * 37) % kHistory);
    auto tile = videoTile(id);
    // As in the player, whose tick at 10 seconds stores the position right before the video is ranked.
    state.PauseTiming();
    AppSettings::setProgressForVideoWithProgress(id, 10);
    state.ResumeTiming();
    auto a = std::chrono::steady_clock::now();
    store->addTileToVideosAndAddPoint(tile, 1);
    store->addTileToRecent(tile);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    // The write that follows lands between rankings, as it would between two videos.
    state.PauseTiming();
    loop.runUntil([&] { return !store->isStoring(); }, 30);
    platform::WorkerQueue::global().drain();
    state.ResumeTiming();
  }
  double each = seconds / double(state.iterations());
  // Two rankings per round (top videos, most recent).
  state.counters["ms_per_ranking"] = each / 2 * 1e3;
  if (decodeSeconds > 0) state.counters["ratio"] = each / 2 / decodeSeconds;
  state.counters["videos"] = kHistory;
  // The rankings all landed: each ranked video leads top videos with its new point.
  state.counters["listed"] = double(store->allTopVideos().size());
  state.counters["first_points"] = double(AppSettings::getVideoData(store->allTopVideos().front()->linkValue())->pointCount());
}

struct MergeInput {
  FavoritesState local;
  platform::Bytes document;
};

const MergeInput& mergeInput() {
  static const MergeInput input = [] {
    MergeInput in;
    CloudData doc;
    for (int i = 0; i < kDocument; ++i) {
      // Half the document's items are the local ones.
      std::string theirs = "video" + std::to_string(i + kDocument / 2);
      std::string mine = "video" + std::to_string(i);
      doc.topVideosTiles.push_back(videoTile(theirs));
      doc.mostRecentTiles.push_back(videoTile(theirs));
      doc.videoDataDictionary.emplace_back(theirs, progressRecord(i, 2e9 - i));
      in.local.topVideos.push_back(videoTile(mine));
      in.local.mostRecent.push_back(videoTile(mine));
      in.local.records.emplace_back(mine, progressRecord(i, 2e9 - 2 * i));
    }
    in.document = *doc.contents();
    return in;
  }();
  return input;
}

double documentSeconds = 0;

void DecodeDocument(benchmark::State& state) {
  const auto& in = mergeInput();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(CloudData::fromContents(in.document));
  documentSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                    double(state.iterations());
  state.counters["entries"] = kDocument;
  state.counters["MB"] = double(in.document.size()) / 1e6;
}

void MergeDocument(benchmark::State& state) {
  const auto& in = mergeInput();
  auto doc = CloudData::fromContents(in.document);
  double seconds = 0, mergeOnly = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FavoritesState local = in.local;
    std::optional<platform::Date> seen;
    state.ResumeTiming();
    auto a = std::chrono::steady_clock::now();
    FavoritesMerge::merge(local, *doc, seen);
    auto b = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(FavoritesDataEncoder::archivedDictionary(local.records));
    benchmark::DoNotOptimize(ContentRecordArchive::archivedTiles(local.topVideos));
    benchmark::DoNotOptimize(ContentRecordArchive::archivedTiles(local.mostRecent));
    auto c = std::chrono::steady_clock::now();
    seconds += std::chrono::duration<double>(c - a).count();
    mergeOnly += std::chrono::duration<double>(b - a).count();
  }
  double each = seconds / double(state.iterations());
  state.counters["ms"] = each * 1e3;
  state.counters["merge_ms"] = mergeOnly / double(state.iterations()) * 1e3;
  if (documentSeconds > 0) state.counters["ratio"] = each / documentSeconds;
  state.counters["entries"] = kDocument;
}

BENCHMARK(DecodeProgressOnce)->Unit(benchmark::kMillisecond);
// Each ranking is followed by its write (paused), so a fixed number of rankings keeps the run short.
BENCHMARK(RankAmongHistory)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(DecodeDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(MergeDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
