/*
 * Keeps changed favourites lists in memory until they are encoded and put into the user defaults,
 * and passes progress records on to the shared VideoProgressStore. setList() raises a list's
 * version, write() gathers the lists whose version is not yet written, and apply() stores their
 * bytes. Up to kInlineItems tiles are encoded at once; more go to the worker queue and come back
 * to the main run loop, where the counters and flags are changed. One such job runs at a time.
 */
#include "favorites/FavoritesStorage.h"

#include "config/ContentRecordArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

struct FavoritesStorage::Job {
  std::array<std::shared_ptr<const Tiles>, kListCount> lists{};
  std::array<std::uint64_t, kListCount> listVersion{};
};

namespace {

using Encoded = std::array<std::optional<platform::Bytes>, FavoritesStorage::kListCount>;

void encodeLists(const std::array<std::shared_ptr<const FavoritesStorage::Tiles>, FavoritesStorage::kListCount>& lists,
                 Encoded& encoded) {
  for (std::size_t k = 0; k < std::size_t(FavoritesStorage::kListCount); ++k)
    if (lists[k]) encoded[k] = ContentRecordArchive::archivedTiles(*lists[k]);
}

}  // namespace

// Looks the store up again when the remembered one is gone, so this object does not keep it alive.
std::shared_ptr<VideoProgressStore> FavoritesStorage::progress() const {
  auto p = progress_.lock();
  if (!p) {
    p = VideoProgressStore::shared();
    progress_ = p;
  }
  return p;
}

const char* FavoritesStorage::listKey(ListKind kind) {
  switch (kind) {
    case TopShows: return "FavoritesTopShowsTiles";
    case TopVideos: return "FavoritesTopVideosTiles";
    case TopGames: return "FavoritesTopGamesTiles";
    case MostRecent: return "FavoritesMostRecentTiles";
  }
  return "";
}

void FavoritesStorage::adopt(Dictionary records, const Snapshot& from) {
  if (from.records) return;  // made from the copy itself: nothing to take
  progress()->adopt(std::move(records), from.base);
}

long FavoritesStorage::points(const std::string& id) const {
  if (id.empty()) return 0;
  auto r = progress()->record(id);
  return r ? long(r->pointCount()) : 0;
}

void FavoritesStorage::setRanking(const std::string& id, const FavoritesDataEncoder& ranked) {
  progress()->setRanking(id, ranked);  // a record without an id is never stored
}

void FavoritesStorage::replaceRecords(Dictionary records, std::optional<platform::Bytes> archive) {
  progress()->replace(records, std::move(archive));
}

void FavoritesStorage::setList(ListKind kind, const Tiles& tiles) {
  lists_[std::size_t(kind)] = std::make_shared<const Tiles>(tiles);
  ++listVersion_[std::size_t(kind)];
}

void FavoritesStorage::storeListArchive(ListKind kind, const platform::Bytes& archive) {
  platform::UserDefaults::standardUserDefaults()->setDataForKey(archive, listKey(kind));
  // The bytes are in the defaults already, so the list is let go and both counters are made equal,
  // which leaves write() nothing to do for it.
  lists_[std::size_t(kind)].reset();
  listWritten_[std::size_t(kind)] = ++listVersion_[std::size_t(kind)];
}

void FavoritesStorage::clearLists() {
  auto empty = ContentRecordArchive::archivedTiles({});
  for (int k = 0; k < kListCount; ++k) {
    // If even an empty list cannot be encoded, it waits for the next write().
    if (empty) storeListArchive(ListKind(k), *empty);
    else setList(ListKind(k), {});
  }
  synchronizeOffTheLoop();
}

void FavoritesStorage::write() {
  // Changes made while a job is out are gathered into one further write when it lands.
  if (writing_) {
    again_ = true;
    return;
  }
  Job job;
  std::size_t items = 0;
  bool due = false;
  for (std::size_t k = 0; k < std::size_t(kListCount); ++k) {
    if (listVersion_[k] == listWritten_[k] || !lists_[k]) continue;
    job.lists[k] = lists_[k];
    job.listVersion[k] = listVersion_[k];
    items += lists_[k]->size();
    due = true;
  }
  if (!due) return;
  if (items <= kInlineItems) {
    Encoded lists;
    encodeLists(job.lists, lists);
    apply(job, lists);
    return;
  }
  writing_ = true;
  // This object must be owned by a shared_ptr. If it goes while the worker encodes, the result is
  // dropped.
  std::weak_ptr<FavoritesStorage> weak = weak_from_this();
  auto shared = std::make_shared<Job>(std::move(job));
  platform::WorkerQueue::global().async([weak, shared] {
    auto lists = std::make_shared<Encoded>();
    encodeLists(shared->lists, *lists);
    platform::RunLoop::main().postFromAnyThread([weak, shared, lists] {
      auto self = weak.lock();
      if (!self) return;
      self->writing_ = false;
      self->apply(*shared, *lists);
      if (self->again_) {
        self->again_ = false;
        self->write();
      }
    });
  });
}

void FavoritesStorage::apply(const Job& job, const Encoded& lists) {
  auto defaults = platform::UserDefaults::standardUserDefaults();
  bool wrote = false;
  for (std::size_t k = 0; k < std::size_t(kListCount); ++k) {
    // A job made at version 4 is stale if storeListArchive() has meanwhile written version 5; its
    // older bytes must not overwrite the newer ones.
    if (!job.lists[k] || job.listVersion[k] <= listWritten_[k]) continue;
    // Marked as written even when the encoding failed, so the same list is not tried again until
    // the next setList().
    listWritten_[k] = job.listVersion[k];
    if (!lists[k]) continue;  // never store what cannot be read back
    defaults->setDataForKey(*lists[k], listKey(ListKind(k)));
    wrote = true;
  }
  if (wrote) synchronizeOffTheLoop();
}

void FavoritesStorage::synchronizeOffTheLoop() {
  // The settings file holds the whole history: it reaches the disk from the worker queue. A store that
  // is gone by then has written itself when it went.
  std::weak_ptr<platform::UserDefaults> weak = platform::UserDefaults::standardUserDefaults();
  platform::WorkerQueue::global().async([weak] {
    if (auto defaults = weak.lock()) defaults->synchronize();
  });
}
