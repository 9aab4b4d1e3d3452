// ID3 tags arrive inside media streams from the network: any bytes must give items or nothing.

#include "platform/media/MetadataItem.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto items = media::parseId3Tag(data, size, media::MediaTime::makeWithSeconds(1.5, 600));
  (void)items;
  return 0;
}
