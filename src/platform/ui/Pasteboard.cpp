/*
 * Provides named pasteboards that hold one item, a map from type to data, either in memory or in a
 * property list file. A process-wide registry gives every caller in the process the same object
 * for a name. While a board is persistent the file is the source of truth and is read again on
 * each access, so what other processes write becomes visible. Each board's mutex guards its own
 * state, the registry's mutex guards the maps, and a file lock orders writers across processes.
 */
#include "platform/ui/Pasteboard.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singletons.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <set>

namespace ui {

namespace {
constexpr const char* kFolder = "Pasteboards";
constexpr const char* kSuffix = ".plist";
constexpr int kPasteboardFormatVersion = 1;
// An atomic write first makes "<file>.tmp-<pid>-<n>-<r>" beside the file: leave room for that suffix so
// that every accepted name can also be written.
constexpr std::size_t kTemporarySuffixRoom = 40;
// With NAME_MAX at 255, as on Linux, this allows 255 - 6 - 40 = 209 bytes. The limit counts bytes,
// so a name in a multi-byte encoding has fewer characters.
constexpr std::size_t kMaxNameBytes = NAME_MAX - 6 /* ".plist" */ - kTemporarySuffixRoom;

bool validType(const std::string& type) {
  return !type.empty() && type.find('\0') == std::string::npos;
}
}  // namespace

// The named pasteboards this process holds. The registry owns them; nothing points back at it.
class PasteboardRegistry {
 public:
  static std::shared_ptr<PasteboardRegistry> shared() { return platform::Singletons::get<PasteboardRegistry>(); }

  // Guards both containers below. It may be taken while a board's mutex is held, as when a read
  // reports damage, so code holding this one must not wait for a board's mutex.
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Pasteboard>> boards;
  std::set<std::string> reportedDamage;  // one console line per damaged file, not one per read

  void reportDamage(const std::string& name) {
    std::lock_guard lock(mutex);
    if (reportedDamage.insert(name).second) {
      platform::Log::linef("Pasteboard: the file of pasteboard %s is damaged; it holds no data", name.c_str());
    }
  }
};

// The name becomes a single path component under the pasteboard folder. A slash would lead to
// another folder, and a zero byte would cut the path short in system calls.
bool Pasteboard::isValidName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxNameBytes && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string Pasteboard::directory() { return platform::Paths::dataDirectory() + "/" + kFolder; }

std::string Pasteboard::fileForName(const std::string& name) { return directory() + "/" + name + kSuffix; }

Pasteboard::Pasteboard(Key, std::string name, bool persistent)
    : name_(std::move(name)), persistent_(persistent), item_(platform::Value::object()) {}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithNameCreate(const std::string& name, bool create) {
  if (!isValidName(name)) {
    platform::Log::line("Pasteboard: refused a pasteboard name that is not a plain file name");
    return nullptr;
  }
  auto registry = PasteboardRegistry::shared();
  // Held to the end, so two threads asking for the same new name cannot each create a board.
  std::lock_guard lock(registry->mutex);
  if (auto it = registry->boards.find(name); it != registry->boards.end()) return it->second;
  std::error_code ec;
  const std::string file = fileForName(name);
  {
    // Copies left by interrupted writes go, under the lock every write holds.
    auto withTemporaries = platform::AtomicFile::filesWithTemporaries(directory());
    if (std::find(withTemporaries.begin(), withTemporaries.end(), file) != withTemporaries.end()) {
      platform::FileLock lock(file);
      if (lock.held()) platform::AtomicFile::removeStaleTemporaries(file);
    }
  }
  // A board found on disk starts out persistent with an empty item_, since its content is read
  // from the file when asked for. With neither a registered board nor a file, the result depends
  // on create; an error while checking counts as no file.
  const bool onDevice = std::filesystem::exists(file, ec);
  if (!onDevice && !create) return nullptr;
  auto board = std::make_shared<Pasteboard>(Key{}, name, onDevice);
  registry->boards.emplace(name, board);
  return board;
}

void Pasteboard::removePasteboardWithName(const std::string& name) {
  if (!isValidName(name)) return;
  auto registry = PasteboardRegistry::shared();
  std::shared_ptr<Pasteboard> board;
  {
    // The registry lock ends with this block, before the board's mutex is taken below. Reads lock
    // in the other order, board first and then registry, so holding both here could deadlock.
    std::lock_guard lock(registry->mutex);
    if (auto it = registry->boards.find(name); it != registry->boards.end()) {
      board = std::move(it->second);
      registry->boards.erase(it);
    }
    registry->reportedDamage.erase(name);
  }
  if (board) {
    std::lock_guard lock(board->mutex_);
    // Callers may still hold this board. The flag makes their later reads come back empty and
    // their writes fail, instead of bringing the removed file back.
    board->removed_ = true;
    board->item_ = platform::Value::object();
  }
  std::error_code ec;
  platform::FileLock lock(fileForName(name));
  std::filesystem::remove(fileForName(name), ec);
  if (lock.held()) platform::AtomicFile::removeStaleTemporaries(fileForName(name));
}

bool Pasteboard::isPersistent() const {
  std::lock_guard lock(mutex_);
  return persistent_;
}

// The file: a binary property list {"version": 1, "name": <name>, "items": [{<type>: <data>, ...}]}.
// nullopt when there is no file; an empty item when the file is there but damaged.
std::optional<platform::Value> Pasteboard::readFile(const std::string& name) {
  platform::AtomicFile::ReadResult result;
  auto bytes = platform::AtomicFile::read(fileForName(name), &result);
  // Only a missing file gives nullopt. One that exists but cannot be read falls through with no
  // root and is reported like a damaged one.
  if (!bytes && result == platform::AtomicFile::ReadResult::Missing) return std::nullopt;
  auto root = bytes ? platform::PropertyList::read(*bytes) : std::nullopt;
  const platform::Value* version = root ? platform::find(*root, "version") : nullptr;
  const platform::Value* items = root ? platform::find(*root, "items") : nullptr;
  if (!version || !version->is_number_integer() || version->get<long>() != kPasteboardFormatVersion || !items ||
      !items->is_array()) {
    PasteboardRegistry::shared()->reportDamage(name);
    return platform::Value::object();
  }
  if (items->empty()) return platform::Value::object();
  const platform::Value& first = items->front();
  if (!first.is_object()) {
    PasteboardRegistry::shared()->reportDamage(name);
    return platform::Value::object();
  }
  return first;
}

bool Pasteboard::writeFile(const std::string& name, const platform::Value& item) {
  platform::Value items = platform::Value::array();
  // An empty item is stored as an empty list, which readFile() turns back into an empty item
  // without reporting damage.
  if (!item.empty()) items.push_back(item);
  auto bytes = platform::PropertyList::writeBinary(
      platform::Value::object({{"version", kPasteboardFormatVersion}, {"name", name}, {"items", std::move(items)}}));
  if (!bytes) return false;
  platform::Paths::makeDirectories(directory());
  const std::string file = fileForName(name);
  platform::FileLock lock(file);
  // The lock is held over both the check and the write, so another process that takes it cannot
  // slip a change in between.
  if (!lock.held()) return false;
  // A file that is there but cannot be read may hold what another application stored: leave it.
  platform::AtomicFile::ReadResult result;
  platform::AtomicFile::read(file, &result);
  if (result == platform::AtomicFile::ReadResult::Failed) {
    platform::Log::linef("Pasteboard: the file of pasteboard %s cannot be read; it is not written over", name.c_str());
    return false;
  }
  // Other users of the machine must not read what applications hand each other.
  return platform::AtomicFile::write(file, *bytes, 0600);
}

// The caller must hold mutex_. A missing file and a damaged one both end up as an empty item here.
platform::Value Pasteboard::currentItemLocked() const {
  if (removed_) return platform::Value::object();
  if (!persistent_) return item_;
  return readFile(name_).value_or(platform::Value::object());
}

void Pasteboard::setPersistent(bool persistent) {
  std::lock_guard lock(mutex_);
  if (removed_ || persistent == persistent_) return;
  if (persistent) {
    persistent_ = true;
    if (!writeFile(name_, item_)) {
      platform::Log::linef("Pasteboard: cannot write the file of pasteboard %s", name_.c_str());
    }
    // From here on reads go to the file, so the copy in memory is dropped.
    item_ = platform::Value::object();
  } else {
    // The content is fetched while persistent_ is still true. With the flag cleared first,
    // currentItemLocked() would return the empty item_, and removing the file would lose the data.
    item_ = currentItemLocked();
    persistent_ = false;
    std::error_code ec;
    std::filesystem::remove(fileForName(name_), ec);
  }
}

std::optional<platform::Bytes> Pasteboard::dataForPasteboardType(const std::string& type) const {
  std::lock_guard lock(mutex_);
  // Kept in a named variable because find returns a pointer into it, which must stay valid until
  // the bytes are copied out. A type that is absent and a value that is not data both give
  // nullopt.
  platform::Value item = currentItemLocked();
  const platform::Value* data = platform::find(item, type);
  if (!data || !platform::isData(*data)) return std::nullopt;
  return platform::dataOf(*data);
}

bool Pasteboard::setDataForPasteboardType(const platform::Bytes& data, const std::string& type) {
  if (!validType(type)) return false;
  std::lock_guard lock(mutex_);
  if (removed_) return false;
  // The new item holds just this one type, so data stored earlier under other types is replaced
  // rather than added to.
  platform::Value item = platform::Value::object({{type, platform::valueFromData(data)}});
  if (persistent_) return writeFile(name_, item);
  item_ = std::move(item);
  return true;
}

}  // namespace ui
