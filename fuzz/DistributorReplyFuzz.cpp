// Feeds arbitrary bytes to the reader of the provider list and of each provider record.

#include "playback/VideoManager.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  size_t total = 0;
  for (const auto& d : VideoManager::distributorsFromReply(&*reply)) {
    for (const auto* t : {&d->name, &d->distributorId, &d->tier, &d->link, &d->mainThumbURL, &d->selectorThumbURL})
      total += *t ? (*t)->size() : 0;
  }
  // A provider record on its own, as the sign-in screens keep it.
  total += DistributorDataModel::initWithDictionary(*reply)->dictionary.size();
  return total == static_cast<size_t>(-1);
}
