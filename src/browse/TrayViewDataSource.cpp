/*
 * Feeds a tray view with one row per tile group, read from module replies and filtered on the way
 * in. tileGroups_ and tilesReceived_ run in parallel, with the row number as index into both, so a
 * change to one needs its match in the other. They count differently: playlist tiles are missing
 * from the groups but included in the received count, which paging needs. A cell is made by going
 * from row and index to a tile, from its type to an identifier, and then to a dequeued cell that
 * is bound. Expanded descriptions are remembered here by video id, because cells are reused.
 */
#include "browse/TrayViewDataSource.h"

#include "browse/EmptyTileCell.h"
#include "browse/TileGroupComponents.h"
#include "browse/TrayViewRowTitleLabel.h"
#include "browse/VideoTileCell.h"
#include "config/PageLayoutModel.h"
#include "config/ServiceCallDM.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Screen.h"
#include "shell/DeviceUtility.h"

#include <algorithm>
#include <mutex>

namespace {

struct TraySizes {
  double tileWidth = 0;
  double headerHeight = 0;
};

// Empty until sizes() first fills it, and again after the reset hook has run; access is guarded by
// sizesMutex().
std::optional<TraySizes>& sizesSlot() {
  static std::optional<TraySizes> sizes;
  return sizes;
}

std::mutex& sizesMutex() {
  static std::mutex m;
  return m;
}

// Fixed for the life of the process (also across rotations); tests start afresh through the reset hook.
const TraySizes& sizes() {
  // However often sizes() is called, the hook is added once. It takes the same mutex when it runs,
  // so it is registered before the lock below.
  static std::once_flag hook;
  std::call_once(hook, [] {
    platform::Singletons::addResetHook([] {
      std::lock_guard lock(sizesMutex());
      sizesSlot().reset();
    });
  });
  std::lock_guard lock(sizesMutex());
  auto& slot = sizesSlot();
  if (!slot) {
    TraySizes s;
    if (DeviceUtility::isTablet()) {
      s.tileWidth = 308;
      s.headerHeight = 55;
    } else {
      double w = ui::Screen::mainScreen()->bounds().width();
      // Phone sizes scale with the screen from a width of 375: there a tile is 300 wide and the
      // header 55 high, while a width of 414 gives 331.2 and 60.72.
      s.tileWidth = w * 300 / 375;
      s.headerHeight = w * 55 / 375;
    }
    slot = s;
  }
  // The reference outlives the lock and is good until a reset, so callers read a field at once and
  // do not store it.
  return *slot;
}

constexpr double kAspect = 1.7777777777777777;

// A module without a type, or with one that is not a string, is no row. The string test has to
// come before get_ref, which needs a string.
bool isRowModule(const platform::Value& component) {
  const platform::Value* type = platform::find(component, "type");
  return type && type->is_string() &&
         (type->get_ref<const std::string&>() == ModuleType::kTilegroup ||
          type->get_ref<const std::string&>() == ModuleType::kProfileList);
}

std::shared_ptr<TileGroupDataModel> groupOf(const platform::Value& component, long position) {
  return TileGroupComponents::groupOf(component, position, "TrayViewDataSource");
}

}  // namespace

double TrayViewDataSource::tileCellWidth() { return sizes().tileWidth; }
double TrayViewDataSource::headerHeight() { return sizes().headerHeight; }
// Keeps tiles at 16:9: a tablet's 308 gives 173.25, and a phone tile of 300 gives 168.75.
double TrayViewDataSource::rowHeight() { return sizes().tileWidth / kAspect; }

const std::map<long, std::shared_ptr<CustomTrayViewRowCellIdentifier>>& TrayViewDataSource::cellIdentifiersMap() {
  // An empty map means not built yet, so it is filled at the first request and reused afterwards.
  if (cellIdentifiersMap_.empty()) cellIdentifiersMap_ = TileGroupComponents::cellIdentifiers();
  return cellIdentifiersMap_;
}

std::shared_ptr<CustomTrayViewRowCellIdentifier> TrayViewDataSource::cellIdentifierTileModel(const TileDataModel& tile) {
  const auto& map = cellIdentifiersMap();
  auto it = map.find(tile.type());
  return it == map.end() ? nullptr : it->second;
}

void TrayViewDataSource::removePlaylistTile(TileGroupDataModel& group) { TileGroupComponents::removePlaylistTiles(group); }

// Replaces all rows; a reply that is not an array leaves none. Positions count kept groups from 1,
// so with a skipped module between two rows they are still 1 and 2, and position minus 1 is the
// row. Emptiness is tested before playlist tiles are dropped, so a group of nothing but playlists
// stays as an empty row.
void TrayViewDataSource::updateTileGroupsWithModuleComponents(const platform::Value& components) {
  std::vector<std::shared_ptr<TileGroupDataModel>> groups;
  std::vector<unsigned long> received;
  long position = 1;
  if (components.is_array()) {
    for (const auto& component : components) {
      if (!isRowModule(component)) continue;
      auto group = groupOf(component, position);
      if (!group || group->tiles()->empty()) continue;
      received.push_back(TileGroupComponents::removePlaylistTiles(*group));
      groups.push_back(group);
      ++position;
    }
  }
  tileGroups_ = std::move(groups);
  tilesReceived_ = std::move(received);
}

void TrayViewDataSource::updateTileGroups(const std::vector<std::shared_ptr<TileGroupDataModel>>& groups) {
  tileGroups_ = groups;
  tilesReceived_.clear();
  // Counts the tiles the groups hold now. A null group adds 0 instead of being skipped, which
  // keeps the two vectors aligned.
  for (const auto& group : groups) tilesReceived_.push_back(group && group->tiles() ? group->tiles()->size() : 0);
}

unsigned long TrayViewDataSource::tilesReceivedInRow(long row) const {
  if (row < 0 || row >= static_cast<long>(tilesReceived_.size())) return 0;
  return tilesReceived_[static_cast<size_t>(row)];
}

// Adds a further page to the first group with the same module id; a page that is unreadable, empty
// or matches no group is dropped without a callback. Position 0 is only a placeholder, as the
// page's group is discarded after its tiles are copied over.
void TrayViewDataSource::appendTilesWithComponentToTileGroupOnAppendFinished(
    const platform::Value& component, const std::function<void(long row)>& onAppendFinished) {
  auto page = groupOf(component, 0);
  if (!page || page->tiles()->empty()) return;
  unsigned long sent = TileGroupComponents::removePlaylistTiles(*page);
  for (size_t i = 0; i < tileGroups_.size(); ++i) {
    const auto& group = tileGroups_[i];
    if (group->moduleId() != page->moduleId()) continue;
    // Counts playlist tiles too: a row that received 20 and gets a page of 20 stands at 40, even
    // if 3 of them were dropped.
    if (i < tilesReceived_.size()) tilesReceived_[i] += sent;
    group->tiles()->insert(group->tiles()->end(), page->tiles()->begin(), page->tiles()->end());
    // Positions start at 1 and rows at 0, so position 3 reports row 2. Groups handed to
    // updateTileGroups need positions that follow this rule.
    if (onAppendFinished) onAppendFinished(group->tileGroupPosition() - 1);
    return;
  }
}

// The range is checked while row is still signed; a negative one cast to size_t would become a
// huge index.
std::shared_ptr<TileGroupDataModel> TrayViewDataSource::tileGroupDataModelForRow(long row) const {
  if (row < 0 || row >= static_cast<long>(tileGroups_.size())) return nullptr;
  return tileGroups_[static_cast<size_t>(row)];
}

std::shared_ptr<TileDataModel> TrayViewDataSource::tileDataModelForRowAtIndex(long row, long index) const {
  auto group = tileGroupDataModelForRow(row);
  if (!group || index < 0 || index >= static_cast<long>(group->tiles()->size())) return nullptr;
  return (*group->tiles())[static_cast<size_t>(index)];
}

// Keeps each id at most once, so a single erase is enough to collapse it. Empty ids are ignored,
// since tiles without video data would all share that one.
void TrayViewDataSource::updateExpandedVideoCellWithIdExpanded(const std::string& videoId, bool expanded) {
  if (videoId.empty()) return;
  auto it = std::find(expandedVideoCellsIds_.begin(), expandedVideoCellsIds_.end(), videoId);
  if (expanded && it == expandedVideoCellsIds_.end()) expandedVideoCellsIds_.push_back(videoId);
  if (!expanded && it != expandedVideoCellsIds_.end()) expandedVideoCellsIds_.erase(it);
}

// Only ever expands, and without animation; for an id not in the list the cell stays as binding
// left it.
void TrayViewDataSource::updateVideoCellExpandedStateWithVideoId(VideoTileCell& cell, const std::string& videoId) {
  if (videoId.empty()) return;
  if (std::find(expandedVideoCellsIds_.begin(), expandedVideoCellsIds_.end(), videoId) != expandedVideoCellsIds_.end()) {
    cell.setDescriptionExpandedAnimated(true, false);
  }
}

long TrayViewDataSource::numberOfRowsInTrayView(CustomTrayView&) { return static_cast<long>(tileGroups_.size()); }

long TrayViewDataSource::numberOfItemsInRowInTrayView(long row, CustomTrayView&) {
  auto group = tileGroupDataModelForRow(row);
  return group ? static_cast<long>(group->tiles()->size()) : 0;
}

double TrayViewDataSource::heightForRowInTrayView(long, CustomTrayView&) { return rowHeight(); }

double TrayViewDataSource::widthForItemInRowAtIndexInTrayView(long, long, CustomTrayView&) { return tileCellWidth(); }

// The list is the same for every row. Types that share an identifier are listed once, so the 11
// types give 7 entries.
std::vector<std::shared_ptr<CustomTrayViewRowCellIdentifier>> TrayViewDataSource::cellIdentifiersForRowInTrayView(
    long, CustomTrayView&) {
  std::vector<std::shared_ptr<CustomTrayViewRowCellIdentifier>> out;
  for (const auto& entry : cellIdentifiersMap()) {
    const auto& pair = entry.second;
    if (std::none_of(out.begin(), out.end(), [&](auto& p) { return p->identifier() == pair->identifier(); }))
      out.push_back(pair);
  }
  return out;
}

// Returns null when the position has no tile, its type has no cell or the dequeue gives none. A
// cell that is not a TileCell gets just its background colour.
std::shared_ptr<ui::CollectionViewCell> TrayViewDataSource::cellForItemInTrayViewForRowAtIndex(CustomTrayView& trayView,
                                                                                              long row, long index) {
  auto tile = tileDataModelForRowAtIndex(row, index);
  auto group = tileGroupDataModelForRow(row);
  auto pair = tile ? cellIdentifierTileModel(*tile) : nullptr;
  if (!pair) return nullptr;
  auto cell = trayView.dequeueReusableCellWithReuseIdentifierForRowAtIndex(*pair, row, index);
  if (!cell) return nullptr;
  cell->setBackgroundColor(group ? group->tileGroupTitleBackgroundColor() : std::nullopt);
  auto tileCell = std::dynamic_pointer_cast<TileCell>(cell);
  if (!tileCell) return cell;
  // The view-more tile is bound without a tile.
  tileCell->setTileDataModelCellType(tile->type() == TileTypeViewMore ? nullptr : tile, cellScreenType_);
  bool listScreen = cellScreenType_ == CellScreenTypeShowPage || cellScreenType_ == CellScreenTypeCollectionPage ||
                    cellScreenType_ == CellScreenTypeFavorites;
  auto video = std::dynamic_pointer_cast<VideoTileCell>(cell);
  if (listScreen && video) {
    // Set to true or false at each binding, because a reused cell may still carry the value from
    // another position.
    video->setShouldAddProgressViewLeadingOffset(index == 0 && ServiceCallDM::getBrand() == 2 &&
                                                 cellScreenType_ == CellScreenTypeFavorites);
    std::string videoId = tile->videoData() ? tile->videoData()->videoId() : "";
    // The cell keeps this block, so it holds the data source weakly, and it copies the id so that
    // a tap refers to the video bound here.
    std::weak_ptr<TrayViewDataSource> weak = weak_from_this();
    video->setOnDescriptionButtonTappedBlock([weak, videoId](bool expanded) {
      if (auto self = weak.lock()) self->updateExpandedVideoCellWithIdExpanded(videoId, expanded);
    });
    updateVideoCellExpandedStateWithVideoId(*video, videoId);
  }
  return cell;
}

std::shared_ptr<ui::Label> TrayViewDataSource::titleLabelForRowInTrayView(long row, CustomTrayView&) {
  auto group = tileGroupDataModelForRow(row);
  // A row without a group still gets a label, with no text or colours.
  if (!group) return TrayViewRowTitleLabel::initWithTextTextColorBackgroundColor(std::nullopt, std::nullopt, std::nullopt);
  return TrayViewRowTitleLabel::initWithTextTextColorBackgroundColor(group->title(), group->tileGroupTitleFontColor(),
                                                                     group->tileGroupTitleBackgroundColor());
}

std::optional<double> TrayViewDataSource::headerHeightForRowInTrayView(long, CustomTrayView&) { return headerHeight(); }

std::optional<bool> TrayViewDataSource::shouldDisplayEmptyCellIfNecessaryInTrayView(CustomTrayView&) {
  return cellScreenType_ == CellScreenTypeFavorites;
}

// Shown in place of a row's tiles, hence item 0. The at() lookup relies on
// TileGroupComponents::cellIdentifiers having an entry for TileTypeNone, and the cell takes no
// touches as it is just a message.
std::shared_ptr<ui::CollectionViewCell> TrayViewDataSource::emptyCellInTrayViewForRow(CustomTrayView& trayView, long row) {
  auto pair = cellIdentifiersMap().at(TileTypeNone);
  auto cell = std::dynamic_pointer_cast<EmptyTileCell>(trayView.dequeueReusableCellWithReuseIdentifierForRowAtIndex(*pair, row, 0));
  if (!cell) return nullptr;
  auto group = tileGroupDataModelForRow(row);
  cell->setBackgroundColor(group ? group->tileGroupTitleBackgroundColor() : std::nullopt);
  cell->messageLabel()->setText(group ? group->tileGroupDescription() : "");
  cell->setUserInteractionEnabled(false);
  return cell;
}

std::optional<std::string> TrayViewDataSource::identifierForRowInTrayView(long row, CustomTrayView&) {
  auto group = tileGroupDataModelForRow(row);
  // An empty module id counts as none, so rows without an id do not all share the empty string as
  // their identifier.
  if (!group || group->moduleId().empty()) return std::nullopt;
  return group->moduleId();
}
