// Feeds arbitrary bytes to the decoders of stored content: tiles (with their images, links, video, show
// and game records) and the viewing-progress dictionary. Whatever decodes must encode again.

#include "config/ContentRecordArchive.h"
#include "favorites/FavoritesDataEncoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Bytes bytes(data, data + size);
  if (auto tile = ContentRecordArchive::unarchivedTile(bytes)) (void)ContentRecordArchive::archivedTile(tile);
  if (auto tiles = ContentRecordArchive::unarchivedTiles(bytes)) (void)ContentRecordArchive::archivedTiles(*tiles);
  if (auto progress = FavoritesDataEncoder::unarchivedDictionary(bytes))
    (void)FavoritesDataEncoder::archivedDictionary(*progress);
  return 0;
}
