// Feeds arbitrary bytes to the named pasteboards as the file of a persistent pasteboard (any application
// of the device may have written it): the pasteboard is found, its data read for several types, and
// replaced.

#include "FuzzDataDirectory.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Pasteboard.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzDataDirectory();
  static const std::string name = "fuzzPasteboard";
  writeFuzzFile(ui::Pasteboard::fileForName(name), data, size);
  size_t total = 0;
  auto board = ui::Pasteboard::pasteboardWithNameCreate(name, false);
  if (!board) __builtin_trap();  // the file is there
  for (const char* type : {"com.zelvor.voska.datatype", "public.utf8-plain-text", "", "x"}) {
    if (auto d = board->dataForPasteboardType(type)) total += d->size();
  }
  if (board->setDataForPasteboardType(platform::Bytes{1, 2, 3}, "public.data")) {
    auto back = board->dataForPasteboardType("public.data");
    if (!back || *back != platform::Bytes{1, 2, 3}) __builtin_trap();
  }
  ui::Pasteboard::removePasteboardWithName(name);
  return total == static_cast<size_t>(-1);
}
