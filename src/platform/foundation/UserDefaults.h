#pragma once
// The application's typed key-value settings store.
//
// Stored as one binary property list (a dictionary) in the data directory, file "UserDefaults.plist".
// Writes change memory at once and reach the file on synchronize(), on a flush that the first unsaved
// change posts to the main run loop, and when the store is destroyed. The file is replaced atomically.
// A damaged or truncated file gives empty defaults and one console line.
//
// Several processes may share the file: a flush locks it (FileLock), reads it again and writes back what
// is there with only this store's own changes applied, so keys that another process changed meanwhile
// are kept (and adopted). A file that exists but cannot be read (no permission, too large) is never
// written over: the flush fails and the changes stay in memory. Temporary files of interrupted writes
// are removed when the store is opened.
//
// Thread-safe: every method may be called from any thread.

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace platform {

class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
 public:
  static constexpr const char* kFileName = "UserDefaults.plist";

  // The standard store, in Paths::dataDirectory().
  static std::shared_ptr<UserDefaults> standardUserDefaults();

  // A store kept in the given file (tests, or a second store).
  explicit UserDefaults(std::string path);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The stored value, or null when the key is absent.
  Value objectForKey(const std::string& key) const;
  // Text: a stored text, or a number written as text; nullopt otherwise.
  std::optional<std::string> stringForKey(const std::string& key) const;
  // Booleans and numbers as themselves (non-zero is YES); texts starting with Y, y, T, t or a digit
  // 1-9 after optional blanks, signs and zeros are YES; anything else, or absent, is NO.
  bool boolForKey(const std::string& key) const;
  // Numbers (reals truncated), booleans as 0/1, texts by their leading decimal integer; else 0.
  long integerForKey(const std::string& key) const;
  // Numbers, booleans as 0/1, texts by their leading decimal number; else 0.
  double doubleForKey(const std::string& key) const;
  std::optional<Date> dateForKey(const std::string& key) const;
  std::optional<Bytes> dataForKey(const std::string& key) const;

  // Stores a value; a null value removes the key. A value that holds null inside (property lists
  // have no null) is refused: false, one console line, nothing changes.
  bool setObjectForKey(const Value& value, const std::string& key);
  void setStringForKey(const std::string& value, const std::string& key);
  void setBoolForKey(bool value, const std::string& key);
  void setIntegerForKey(long value, const std::string& key);
  void setDoubleForKey(double value, const std::string& key);
  void setDateForKey(Date value, const std::string& key);
  void setDataForKey(const Bytes& value, const std::string& key);
  void removeObjectForKey(const std::string& key);

  // Every stored key and value.
  Value dictionaryRepresentation() const;

  // Writes unsaved changes to the file; true when the file holds every change.
  bool synchronize();

  const std::string& path() const { return path_; }

  // Moves on every change of any key (set, removed, or adopted from the file): a caller that keeps a
  // decoded copy of a value reads the value again only when this moved since its copy was made.
  std::uint64_t generation() const { return generation_.load(); }

 private:
  void load();
  void changed();
  bool flushLocked();

  const std::string path_;
  mutable std::mutex mutex_;
  Value values_ = Value::object();
  std::set<std::string> changedKeys_;  // set or removed since the last flush
  bool dirty_ = false;
  bool flushPosted_ = false;
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace platform
