#pragma once
// The tile of a link (a web page or a place in the application): its title is the link's title.

#include "browse/TileCell.h"

class LinkTileCell : public TileCell {
 public:
  using TileCell::TileCell;
  std::string className() const override { return "LinkTileCell"; }
  void setTileDataModelCellType(std::shared_ptr<TileDataModel> tile, long cellType) override;
};
