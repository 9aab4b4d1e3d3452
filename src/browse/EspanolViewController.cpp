/*
 * Runs a grid screen whose content comes from a model in two steps: the layout names the modules,
 * each is requested, and the finished components fill the grid's data source before it reloads. A
 * tap either opens a tile or asks the model for the group's next page, which comes back through
 * appendTilesToList. Views exist from viewDidLoad on, and each appearance starts the loading
 * again. Taps and page starts are reported to tracking.
 */
#include "browse/EspanolViewController.h"

#include "analytics/TrackingManager.h"
#include "browse/TileCell.h"
#include "browse/TileTracking.h"

using namespace ui;

std::shared_ptr<EspanolViewController> EspanolViewController::initWithMenuModelType(const std::string& menuModelType) {
  // The model needs a shared pointer to the screen as its delegate, which can be had only once
  // make_shared has returned; hence a factory and not the constructor.
  auto screen = std::make_shared<EspanolViewController>();
  screen->menuModelType_ = menuModelType;
  screen->espanolModel_ = EspanolModel::init();
  screen->espanolModel_->setEspanolModelDelegate(std::static_pointer_cast<EspanolModelDelegate>(screen));
  return screen;
}

void EspanolViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<EspanolViewController>(shared_from_this());
  gridViewLayoutMaker_ = std::make_shared<TileGridLayoutMaker_GroupedBySections>();
  gridView_ = TileGridView::initGroupedBySectionWithGridViewDelegateLayoutMakerSlideShowDataSourceSlideShowDelegateCellScreenType(
      std::static_pointer_cast<CustomGridViewDelegate>(self), gridViewLayoutMaker_, nullptr, {}, CellScreenTypeEspanolGrid);
  view()->addSubview(gridView_);
  gridView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
  gridView_->setFrame(view()->bounds());
  tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
}

void EspanolViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // The tiles already there are refreshed and scrolled back first; the new layout arrives later
  // through layoutDataReady.
  gridView_->updateGridViewData();
  gridView_->resetGridViewContentOffset();
  espanolModel_->getLayoutData(menuModelType_);
}

void EspanolViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  trackPageStart();
}

void EspanolViewController::layoutDataReady(const platform::Value& modules) {
  // Anything but an array is dropped, and the grid keeps what it shows.
  if (!modules.is_array()) return;
  for (const auto& module : modules) espanolModel_->getModuleDataForId(module);
}

void EspanolViewController::onAllModuleComponentReady(const platform::Value& components) {
  // The source is filled before the reload, which would otherwise show the old groups.
  gridView_->groupedGridViewDataSource()->updateTileGroupsWithModuleComponents(components);
  gridView_->reloadGridViewData();
}

void EspanolViewController::appendTilesToList(const platform::Value& page) {
  // The callbacks hold the grid weakly: one that runs after the grid is gone does nothing, and the
  // data source does not keep its own view alive.
  std::weak_ptr<TileGridView> weak = gridView_;
  auto source = gridView_->groupedGridViewDataSource();
  // The replacement is started before the append, so that the last tile meant here is the one from
  // before this page.
  source->replaceLastTileOnReplaceFinished(page, [weak](long section) {
    if (auto view = weak.lock()) view->reloadMoreCellAtSection(section);
  });
  source->appendTilesWithComponentToTileGroupOnAppendFinished(page, [weak](long section, long count) {
    if (auto view = weak.lock()) view->addNumberOfItemsInSection(count, section);
  });
}

// A place that yields a tile is a normal tap. A place without one, but within the group's count,
// is taken as the request for more.
void EspanolViewController::gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long section) {
  auto source = gridView_->groupedGridViewDataSource();
  if (auto tile = source->tileDataModelForItemAtIndexInSection(item, section)) {
    if (!tileCellActionManager_) {
      tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
    }
    tileCellActionManager_->handleTileTap(tile);
    trackTileSelected(tile);
    return;
  }
  auto group = source->tileGroupDataModelForSection(section);
  // Guards against a section without a group and a place outside its list, for which no page is
  // asked.
  if (!group || item < 0 || item >= static_cast<long>(group->tiles()->size())) return;
  // After the last tile the service sent, which is past the tapped place when playlist tiles were dropped.
  espanolModel_->getNextTileGroupPageForModuleIdWithStart(group->moduleId(),
                                                          static_cast<long>(source->tilesReceivedInSection(section)));
}

std::shared_ptr<Trackable> EspanolViewController::trackableWithCommonValues() {
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "espanol"}});
  return trackable;
}

void EspanolViewController::trackPageStart() {
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackableWithCommonValues());
}

void EspanolViewController::trackTileSelected(const std::shared_ptr<TileDataModel>& tile) {
  if (!tile) return;
  auto name = TileTracking::trackedNameOfTile(*tile, /*withLinks=*/false);
  // A tile without a name to report is not tracked.
  if (!name) return;
  auto trackable = trackableWithCommonValues();
  trackVideoShowDataTrackable(tile, trackable);
  // A tile at position 5 of group 2 gives "showlist:2_5:" and then its name; the positions are the
  // model's own, with nothing added.
  std::string linkName = "showlist:" + std::to_string(tile->tileGroupPosition()) + "_" +
                         std::to_string(tile->tilePosition()) + ":" + *name;
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", linkName, trackable);
}

// Fills in what the tile has and leaves out the rest: position 0 counts as not set, the image is
// the first one, and the show fields need video data. The trackable passed in is changed in place.
void EspanolViewController::trackVideoShowDataTrackable(const std::shared_ptr<TileDataModel>& tile,
                                                        const std::shared_ptr<Trackable>& trackable) {
  if (!tile || !trackable || !trackable->contextData.is_object()) return;
  if (tile->tilePosition() != 0) trackable->addContextForKeyValue("positionNumber", std::to_string(tile->tilePosition()));
  if (tile->images() && !tile->images()->empty() && tile->images()->front())
    trackable->addContextForKeyValue("imageUrl", tile->images()->front()->imageURL());
  if (!tile->tileGroupType().empty()) trackable->addContextForKeyValue("startSource", tile->tileGroupType());
  const auto& video = tile->videoData();
  if (!video) return;
  trackable->addContextForKeyValue("videoId", video->videoId());
  trackable->addContextForKeyValue("showTitle", video->videoShowTitle());
  trackable->addContextForKeyValue("showPrefix", video->showPrefix());
  trackable->addContextForKeyValue("seasonNumber", video->seasonNumber());
  trackable->addContextForKeyValue("episodeNumber", video->episodeNumber());
}
