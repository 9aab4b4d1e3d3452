// Feeds arbitrary bytes to the settings store as its file: every stored key is read with every typed
// reader, a change is written, and the written file must read back to the same values (dates to the
// microsecond, the precision the file is written with).

#include "FuzzDataDirectory.h"
#include "platform/foundation/UserDefaults.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Same kinds, keys in the same order, same values; dates within a microsecond (and the rounding of a
// double of that size); other values compared as text, so that a NaN equals itself.
bool same(const platform::Value& a, const platform::Value& b) {
  const auto da = platform::dateOf(a), db = platform::dateOf(b);
  if (da || db) return da && db && (*da == *db || std::fabs(*da - *db) <= 2e-6);
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
      if (i.key() != j.key() || !same(i.value(), j.value())) return false;
    return true;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same(a[i], b[i])) return false;
    return true;
  }
  auto text = [](const platform::Value& v) { return v.dump(-1, ' ', false, platform::Value::error_handler_t::replace); };
  return text(a) == text(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzDataDirectory() + "/UserDefaults.plist";
  writeFuzzFile(path, data, size);
  size_t total = 0;
  platform::Value all;
  {
    platform::UserDefaults defaults(path);
    all = defaults.dictionaryRepresentation();
    if (!all.is_object()) __builtin_trap();
    for (const auto& [key, value] : all.items()) {
      if (auto s = defaults.stringForKey(key)) total += s->size();
      total += defaults.boolForKey(key);
      total += size_t(defaults.integerForKey(key));
      total += defaults.doubleForKey(key) > 0;
      if (auto d = defaults.dateForKey(key)) total += d->secondsSince1970 > 0;
      if (auto b = defaults.dataForKey(key)) total += b->size();
      total += defaults.objectForKey(key).size();
    }
    defaults.setIntegerForKey(7, "fuzz.written");
    if (!defaults.synchronize()) return 0;
  }
  platform::UserDefaults again(path);
  all["fuzz.written"] = 7;
  const platform::Value back = again.dictionaryRepresentation();
  if (back.size() != all.size()) __builtin_trap();
  for (const auto& [key, value] : all.items()) {
    if (!same(again.objectForKey(key), value)) __builtin_trap();
  }
  return total == static_cast<size_t>(-1);
}
