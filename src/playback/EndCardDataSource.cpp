/*
 * Supplies the end card's tray with cells, sizes and spacing from a list of entries. Item 0 gets
 * key and type 1, the others 0. Both keys register the same cell class and identifier, so the type
 * passed to the cell makes the difference between tiles.
 */
#include "playback/EndCardDataSource.h"

#include "playback/EndCardTileCell.h"
#include "shell/DeviceUtility.h"

std::shared_ptr<EndCardDataModel> EndCardDataSource::tileDataModelAtIndex(long index) const {
  // The sign is tested before the cast, since a negative index would become a huge size_t.
  if (index < 0 || index >= long(tiles_.size())) return nullptr;
  return tiles_[size_t(index)];
}

const std::map<long, std::shared_ptr<CustomTrayViewRowCellIdentifier>>& EndCardDataSource::cellIdentifiers() {
  // Filled on first use and then kept; callers get a reference to the member.
  if (cellIdentifiers_.empty()) {
    cellIdentifiers_[0] = CustomTrayViewRowCellIdentifier::initWithIdentifierCellClass<EndCardTileCell>("EndCardTileCell");
    cellIdentifiers_[1] = CustomTrayViewRowCellIdentifier::initWithIdentifierCellClass<EndCardTileCell>("EndCardTileCell");
  }
  return cellIdentifiers_;
}

std::shared_ptr<CustomTrayViewRowCellIdentifier> EndCardDataSource::cellIdentifierTileModel(long key) {
  const auto& map = cellIdentifiers();
  auto it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}

double EndCardDataSource::tileCellWidth() { return DeviceUtility::isTablet() ? 276 : 225; }

// Keeps tiles at 16:9: a width of 276 gives 155.25, and 225 gives about 126.6.
double EndCardDataSource::heightForRowInTrayView(long, CustomTrayView&) { return tileCellWidth() / (16.0 / 9.0); }

std::vector<std::shared_ptr<CustomTrayViewRowCellIdentifier>> EndCardDataSource::cellIdentifiersForRowInTrayView(
    long, CustomTrayView&) {
  std::vector<std::shared_ptr<CustomTrayViewRowCellIdentifier>> out;
  for (const auto& [key, identifier] : cellIdentifiers()) out.push_back(identifier);
  return out;
}

std::shared_ptr<ui::CollectionViewCell> EndCardDataSource::cellForItemInTrayViewForRowAtIndex(CustomTrayView& trayView,
                                                                                              long row, long index) {
  auto item = tileDataModelAtIndex(index);
  auto identifier = cellIdentifierTileModel(index == 0 ? 1 : 0);
  auto cell = std::dynamic_pointer_cast<EndCardTileCell>(
      trayView.dequeueReusableCellWithReuseIdentifierForRowAtIndex(*identifier, row, index));
  // An index past the end passes a null item, which the cell shows as empty texts.
  if (cell) cell->setEndCardDataModelCellType(item, index == 0 ? 1 : 0);
  return cell;
}

std::optional<double> EndCardDataSource::spacingBetweenRowsInTrayView(CustomTrayView&) {
  return DeviceUtility::isTablet() ? 18 : 10;
}
