/*
 * Turns a module reply into sections of tiles and feeds them to a grid view as cells, headers and
 * heights. A rebuild fills the list of groups and, at the same indexes, the number of tiles the
 * service sent for each, so a change to one list needs the matching change to the other. A further
 * page comes in through two calls with the same component, replace first and append second; the
 * sent count grows in the second. Cells and headers are then looked up by section and index, and a
 * video cell's fold button writes its place back through a callback.
 */
#include "browse/GridViewGroupedBySectionDataSource.h"

#include "browse/GroupedGridHeaderView.h"
#include "browse/TileGroupComponents.h"
#include "browse/VideoTileCell.h"
#include "config/PageLayoutModel.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "shell/ZelvorColors.h"

#include <algorithm>

using namespace ui;

namespace {

// The rebuild passes the group's running number as position. The two page steps pass 0, since they
// read only the module id and the tiles of the parsed page.
std::shared_ptr<TileGroupDataModel> groupOf(const platform::Value& component, long position) {
  return TileGroupComponents::groupOf(component, position, "GridViewGroupedBySectionDataSource");
}

constexpr double kHeaderFadeDuration = 0.5;

}  // namespace

// Filled on first use and then kept, so the returned reference stays good for as long as the data
// source lives.
const std::map<long, std::shared_ptr<CustomTrayViewRowCellIdentifier>>& GridViewGroupedBySectionDataSource::cellIdentifiersMap() {
  if (cellIdentifiersMap_.empty()) cellIdentifiersMap_ = TileGroupComponents::cellIdentifiers();
  return cellIdentifiersMap_;
}

// Drops the count that the removal returns; the callers that must know how many tiles were sent
// call the helper directly.
void GridViewGroupedBySectionDataSource::removePlaylistTile(TileGroupDataModel& group) {
  TileGroupComponents::removePlaylistTiles(group);
}

// The count must be the tiles sent, not the length of the list. With 12 sent of 12 and two
// playlist tiles dropped, the list holds 10, and comparing that with the total would offer a page
// that does not exist.
void GridViewGroupedBySectionDataSource::addViewMoreTileIfNeeded(TileGroupDataModel& group, unsigned long tilesSentByService) {
  if (tilesSentByService < group.tilesTotal()) group.tiles()->push_back(nullptr);
}

void GridViewGroupedBySectionDataSource::updateTileGroupsWithModuleComponents(const platform::Value& components) {
  std::vector<std::shared_ptr<TileGroupDataModel>> groups;
  std::vector<unsigned long> sent;
  // Counts kept groups only, from 1: a component that is skipped below uses up no number.
  long position = 1;
  if (components.is_array()) {
    for (const auto& component : components) {
      if (platform::stringOr(component, "type") != ModuleType::kTilegroup) continue;
      auto group = groupOf(component, position);
      if (!group || group->tiles()->empty()) continue;
      // The count covers the playlist tiles just removed. The removal comes before the "View more"
      // entry is added, so that the null ends the list.
      unsigned long count = TileGroupComponents::removePlaylistTiles(*group);
      addViewMoreTileIfNeeded(*group, count);
      groups.push_back(group);
      sent.push_back(count);
      ++position;
    }
  }
  // Both lists are built aside and swapped in together, which keeps their indexes in step. Input
  // that is not an array leaves both empty and so clears the grid.
  tileGroups_ = std::move(groups);
  tilesSent_ = std::move(sent);
  // Places no longer name the same tiles.
  expandedVideoCellsIndexPaths_.clear();
}

// The first group with the id wins; -1 means that no section shows the module.
long GridViewGroupedBySectionDataSource::sectionOfModule(const std::string& moduleId) const {
  for (size_t s = 0; s < tileGroups_.size(); ++s) {
    if (tileGroups_[s]->moduleId() == moduleId) return static_cast<long>(s);
  }
  return -1;
}

// Leaves the sent count as it is, because the append step adds the whole page, this tile included.
// When the page has nothing to show or no section, it returns without calling done.
void GridViewGroupedBySectionDataSource::replaceLastTileOnReplaceFinished(const platform::Value& component,
                                                                          const std::function<void(long)>& done) {
  auto page = groupOf(component, 0);
  if (!page || page->tiles()->empty()) return;
  removePlaylistTile(*page);
  long section = sectionOfModule(page->moduleId());
  if (section < 0 || page->tiles()->empty()) return;
  // A reference to the group's own list, so the change shows at once to anyone holding the group.
  auto& tiles = *tileGroups_[static_cast<size_t>(section)]->tiles();
  // Only the "View more" entry gives up its place; a page for a group without one adds its tile instead.
  if (!tiles.empty() && !tiles.back()) tiles.pop_back();
  tiles.push_back(page->tiles()->front());
  if (done) done(section);
}

// Worked example: 10 of 25 tiles were sent and a page of 10 arrives. The sent count becomes 20,
// the 9 tiles after the first are taken, and a new null entry makes 10 entries to append.
void GridViewGroupedBySectionDataSource::appendTilesWithComponentToTileGroupOnAppendFinished(
    const platform::Value& component, const std::function<void(long, long)>& done) {
  auto page = groupOf(component, 0);
  if (!page || page->tiles()->empty()) return;
  unsigned long count = TileGroupComponents::removePlaylistTiles(*page);
  long section = sectionOfModule(page->moduleId());
  if (section < 0 || page->tiles()->empty()) return;
  // Skips the tile that the replace step has already placed. Stepping past begin() is valid
  // because an empty list returned just above.
  auto rest = std::make_shared<TileGroupDataModel::Tiles>(page->tiles()->begin() + 1, page->tiles()->end());
  auto& group = *tileGroups_[static_cast<size_t>(section)];
  unsigned long& sent = tilesSent_[static_cast<size_t>(section)];
  sent += count;
  // A temporary group around the same list as rest: the null entry pushed through it lands in
  // rest, and so is both inserted and counted below. The total is that of the section's group, not
  // of the page.
  TileGroupDataModel appended;
  appended.setTiles(rest);
  appended.setTilesTotal(group.tilesTotal());
  addViewMoreTileIfNeeded(appended, sent);
  group.tiles()->insert(group.tiles()->end(), rest->begin(), rest->end());
  // The number includes a new "View more" entry, since the grid has to insert an item for it too.
  if (done) done(section, static_cast<long>(rest->size()));
}

unsigned long GridViewGroupedBySectionDataSource::tilesReceivedInSection(long section) const {
  if (section < 0 || section >= static_cast<long>(tilesSent_.size())) return 0;
  return tilesSent_[static_cast<size_t>(section)];
}

std::shared_ptr<TileGroupDataModel> GridViewGroupedBySectionDataSource::tileGroupDataModelForSection(long section) const {
  if (section < 0 || section >= static_cast<long>(tileGroups_.size())) return nullptr;
  return tileGroups_[static_cast<size_t>(section)];
}

// A null result does not tell "View more" from a bad index; a caller that needs the difference
// must compare the index with the size of the list.
std::shared_ptr<TileDataModel> GridViewGroupedBySectionDataSource::tileDataModelForItemAtIndexInSection(long index,
                                                                                                     long section) const {
  auto group = tileGroupDataModelForSection(section);
  if (!group || index < 0 || index >= static_cast<long>(group->tiles()->size())) return nullptr;
  return (*group->tiles())[static_cast<size_t>(index)];
}

// Folding in removes one matching entry, and does nothing for a place that was not recorded.
void GridViewGroupedBySectionDataSource::updateExpandedVideoCellsIndexPathsForIndexPathExpanded(const IndexPath& indexPath,
                                                                                              bool expanded) {
  if (expanded) {
    expandedVideoCellsIndexPaths_.push_back(indexPath);
    return;
  }
  auto it = std::find(expandedVideoCellsIndexPaths_.begin(), expandedVideoCellsIndexPaths_.end(), indexPath);
  if (it != expandedVideoCellsIndexPaths_.end()) expandedVideoCellsIndexPaths_.erase(it);
}

// Restores without animation, because the cell is only being put on screen and nobody tapped it.
void GridViewGroupedBySectionDataSource::updateVideoCellExpandedStateForIndexPath(VideoTileCell& cell,
                                                                                const IndexPath& indexPath) {
  if (std::find(expandedVideoCellsIndexPaths_.begin(), expandedVideoCellsIndexPaths_.end(), indexPath) !=
      expandedVideoCellsIndexPaths_.end()) {
    cell.setDescriptionExpandedAnimated(true, false);
  }
}

std::optional<long> GridViewGroupedBySectionDataSource::numberOfSectionsInGridView(CustomGridView&) {
  return static_cast<long>(tileGroups_.size());
}

long GridViewGroupedBySectionDataSource::numberOfItemsInSectionInGridView(long section, CustomGridView&) {
  auto group = tileGroupDataModelForSection(section);
  return group ? static_cast<long>(group->tiles()->size()) : 0;
}

std::shared_ptr<CollectionViewCell> GridViewGroupedBySectionDataSource::cellForItemInGridViewWithinCollectionViewAtIndexPath(
    CustomGridView& gridView, CollectionView& collectionView, const IndexPath& indexPath) {
  return cellForItemInGridViewWithinCollectionViewAtIndexPathDequeueIndexPath(gridView, collectionView, indexPath, indexPath);
}

// indexPath picks the tile and is the place remembered for folding; dequeueIndexPath goes to the
// collection view's dequeue call and nowhere else.
std::shared_ptr<CollectionViewCell>
GridViewGroupedBySectionDataSource::cellForItemInGridViewWithinCollectionViewAtIndexPathDequeueIndexPath(
    CustomGridView&, CollectionView& collectionView, const IndexPath& indexPath, const IndexPath& dequeueIndexPath) {
  auto tile = tileDataModelForItemAtIndexInSection(indexPath.item, indexPath.section);
  const auto& map = cellIdentifiersMap();
  auto it = map.find(tile ? tile->type() : static_cast<long>(TileTypeViewMore));
  // A tile type without an entry falls back to TileTypeOther. The table must hold that one, as
  // at() throws when the key is absent.
  std::string identifier = it != map.end() ? it->second->identifier() : map.at(TileTypeOther)->identifier();
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(identifier, dequeueIndexPath);
  auto tileCell = std::dynamic_pointer_cast<TileCell>(cell);
  if (!tileCell) return cell;
  // The empty cell takes no tile.
  tileCell->setTileDataModelCellType(tile && tile->type() != TileTypeNone ? tile : nullptr, cellScreenType_);
  auto video = std::dynamic_pointer_cast<VideoTileCell>(cell);
  // Descriptions can be folded out on these three screens only; elsewhere no callback is set and
  // no state is restored.
  bool foldingScreen = cellScreenType_ == CellScreenTypeShowPage || cellScreenType_ == CellScreenTypeCollectionPage ||
                       cellScreenType_ == CellScreenTypeFavorites;
  if (video && foldingScreen) {
    // The cell keeps the callback, so a weak pointer stops it from keeping the data source alive.
    // weak_from_this needs an object owned by a shared_ptr, as initWithCellScreenType makes it.
    std::weak_ptr<GridViewGroupedBySectionDataSource> weak = weak_from_this();
    // Copied, since the parameter is a reference and the tap comes after this call has returned.
    IndexPath place = indexPath;
    video->setOnDescriptionButtonTappedBlock([weak, place](bool expanded) {
      if (auto self = weak.lock()) self->updateExpandedVideoCellsIndexPathsForIndexPathExpanded(place, expanded);
    });
    updateVideoCellExpandedStateForIndexPath(*video, indexPath);
  }
  return cell;
}

std::shared_ptr<CollectionReusableView> GridViewGroupedBySectionDataSource::sectionHeaderInGridViewWithinCollectionViewAtDequeueIndexPath(
    long section, CustomGridView&, CollectionView& collectionView, const IndexPath& dequeueIndexPath) {
  auto view = collectionView.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(
      kCollectionElementKindSectionHeader, kSectionHeaderIdentifier, dequeueIndexPath);
  auto header = std::dynamic_pointer_cast<GroupedGridHeaderView>(view);
  auto group = tileGroupDataModelForSection(section);
  if (!header || !group) return view;
  std::string title = group->title();
  // The unsigned char parameter matters: toupper is undefined for negative values other than EOF,
  // which bytes above 127 can be in a signed char.
  std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  header->textLabel()->setText(title);
  if (cellScreenType_ == CellScreenTypeEspanolGrid) {
    header->setBackgroundColor(Color::clearColor());
    header->textLabel()->setTextColor(Color::whiteColor());
  } else {
    header->setBackgroundColor(ZelvorColors::defaultBackgroundColor());
    if (auto color = ZelvorColors::gridViewHeaderFontColor()) header->textLabel()->setTextColor(*color);
  }
  const auto& images = group->titleImages();
  if (images && !images->empty() && images->front() && !images->front()->imageURL().empty()) {
    net::UrlRequest request;
    request.url = images->front()->imageURL();
    // The load may finish after the header is gone, so the callback holds it weakly and gives up
    // if it cannot be locked.
    std::weak_ptr<GroupedGridHeaderView> weak = header;
    net::ImageLoader::sharedLoader()->loadImageForOwner(
        header.get(), request,
        [weak](const std::shared_ptr<const platform::Bitmap>& bitmap, const std::optional<platform::HttpUrlResponse>& response) {
          auto self = weak.lock();
          if (!self || !bitmap) return;
          auto imageView = self->imageView();
          // The picture starts transparent, and so fades in, only when the result comes with a
          // response; otherwise its alpha is left alone before the animation to 1.
          if (response) imageView->setAlpha(0);
          imageView->setImage(std::make_shared<Image>(bitmap, Screen::mainScreen()->scale()));
          self->setNeedsLayout();
          View::animateWithDurationAnimations(kHeaderFadeDuration, [weak] {
            if (auto header = weak.lock()) header->imageView()->setAlpha(1);
          });
        },
        [](const platform::Error&) {});  // the header keeps its title only
  }
  return view;
}

// A plain header is 40 high. With a picture, its pixel height is divided by the screen scale and
// 88 is added: 300 pixels at scale 2 give 150 + 48 + 40 = 238. The cast keeps the half point of an
// odd height.
double GridViewGroupedBySectionDataSource::sectionHeaderHeightInGridView(long section, CustomGridView&) {
  auto group = tileGroupDataModelForSection(section);
  if (!group || !group->titleImages() || group->titleImages()->empty() || !group->titleImages()->front()) return 40;
  return static_cast<double>(group->titleImages()->front()->imageheight()) / Screen::mainScreen()->scale() + 48 + 40;
}
