#pragma once
// The flat tile grid (home screen of the grid brand, all shows, games): every tile of the layout's tile-group
// modules in one section, in one cell class.

#include "browse/CustomGridView.h"
#include "config/TileGroupDataModel.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class TileGridDataSource : public CustomGridViewDataSource {
 public:
  TileGridDataSource(std::string identifier, long cellScreenType)
      : tileCellIdentifier_(std::move(identifier)), cellScreenType_(cellScreenType) {}
  static std::shared_ptr<TileGridDataSource> initTileCellIdentifierCellScreenType(const std::string& identifier,
                                                                                  long cellScreenType) {
    return std::make_shared<TileGridDataSource>(identifier, cellScreenType);
  }

  const std::vector<std::shared_ptr<TileDataModel>>& tiles() const { return tiles_; }
  // The last tile group read (its title names the page in tap tracking).
  const std::shared_ptr<TileGroupDataModel>& tileGroupDataModel() const { return tileGroupDataModel_; }
  const std::string& tileCellIdentifier() const { return tileCellIdentifier_; }
  long cellScreenType() const { return cellScreenType_; }

  void updateTilesWithModuleComponents(const platform::Value& components);
  // Null outside the list.
  std::shared_ptr<TileDataModel> tileDataModelAtIndex(long index) const;
  bool isGridViewEmpty() const { return tiles_.empty(); }

  std::optional<long> numberOfSectionsInGridView(CustomGridView&) override { return 1; }
  long numberOfItemsInSectionInGridView(long section, CustomGridView&) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemInGridViewWithinCollectionViewAtIndexPath(
      CustomGridView&, ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

 private:
  std::vector<std::shared_ptr<TileDataModel>> tiles_;
  std::shared_ptr<TileGroupDataModel> tileGroupDataModel_;
  std::string tileCellIdentifier_;
  long cellScreenType_;
};
