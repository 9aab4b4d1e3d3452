/*
 * Reads, merges and replaces the archive of favourites that several devices share. A write holds
 * the file's lock from reading the current bytes, through folding them into the caller's data, to
 * replacing the file, so no writer using the same lock can slip in between. The status of that
 * read steers the write: a missing or oversized file is written over, an unreadable one stops it.
 * The folder override is guarded by a mutex, and the two test switches for reading are
 * process-wide atomics.
 */
#include "favorites/FavoritesCloudDocument.h"

#include "config/ContentRecordArchive.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

namespace {

std::mutex& cloudFolderMutex() {
  static std::mutex m;
  return m;
}
// An unset override means that the environment decides. An override holding empty text is
// different: it hides the environment and gives no container.
std::optional<std::string>& cloudTestFolder() {
  static std::optional<std::string> f;
  return f;
}

// This set and registerCloudClasses belong together: a class added to the archive needs an entry
// here to be allowed and one there to be found by name.
const std::set<std::string>& cloudAllowedClasses() {
  static const std::set<std::string> classes = [] {
    std::set<std::string> c = ContentRecordArchive::allowedClasses();
    c.insert("FavoritesDataEncoder");
    c.insert("CloudData");
    return c;
  }();
  return classes;
}

// Decoding may start on several worker threads at once, so the registration is guarded to run
// once.
void registerCloudClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    ContentRecordArchive::registerClasses();
    platform::KeyedUnarchiver::registerClass<FavoritesDataEncoder>("FavoritesDataEncoder");
    platform::KeyedUnarchiver::registerClass<CloudData>("CloudData");
  });
}

// The item a tile stands for, the same in every list: a video by its id, a show by its id, a game by its
// link value.
std::string cloudItemKey(const TileDataModel& t) {
  // The prefix keeps equal ids of different kinds apart: video "7" is "v:7" and show "7" is "s:7".
  // A video without an id falls through to the later rules, and tiles that end up with the same
  // key count as one item in a merge.
  if (t.videoData() && !t.videoData()->videoId().empty()) return "v:" + t.videoData()->videoId();
  if (t.type() == TileTypeShow && t.showDataModel()) return "s:" + t.showDataModel()->showId();
  return "g:" + t.linkValue();
}

// A missing record or time counts as earlier than any real one, so it loses against a record that
// was watched and ties with another that was not.
double cloudWatched(const std::shared_ptr<FavoritesDataEncoder>& r) {
  return r && r->lastWatchedTimeStamp() ? r->lastWatchedTimeStamp()->secondsSince1970 : -1e300;
}

void mergeCloudList(CloudData::Tiles& mine, const CloudData::Tiles& other) {
  std::set<std::string> have;
  for (const auto& t : mine)
    if (t) have.insert(cloudItemKey(*t));
  // The insert both tests and marks the key, so a repeat within the other list is added once: [A,
  // B] merged with [B, C, C] gives [A, B, C]. Null tiles are skipped, and the order of the own
  // list is untouched.
  for (const auto& t : other)
    if (t && have.insert(cloudItemKey(*t)).second) mine.push_back(t);
}

}  // namespace

void CloudData::encodeWithCoder(platform::KeyedArchiver& c) const {
  c.encodeObjectArrayForKey(topShowsTiles, "topShowsTiles");
  c.encodeObjectArrayForKey(topVideosTiles, "topVideosTiles");
  c.encodeObjectArrayForKey(topGamesTiles, "topGamesTiles");
  c.encodeObjectArrayForKey(mostRecentTiles, "mostRecentTiles");
  c.encodeObjectDictionaryForKey(videoDataDictionary, "videoDataDictionary");
  // The value is forced to an object because initWithCoder rejects an archive in which it is
  // anything else.
  c.encodeValueForKey(showDataDictionary.is_object() ? showDataDictionary : platform::Value::object(),
                      "showDataDictionary");
  // The key is left out when there was no reset; its absence is what reads back as "never".
  if (resetTimeStamp) c.encodeDateForKey(*resetTimeStamp, "resetTimeStamp");
}

std::shared_ptr<CloudData> CloudData::initWithCoder(platform::KeyedUnarchiver& c) {
  // A list that yields no value becomes an empty one, so an archive lacking some of these keys
  // still loads.
  auto d = std::make_shared<CloudData>();
  d->topShowsTiles = c.decodeObjectArrayOfClassForKey<TileDataModel>("topShowsTiles").value_or(Tiles{});
  d->topVideosTiles = c.decodeObjectArrayOfClassForKey<TileDataModel>("topVideosTiles").value_or(Tiles{});
  d->topGamesTiles = c.decodeObjectArrayOfClassForKey<TileDataModel>("topGamesTiles").value_or(Tiles{});
  d->mostRecentTiles = c.decodeObjectArrayOfClassForKey<TileDataModel>("mostRecentTiles").value_or(Tiles{});
  d->videoDataDictionary = c.decodeObjectDictionaryOfClassForKey<FavoritesDataEncoder>("videoDataDictionary")
                               .value_or(FavoritesDataEncoder::Dictionary{});
  auto shows = c.decodeValueForKey("showDataDictionary");
  // A show dictionary of the wrong shape fails the whole archive, while a missing one leaves the
  // default empty object.
  if (shows && !shows->is_object()) {
    c.failWithError();
    return nullptr;
  }
  if (shows) d->showDataDictionary = *shows;
  d->resetTimeStamp = c.decodeDateForKey("resetTimeStamp");
  return d;
}

std::shared_ptr<CloudData> CloudData::fromContents(const platform::Bytes& contents) {
  if (contents.empty()) return std::make_shared<CloudData>();
  registerCloudClasses();
  return platform::KeyedUnarchiver::unarchivedObjectOfClass<CloudData>(contents, cloudAllowedClasses());
}

std::optional<platform::Bytes> CloudData::contents() const {
  // The pointer shares no ownership: it is built from an empty one and merely points at this
  // object, so releasing it deletes nothing. It must not be kept beyond this call.
  return platform::KeyedArchiver::archivedDataWithRootObject(std::shared_ptr<const platform::Coding>(
      std::shared_ptr<const platform::Coding>{}, this));
}

void CloudData::mergeUnseenFrom(const CloudData& other) {
  // No reset counts as the earliest possible one. If neither side was ever reset the two values
  // are equal and the merge goes ahead; if only the other side was, its document replaces this
  // one.
  double myReset = resetTimeStamp ? resetTimeStamp->secondsSince1970 : -1e300;
  double otherReset = other.resetTimeStamp ? other.resetTimeStamp->secondsSince1970 : -1e300;
  if (myReset > otherReset) return;  // everything the other holds predates our reset
  if (otherReset > myReset) {
    // A reset this writer has not seen yet: its own state goes at its next start anyway, so the document
    // stays as the reset left it.
    *this = other;
    return;
  }
  mergeCloudList(topShowsTiles, other.topShowsTiles);
  mergeCloudList(topVideosTiles, other.topVideosTiles);
  mergeCloudList(topGamesTiles, other.topGamesTiles);
  mergeCloudList(mostRecentTiles, other.mostRecentTiles);
  for (const auto& [key, record] : other.videoDataDictionary) {
    bool found = false;
    // The dictionary is a sequence of pairs, so the key is searched for by hand. Only a strictly
    // later time replaces the own record; on a tie, or when neither has a time, the own one stays.
    for (auto& [k, mine] : videoDataDictionary) {
      if (k != key) continue;
      found = true;
      if (cloudWatched(record) > cloudWatched(mine)) mine = record;
    }
    // Appending waits until the inner loop is over, since growing the sequence would invalidate
    // that loop's iterators.
    if (!found) videoDataDictionary.emplace_back(key, record);
  }
  // Assigning by key below needs an object.
  if (!showDataDictionary.is_object()) showDataDictionary = platform::Value::object();
  if (other.showDataDictionary.is_object()) {
    for (auto it = other.showDataDictionary.begin(); it != other.showDataDictionary.end(); ++it) {
      if (!it->is_string()) continue;
      // Counts are stored as decimal text and compared as numbers, because as text "9" would beat
      // "10". Text without leading digits counts as 0.
      long theirs = std::strtol(it->get<std::string>().c_str(), nullptr, 10);
      const platform::Value* mine = platform::find(showDataDictionary, it.key());
      long ours = mine && mine->is_string() ? std::strtol(mine->get<std::string>().c_str(), nullptr, 10) : 0;
      // With ours "3" and theirs "5" the result is "5". A show unknown here is taken over even at
      // 0, and a count of ours that is not text is treated as 0.
      if (!mine || theirs > ours) showDataDictionary[it.key()] = std::to_string(theirs);
    }
  }
}

std::optional<FavoritesCloudContainer> FavoritesCloudContainer::defaultContainer() {
  std::string folder;
  {
    // The lock covers just the choice of the folder, which is copied out, so the disk check below
    // runs without it.
    std::lock_guard lock(cloudFolderMutex());
    if (cloudTestFolder()) {
      folder = *cloudTestFolder();
    } else {
      const char* env = std::getenv(kEnvironmentVariable);
      if (env) folder = env;
    }
  }
  if (folder.empty()) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    platform::Log::linef("Favorites: the cloud folder %s is not a folder; keeping favourites on this device",
                         folder.c_str());
    return std::nullopt;
  }
  return FavoritesCloudContainer(folder);
}

void FavoritesCloudContainer::setFolderForTesting(std::optional<std::string> folder) {
  std::lock_guard lock(cloudFolderMutex());
  cloudTestFolder() = std::move(folder);
}

std::vector<std::string> FavoritesCloudContainer::search() const {
  std::vector<std::string> found;
  std::error_code ec;
  // With an error code passed in, a missing documents folder gives an empty result instead of an
  // exception. An error while stepping ends the walk with what was found so far.
  std::filesystem::recursive_directory_iterator it(documentsFolder(), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().filename() == kDocumentName) found.push_back(it->path().string());
  }
  return found;
}

namespace {

// Atomics, because a test may change these while a worker thread is reading a document.
std::atomic<std::size_t> gMaxDocumentBytes{FavoritesCloudDocument::kMaxBytes};
std::atomic<bool> gDocumentsUnreadable{false};


// The bytes of the document; the caller holds its lock.
std::optional<platform::Bytes> readDocumentBytes(const std::string& path, FavoritesCloudDocument::ReadStatus& status) {
  using Status = FavoritesCloudDocument::ReadStatus;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    // A failed check is not the same as an absent file: reported as missing, the document would be
    // written over.
    status = ec ? Status::Unreadable : Status::Missing;
    return std::nullopt;
  }
  const std::size_t limit = gMaxDocumentBytes.load();
  auto size = std::filesystem::file_size(path, ec);
  // A file of exactly the limit is still read. If the size cannot be found out, the read below
  // decides, and it gets the limit too in case the file grows in between.
  if (!ec && size > limit) {
    status = Status::TooLarge;
    return std::nullopt;
  }
  // Tested after the missing and oversized cases, so those keep their own status while the switch
  // is on.
  if (gDocumentsUnreadable.load()) {
    status = Status::Unreadable;
    return std::nullopt;
  }
  platform::AtomicFile::ReadResult result;
  auto bytes = platform::AtomicFile::read(path, &result, limit);
  if (bytes) status = Status::Ok;
  else status = result == platform::AtomicFile::ReadResult::Missing ? Status::Missing : Status::Unreadable;
  return bytes;
}

}  // namespace

void FavoritesCloudDocument::setMaxBytesForTesting(std::optional<std::size_t> maxBytes) {
  gMaxDocumentBytes = maxBytes.value_or(kMaxBytes);
}

void FavoritesCloudDocument::setUnreadableForTesting(bool unreadable) { gDocumentsUnreadable = unreadable; }

std::shared_ptr<CloudData> FavoritesCloudDocument::readFile(const std::string& path, ReadStatus* status) {
  ReadStatus ignored;
  // The helper needs somewhere to put the status even when the caller does not ask for it.
  ReadStatus& st = status ? *status : ignored;
  platform::FileLock lock(path);
  if (!lock.held()) {
    st = ReadStatus::Unreadable;
    return nullptr;
  }
  auto bytes = readDocumentBytes(path, st);
  if (!bytes) return nullptr;
  auto data = CloudData::fromContents(*bytes);
  if (!data) {
    platform::Log::line("Error reading from icloud");
    // The status stays Ok here, since the bytes themselves were read; only the log tells this case
    // from a document that is really empty.
    return std::make_shared<CloudData>();
  }
  return data;
}

// The data is taken by value, so the merge changes this copy and the caller does not see the
// merged result.
bool FavoritesCloudDocument::writeFile(const std::string& path, CloudData data, bool merge) {
  std::error_code ec;
  // The first write may find no documents folder, so it is made before anything else; a failure
  // here does not throw.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  platform::FileLock lock(path);
  if (!lock.held()) return false;
  // Done under the lock, so the temporary file of another writer in this function cannot be
  // removed midway.
  platform::AtomicFile::removeStaleTemporaries(path);
  ReadStatus status;
  // The read happens even without a merge, because its status decides whether writing is allowed
  // at all.
  auto bytes = readDocumentBytes(path, status);
  if (status == ReadStatus::Unreadable) {
    // Writing now would lose the other devices' favourites in a document nobody could read.
    platform::Log::linef("Favorites: the cloud document %s cannot be read; it is left as it is", path.c_str());
    return false;
  }
  if (status == ReadStatus::TooLarge)
    platform::Log::linef("Favorites: the cloud document %s is over the size limit (%zu bytes) and cannot be read; "
                         "it is replaced by this device's favourites",
                         path.c_str(), gMaxDocumentBytes.load());
  if (merge && bytes) {
    // Bytes that do not decode add nothing, and the file is then replaced by this device's data.
    if (auto existing = CloudData::fromContents(*bytes)) data.mergeUnseenFrom(*existing);
  }
  auto contents = data.contents();
  // A failed encoding returns before the file is touched.
  if (!contents) return false;
  // The mode lets only the owner read and write the file.
  return platform::AtomicFile::write(path, *contents, 0600);
}
