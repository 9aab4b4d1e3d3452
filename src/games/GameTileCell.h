#pragma once
// The tile of a game: the game's title behind its artwork, no overlay, and (off the games grid) the game
// icon of the third brand.

#include "browse/TileCell.h"

class GameTileCell : public TileCell {
 public:
  using TileCell::TileCell;
  std::string className() const override { return "GameTileCell"; }
  void setTileDataModelCellType(std::shared_ptr<TileDataModel> tile, long cellType) override;
  std::shared_ptr<ui::Image> tileCellTypeIcon() override;
  void artworkSettled() override;
  void updateAccessibilityFields() override;
};
