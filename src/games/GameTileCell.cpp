#include "games/GameTileCell.h"

void GameTileCell::setTileDataModelCellType(std::shared_ptr<TileDataModel> tile, long cellType) {
  TileCell::setTileDataModelCellType(std::move(tile), cellType);
  overlayView()->setHidden(true);
  auto container = containerView();
  container->sendSubviewToBack(secondaryLabel());
  container->sendSubviewToBack(mainLabel());
  const auto& game = tileDataModel() ? tileDataModel()->gameDataModel() : nullptr;
  mainLabel()->setText(game ? game->title() : "");
  // The title behind the artwork stands in for a missing picture: under a picture that loads and fades in
  // it read through as a faint second title, so it waits until the picture is whole (or failed).
  mainLabel()->setHidden(imageURLForTileDataModel().has_value());
}

void GameTileCell::artworkSettled() { mainLabel()->setHidden(false); }

std::shared_ptr<ui::Image> GameTileCell::tileCellTypeIcon() {
  if (cellType() == CellScreenTypeGamesGrid) return nullptr;
  return ui::Image::imageNamed("cellTypeGame");
}

void GameTileCell::updateAccessibilityFields() {
  TileCell::updateAccessibilityFields();
  setAccessibilityLabel("Game");
  const auto& game = tileDataModel() ? tileDataModel()->gameDataModel() : nullptr;
  setAccessibilityValue(game ? game->title() : "");
}
