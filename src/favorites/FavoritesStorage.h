#pragma once
// The favourites store's part of the user defaults: its four tile lists and, in the progress dictionary
// ("VideoDataDictionary"), the fields of each viewing-progress record that the store owns (points, show,
// game).
//
// The progress dictionary is decoded once per change of its stored archive, never once per tile: a ranking
// reads and changes it in memory. What a ranking changed is written right after it: at once while the
// lists and the dictionary are small, encoded on the worker queue when they are large, so that a long
// viewing history never holds the main loop. The players store positions and watch times into the same
// archive on their own; a write of ours that finds the archive changed since it was read folds the store's
// fields into the new archive instead of writing over the players' changes.
//
// Records are never changed in place: a change replaces the record, so that a copy of the dictionary
// handed to a worker stays as it was. Main thread only.

#include "config/TileDataModel.h"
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
  // Up to this many records and list entries in all, a write is made at once.
  static constexpr std::size_t kInlineItems = 256;
  static constexpr const char* kProgressKey = "VideoDataDictionary";
  static const char* listKey(ListKind kind);

  // The progress dictionary as the store sees it: the stored one with the store's changes not yet written.
  const Dictionary& records();
  // The record of an id; nullptr when there is none.
  std::shared_ptr<const FavoritesDataEncoder> record(const std::string& id);
  long points(const std::string& id);
  // Gives the record of `id` the points, show and game of `ranked`; its other fields stay as stored.
  void setRanking(const std::string& id, const FavoritesDataEncoder& ranked);
  // Replaces the whole dictionary and stores it now (clearing, the merge); `archive` is its encoding when
  // it was made elsewhere already.
  void replaceRecords(Dictionary records, std::optional<platform::Bytes> archive = std::nullopt);
  // The stored archive of the dictionary, as the user defaults hold it now.
  static std::optional<platform::Bytes> storedArchive();

  // The list is written with the next write().
  void setList(ListKind kind, const Tiles& tiles);
  // Stores an encoded list now (the merge encodes its lists on the worker).
  void storeListArchive(ListKind kind, const platform::Bytes& archive);
  void clearLists();

  // Writes what changed since the last write (see above).
  void write();
  // True while some ranking of the store's is not in the stored archive yet.
  bool hasUnwrittenRecords() const { return progressVersion_ != progressWritten_; }
  // True while an encoding runs on the worker queue, or one more is due.
  bool isWriting() const { return writing_; }

 private:
  struct Job;
  void refresh();
  void apply(const Job& job, const std::optional<platform::Bytes>& progress,
             const std::array<std::optional<platform::Bytes>, kListCount>& lists);
  void synchronizeOffTheLoop();

  // The stored archive the dictionary was decoded from (or written as), and the decoded dictionary.
  std::optional<platform::Bytes> base_;
  bool decoded_ = false;
  Dictionary records_;
  std::unordered_map<std::string, std::size_t> index_;
  // The store's fields of the records it ranked since its last write landed.
  std::unordered_map<std::string, std::shared_ptr<FavoritesDataEncoder>> ranked_;
  std::uint64_t progressVersion_ = 0, progressWritten_ = 0;
  std::array<std::shared_ptr<const Tiles>, kListCount> lists_{};
  std::array<std::uint64_t, kListCount> listVersion_{}, listWritten_{};
  bool writing_ = false, again_ = false;
};
