/*
 * Fills a grid with games and hands the chosen one to the tile tap handler. Each appearance asks
 * the games model for the layout; the layout reply makes the screen ask for every module in it,
 * and the model then ends the round with a callback that stops the spinner and shows either tiles
 * or a message. A game id set beforehand takes a second path through its own model and ends in the
 * same tap handler. The callbacks use the views without checking them, so viewDidLoad must have
 * run before the first request.
 */
#include "games/GamesListViewController.h"

#include "analytics/TrackingManager.h"
#include "browse/TileTracking.h"
#include "games/GameTileCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"
#include "shell/ZelvorColors.h"
#include "signin/SignInNotifications.h"

using namespace ui;

std::shared_ptr<GamesListViewController> GamesListViewController::initWithMenuModelType(const std::string& menuModelType) {
  auto screen = std::make_shared<GamesListViewController>();
  screen->menuModelType_ = menuModelType;
  screen->gamesModel_ = GamesModel::init();
  // The model keeps its delegate weakly, so screen and model do not hold each other alive. This is
  // done here and not in a constructor because it needs the finished shared pointer.
  screen->gamesModel_->setGameModelDelegate(std::static_pointer_cast<GameModelDelegate>(screen));
  return screen;
}

// Covers a screen that goes away without viewWillDisappear: the observers are registered under its
// raw address and must not outlive it.
GamesListViewController::~GamesListViewController() { stopObserving(); }

void GamesListViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<GamesListViewController>(shared_from_this());
  gridViewLayoutMaker_ = std::make_shared<TileGridLayoutMaker_G>();
  mainView_ = TileGridView::initWithGridViewDelegateLayoutMakerGridCellClassCellIdentifierCellScreenTypeSlidesShowDataSourceSlideShowDelegate(
      std::static_pointer_cast<CustomGridViewDelegate>(self), gridViewLayoutMaker_, reusableViewClass<GameTileCell>(),
      "GameTileCell", CellScreenTypeGamesGrid, nullptr, {});
  view()->addSubview(mainView_);
  mainView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
  mainView_->setFrame(view()->bounds());
  tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
  loadingIndicator_ = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorViewStyle::WhiteLarge);
  loadingIndicator_->setColor(ZelvorColors::defaultBrandColor().value_or(Color::grayColor()));
  Size spin = loadingIndicator_->intrinsicContentSize();
  Rect b = view()->bounds();
  // Centred by halving the space left over: a 40 wide spinner in a 400 wide view starts at (400 -
  // 40) / 2 = 180. The four flexible margins keep it centred when the view is resized.
  loadingIndicator_->setFrame(Rect((b.width() - spin.width) / 2, (b.height() - spin.height) / 2, spin.width, spin.height));
  loadingIndicator_->setAutoresizingMask(ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin |
                                         ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleBottomMargin);
  // Added after the grid, so that it is drawn above it.
  view()->addSubview(loadingIndicator_);
}

void GamesListViewController::requestGames() {
  // A tab that shows no game yet would stay blank until the replies come (or time out): it shows it is loading.
  if (mainView_ && mainView_->isGridViewEmpty()) loadingIndicator_->startAnimating();
  gamesModel_->getLayoutData(menuModelType_);
}

void GamesListViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  requestGames();
  mainView_->resetGridViewContentOffset();
  // A second appearance without a disappearance between them would register the observers twice,
  // and each notification would then be handled twice. The request above is made in either case.
  if (observing_) return;
  observing_ = true;
  auto center = platform::NotificationCenter::defaultCenter();
  // The notification centre keeps these blocks. A strong pointer in them would keep the screen
  // alive, and its destructor could not run.
  std::weak_ptr<GamesListViewController> weak = std::static_pointer_cast<GamesListViewController>(shared_from_this());
  auto refresh = [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->mainView_->updateGridViewData();
  };
  center->addObserver(this, kDistributorSet, nullptr, refresh);
  center->addObserver(this, kAdobePassLoggedOut, nullptr, refresh);
  // Coming back to the application asks for a new layout, while the two sign-in notifications
  // above only update the tiles already there.
  center->addObserver(this, kAppDidBecomeActive, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->requestGames();
  });
}

void GamesListViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  trackPageStart();
  if (gameId_) {
    if (!deepLinkModel_) {
      deepLinkModel_ = DeepLinkGameModel::init();
      deepLinkModel_->setDelegate(std::static_pointer_cast<DeepLinkGameModelDelegate>(
          std::static_pointer_cast<GamesListViewController>(shared_from_this())));
    }
    // The id is dropped once it is asked for, so returning to the tab does not launch the game
    // again. The model stays for a later id.
    deepLinkModel_->getGameData(*gameId_);
    gameId_.reset();
  }
}

void GamesListViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  stopObserving();
}

// Called on disappearance and again by the destructor; the flag makes the second call do nothing.
void GamesListViewController::stopObserving() {
  if (!observing_) return;
  observing_ = false;
  platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

// A module without a text id is still asked for, with no id. The model waits for as many answers
// as the layout has modules: with one of three skipped, the count would stop at two and the round
// would stay open.
void GamesListViewController::layoutDataReady(const platform::Value& modules) {
  if (!modules.is_array()) return;
  for (const auto& module : modules) {
    std::optional<std::string> id;
    if (const platform::Value* v = platform::find(module, "id"); v && v->is_string()) id = v->get<std::string>();
    gamesModel_->getModuleDataForId(id);
  }
}

// Reached when at least one module holds a game. The data source gets its tiles before the reload,
// which would otherwise show the old ones.
void GamesListViewController::onAllModuleComponentsReady(const platform::Value& modules) {
  loadingIndicator_->stopAnimating();
  mainView_->gridViewDataSource()->updateTilesWithModuleComponents(modules);
  mainView_->reloadGridViewData();
}

std::string GamesListViewController::noGamesMessage() {
  auto name = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandName");
  return (name.is_string() ? name.get<std::string>() : std::string()) +
         " games are on their way.\nBe sure to check back soon!";
}

// Also the end of a round in which every module request failed, since a failed request counts as
// an answer without games.
void GamesListViewController::onNoAvailableGames() {
  loadingIndicator_->stopAnimating();
  mainView_->showNoContentLabelWithMessage(noGamesMessage());
}

void GamesListViewController::onGamesLayoutFailed() {
  // The request's own alert has told what went wrong; games already shown stay, an empty tab says none came.
  loadingIndicator_->stopAnimating();
  if (mainView_->isGridViewEmpty()) mainView_->showNoContentLabelWithMessage(noGamesMessage());
}

// Goes straight to the tap handler and not through the grid's selection method, so a linked game
// sends no tile-selected event.
void GamesListViewController::onLaunchGame() {
  if (deepLinkModel_ && deepLinkModel_->tileData()) tileCellActionManager_->handleTileTap(deepLinkModel_->tileData());
}

void GamesListViewController::gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long) {
  auto tile = mainView_->gridViewDataSource()->tileDataModelAtIndex(item);
  if (!tile) return;
  // The event reports the tap and not a launch: it is sent whatever the handler decides about the
  // tile.
  tileCellActionManager_->handleTileTap(tile);
  trackTileSelected(tile);
}

void GamesListViewController::trackPageStart() {
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "games"}});
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}

// For a title "Star Catch" at position 2 the link is "gamelist:2:star catch". Without a title it
// is "gamelist:2:none", and "gameTitle" is left out of the context.
void GamesListViewController::trackTileSelected(const std::shared_ptr<TileDataModel>& tile) {
  std::string title = tile->gameDataModel() ? TileTracking::lowercased(tile->gameDataModel()->title()) : std::string();
  auto trackable = std::make_shared<Trackable>();
  trackable->addContextForKeyValue("pagetype", "games");
  if (!title.empty()) trackable->addContextForKeyValue("gameTitle", title);
  trackable->addContextForKeyValue("accessLevel", std::to_string(tile->accessLevel()));
  // A game without a title is named "none", never by an empty text.
  std::string linkName = "gamelist:" + std::to_string(tile->tilePosition()) + ":" + (title.empty() ? "none" : title);
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", linkName, trackable);
}
