/*
 * Keeps a decoded copy of the progress archive and writes changes back in the background. A setter
 * builds a new record and passes it to change(), which gives it a version, notes it in pending_
 * and schedules a write. On a later turn startWrite() hands the records to the worker, and
 * landed() brings the archive back to the main loop, where stored() saves it. Work is outstanding
 * while version_ and written_ differ. Readers and setters go through ensureCurrent() first, which
 * loads the archive or merges in one that another writer stored.
 */
#include "config/VideoProgressStore.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"

// All that one encoding needs, so the worker does not touch the store: the records, the archive
// they stand on, and the version of the newest change among them.
struct VideoProgressStore::Job {
  std::optional<platform::Bytes> base;
  Dictionary records;
  std::uint64_t version = 0;
};

std::shared_ptr<VideoProgressStore> VideoProgressStore::shared() {
  return platform::Singletons::getWith<VideoProgressStore>([] {
    auto store = std::make_shared<VideoProgressStore>(platform::UserDefaults::standardUserDefaults());
    // Cannot move into the constructor: weak_from_this() gives an empty pointer until make_shared
    // has finished.
    store->observeLifecycle();
    return store;
  });
}

VideoProgressStore::VideoProgressStore(std::shared_ptr<platform::UserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

// The weak pointers held by posted tasks have expired by now, so a scheduled write would do
// nothing. flush() encodes on this thread instead.
VideoProgressStore::~VideoProgressStore() {
  if (auto center = center_.lock()) {
    if (backgroundToken_) center->removeObserver(backgroundToken_);
    if (terminateToken_) center->removeObserver(terminateToken_);
  }
  flush();
}

void VideoProgressStore::observeLifecycle() {
  auto center = platform::NotificationCenter::defaultCenter();
  center_ = center;
  // The observers hold the store weakly; a strong pointer would let the notification center keep
  // it alive, and the destructor's flush would not run.
  std::weak_ptr<VideoProgressStore> weak = weak_from_this();
  auto flushNow = [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->flush();
  };
  backgroundToken_ = center->addObserverForName(ui::kApplicationDidEnterBackgroundNotification, nullptr, flushNow);
  terminateToken_ = center->addObserverForName(ui::kApplicationWillTerminateNotification, nullptr, flushNow);
}

void VideoProgressStore::reindex() {
  index_.clear();
  index_.reserve(records_.size());
  // emplace keeps the first entry of an id: for a, b, a the index holds a at 0 and b at 1.
  for (std::size_t i = 0; i < records_.size(); ++i) index_.emplace(records_[i].first, i);
}

// A known id keeps its position, so the stored order survives an update. A new one goes to the
// end, and its index is taken before the append: with two records present it gets 2.
void VideoProgressStore::put(const std::string& id, std::shared_ptr<FavoritesDataEncoder> record) {
  auto at = index_.find(id);
  if (at != index_.end()) {
    records_[at->second].second = std::move(record);
    return;
  }
  index_.emplace(id, records_.size());
  records_.emplace_back(id, std::move(record));
}

// Brings the copy up to date in steps of rising cost: an unchanged generation ends it at once,
// then equal bytes do, since the generation can move without this archive changing. Only different
// bytes, or the first load, lead to a decode.
void VideoProgressStore::ensureCurrent() {
  auto generation = defaults_->generation();
  if (loaded_ && generation == seenGeneration_) return;
  seenGeneration_ = generation;
  auto stored = defaults_->dataForKey(kKey);
  if (loaded_ && stored == base_) return;
  if (loaded_ && replacedVersion_) {
    base_ = std::move(stored);  // a replacement not stored yet is the whole truth: it goes over this
    return;
  }
  loaded_ = true;
  base_ = stored;
  records_.clear();
  // An absent, empty or unreadable archive leaves the copy empty, and the pending changes are then
  // laid over that.
  if (stored && !stored->empty()) {
    ++decodes_;
    if (auto decoded = FavoritesDataEncoder::unarchivedDictionary(*stored)) records_ = std::move(*decoded);
    else platform::Log::line("AppSettings: the stored viewing progress cannot be read; starting afresh");
  }
  reindex();
  for (const auto& [id, change] : pending_) {
    auto at = index_.find(id);
    // With no stored record to merge into, or when the whole record was set, the pending one is
    // taken entire. Otherwise only the flagged groups are copied: stored progress 5 and points 8
    // under a pending progress of 50 give 50 and 8.
    if ((change.fields & kWholeRecord) || at == index_.end()) {
      put(id, std::make_shared<FavoritesDataEncoder>(*change.record));
      continue;
    }
    // The other writer's fields stay; this store's changed ones go over them.
    auto merged = std::make_shared<FavoritesDataEncoder>(*records_[at->second].second);
    if (change.fields & kPlayerFields) {
      merged->setCurrentProgress(change.record->currentProgress());
      merged->setLastWatchedTimeStamp(change.record->lastWatchedTimeStamp());
    }
    if (change.fields & kRankingFields) {
      merged->setPointCount(change.record->pointCount());
      merged->setShowId(change.record->showId());
      merged->setGameId(change.record->gameId());
    }
    records_[at->second].second = std::move(merged);
  }
  // The first load through here counts too, not only later merges.
  ++othersChanges_;
}

// Before the first load it returns the raw bytes without decoding them, so the caller can do that
// work in resolve() on another thread.
VideoProgressStore::Snapshot VideoProgressStore::snapshot() {
  Snapshot s;
  if (loaded_) {
    ensureCurrent();
    s.records = records_;
  } else {
    s.base = defaults_->dataForKey(kKey);
  }
  return s;
}

VideoProgressStore::Dictionary VideoProgressStore::resolve(const Snapshot& snapshot) {
  if (snapshot.records) return *snapshot.records;
  if (!snapshot.base || snapshot.base->empty()) return {};
  if (auto d = FavoritesDataEncoder::unarchivedDictionary(*snapshot.base)) return std::move(*d);
  platform::Log::line("AppSettings: the stored viewing progress cannot be read; starting afresh");
  return {};
}

// Refused once the store has loaded, or when the stored bytes have moved on from base. No merge is
// needed, because every path to change() loads the copy first and so nothing can be pending yet.
void VideoProgressStore::adopt(Dictionary records, const std::optional<platform::Bytes>& base) {
  if (loaded_ || defaults_->dataForKey(kKey) != base) return;
  loaded_ = true;
  seenGeneration_ = defaults_->generation();
  base_ = base;
  records_ = std::move(records);
  reindex();
}

std::uint64_t VideoProgressStore::changeCount() {
  ensureCurrent();
  // Neither counter goes down, so a caller can compare the sum with an earlier one to see whether
  // to read again.
  return version_ + othersChanges_;
}

std::size_t VideoProgressStore::size() {
  ensureCurrent();
  return records_.size();
}

VideoProgressStore::Dictionary VideoProgressStore::dictionary() {
  ensureCurrent();
  Dictionary copy;
  copy.reserve(records_.size());
  for (const auto& [id, record] : records_) copy.emplace_back(id, std::make_shared<FavoritesDataEncoder>(*record));
  return copy;
}

// A pointer kept by the caller shows the record as it was at this call, since later changes put a
// new object in its place.
std::shared_ptr<const FavoritesDataEncoder> VideoProgressStore::record(const std::string& id) {
  ensureCurrent();
  auto at = index_.find(id);
  return at == index_.end() ? nullptr : records_[at->second].second;
}

// The starting point for a field setter: a private copy of the current record, or a blank one for
// an unknown id.
std::shared_ptr<FavoritesDataEncoder> VideoProgressStore::editable(const std::string& id) {
  auto existing = record(id);
  return existing ? std::make_shared<FavoritesDataEncoder>(*existing) : std::make_shared<FavoritesDataEncoder>();
}

// Expects ensureCurrent() to have run. Field flags add up: a progress change followed by a ranking
// change gives 1 | 2 = 3, and the latest record holds both because it was copied from the one
// before. The version tells stored() whether a finished write already contained this change.
void VideoProgressStore::change(const std::string& id, std::shared_ptr<FavoritesDataEncoder> record, unsigned fields) {
  ++version_;
  auto& p = pending_[id];
  p.record = record;
  p.fields |= fields;
  p.version = version_;
  put(id, std::move(record));
  schedule();
}

void VideoProgressStore::setProgress(const std::string& id, std::int64_t progress) {
  if (id.empty()) return;
  auto r = editable(id);
  r->setCurrentProgress(progress);
  change(id, std::move(r), kPlayerFields);
}

void VideoProgressStore::setLastWatched(const std::string& id, platform::Date when) {
  if (id.empty()) return;
  auto r = editable(id);
  r->setLastWatchedTimeStamp(when);
  change(id, std::move(r), kPlayerFields);
}

void VideoProgressStore::setRecord(const std::string& id, const FavoritesDataEncoder& record) {
  if (id.empty()) return;
  ensureCurrent();
  change(id, std::make_shared<FavoritesDataEncoder>(record), kWholeRecord);
}

void VideoProgressStore::setRanking(const std::string& id, const FavoritesDataEncoder& ranked) {
  if (id.empty()) return;
  auto existing = record(id);
  auto r = existing ? std::make_shared<FavoritesDataEncoder>(*existing) : std::make_shared<FavoritesDataEncoder>(ranked);
  r->setPointCount(ranked.pointCount());
  r->setShowId(ranked.showId());
  r->setGameId(ranked.gameId());
  // For a new id the record came entirely from ranked, so all of it has to survive a merge, not
  // just the three ranking fields.
  change(id, std::move(r), existing ? kRankingFields : kWholeRecord);
}

void VideoProgressStore::replace(const Dictionary& dictionary, std::optional<platform::Bytes> archive) {
  ensureCurrent();
  records_.clear();
  for (const auto& [id, record] : dictionary)
    if (record) records_.emplace_back(id, std::make_shared<FavoritesDataEncoder>(*record));
  reindex();
  pending_.clear();
  // Set before stored() runs, which resets it once this version is saved. Until then
  // ensureCurrent() keeps these records instead of decoding another writer's archive. Earlier
  // pending changes were dropped because the replacement supersedes them.
  replacedVersion_ = ++version_;
  if (archive) {
    stored(*archive, version_);
    synchronizeOffTheLoop();
    return;
  }
  schedule();
}

void VideoProgressStore::synchronizeOffTheLoop() {
  // The settings file holds the whole history: it reaches the disk from the worker queue.
  std::weak_ptr<platform::UserDefaults> weak = defaults_;
  platform::WorkerQueue::global().async([weak] {
    if (auto defaults = weak.lock()) defaults->synchronize();
  });
}

void VideoProgressStore::schedule() {
  if (scheduled_ || writing_) return;  // a write in flight schedules the next when it lands
  scheduled_ = true;
  // Next turn: every write of this turn goes into one encoding.
  std::weak_ptr<VideoProgressStore> weak = weak_from_this();
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) {
      self->scheduled_ = false;
      self->startWrite();
    }
  });
}

void VideoProgressStore::startWrite() {
  // A flush may have written everything between the post and this turn, leaving nothing to encode.
  if (writing_ || version_ == written_) return;
  ensureCurrent();  // another writer's change is taken in before encoding over it
  auto job = std::make_shared<Job>();
  job->base = base_;
  job->records = records_;  // the records are shared, never changed: a cheap, stable copy
  job->version = version_;
  writing_ = true;
  std::weak_ptr<VideoProgressStore> weak = weak_from_this();
  platform::WorkerQueue::global().async([weak, job] {
    auto archive = std::make_shared<std::optional<platform::Bytes>>(FavoritesDataEncoder::archivedDictionary(job->records));
    platform::RunLoop::main().postFromAnyThread([weak, job, archive] {
      if (auto self = weak.lock()) self->landed(*job, *archive);
    });
  });
}

void VideoProgressStore::landed(const Job& job, const std::optional<platform::Bytes>& archive) {
  // Cleared first, as schedule() below does nothing while a write is marked as running.
  writing_ = false;
  if (job.version <= written_) {
    // A flush stored it (or more) meanwhile.
  } else if (!archive) {
    // Nothing that cannot be read back is written over the stored progress.
    platform::Log::line("AppSettings: the viewing progress cannot be encoded; the stored progress stays");
    // Counting the version as written stops the same failing encoding from being retried without
    // end. The changes stay in pending_, and the next change tries again.
    written_ = job.version;
  } else if (defaults_->generation() != seenGeneration_ && defaults_->dataForKey(kKey) != job.base) {
    // Another writer stored the archive meanwhile: encode again on top of its change.
  } else {
    stored(*archive, job.version);
    synchronizeOffTheLoop();
  }
  if (version_ != written_) schedule();
}

// The generation is read after the write, so that the store does not take its own write for
// another writer's. Changes newer than the archive stay pending: after saving version 5, one of
// version 4 is erased and one of version 6 is kept.
void VideoProgressStore::stored(const platform::Bytes& archive, std::uint64_t version) {
  defaults_->setDataForKey(archive, kKey);
  seenGeneration_ = defaults_->generation();
  base_ = archive;
  written_ = version;
  if (replacedVersion_ <= version) replacedVersion_ = 0;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.version <= version) it = pending_.erase(it);
    else ++it;
  }
}

// Does not wait for an encoding on the worker: once this has stored a version at least as new,
// landed() discards that result. The synchronize call runs even with nothing to encode, since an
// archive stored earlier may not have reached the disk yet.
void VideoProgressStore::flush() {
  if (version_ != written_) {
    ensureCurrent();
    if (auto archive = FavoritesDataEncoder::archivedDictionary(records_)) stored(*archive, version_);
    else written_ = version_;
  }
  defaults_->synchronize();
}
