// Feeds arbitrary bytes to the show record reader.

#include "config/ShowDataModel.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  // A std::exception counts as a refused record and the input passes; a crash or an exception of
  // another type still ends the run.
  try {
    (void)ShowDataModel::initWithDictionary(*reply);
  } catch (const std::exception&) {
  }
  return 0;
}
