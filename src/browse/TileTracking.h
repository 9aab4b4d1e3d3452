#pragma once
// What the browsing screens share when they track a tile selection: the name a tile is tracked under.

#include "config/TileDataModel.h"

#include <memory>
#include <optional>
#include <string>

class TileTracking {
 public:
  // A video's or a game's title in lower case, a show's or a collection's tracking title as it is, and, when
  // withLinks, a link's address; none for other kinds or a tile without its record.
  static std::optional<std::string> trackedNameOfTile(const TileDataModel& tile, bool withLinks);
  // ASCII letters in lower case, the rest as it is (tracking names are compared in lower case).
  static std::string lowercased(std::string text);
};
