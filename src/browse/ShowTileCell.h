#pragma once
// The tile of a show or collection. In the show grids the show's name lies behind the artwork (seen only until
// the artwork arrives); in trays it is an upper-case subtitle. It flags a show with a new episode or clip and
// never shows a lock.

#include "browse/TileCell.h"

class ShowTileCell : public TileCell {
 public:
  using TileCell::TileCell;
  std::string className() const override { return "ShowTileCell"; }
  void setTileDataModelCellType(std::shared_ptr<TileDataModel> tile, long cellType) override;
  void updateLockState() override;
  void artworkSettled() override;
  void updateFlagLabelState() override;
  std::vector<std::shared_ptr<ImageDataModel>> tileDataModelImages() override;
  void updateAccessibilityFields() override;
};
