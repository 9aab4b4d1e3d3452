/*
 * Keeps a list of observers by key path and calls their blocks with a change dictionary. Adding
 * hands out a rising token, which removal later matches. A subclass reports a change through
 * didChangeValueForKeyPath only once the new value is in place, because the value is read back
 * there through valueForKeyPath.
 */
#include "platform/media/KeyValueObservable.h"

#include <algorithm>

namespace media {

ObservationToken KeyValueObservable::addObserverForKeyPath(const std::string& keyPath, unsigned options,
                                                           Block block) {
  ObservationToken token = next_++;
  auto shared = std::make_shared<Block>(std::move(block));
  // Stored before the initial call below, so a block that adds or removes observers sees itself
  // registered; the local shared pointer keeps it alive meanwhile.
  entries_.push_back({token, keyPath, options, shared});
  if (options & kObservingInitial) {
    platform::Value change = platform::Value::object();
    change["kind"] = 1;
    if (options & kObservingNew) change["new"] = valueForKeyPath(keyPath);
    (*shared)(keyPath, change);
  }
  return token;
}

void KeyValueObservable::removeObserver(ObservationToken token) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; }),
                 entries_.end());
}

size_t KeyValueObservable::observerCountForKeyPath(const std::string& keyPath) const {
  return size_t(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.keyPath == keyPath; }));
}

void KeyValueObservable::didChangeValueForKeyPath(const std::string& keyPath, const platform::Value& oldValue) {
  // Blocks may change entries_ while they run, so a copy is walked; its shared pointers keep a
  // self-removing block alive. An observer added during delivery waits for the next change.
  std::vector<Entry> targets;
  for (const auto& e : entries_)
    if (e.keyPath == keyPath) targets.push_back(e);
  if (targets.empty()) return;
  platform::Value current = valueForKeyPath(keyPath);
  for (const auto& e : targets) {
    // Skip an observer removed by an earlier one in this same delivery.
    bool still = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.token == e.token; });
    if (!still) continue;
    platform::Value change = platform::Value::object();
    change["kind"] = 1;
    if (e.options & kObservingNew) change["new"] = current;
    if (e.options & kObservingOld) change["old"] = oldValue;
    (*e.block)(keyPath, change);
  }
}

}  // namespace media
