/*
 * Picks the record that belongs to the tile's type and takes the name from it; every break in the
 * switch leads to the empty result at the end.
 */
#include "browse/TileTracking.h"

#include <cctype>

std::string TileTracking::lowercased(std::string text) {
  // The cast to unsigned char matters because std::tolower is undefined for negative values, which
  // bytes of non-ASCII text can be.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<std::string> TileTracking::trackedNameOfTile(const TileDataModel& tile, bool withLinks) {
  switch (tile.type()) {
    case TileTypeVideo:
      if (tile.videoData()) return lowercased(tile.videoData()->videoTitle());
      break;
    case TileTypeGame:
      if (tile.gameDataModel()) return lowercased(tile.gameDataModel()->title());
      break;
    case TileTypeShow:
    case TileTypeCollection:
      if (tile.showDataModel()) return tile.showDataModel()->trackTitle();
      break;
    case TileTypeLink:
      if (withLinks) return tile.linkValue();
      break;
    default: break;
  }
  return std::nullopt;
}
