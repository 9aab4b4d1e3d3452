#include "favorites/FavoritesStorage.h"

#include "config/ContentRecordArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>

struct FavoritesStorage::Job {
  std::optional<Snapshot> progress;
  std::uint64_t progressVersion = 0;
  std::array<std::shared_ptr<const Tiles>, kListCount> lists{};
  std::array<std::uint64_t, kListCount> listVersion{};
};

namespace {

using Encoded = std::array<std::optional<platform::Bytes>, FavoritesStorage::kListCount>;

void encodeJob(const std::optional<FavoritesStorage::Snapshot>& snapshot,
               const std::array<std::shared_ptr<const FavoritesStorage::Tiles>, FavoritesStorage::kListCount>& lists,
               FavoritesStorage::Dictionary& resolved, std::optional<platform::Bytes>& progress, Encoded& encodedLists) {
  if (snapshot) {
    resolved = FavoritesStorage::resolve(*snapshot);
    progress = FavoritesDataEncoder::archivedDictionary(resolved);
  }
  for (int k = 0; k < FavoritesStorage::kListCount; ++k)
    if (lists[std::size_t(k)]) encodedLists[std::size_t(k)] = ContentRecordArchive::archivedTiles(*lists[std::size_t(k)]);
}

}  // namespace

const char* FavoritesStorage::listKey(ListKind kind) {
  switch (kind) {
    case TopShows: return "FavoritesTopShowsTiles";
    case TopVideos: return "FavoritesTopVideosTiles";
    case TopGames: return "FavoritesTopGamesTiles";
    case MostRecent: return "FavoritesMostRecentTiles";
  }
  return "";
}

std::optional<platform::Bytes> FavoritesStorage::storedArchive() {
  return platform::UserDefaults::standardUserDefaults()->dataForKey(kProgressKey);
}

FavoritesStorage::Dictionary FavoritesStorage::resolve(const Snapshot& snapshot) {
  Dictionary records;
  if (snapshot.base && !snapshot.base->empty()) {
    if (auto d = FavoritesDataEncoder::unarchivedDictionary(*snapshot.base)) records = std::move(*d);
    else platform::Log::line("Favorites: the stored viewing progress cannot be read; it counts as none");
  }
  if (snapshot.ranked.empty()) return records;
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < records.size(); ++i) index.emplace(records[i].first, i);
  for (const auto& [id, ranked] : snapshot.ranked) {
    auto at = index.find(id);
    if (at == index.end()) {
      index.emplace(id, records.size());
      records.emplace_back(id, std::make_shared<FavoritesDataEncoder>(*ranked));
      continue;
    }
    auto copy = std::make_shared<FavoritesDataEncoder>(*records[at->second].second);
    copy->setPointCount(ranked->pointCount());
    copy->setShowId(ranked->showId());
    copy->setGameId(ranked->gameId());
    records[at->second].second = std::move(copy);
  }
  return records;
}

FavoritesStorage::Snapshot FavoritesStorage::snapshot() const {
  Snapshot s;
  s.base = storedArchive();
  s.ranked.assign(ranked_.begin(), ranked_.end());
  return s;
}

void FavoritesStorage::reindex() {
  index_.clear();
  for (std::size_t i = 0; i < records_.size(); ++i) index_.emplace(records_[i].first, i);
}

void FavoritesStorage::overlayRanked() {
  for (const auto& [id, ranked] : ranked_) {
    auto at = index_.find(id);
    if (at == index_.end()) {
      index_.emplace(id, records_.size());
      records_.emplace_back(id, std::make_shared<FavoritesDataEncoder>(*ranked));
      continue;
    }
    auto copy = std::make_shared<FavoritesDataEncoder>(*records_[at->second].second);
    copy->setPointCount(ranked->pointCount());
    copy->setShowId(ranked->showId());
    copy->setGameId(ranked->gameId());
    records_[at->second].second = std::move(copy);
  }
}

void FavoritesStorage::ensureDecoded() {
  if (decoded_) return;
  decoded_ = true;
  records_ = resolve(snapshot());
  reindex();
}

void FavoritesStorage::adopt(Dictionary records, std::optional<platform::Bytes> base) {
  // Only a copy of the archive as it is stored still: otherwise it is decoded again when first needed.
  if (storedArchive() != base) return;
  records_ = std::move(records);
  decoded_ = true;
  reindex();
  overlayRanked();
}

std::shared_ptr<const FavoritesDataEncoder> FavoritesStorage::record(const std::string& id) {
  ensureDecoded();
  auto at = index_.find(id);
  return at == index_.end() ? nullptr : records_[at->second].second;
}

long FavoritesStorage::points(const std::string& id) const {
  if (id.empty()) return 0;
  auto at = index_.find(id);
  return at == index_.end() ? 0 : long(records_[at->second].second->pointCount());
}

void FavoritesStorage::setRanking(const std::string& id, const FavoritesDataEncoder& ranked) {
  if (id.empty()) return;  // a record without an id is never stored
  ensureDecoded();
  ranked_[id] = std::make_shared<FavoritesDataEncoder>(ranked);
  auto at = index_.find(id);
  if (at == index_.end()) {
    index_.emplace(id, records_.size());
    records_.emplace_back(id, std::make_shared<FavoritesDataEncoder>(ranked));
  } else {
    auto copy = std::make_shared<FavoritesDataEncoder>(*records_[at->second].second);
    copy->setPointCount(ranked.pointCount());
    copy->setShowId(ranked.showId());
    copy->setGameId(ranked.gameId());
    records_[at->second].second = std::move(copy);
  }
  ++progressVersion_;
}

void FavoritesStorage::replaceRecords(Dictionary records, std::optional<platform::Bytes> archive) {
  if (!archive) archive = FavoritesDataEncoder::archivedDictionary(records);
  if (!archive) return;  // nothing that cannot be read back is written over the stored progress
  ranked_.clear();
  records_ = std::move(records);
  reindex();
  decoded_ = true;
  platform::UserDefaults::standardUserDefaults()->setDataForKey(*archive, kProgressKey);
  progressWritten_ = ++progressVersion_;
  synchronizeOffTheLoop();
}

void FavoritesStorage::setList(ListKind kind, const Tiles& tiles) {
  lists_[std::size_t(kind)] = std::make_shared<const Tiles>(tiles);
  ++listVersion_[std::size_t(kind)];
}

void FavoritesStorage::storeListArchive(ListKind kind, const platform::Bytes& archive) {
  platform::UserDefaults::standardUserDefaults()->setDataForKey(archive, listKey(kind));
  lists_[std::size_t(kind)].reset();
  listWritten_[std::size_t(kind)] = ++listVersion_[std::size_t(kind)];
}

void FavoritesStorage::clearLists() {
  auto empty = ContentRecordArchive::archivedTiles({});
  for (int k = 0; k < kListCount; ++k) {
    if (empty) storeListArchive(ListKind(k), *empty);
    else setList(ListKind(k), {});
  }
  synchronizeOffTheLoop();
}

void FavoritesStorage::write() {
  if (writing_) {
    again_ = true;
    return;
  }
  Job job;
  std::size_t items = 0;
  bool due = false;
  if (progressVersion_ != progressWritten_) {
    job.progress = snapshot();
    job.progressVersion = progressVersion_;
    items += records_.size();
    due = true;
  }
  for (std::size_t k = 0; k < std::size_t(kListCount); ++k) {
    if (listVersion_[k] == listWritten_[k] || !lists_[k]) continue;
    job.lists[k] = lists_[k];
    job.listVersion[k] = listVersion_[k];
    items += lists_[k]->size();
    due = true;
  }
  if (!due) return;
  if (items <= kInlineItems) {
    Dictionary resolved;
    std::optional<platform::Bytes> progress;
    Encoded lists;
    encodeJob(job.progress, job.lists, resolved, progress, lists);
    apply(job, &resolved, progress, lists);
    return;
  }
  writing_ = true;
  std::weak_ptr<FavoritesStorage> weak = weak_from_this();
  auto shared = std::make_shared<Job>(std::move(job));
  platform::WorkerQueue::global().async([weak, shared] {
    auto resolved = std::make_shared<Dictionary>();
    auto progress = std::make_shared<std::optional<platform::Bytes>>();
    auto lists = std::make_shared<Encoded>();
    encodeJob(shared->progress, shared->lists, *resolved, *progress, *lists);
    platform::RunLoop::main().postFromAnyThread([weak, shared, resolved, progress, lists] {
      auto self = weak.lock();
      if (!self) return;
      self->writing_ = false;
      self->apply(*shared, resolved.get(), *progress, *lists);
      if (self->again_) {
        self->again_ = false;
        self->write();
      }
    });
  });
}

void FavoritesStorage::apply(const Job& job, Dictionary* resolved, const std::optional<platform::Bytes>& progress,
                             const Encoded& lists) {
  auto defaults = platform::UserDefaults::standardUserDefaults();
  bool wrote = false;
  if (job.progress && job.progressVersion > progressWritten_) {
    if (!progress) {
      progressWritten_ = job.progressVersion;  // cannot be encoded: the stored progress stays as it is
    } else if (storedArchive() != job.progress->base) {
      // A player stored a position meanwhile: write again on top of it rather than over it.
      again_ = true;
    } else {
      defaults->setDataForKey(*progress, kProgressKey);
      progressWritten_ = job.progressVersion;
      if (progressWritten_ == progressVersion_) ranked_.clear();
      // The written dictionary is the current one: the store's copy takes it, positions included.
      records_ = std::move(*resolved);
      reindex();
      overlayRanked();
      wrote = true;
    }
  }
  for (std::size_t k = 0; k < std::size_t(kListCount); ++k) {
    if (!job.lists[k] || job.listVersion[k] <= listWritten_[k]) continue;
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
