#pragma once
// The keyed-archive classes of the content records, registered once, and the allow-list that every
// decoder of stored tiles passes to the unarchiver. Damaged or unexpected archives decode to nothing.

#include "config/TileDataModel.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ContentRecordArchive {
 public:
  // Registers TileDataModel, ImageDataModel, LinkDataModel, VideoDataModel, ShowDataModel and
  // GameDataModel with the unarchiver; safe to call any number of times, from any thread.
  static void registerClasses();
  // The classes a stored tile may hold.
  static const std::set<std::string>& allowedClasses();

  static std::optional<platform::Bytes> archivedTiles(const std::vector<std::shared_ptr<TileDataModel>>& tiles);
  static std::optional<std::vector<std::shared_ptr<TileDataModel>>> unarchivedTiles(const platform::Bytes& data);
  static std::optional<platform::Bytes> archivedTile(const std::shared_ptr<const TileDataModel>& tile);
  static std::shared_ptr<TileDataModel> unarchivedTile(const platform::Bytes& data);
};
