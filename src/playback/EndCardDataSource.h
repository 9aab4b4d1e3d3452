#pragma once
// The tiles of the end card: one row of up-next videos in the order the promo reply gave them, the first
// one carrying the countdown.

#include "browse/CustomTrayView.h"
#include "browse/CustomTrayViewRowCellIdentifier.h"
#include "browse/TileCell.h"
#include "config/EndCardDataModel.h"

#include <map>
#include <memory>
#include <vector>

class EndCardDataSource : public CustomTrayViewDataSource {
 public:
  using Tiles = std::vector<std::shared_ptr<EndCardDataModel>>;

  const Tiles& tiles() const { return tiles_; }
  void updateTileGroups(const Tiles& tiles) { tiles_ = tiles; }
  bool hasTiles() const { return !tiles_.empty(); }
  // The entry at the index, or null past the last one.
  std::shared_ptr<EndCardDataModel> tileDataModelAtIndex(long index) const;
  // Key 1 is the up-next tile's kind, key 0 every other tile's.
  const std::map<long, std::shared_ptr<CustomTrayViewRowCellIdentifier>>& cellIdentifiers();
  std::shared_ptr<CustomTrayViewRowCellIdentifier> cellIdentifierTileModel(long key);
  long cellScreenType() const { return CellScreenTypeHomeTrays; }
  // 276 points on a tablet, 225 on a phone.
  static double tileCellWidth();

  long numberOfRowsInTrayView(CustomTrayView&) override { return 1; }
  long numberOfItemsInRowInTrayView(long, CustomTrayView&) override { return long(tiles_.size()); }
  double heightForRowInTrayView(long, CustomTrayView&) override;
  double widthForItemInRowAtIndexInTrayView(long, long, CustomTrayView&) override { return tileCellWidth(); }
  std::vector<std::shared_ptr<CustomTrayViewRowCellIdentifier>> cellIdentifiersForRowInTrayView(
      long row, CustomTrayView&) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemInTrayViewForRowAtIndex(CustomTrayView& trayView, long row,
                                                                            long index) override;
  std::optional<double> spacingBetweenRowsInTrayView(CustomTrayView&) override;
  std::optional<double> spacingBetweenItemsForRowInTrayView(long, CustomTrayView&) override { return 10; }
  std::optional<bool> shouldDisplayEmptyCellIfNecessaryInTrayView(CustomTrayView&) override { return false; }

 private:
  Tiles tiles_;
  std::map<long, std::shared_ptr<CustomTrayViewRowCellIdentifier>> cellIdentifiers_;
};
