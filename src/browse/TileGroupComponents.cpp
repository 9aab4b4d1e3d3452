/*
 * Prepares a module reply in two calls, groupOf and then removePlaylistTiles on a non-null result,
 * and builds a new map of tile types to cells at each request, for the caller to keep.
 */
#include "browse/TileGroupComponents.h"

#include "browse/EmptyTileCell.h"
#include "browse/LinkTileCell.h"
#include "browse/MoreItensTileCell.h"
#include "browse/ShowTileCell.h"
#include "browse/VideoTileCell.h"
#include "games/GameTileCell.h"
#include "platform/foundation/Log.h"

std::shared_ptr<TileGroupDataModel> TileGroupComponents::groupOf(const platform::Value& component, long position,
                                                                 const char* reader) {
  try {
    return TileGroupDataModel::initWithDictionaryAtPosition(component, position);
  } catch (const std::exception& e) {
    // The exception ends here, so one malformed reply costs its own row and the caller can go on
    // with the others.
    platform::Log::line(std::string(reader) + ": a tile group could not be read: " + e.what());
    return nullptr;
  }
}

// A group sent with 10 tiles, 2 of them playlists, keeps 8 and returns 10. Null tiles are dropped
// but counted, and a group without a list gets an empty one.
unsigned long TileGroupComponents::removePlaylistTiles(TileGroupDataModel& group) {
  unsigned long sent = group.tiles() ? group.tiles()->size() : 0;
  auto kept = std::make_shared<TileGroupDataModel::Tiles>();
  if (group.tiles()) {
    for (const auto& tile : *group.tiles()) {
      if (tile && tile->linkType() != "playlist") kept->push_back(tile);
    }
  }
  group.setTiles(kept);
  return sent;
}

std::map<long, std::shared_ptr<CustomTrayViewRowCellIdentifier>> TileGroupComponents::cellIdentifiers() {
  using Id = CustomTrayViewRowCellIdentifier;
  // Types that share a cell share one identifier object. "TileCell" and "LinkTileCell" name the
  // same class but remain separate identifiers.
  auto show = Id::initWithIdentifierCellClass<ShowTileCell>("ShowTileCell");
  auto plain = Id::initWithIdentifierCellClass<LinkTileCell>("TileCell");
  return {
      {TileTypeVideo, Id::initWithIdentifierCellClass<VideoTileCell>("VideoTileCell")},
      {TileTypeGame, Id::initWithIdentifierCellClass<GameTileCell>("GameTileCell")},
      {TileTypeShow, show},
      {TileTypeCollection, show},
      {TileTypeLink, Id::initWithIdentifierCellClass<LinkTileCell>("LinkTileCell")},
      {TileTypeNone, Id::initWithIdentifierCellClass<EmptyTileCell>("EmptyTileCell")},
      {TileTypeViewMore, Id::initWithIdentifierCellClass<MoreItensTileCell>("MoreTileCell")},
      {TileTypeGames, plain},
      {TileTypeClip, plain},
      {TileTypeShows, plain},
      {TileTypeOther, plain},
  };
}
