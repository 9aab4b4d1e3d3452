#pragma once
// What the tray and grouped-grid data sources share when they turn module replies into tile groups: reading a
// group, dropping the tiles that link to a playlist (they open nothing here), counting what the service sent,
// and the cell class of each tile kind.

#include "browse/CustomTrayViewRowCellIdentifier.h"
#include "config/TileGroupDataModel.h"
#include "platform/foundation/Value.h"

#include <map>
#include <memory>

class TileGroupComponents {
 public:
  // The tile group of one module reply at a position; null, with a console line naming `reader`, when the reply
  // cannot be read.
  static std::shared_ptr<TileGroupDataModel> groupOf(const platform::Value& component, long position, const char* reader);
  // Drops the playlist tiles of the group; returns how many tiles the service sent (the count before dropping),
  // which is where the group's next page starts on the service.
  static unsigned long removePlaylistTiles(TileGroupDataModel& group);
  // The cell of each tile kind. Kinds without a cell of their own (lists of games or shows, clips, others) show
  // their artwork and title in the plain tile cell.
  static std::map<long, std::shared_ptr<CustomTrayViewRowCellIdentifier>> cellIdentifiers();
};
