// The property-list reader takes files from disk and from other processes: any bytes must give a value
// or nothing, and what it reads must write back.

#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto v = platform::PropertyList::read(data, size);
  if (!v) return 0;
  auto bin = platform::PropertyList::writeBinary(*v);
  if (bin) {
    auto again = platform::PropertyList::read(*bin);
    // What was written must read back.
    if (!again) std::abort();
  }
  (void)platform::PropertyList::writeXml(*v);
  return 0;
}
