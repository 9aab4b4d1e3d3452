#pragma once
// The viewing-progress dictionary ("VideoDataDictionary") of the run, decoded once.
//
// The players read and write positions and watch times every few seconds of playback, and the dictionary
// holds the whole viewing history: decoding and encoding it at each of those costs the main loop a tenth
// of a second at a few thousand records. So this store keeps one decoded copy, changes it in place, and
// encodes and stores it on the worker queue, coalescing the writes of one turn and those made while an
// encoding runs. When the application goes to the background or ends, and when the store goes, what is
// not written yet is written and the settings reach the disk at once.
//
// The favourites store writes the same archive (points, show and game; the merge, the whole dictionary).
// When the stored archive changed under the copy, the copy is decoded again from it with this store's
// unwritten changes put over it; an encoding that finds the archive changed when it lands starts again
// from the stored one. So neither side's write is lost, and the archive's format is the one both read.
//
// Records in the copy are never changed in place: a change replaces the record, so that the copy handed
// to the worker stays as it was. Main thread only.

#include "favorites/FavoritesDataEncoder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class VideoProgressStore : public std::enable_shared_from_this<VideoProgressStore> {
 public:
  using Dictionary = FavoritesDataEncoder::Dictionary;
  static constexpr const char* kKey = "VideoDataDictionary";

  // The store of the standard user defaults.
  static std::shared_ptr<VideoProgressStore> shared();

  explicit VideoProgressStore(std::shared_ptr<platform::UserDefaults> defaults);
  ~VideoProgressStore();
  VideoProgressStore(const VideoProgressStore&) = delete;
  VideoProgressStore& operator=(const VideoProgressStore&) = delete;

  // Copies of every record, in stored order.
  Dictionary dictionary();
  // The record of the id; nullptr when none is stored.
  std::shared_ptr<const FavoritesDataEncoder> record(const std::string& id);
  // A player's fields: only they are put over a record that another writer changed meanwhile.
  void setProgress(const std::string& id, std::int64_t progress);
  void setLastWatched(const std::string& id, platform::Date when);
  // The favourites store's fields (points, show, game): likewise put over another writer's record.
  void setRanking(const std::string& id, const FavoritesDataEncoder& ranked);
  // The whole record, and the whole dictionary (`archive`: its encoding, when made elsewhere already; it
  // is then stored at once).
  void setRecord(const std::string& id, const FavoritesDataEncoder& record);
  void replace(const Dictionary& dictionary, std::optional<platform::Bytes> archive = std::nullopt);

  // For decoding on the worker: the copy when there is one (its records are never changed), else the
  // stored archive; resolve() gives the dictionary from it on any thread.
  struct Snapshot {
    std::optional<platform::Bytes> base;
    std::optional<Dictionary> records;
  };
  Snapshot snapshot();
  static Dictionary resolve(const Snapshot& snapshot);
  // Takes a copy decoded elsewhere from the archive `base`, if the store has none yet and `base` is
  // still what is stored.
  void adopt(Dictionary records, const std::optional<platform::Bytes>& base);
  // Moves with every change of the dictionary, this store's or another writer's.
  std::uint64_t changeCount();
  std::size_t size();

  // Writes what is not written yet, and the settings file, now on this thread.
  void flush();
  // True while an encoding runs on the worker or one is due.
  bool isWriting() const { return writing_ || scheduled_; }
  // How often this store decoded the stored archive.
  int decodeCount() const { return decodes_; }

 private:
  // Which fields of a pending record go over another writer's record.
  enum Fields : unsigned { kPlayerFields = 1, kRankingFields = 2, kWholeRecord = 4 };
  struct Pending {
    std::shared_ptr<const FavoritesDataEncoder> record;
    unsigned fields = 0;
    std::uint64_t version = 0;
  };
  struct Job;
  void observeLifecycle();
  void ensureCurrent();
  void reindex();
  void put(const std::string& id, std::shared_ptr<FavoritesDataEncoder> record);
  void change(const std::string& id, std::shared_ptr<FavoritesDataEncoder> record, unsigned fields);
  std::shared_ptr<FavoritesDataEncoder> editable(const std::string& id);
  void schedule();
  void startWrite();
  void landed(const Job& job, const std::optional<platform::Bytes>& archive);
  void stored(const platform::Bytes& archive, std::uint64_t version);
  void synchronizeOffTheLoop();

  std::shared_ptr<platform::UserDefaults> defaults_;
  std::weak_ptr<platform::NotificationCenter> center_;
  platform::ObserverToken backgroundToken_ = 0, terminateToken_ = 0;

  bool loaded_ = false;
  std::uint64_t seenGeneration_ = 0;
  std::optional<platform::Bytes> base_;  // the stored archive the copy stands on, less pending_
  Dictionary records_;
  std::unordered_map<std::string, std::size_t> index_;
  std::unordered_map<std::string, Pending> pending_;  // changes not stored yet
  std::uint64_t replacedVersion_ = 0;                 // a whole replacement not stored yet (0: none)
  std::uint64_t version_ = 0, written_ = 0;
  std::uint64_t othersChanges_ = 0;  // re-decodes after another writer's change
  bool scheduled_ = false, writing_ = false;
  int decodes_ = 0;
};
