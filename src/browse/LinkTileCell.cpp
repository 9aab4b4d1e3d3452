/*
 * Binds a tile through the base class, then titles it from its link, or with empty text without
 * one.
 */
#include "browse/LinkTileCell.h"

void LinkTileCell::setTileDataModelCellType(std::shared_ptr<TileDataModel> tile, long cellType) {
  TileCell::setTileDataModelCellType(std::move(tile), cellType);
  const auto& link = tileDataModel() ? tileDataModel()->linkDataModel() : nullptr;
  mainLabel()->setText(link ? link->title() : "");
}
