// Feeds arbitrary bytes to the settings store as its file: every stored key is read with every typed
// reader, a change is written, and the written file must read back to the same values.

#include "FuzzDataDirectory.h"
#include "platform/foundation/UserDefaults.h"

#include <cstddef>
#include <cstdint>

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
  // Same keys, same values (compared as text, so that a NaN equals itself).
  auto text = [](const platform::Value& v) { return v.dump(-1, ' ', false, platform::Value::error_handler_t::replace); };
  const platform::Value back = again.dictionaryRepresentation();
  if (back.size() != all.size()) __builtin_trap();
  for (const auto& [key, value] : all.items()) {
    if (text(again.objectForKey(key)) != text(value)) __builtin_trap();
  }
  return total == static_cast<size_t>(-1);
}
