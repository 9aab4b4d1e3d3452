#pragma once
// One entry of the end card shown when an on-demand video ends: a video tile of the content library with
// the tile group it came from.

#include "platform/clients/RMQCorvo.h"
#include "platform/foundation/Value.h"

#include <memory>

class EndCardDataModel {
 public:
  // The video tile, one of its group's tiles.
  const std::shared_ptr<clients::RMQVideoTile>& endCardTile() const { return endCardTile_; }
  void setEndCardTile(std::shared_ptr<clients::RMQVideoTile> v) { endCardTile_ = std::move(v); }
  const std::shared_ptr<clients::RMQTileGroup>& tileGroup() const { return tileGroup_; }
  void setTileGroup(std::shared_ptr<clients::RMQTileGroup> v) { tileGroup_ = std::move(v); }

 private:
  std::shared_ptr<clients::RMQVideoTile> endCardTile_;
  std::shared_ptr<clients::RMQTileGroup> tileGroup_;
};
