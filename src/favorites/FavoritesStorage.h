#pragma once
// The favourites store's part of the user defaults: its four tile lists and, in the progress dictionary
// ("VideoDataDictionary"), the fields of each viewing-progress record that the store owns (points, show,
// game).
//
// The store ranks on a decoded copy of the dictionary, decoded once and then kept current by the store's
// own writes: the players store positions and watch times into the same archive on their own, but never
// points, so the copy's points stay right without decoding the archive again at every player's write.
// What a ranking changed is written right after it: at once while the lists and the dictionary are small,
// off the main loop when they are large. A write decodes the archive as it is stored then, puts the
// store's fields over it and encodes it again, so a player's write is never lost; one that finds the
// archive changed again when it lands starts over.
//
// Records are never changed in place: a change replaces the record, so that a copy of the dictionary
// handed to a worker stays as it was. Main thread only, apart from resolve().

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

  // The stored archive and the store's fields not yet written into it: resolve() gives the dictionary
  // as it stands (on any thread).
  struct Snapshot {
    std::optional<platform::Bytes> base;
    std::vector<std::pair<std::string, std::shared_ptr<const FavoritesDataEncoder>>> ranked;
  };
  Snapshot snapshot() const;
  static Dictionary resolve(const Snapshot& snapshot);
  // Size of the decoded copy (0 before it is made).
  std::size_t recordCount() const { return records_.size(); }

  // The dictionary as it stands, decoded on the calling thread (small states and tests).
  Dictionary records() const { return resolve(snapshot()); }
  // The record of an id in the store's copy (its points, show and game are current); nullptr when none.
  std::shared_ptr<const FavoritesDataEncoder> record(const std::string& id);
  long points(const std::string& id) const;
  // Gives the record of `id` the points, show and game of `ranked`; its other fields stay as stored.
  void setRanking(const std::string& id, const FavoritesDataEncoder& ranked);
  // Replaces the whole dictionary and stores it now (clearing, the merge); `archive` is its encoding when
  // it was made elsewhere already.
  void replaceRecords(Dictionary records, std::optional<platform::Bytes> archive = std::nullopt);
  // Takes a copy decoded elsewhere (the start, on the worker queue) from the archive `base`.
  void adopt(Dictionary records, std::optional<platform::Bytes> base);
  // The stored archive of the dictionary, as the user defaults hold it now.
  static std::optional<platform::Bytes> storedArchive();

  // The list is written with the next write().
  void setList(ListKind kind, const Tiles& tiles);
  // Stores an encoded list now (the merge encodes its lists on the worker).
  void storeListArchive(ListKind kind, const platform::Bytes& archive);
  void clearLists();

  // Writes what changed since the last write (see above).
  void write();
  // True while an encoding runs on the worker queue, or one more is due.
  bool isWriting() const { return writing_; }

 private:
  struct Job;
  void ensureDecoded();
  void reindex();
  void overlayRanked();
  void apply(const Job& job, Dictionary* resolved, const std::optional<platform::Bytes>& progress,
             const std::array<std::optional<platform::Bytes>, kListCount>& lists);
  void synchronizeOffTheLoop();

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
