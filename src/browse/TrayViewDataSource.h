#pragma once
// The data source of every tray of service content (home trays, show and collection pages, favourites):
// one row per tile group, the cell class of each tile by its kind, sizes by device, row titles, further
// pages appended to their row, the video descriptions the viewer folded out, and on the favourites screen
// an empty cell with the group's message in place of a group without tiles.

#include "browse/CustomTrayView.h"
#include "browse/TileCell.h"
#include "config/TileGroupDataModel.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VideoTileCell;

class TrayViewDataSource : public CustomTrayViewDataSource, public std::enable_shared_from_this<TrayViewDataSource> {
 public:
  explicit TrayViewDataSource(long cellScreenType) : cellScreenType_(cellScreenType) {}
  static std::shared_ptr<TrayViewDataSource> initWithCellScreenType(long cellScreenType) {
    return std::make_shared<TrayViewDataSource>(cellScreenType);
  }

  long cellScreenType() const { return cellScreenType_; }
  void updateTileGroupsWithModuleComponents(const platform::Value& components);
  void updateTileGroups(const std::vector<std::shared_ptr<TileGroupDataModel>>& groups);
  // The completion gets the row of the group the page joined; it is not called for a page without tiles or
  // for a module that has no row.
  void appendTilesWithComponentToTileGroupOnAppendFinished(const platform::Value& component,
                                                           const std::function<void(long row)>& onAppendFinished);
  std::shared_ptr<TileDataModel> tileDataModelForRowAtIndex(long row, long index) const;
  std::shared_ptr<TileGroupDataModel> tileGroupDataModelForRow(long row) const;
  // How many tiles the service has sent for the row's group, playlist tiles included: where its next page
  // starts (the row may show fewer, after playlist tiles were dropped). 0 outside the rows.
  unsigned long tilesReceivedInRow(long row) const;
  const std::vector<std::shared_ptr<TileGroupDataModel>>& tileGroups() const { return tileGroups_; }
  bool isTrayViewEmpty() const { return tileGroups_.empty(); }
  const std::map<long, std::shared_ptr<CustomTrayViewRowCellIdentifier>>& cellIdentifiersMap();
  std::shared_ptr<CustomTrayViewRowCellIdentifier> cellIdentifierTileModel(const TileDataModel& tile);
  static void removePlaylistTile(TileGroupDataModel& group);
  void updateExpandedVideoCellWithIdExpanded(const std::string& videoId, bool expanded);
  void updateVideoCellExpandedStateWithVideoId(VideoTileCell& cell, const std::string& videoId);
  const std::vector<std::string>& expandedVideoCellsIds() const { return expandedVideoCellsIds_; }

  // Sizes of every tile and title column, fixed for the process at first use.
  static double tileCellWidth();
  static double headerHeight();
  static double rowHeight();

  // CustomTrayViewDataSource.
  long numberOfRowsInTrayView(CustomTrayView&) override;
  long numberOfItemsInRowInTrayView(long row, CustomTrayView&) override;
  double heightForRowInTrayView(long row, CustomTrayView&) override;
  double widthForItemInRowAtIndexInTrayView(long row, long index, CustomTrayView&) override;
  std::vector<std::shared_ptr<CustomTrayViewRowCellIdentifier>> cellIdentifiersForRowInTrayView(long row,
                                                                                               CustomTrayView&) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemInTrayViewForRowAtIndex(CustomTrayView& trayView, long row,
                                                                            long index) override;
  std::shared_ptr<ui::Label> titleLabelForRowInTrayView(long row, CustomTrayView&) override;
  std::optional<double> headerHeightForRowInTrayView(long row, CustomTrayView&) override;
  std::optional<bool> shouldDisplayEmptyCellIfNecessaryInTrayView(CustomTrayView&) override;
  bool respondsToEmptyCellInTrayViewForRow() const override { return true; }
  std::shared_ptr<ui::CollectionViewCell> emptyCellInTrayViewForRow(CustomTrayView& trayView, long row) override;
  std::optional<std::string> identifierForRowInTrayView(long row, CustomTrayView&) override;

 private:
  std::map<long, std::shared_ptr<CustomTrayViewRowCellIdentifier>> cellIdentifiersMap_;
  std::vector<std::shared_ptr<TileGroupDataModel>> tileGroups_;
  std::vector<unsigned long> tilesReceived_;  // per row, parallel to tileGroups_
  std::vector<std::string> expandedVideoCellsIds_;
  long cellScreenType_;
};
