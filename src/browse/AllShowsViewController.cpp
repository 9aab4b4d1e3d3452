/*
 * Every appearance, and every activation while on screen, asks the main model for the tab's
 * layout. The model answers through layoutDataReady, which requests each module listed, and
 * onAllModuleComponentsReady then gives the components to the grid's data source and reloads the
 * grid. A tap goes from grid index to tile model, then to the action manager and to tracking. The
 * model is made by the factory and the grid by viewDidLoad, so both must have run before an
 * appearance or a reply.
 */
#include "browse/AllShowsViewController.h"

#include "analytics/TrackingManager.h"
#include "browse/TileCell.h"
#include "browse/BrowseNotifications.h"
#include "browse/ShowTileCell.h"
#include "config/AppSettings.h"
#include "config/PageLayoutModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/AppDelegate.h"

using namespace ui;

// The delegate link needs a shared pointer to the screen, which does not exist until the object is
// built, so it is set here and not in a constructor. A screen made without this factory has a null
// model, which viewWillAppear would dereference.
std::shared_ptr<AllShowsViewController> AllShowsViewController::initWithMenuModelType(const std::string& menuModelType) {
  auto screen = std::make_shared<AllShowsViewController>();
  screen->menuModelType_ = menuModelType;
  screen->mainModel_ = MainModel::init();
  screen->mainModel_->setMainModelDelegate(std::static_pointer_cast<MainModelDelegate>(screen));
  return screen;
}

// Covers a screen destroyed while still observing, with no viewWillDisappear before it.
AllShowsViewController::~AllShowsViewController() {
  if (observing_) platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

void AllShowsViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<AllShowsViewController>(shared_from_this());
  gridViewLayoutMaker_ = std::make_shared<TileGridLayoutMaker_A>();
  // The last two arguments are empty because this grid has no slide show; taps come back through
  // the grid view delegate, this screen.
  mainView_ = TileGridView::initWithGridViewDelegateLayoutMakerGridCellClassCellIdentifierCellScreenTypeSlidesShowDataSourceSlideShowDelegate(
      std::static_pointer_cast<CustomGridViewDelegate>(self), gridViewLayoutMaker_, reusableViewClass<ShowTileCell>(),
      "ShowCell", CellScreenTypeShowTileGrid, nullptr, {});
  view()->addSubview(mainView_);
  mainView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
  mainView_->setFrame(view()->bounds());
  tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
}

void AllShowsViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Asked for ahead of the observing_ check, so a repeated appearance still reloads but never
  // registers a second observer.
  mainModel_->getLayoutData(menuModelType_);
  mainView_->resetGridViewContentOffset();
  if (observing_) return;
  observing_ = true;
  // The stored block holds the screen weakly; a strong reference would keep it alive for as long
  // as it is registered, and the destructor could not do its removal.
  std::weak_ptr<AllShowsViewController> weak = std::static_pointer_cast<AllShowsViewController>(shared_from_this());
  platform::NotificationCenter::defaultCenter()->addObserver(this, kAppDidBecomeActive, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->onAppDidBecomeActive();
  });
}

void AllShowsViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  trackAllShowsPageStart();
}

// Clearing the flag lets the next appearance register again; until then an activation does not
// reload this screen.
void AllShowsViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  if (!observing_) return;
  observing_ = false;
  platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Unlike an appearance, this does not itself reset the scroll offset.
void AllShowsViewController::onAppDidBecomeActive() { mainModel_->getLayoutData(menuModelType_); }

void AllShowsViewController::layoutDataReady(const platform::Value& modules) {
  // A layout that names nothing this grid shows asks for no module, so no round would ever complete: the
  // page is loaded as it is, empty (the grid's no-content message), and as the first screen it ends
  // start-up now rather than leaving the splash up until the container gives up waiting.
  if (!modules.is_array() || modules.empty()) {
    onAllModuleComponentsReady(platform::Value::array());
    return;
  }
  for (const auto& module : modules) {
    // A module whose id is missing or not a string, such as the number 7, is still requested, with
    // an empty optional.
    std::optional<std::string> id;
    if (const platform::Value* v = platform::find(module, "id"); v && v->is_string()) id = v->get<std::string>();
    std::optional<std::string> header;
    // Only profile lists carry the user's authorization header; other module types go without one.
    if (platform::stringOr(module, "type") == ModuleType::kProfileList) header = AppSettings::jwtAuthorizationHeader();
    // No size: the service decides how long the first page is; this screen never pages.
    mainModel_->getModuleDataForIdAuthorizationHeader(id, header);
  }
}

// Runs for every completed round, not just the first, so the notification is posted again after
// each reload.
void AllShowsViewController::onAllModuleComponentsReady(const platform::Value& components) {
  platform::NotificationCenter::defaultCenter()->post(kInitialLoadComplete);
  mainView_->gridViewDataSource()->updateTilesWithModuleComponents(components);
  mainView_->reloadGridViewData();
}

// The item is used as a flat index and the section is ignored. An index without a tile, or a tile
// of another type, does nothing and is not tracked.
void AllShowsViewController::gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long) {
  auto tile = mainView_->gridViewDataSource()->tileDataModelAtIndex(item);
  if (!tile || (tile->type() != TileTypeShow && tile->type() != TileTypeCollection)) return;
  if (!tileCellActionManager_) {
    tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
  }
  tileCellActionManager_->handleTileTap(tile);
  trackShowSelectedWithTileData(tile);
}

void AllShowsViewController::trackAllShowsPageStart() {
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "allshows"}});
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}

// Group position 0, tile position 3 and title "Pip" give "showlist:0_3:Pip"; a tile without show
// data ends at the colon, "showlist:0_3:".
void AllShowsViewController::trackShowSelectedWithTileData(const std::shared_ptr<TileDataModel>& tile) {
  std::string title = tile->showDataModel() ? tile->showDataModel()->trackTitle() : std::string();
  std::string linkName = "showlist:" + std::to_string(tile->tileGroupPosition()) + "_" +
                         std::to_string(tile->tilePosition()) + ":" + title;
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "allshows"}, {"subpagetype", "show detail"}});
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", linkName, trackable);
}
