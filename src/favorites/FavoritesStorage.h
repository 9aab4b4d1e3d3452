#pragma once
// The favourites store's part of the user defaults: its four tile lists and, in the progress dictionary
// ("VideoDataDictionary"), the fields of each viewing-progress record that the store owns (points, show,
// game).
//
// The progress dictionary is the run's one decoded copy (VideoProgressStore), which the players write
// too: the store ranks on it, puts its fields into it, and that copy encodes and stores it off the main
// loop, so the two never disagree and neither's write is lost. What a ranking changed in the lists is
// written right after it: at once while the lists are small, off the main loop when they are large.
// Main thread only, apart from resolve().

#include "config/TileDataModel.h"
#include "config/VideoProgressStore.h"
#include "favorites/FavoritesDataEncoder.h"
#include "platform/foundation/Value.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class FavoritesStorage : public std::enable_shared_from_this<FavoritesStorage> {
 public:
  using Tiles = std::vector<std::shared_ptr<TileDataModel>>;
  using Dictionary = FavoritesDataEncoder::Dictionary;
  enum ListKind { TopShows, TopVideos, TopGames, MostRecent };
  static constexpr int kListCount = 4;
  // Up to this many list entries in all, a write is made at once.
  static constexpr std::size_t kInlineItems = 256;
  static constexpr const char* kProgressKey = VideoProgressStore::kKey;
  static const char* listKey(ListKind kind);

  // The dictionary for decoding on the worker queue: resolve() gives it on any thread.
  using Snapshot = VideoProgressStore::Snapshot;
  Snapshot snapshot() const { return progress()->snapshot(); }
  static Dictionary resolve(const Snapshot& snapshot) { return VideoProgressStore::resolve(snapshot); }
  // Number of records in the dictionary.
  std::size_t recordCount() const { return progress()->size(); }
  // Moves with every change of the dictionary, whoever made it.
  std::uint64_t progressChangeCount() const { return progress()->changeCount(); }

  // The dictionary as it stands (copies of the records).
  Dictionary records() const { return progress()->dictionary(); }
  // The record of an id (its points, show and game are current); nullptr when none.
  std::shared_ptr<const FavoritesDataEncoder> record(const std::string& id) { return progress()->record(id); }
  long points(const std::string& id) const;
  // Gives the record of `id` the points, show and game of `ranked`; its other fields stay as stored.
  void setRanking(const std::string& id, const FavoritesDataEncoder& ranked);
  // Replaces the whole dictionary (clearing, the merge); `archive` is its encoding when it was made
  // elsewhere already.
  void replaceRecords(Dictionary records, std::optional<platform::Bytes> archive = std::nullopt);
  // Takes a copy decoded elsewhere (the start, on the worker queue) from the archive `base`.
  void adopt(Dictionary records, const Snapshot& from);

  // The list is written with the next write().
  void setList(ListKind kind, const Tiles& tiles);
  // Stores an encoded list now (the merge encodes its lists on the worker).
  void storeListArchive(ListKind kind, const platform::Bytes& archive);
  void clearLists();

  // Writes what changed since the last write (see above).
  void write();
  // True while an encoding runs on the worker queue, or one more is due (the lists' or the progress').
  bool isWriting() const { return writing_ || progress()->isWriting(); }

 private:
  struct Job;
  void apply(const Job& job, const std::array<std::optional<platform::Bytes>, kListCount>& lists);
  void synchronizeOffTheLoop();

  // The run's progress store, held weakly: it goes (and writes itself) with the other shared instances.
  std::shared_ptr<VideoProgressStore> progress() const;
  mutable std::weak_ptr<VideoProgressStore> progress_;
  std::array<std::shared_ptr<const Tiles>, kListCount> lists_{};
  std::array<std::uint64_t, kListCount> listVersion_{}, listWritten_{};
  bool writing_ = false, again_ = false;
};
