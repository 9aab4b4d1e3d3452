#pragma once
// Explicit observation of named properties of media objects ("status", "rate", "timedMetadata", ...),
// standing in for the key-value observation the players rely on. A change is reported as a dictionary
// {"kind": 1, "new": ..., "old": ...}; the initial option delivers the current value at once.
// Observers are called on the main thread, in the order they were added; removing an observer that is
// not (or no longer) registered does nothing, and observers may be added or removed during delivery.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media {

enum KeyValueObservingOptions : unsigned { kObservingNew = 1, kObservingOld = 2, kObservingInitial = 4 };

using ObservationToken = std::uint64_t;

class KeyValueObservable {
 public:
  using Block = std::function<void(const std::string& keyPath, const platform::Value& change)>;

  ObservationToken addObserverForKeyPath(const std::string& keyPath, unsigned options, Block block);
  void removeObserver(ObservationToken token);
  size_t observerCountForKeyPath(const std::string& keyPath) const;

  virtual ~KeyValueObservable() = default;

 protected:
  // The property's current value, as observers see it.
  virtual platform::Value valueForKeyPath(const std::string& keyPath) const = 0;
  void didChangeValueForKeyPath(const std::string& keyPath, const platform::Value& oldValue);

 private:
  struct Entry {
    ObservationToken token;
    std::string keyPath;
    unsigned options;
    std::shared_ptr<Block> block;
  };
  std::vector<Entry> entries_;
  ObservationToken next_ = 1;
};

}  // namespace media
