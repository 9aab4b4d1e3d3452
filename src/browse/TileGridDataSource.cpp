/*
 * Flattens the tile groups of a page layout into one list and serves it to the grid as a single
 * section. updateTilesWithModuleComponents has to run before the grid asks for counts or cells,
 * and each call replaces the whole list. Cells are dequeued by the stored identifier and filled
 * with the tile at the item index.
 */
#include "browse/TileGridDataSource.h"

#include "browse/TileCell.h"
#include "config/PageLayoutModel.h"
#include "platform/foundation/Log.h"

void TileGridDataSource::updateTilesWithModuleComponents(const platform::Value& components) {
  std::vector<std::shared_ptr<TileDataModel>> list;
  long position = 1;
  if (components.is_array()) {
    for (const auto& component : components) {
      if (platform::stringOr(component, "type") != ModuleType::kTilegroup) continue;
      std::shared_ptr<TileGroupDataModel> group;
      // A group that throws is logged and skipped, so one bad module does not empty the grid.
      try {
        group = TileGroupDataModel::initWithDictionaryAtPosition(component, position);
      } catch (const std::exception& e) {
        platform::Log::line(std::string("TileGridDataSource: a tile group could not be read: ") + e.what());
      }
      // Counts tile groups only, unreadable ones included: group, other module, broken group,
      // group gives the groups positions 1, 2 and 3.
      ++position;
      if (!group) continue;
      tileGroupDataModel_ = group;
      for (const auto& tile : *group->tiles()) {
        if (tile) list.push_back(tile);
      }
    }
  }
  tiles_ = std::move(list);
}

std::shared_ptr<TileDataModel> TileGridDataSource::tileDataModelAtIndex(long index) const {
  if (index < 0 || index >= static_cast<long>(tiles_.size())) return nullptr;
  return tiles_[static_cast<size_t>(index)];
}

long TileGridDataSource::numberOfItemsInSectionInGridView(long, CustomGridView&) {
  return static_cast<long>(tiles_.size());
}

std::shared_ptr<ui::CollectionViewCell> TileGridDataSource::cellForItemInGridViewWithinCollectionViewAtIndexPath(
    CustomGridView&, ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(tileCellIdentifier_, indexPath);
  if (auto tileCell = std::dynamic_pointer_cast<TileCell>(cell)) {
    // A cell of another class is returned unfilled.
    tileCell->setTileDataModelCellType(tileDataModelAtIndex(indexPath.item), cellScreenType_);
  }
  return cell;
}
