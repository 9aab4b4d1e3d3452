/*
 * Fills the favourites tab in two steps: the layout reply names the modules, and one request for
 * each of them brings the row texts. Replies travel from the model through its delegate to the
 * screen, which joins them by position with the tile groups of FavoritesManager and hands the rows
 * to the view. Once a round has completed, coming back to the tab or clearing the favourites
 * rebuilds the rows from the store and the modules already held, without new requests. The
 * screen's view must be loaded before rows can be set, because the view and the tap handler are
 * made in viewDidLoad().
 */
#include "favorites/FavoritesViewController.h"

#include "analytics/TrackingManager.h"
#include "browse/TileCell.h"
#include "browse/TileTracking.h"
#include "games/GameDataModel.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/ShowDataModel.h"
#include "config/VideoDataModel.h"
#include "favorites/FavoritesManager.h"
#include "platform/ui/Image.h"
#include "shell/AppDelegate.h"
#include "shell/DeviceUtility.h"
#include "shell/ErrorManager.h"
#include "shell/UniversalAlert.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

using namespace ui;

// --- the layout request model ---

void FavoritesDataModel::getModuleDataForModule(const platform::Value& module) {
  // A module without a string id cannot be addressed, so no request is made for it.
  const platform::Value* id = platform::find(module, "id");
  if (!id || !id->is_string()) return;
  auto url = ServiceCallManager::instance()->getModuleForIdURL(id->get<std::string>());
  // Without a module URL `full` stays empty, so the query is not appended to nothing; the request
  // call is still made with the empty value.
  std::optional<std::string> full;
  if (url) full = *url + generateQueryParameters() + layoutTypeQuery();
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(full, RequestId::kModule, 0,
                                                                    platform::Value::object(),
                                                                    platform::Value{{"Accept", "application/json"}});
}

// Takes both kinds of reply and tells them apart by the request id. A reply that arrives after the
// screen has gone is still placed in the round, but nobody is told.
void FavoritesDataModel::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                                      const std::optional<platform::HttpUrlResponse>&,
                                                      ServiceRequestId requestId) {
  const platform::Value& reply = jsonOf(data);
  // Locked once, so the screen cannot be destroyed in the middle of a callback.
  auto delegate = favoritesModelDelegate();
  if (requestId == RequestId::kLayout) {
    // The round has to start before the delegate is told: the delegate requests the modules from
    // inside that call, and their replies are placed in this round.
    startRoundWithLayout(reply, {ModuleType::kFavoriteFeature});
    if (delegate) delegate->onLayoutDataReady(filteredModules_);
  } else if (requestId == RequestId::kModule) {
    // A reply without an id, or with one that matches no module, is dropped.
    if (placeModuleReply(reply) && roundIsComplete() && delegate) delegate->onAllModulesReady();
  }
}

// A failure is only reported, with layout and module requests treated alike; the delegate is not
// told. A new attempt comes with a later appearance, as long as the tray is still empty.
void FavoritesDataModel::onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId) {
  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(error.code, "Favorites", std::nullopt);
}

// --- the view ---

std::shared_ptr<FavoritesView> FavoritesView::initWithTrayViewDelegate(std::weak_ptr<CustomTrayViewDelegate> delegate) {
  // Subviews are added from back to front: the background first, then the tray over it.
  auto view = std::make_shared<FavoritesView>();
  view->setBackgroundColor(ZelvorColors::defaultBackgroundColor());
  // Brand 1 gets an image view without an image, so the plain background colour shows.
  view->backgroundImageView_ = std::make_shared<ImageView>(
      ServiceCallDM::getBrand() == 1 ? nullptr : Image::imageNamed("BackgroundImage"));
  // The background is drawn at a tablet's proportions: filled in proportion and clipped, its bubbles stay round.
  view->backgroundImageView_->setContentMode(ViewContentMode::ScaleAspectFill);
  view->backgroundImageView_->setClipsToBounds(true);
  view->addSubview(view->backgroundImageView_);
  view->trayViewDataSource_ = TrayViewDataSource::initWithCellScreenType(CellScreenTypeFavorites);
  view->trayView_ = std::make_shared<CustomTrayView>();
  // The tray starts invisible; the first reloadTrayViewDataWithClearButton() finds alpha 0 and
  // fades it in.
  view->trayView_->setAlpha(0);
  view->trayView_->setDataSource(view->trayViewDataSource_);
  view->trayView_->setDelegate(std::move(delegate));
  view->addSubview(view->trayView_);
  // The container is not added to this view: it appears only when a reload passes it to the tray
  // as its footer.
  view->clearButtonContainer_ = std::make_shared<View>();
  view->clearButton_ = Button::buttonWithType(ButtonType::System);
  view->clearButton_->setTitleForState(std::string("CLEAR FAVORITES"), ControlStateNormal);
  view->clearButton_->titleLabel()->setFont(ZelvorFonts::clearButtonFont());
  view->clearButton_->setTitleColorForState(ZelvorColors::clearButtonTextColor(), ControlStateNormal);
  view->clearButton_->setBackgroundColor(ZelvorColors::clearButtonBackgroundColor());
  view->clearButtonContainer_->addSubview(view->clearButton_);
  return view;
}

// Places the subviews by hand whenever the bounds change. On a tablet 768 wide the tray starts at
// x 15 and is 753 wide, and the button is 743 wide in a 753 wide container; on other devices all
// of them take the full width.
void FavoritesView::setBounds(const Rect& bounds) {
  View::setBounds(bounds);
  backgroundImageView_->setFrame(bounds);
  double inset = DeviceUtility::isTablet() ? 15 : 0;
  trayView_->setFrame(Rect{inset, 0, bounds.width() - inset, bounds.height()});
  updateTrayViewContentInset();
  double width = bounds.width() - inset;
  clearButtonContainer_->setFrame(Rect{0, 0, width, kClearButtonHeight});
  clearButton_->setFrame(Rect{0, 0, width - (DeviceUtility::isTablet() ? 10 : 0), kClearButtonHeight});
}

// Leaves room for the tab bar so that the last row and the footer can be scrolled clear of it;
// without an app delegate the room is 0.
void FavoritesView::updateTrayViewContentInset() {
  auto delegate = AppDelegate::shared();
  trayView_->setContentInset({0, 0, delegate ? delegate->tabBarHeight() : 0, 0});
}

void FavoritesView::resetTrayViewContentOffset() { trayView_->resetContentOffset(); }

void FavoritesView::reloadTrayViewDataWithClearButton(bool withButton) {
  // The footer is set before reloadData(), and a null footer of height 0 takes the button away
  // when there is nothing to clear.
  if (withButton) trayView_->setFooterViewWithHeight(clearButtonContainer_, kClearButtonHeight);
  else trayView_->setFooterViewWithHeight(nullptr, 0);
  trayView_->resetContentOffset();
  trayView_->reloadData();
  // Holds for the first reload; once the tray is visible, later reloads change the rows without a
  // fade.
  if (trayView_->alpha() == 0) {
    // The animation blocks hold the tray weakly because they may run after the view has gone.
    std::weak_ptr<CustomTrayView> weak = trayView_;
    View::animateWithDurationAnimationsCompletion(
        0.5, [weak] { if (auto t = weak.lock()) t->setAlpha(1); },
        [weak](bool) { if (auto t = weak.lock()) t->flashScrollIndicators(); });
  }
}

// --- the controller ---

std::shared_ptr<FavoritesViewController> FavoritesViewController::initWithMenuModelType(const std::string& type) {
  // The delegate is set after construction because it needs a shared pointer to the finished
  // screen.
  auto screen = std::make_shared<FavoritesViewController>();
  screen->menuModelType_ = type;
  screen->firstLaunch_ = true;
  screen->favoritesDataModel_ = FavoritesDataModel::init();
  screen->favoritesDataModel_->setFavoritesModelDelegate(std::static_pointer_cast<FavoritesDataModelDelegate>(screen));
  return screen;
}

void FavoritesViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<FavoritesViewController>(shared_from_this());
  mainView_ = FavoritesView::initWithTrayViewDelegate(std::static_pointer_cast<CustomTrayViewDelegate>(self));
  view()->addSubview(mainView_);
  mainView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
  mainView_->setFrame(view()->bounds());
  tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
  // The screen owns the button through its view, so a strong capture here would keep both alive
  // for good.
  std::weak_ptr<FavoritesViewController> weak = self;
  mainView_->clearButton()->addTargetActionForControlEvents(
      this, [weak](Control&) { if (auto s = weak.lock()) s->clearButtonTapped(); }, ControlEventTouchUpInside);
}

// With an empty tray this starts a load. With rows present it rebuilds them from the store, so
// favourites added on other screens show up on return.
void FavoritesViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (mainView_->trayViewDataSource()->isTrayViewEmpty()) {
    // Until one load has completed, every appearance asks for the layout again.
    favoritesDataModel_->getLayoutData(menuModelType_);
  } else if (!firstLaunch_) {
    onAllModulesReady();
    mainView_->resetTrayViewContentOffset();
  }
  // Cleared last, because the branch above has to see the value from before this appearance.
  firstLaunch_ = false;
}

void FavoritesViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  trackPageStart(false);
}

// Asks for each module separately. The replies may come in any order, since the titles are later
// read by a module's position in the list and not by arrival.
void FavoritesViewController::onLayoutDataReady(const platform::Value& modules) {
  if (!modules.is_array()) return;
  for (const auto& module : modules) favoritesDataModel_->getModuleDataForModule(module);
}

// Runs when a round completes, on a return to the tab and after a clear.
void FavoritesViewController::onAllModulesReady() {
  auto groups = FavoritesManager::sharedManager()->getTileGroupModels();
  const platform::Value& modules = favoritesDataModel_->filteredModules();
  // One module per group, in the groups' order; a group without its module keeps no title.
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Pairing is by index and counts top shows, which gets no row: modules[0] goes to top shows
    // and modules[1] titles the first visible row. With four groups and three modules the last
    // group stays untitled; surplus modules are ignored.
    if (!modules.is_array() || i >= modules.size()) break;
    groups[i]->setTitle(platform::stringOr(modules[i], "title"));
    groups[i]->setTileGroupDescription(platform::stringOr(modules[i], "description"));
  }
  loadTileGroups(groups);
}

// The button depends on all groups, top shows included, so it also appears when only top shows has
// tiles and every visible row is empty.
void FavoritesViewController::loadTileGroups(const std::vector<std::shared_ptr<TileGroupDataModel>>& groups) {
  bool any = false;
  for (const auto& g : groups) any = any || !g->tiles()->empty();
  std::vector<std::shared_ptr<TileGroupDataModel>> rows;
  // The size check keeps begin() + 1 valid when there are no groups.
  if (groups.size() > 1) rows.assign(groups.begin() + 1, groups.end());  // top shows has no row
  // The data source gets the rows first, since the reload that follows draws from it.
  mainView_->trayViewDataSource()->updateTileGroups(rows);
  mainView_->reloadTrayViewDataWithClearButton(any);
}

// Opens the tile, then tracks the tap under a name chosen by tile type. A tile without a usable
// name still opens but is not tracked.
void FavoritesViewController::trayViewDidSelectItemForRowAtIndex(CustomTrayView&, long row, long index) {
  auto tile = mainView_->trayViewDataSource()->tileDataModelForRowAtIndex(row, index);
  if (!tile) return;
  tileCellActionManager_->handleTileTap(tile);
  std::optional<std::string> name;
  switch (tile->type()) {
    case TileTypeVideo:
      if (tile->videoData()) name = TileTracking::lowercased(tile->videoData()->videoTitle());
      break;
    case TileTypeGame:
      if (tile->gameDataModel()) name = TileTracking::lowercased(tile->gameDataModel()->title());
      break;
    case TileTypeShow:
    // Collections carry their name in the show model too, and it is used as it stands, while video
    // and game titles are lowercased.
    case TileTypeCollection:
      if (tile->showDataModel()) name = tile->showDataModel()->trackTitle();
      break;
    default:
      break;
  }
  if (!name || name->empty()) return;
  auto t = trackable();
  // Depends on the video data and not on the tile type, so another kind of tile that carries video
  // data also sends its id.
  if (tile->videoData() && !tile->videoData()->videoId().empty())
    t->addContextForKeyValue("videoId", tile->videoData()->videoId());
  trackLink(*name, t);
}

// The block runs with the user's answer, while the two tracking calls at the end belong to the
// opening of the alert. A confirmed clear therefore tracks a page start, "clear favorites" and
// "clear favorites:yes".
void FavoritesViewController::clearButtonTapped() {
  std::weak_ptr<FavoritesViewController> weak = std::static_pointer_cast<FavoritesViewController>(shared_from_this());
  UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      shared_from_this(), std::string("Clearing Favorites"), std::string("Are you sure you want to clear your favorites?"),
      std::string("Yes"), std::nullopt, {"No"}, [weak](long index) {
        auto self = weak.lock();
        // If the screen has gone before the answer, nothing is cleared or tracked.
        if (!self) return;
        // "Yes" is passed as the cancel button and has index 0; any other index counts as no.
        if (index == 0) {
          FavoritesManager::sharedManager()->clearFavorites();
          self->onAllModulesReady();
          self->trackLink("clear favorites:yes", self->trackable());
        } else {
          self->trackLink("clear favorites:no", self->trackable());
        }
      });
  trackPageStart(true);
  trackLink("clear favorites", trackable());
}

// Makes a new object for each event, so a videoId or isClear added to one does not turn up in the
// next.
std::shared_ptr<Trackable> FavoritesViewController::trackable() const {
  auto t = std::make_shared<Trackable>();
  t->setContextData(platform::Value{{"pagetype", "favorites"}});
  return t;
}

void FavoritesViewController::trackPageStart(bool isClear) {
  auto t = trackable();
  // The key is left out of ordinary page starts instead of being sent as false.
  if (isClear) t->contextData["isClear"] = true;
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, t);
}

// The trackable is sent as given, so callers add their context before this call.
void FavoritesViewController::trackLink(const std::string& name, const std::shared_ptr<Trackable>& t) {
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", name, t);
}
