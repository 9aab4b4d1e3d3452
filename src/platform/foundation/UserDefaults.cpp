/*
 * Holds settings in memory as one property-list object and saves them to a file that other
 * processes may change as well. The typed setters go through setObjectForKey, which stores the
 * value, notes its key in changedKeys_ and calls changed(); that marks the store dirty and posts a
 * flush to the main run loop. The flush merges only the noted keys into what the file holds at
 * that moment. Getters copy the value under mutex_ and convert the copy afterwards. generation_
 * goes up whenever values_ is altered or replaced.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

// The leading number of a text, as the platform's text-to-number readings take it: blanks skipped,
// then an optional sign and digits; no number gives 0.
double leadingNumber(const std::string& s, bool integral) {
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  char* end = nullptr;
  if (integral) {
    long long v = std::strtoll(p, &end, 10);
    // When no digits were found, strtoll leaves end at p. Trailing text is ignored, so "12abc"
    // gives 12.
    return end == p ? 0.0 : double(v);
  }
  double v = std::strtod(p, &end);
  // "inf", "nan" and numbers too large for a double, such as "1e999", count as no number.
  return end == p || !std::isfinite(v) ? 0.0 : v;
}

long clampToLong(double d) {
  if (std::isnan(d)) return 0;
  // The comparison includes equality because, with a 64-bit long, the largest value rounds up to
  // 2^63 as a double, and converting that back would be undefined.
  if (d >= double(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
  if (d <= double(std::numeric_limits<long>::min())) return std::numeric_limits<long>::min();
  return long(d);
}

// Blanks, signs and leading zeros are skipped and the next character decides: "-007" is yes
// because of the 7, "true" because of the t, while "0", "no" and "" are not.
bool textIsYes(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  while (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  if (i >= s.size()) return false;
  const char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string folderOfFile(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

// The instance is made as a shared_ptr, which changed() depends on to obtain a weak reference for
// the posted flush.
std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() {
  return Singletons::getWith<UserDefaults>(
      [] { return std::make_shared<UserDefaults>(Paths::dataDirectory() + "/" + kFileName); });
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) { load(); }

// Saves changes whose posted flush has not run yet. A failure here is only logged, if at all,
// since nobody is left to try again.
UserDefaults::~UserDefaults() {
  std::lock_guard lock(mutex_);
  if (dirty_) flushLocked();
}

void UserDefaults::load() {
  {
    // Copies left by interrupted writes (of this or another process) go; the file itself is sound.
    if (!AtomicFile::filesWithTemporaries(folderOfFile(path_)).empty()) {
      FileLock lock(path_);
      if (lock.held()) AtomicFile::removeStaleTemporaries(path_);
    }
  }
  AtomicFile::ReadResult result;
  auto bytes = AtomicFile::read(path_, &result);
  if (!bytes) {
    // An unreadable file is logged, whereas a file that simply does not exist is the normal first
    // start and passes silently.
    if (result == AtomicFile::ReadResult::Failed) {
      Log::line("UserDefaults: the settings file could not be read; starting with empty settings");
    }
    return;
  }
  auto v = PropertyList::read(*bytes);
  if (!v || !v->is_object()) {
    Log::line("UserDefaults: the settings file is damaged; starting with empty settings");
    return;
  }
  values_ = std::move(*v);
  ++generation_;
}

Value UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const Value* v = find(values_, key);
  // Returns a copy made under the lock, so callers can go on using it while another thread changes
  // the store. An unknown key gives a null value.
  return v ? *v : Value();
}

// Numbers are turned into text, integers without a decimal point; booleans, dates, data and
// missing keys give nullopt.
std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  Value v = objectForKey(key);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) return v.dump();
  return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  Value v = objectForKey(key);
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return textIsYes(v.get<std::string>());
  return false;
}

long UserDefaults::integerForKey(const std::string& key) const {
  Value v = objectForKey(key);
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer()) return v.get<long>();
  if (v.is_number()) return clampToLong(v.get<double>());
  // A text too large for long long is cut to its limit by strtoll and then held in range by
  // clampToLong, so it gives the largest long and not an overflow.
  if (v.is_string()) return clampToLong(leadingNumber(v.get<std::string>(), true));
  return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  Value v = objectForKey(key);
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return leadingNumber(v.get<std::string>(), false);
  return 0;
}

std::optional<Date> UserDefaults::dateForKey(const std::string& key) const {
  auto d = dateOf(objectForKey(key));
  if (!d) return std::nullopt;
  return Date::fromSecondsSince1970(*d);
}

std::optional<Bytes> UserDefaults::dataForKey(const std::string& key) const {
  Value v = objectForKey(key);
  if (!isData(v)) return std::nullopt;
  return dataOf(v);
}

bool UserDefaults::setObjectForKey(const Value& value, const std::string& key) {
  // Storing null means removing the key, so a null value is never kept under a key by this method.
  if (value.is_null()) {
    removeObjectForKey(key);
    return true;
  }
  if (!PropertyList::isRepresentable(value)) {
    // The key is named, the value never is: settings may hold identity values.
    Log::linef("UserDefaults: refused a value without a property-list form for key %s", key.c_str());
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    values_[key] = value;
    // Noting the key is what gets it saved: the flush takes all other keys from the file if there
    // is a readable one.
    changedKeys_.insert(key);
    ++generation_;
  }
  // Called after the lock above has been released, because changed() locks mutex_ itself.
  changed();
  return true;
}

void UserDefaults::setStringForKey(const std::string& value, const std::string& key) { setObjectForKey(value, key); }
void UserDefaults::setBoolForKey(bool value, const std::string& key) { setObjectForKey(value, key); }
void UserDefaults::setIntegerForKey(long value, const std::string& key) { setObjectForKey(value, key); }
void UserDefaults::setDoubleForKey(double value, const std::string& key) { setObjectForKey(value, key); }
void UserDefaults::setDateForKey(Date value, const std::string& key) {
  setObjectForKey(valueFromDate(value.secondsSince1970), key);
}
void UserDefaults::setDataForKey(const Bytes& value, const std::string& key) {
  setObjectForKey(valueFromData(value), key);
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    if (values_.erase(key) == 0) return;
    // The removed key is noted too, so that the flush also erases it from the file instead of
    // adopting it again.
    changedKeys_.insert(key);
    ++generation_;
  }
  changed();
}

Value UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  return values_;
}

void UserDefaults::changed() {
  std::weak_ptr<UserDefaults> weak = weak_from_this();
  {
    std::lock_guard lock(mutex_);
    dirty_ = true;
    // One pending flush covers any number of changes made before it runs. A store not owned by a
    // shared_ptr posts nothing and is saved by synchronize() or its destructor.
    if (flushPosted_ || weak.expired()) return;
    flushPosted_ = true;
  }
  // The flush holds only a weak reference: a store dropped before the loop runs has flushed itself.
  RunLoop::main().postFromAnyThread([weak] {
    if (auto self = weak.lock()) {
      {
        std::lock_guard lock(self->mutex_);
        // Cleared before synchronize(), so a change arriving during or after the save posts a new
        // flush.
        self->flushPosted_ = false;
      }
      self->synchronize();
    }
  });
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  // With nothing changed, the file is not touched and changes by other processes are not picked
  // up.
  if (!dirty_) return true;
  return flushLocked();
}

// The caller must hold mutex_. On every failure dirty_ and changedKeys_ stay as they are, so a
// later synchronize() tries the same keys again.
bool UserDefaults::flushLocked() {
  Paths::makeDirectories(folderOfFile(path_));
  // Held from reading to writing, so another process using the same lock cannot save in between
  // and have its change overwritten.
  FileLock lock(path_);
  if (!lock.held()) {
    Log::line("UserDefaults: the settings file cannot be locked; the settings were not saved");
    return false;
  }
  AtomicFile::ReadResult result;
  auto bytes = AtomicFile::read(path_, &result);
  if (result == AtomicFile::ReadResult::Failed) {
    // Writing now would replace every key of a file we cannot see.
    Log::line("UserDefaults: the settings file cannot be read; it is left as it is and the settings were not saved");
    return false;
  }
  auto onDisk = bytes ? PropertyList::read(*bytes) : std::nullopt;
  Value merged;
  if (onDisk && onDisk->is_object()) {
    merged = std::move(*onDisk);
    // If the file holds a=1 and b=3, and this store has a=5 as its only change with an older b=2
    // in memory, the result is a=5 and b=3. A noted key no longer in values_ was removed, so it is
    // erased.
    for (const auto& key : changedKeys_) {
      if (const Value* v = find(values_, key)) merged[key] = *v;
      else merged.erase(key);
    }
  } else {
    merged = values_;  // no file, or a damaged one: this store's content is all there is
  }
  auto out = PropertyList::writeBinary(merged);
  if (!out) return false;
  // Mode 0600 lets only the owning user read and write the settings.
  if (!AtomicFile::write(path_, *out, 0600)) {
    Log::line("UserDefaults: the settings could not be saved");
    return false;
  }
  // Memory takes over the merged content only after the write has succeeded, so a failed save
  // leaves the store's own values in place.
  values_ = std::move(merged);
  ++generation_;  // keys another process changed are adopted here
  changedKeys_.clear();
  dirty_ = false;
  return true;
}

}  // namespace platform
