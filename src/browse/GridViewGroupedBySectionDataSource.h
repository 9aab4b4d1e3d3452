#pragma once
// The grouped tile grid (show and collection pages of the grid brand, the Spanish section): one section per
// tile group under a header with the group's title and optional title picture, the cell class by tile kind,
// a "View more" entry at the end of every group of which the service holds more tiles than were loaded, and
// video descriptions the viewer folded out, remembered by place until the sections are rebuilt.
//
// The "View more" entry is a null tile at the end of a group's list: it is counted and shown as an item and
// read back as no tile. Whether a group has more is decided from the number of tiles the service sent for
// it (playlist tiles included, though the grid drops them), so the entry goes once everything was sent.

#include "browse/CustomGridView.h"
#include "browse/CustomTrayViewRowCellIdentifier.h"
#include "config/TileGroupDataModel.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class VideoTileCell;

class GridViewGroupedBySectionDataSource : public CustomGridViewDataSource,
                                           public std::enable_shared_from_this<GridViewGroupedBySectionDataSource> {
 public:
  static constexpr const char* kSectionHeaderIdentifier = "GridViewSectionHeaderIdentifier";

  explicit GridViewGroupedBySectionDataSource(long cellScreenType) : cellScreenType_(cellScreenType) {}
  static std::shared_ptr<GridViewGroupedBySectionDataSource> initWithCellScreenType(long cellScreenType) {
    return std::make_shared<GridViewGroupedBySectionDataSource>(cellScreenType);
  }

  long cellScreenType() const { return cellScreenType_; }
  const std::vector<std::shared_ptr<TileGroupDataModel>>& tileGroups() const { return tileGroups_; }
  const std::map<long, std::shared_ptr<CustomTrayViewRowCellIdentifier>>& cellIdentifiersMap();
  const std::vector<ui::IndexPath>& expandedVideoCellsIndexPaths() const { return expandedVideoCellsIndexPaths_; }

  void updateTileGroupsWithModuleComponents(const platform::Value& components);
  // First step of a further page: its first tile takes the place of the group's "View more" entry. The
  // completion gets the group's section.
  void replaceLastTileOnReplaceFinished(const platform::Value& component, const std::function<void(long section)>& done);
  // Second step, with the same page: the rest of its tiles (and a new "View more" entry while the service
  // holds more). The completion gets the section and the number of entries appended.
  void appendTilesWithComponentToTileGroupOnAppendFinished(const platform::Value& component,
                                                           const std::function<void(long section, long count)>& done);
  std::shared_ptr<TileGroupDataModel> tileGroupDataModelForSection(long section) const;
  // How many tiles the service has sent for the section's group, playlist tiles included: where its next page
  // starts (the section may show fewer, after playlist tiles were dropped). 0 outside the sections.
  unsigned long tilesReceivedInSection(long section) const;
  // Null for the "View more" entry and outside the lists.
  std::shared_ptr<TileDataModel> tileDataModelForItemAtIndexInSection(long index, long section) const;
  bool isGridViewEmpty() const { return tileGroups_.empty(); }
  static void removePlaylistTile(TileGroupDataModel& group);
  // Appends the "View more" entry when the service sent fewer tiles than it holds.
  static void addViewMoreTileIfNeeded(TileGroupDataModel& group, unsigned long tilesSentByService);
  void updateVideoCellExpandedStateForIndexPath(VideoTileCell& cell, const ui::IndexPath& indexPath);
  void updateExpandedVideoCellsIndexPathsForIndexPathExpanded(const ui::IndexPath& indexPath, bool expanded);

  // CustomGridViewDataSource.
  std::optional<long> numberOfSectionsInGridView(CustomGridView&) override;
  long numberOfItemsInSectionInGridView(long section, CustomGridView&) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemInGridViewWithinCollectionViewAtIndexPath(
      CustomGridView& gridView, ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
  bool respondsToCellForItemWithDequeueIndexPath() const override { return true; }
  std::shared_ptr<ui::CollectionViewCell> cellForItemInGridViewWithinCollectionViewAtIndexPathDequeueIndexPath(
      CustomGridView&, ui::CollectionView& collectionView, const ui::IndexPath& indexPath,
      const ui::IndexPath& dequeueIndexPath) override;
  bool respondsToSectionHeaders() const override { return true; }
  std::shared_ptr<ui::CollectionReusableView> sectionHeaderInGridViewWithinCollectionViewAtDequeueIndexPath(
      long section, CustomGridView&, ui::CollectionView& collectionView, const ui::IndexPath& dequeueIndexPath) override;
  double sectionHeaderHeightInGridView(long section, CustomGridView&) override;

 private:
  long sectionOfModule(const std::string& moduleId) const;

  long cellScreenType_;
  std::vector<std::shared_ptr<TileGroupDataModel>> tileGroups_;
  // Per section: how many tiles the service has sent for the group so far.
  std::vector<unsigned long> tilesSent_;
  std::map<long, std::shared_ptr<CustomTrayViewRowCellIdentifier>> cellIdentifiersMap_;
  std::vector<ui::IndexPath> expandedVideoCellsIndexPaths_;
};
