/*
 * Drives the home screen in one of two forms, a tile grid for brand 2 and a tray list otherwise,
 * both under a slideshow. Each appearance, and each return of the application to the front, asks
 * the model for the layout; layoutDataReady requests the modules, and the finished components fill
 * slides and tiles. Scrolling a tray row near its end fetches the next page. viewDidLoad makes
 * exactly one of the two page views, so the methods test which one is there. Taps and slide events
 * go on to tracking.
 */
#include "browse/FeaturedViewController.h"

#include "analytics/TrackingManager.h"
#include "browse/BrowseNotifications.h"
#include "browse/ShowTileCell.h"
#include "browse/TileTracking.h"
#include "config/AppSettings.h"
#include "config/PageLayoutModel.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"
#include "shell/AudioStateManager.h"
#include "shell/DeviceUtility.h"
#include "shell/ErrorViewModel.h"
#include "shell/TabBarController.h"
#include "shell/WebLinkPolicy.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <algorithm>

using namespace ui;

namespace {

// The button of a home screen whose layout could not be had.
constexpr const char* kTryAgainTitle = "Try Again";

std::string lower(std::string text) { return TileTracking::lowercased(std::move(text)); }

// A missing key and a value that is not a string both give an empty string, so callers need just
// one test.
std::string text(const platform::Value& v, const char* key) {
  const platform::Value* x = platform::find(v, key);
  return x && x->is_string() ? x->get<std::string>() : std::string();
}

}  // namespace

// The model takes the screen as its delegate by shared pointer, so this is done after make_shared
// and not in the constructor.
std::shared_ptr<FeaturedViewController> FeaturedViewController::initWithMenuModelType(const std::string& menuModelType) {
  auto screen = std::make_shared<FeaturedViewController>();
  screen->menuModelType_ = menuModelType;
  screen->mainModel_ = MainModel::init();
  screen->mainModel_->setMainModelDelegate(std::static_pointer_cast<MainModelDelegate>(screen));
  // Brand 2 sends -1 in place of the configured batch size; that form has no paging by rows.
  screen->tileGroupSize_ = ServiceCallDM::getBrand() == 2 ? -1 : ServiceCallManager::instance()->featuredPageTileRequestBatchSize();
  return screen;
}

// Covers a screen destroyed while still observing, without a viewWillDisappear before.
FeaturedViewController::~FeaturedViewController() { removeObservers(); }

// Works on its own copy of the address: the percent signs are gone for the comparison, while the
// request still uses the link as it came.
bool FeaturedViewController::isConfiguredServiceAddress(std::string address) {
  // Scheme, host and port: another port of the same host is another server. A template's "%START%" and its
  // kind are not part of any origin.
  std::erase(address, '%');
  return WebLinkPolicy::isOwnServiceAddress(address);
}

void FeaturedViewController::viewDidLoad() {
  auto self = std::static_pointer_cast<FeaturedViewController>(shared_from_this());
  // Made ahead of the slides and the page view, whose callbacks report to it.
  slideShowTracker_ = SlideShowTracker::initWithAppPageType("featured");
  auto slides = SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(
      SlideShowStyleFeatured, std::static_pointer_cast<SlideDataModelDelegate>(self));
  slides->setVideoPlayerCellDelegate(std::static_pointer_cast<SlideShowVideoPlayerCellDelegate>(self));
  std::shared_ptr<View> page;
  // The choice is made once per loaded view; later brand tests must agree with it.
  if (isUsingGridView()) {
    gridViewLayoutMaker_ = std::make_shared<TileGridLayoutMaker_A>();
    featuredGridView_ =
        TileGridView::initWithGridViewDelegateLayoutMakerGridCellClassCellIdentifierCellScreenTypeSlidesShowDataSourceSlideShowDelegate(
            std::static_pointer_cast<CustomGridViewDelegate>(self), gridViewLayoutMaker_, reusableViewClass<ShowTileCell>(),
            "ShowCell", CellScreenTypeShowTileGrid, slides, std::static_pointer_cast<CustomSlideShowViewDelegate>(self));
    featuredGridView_->gridView()->setHeaderPullBounceEnabled(true);
    page = featuredGridView_;
  } else {
    featuredTrayView_ = FeaturedView::initWithSlideShowDelegateSlideShowDataSourceTrayViewDelegate(
        std::static_pointer_cast<CustomSlideShowViewDelegate>(self), slides,
        std::static_pointer_cast<CustomTrayViewDelegate>(self));
    page = featuredTrayView_;
  }
  // From here on both forms are treated alike: the page fills the screen and follows its size.
  view()->addSubview(page);
  page->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
  page->setFrame(view()->bounds());
  tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
}

// Asks for a fresh layout, and meanwhile refreshes the cells already there and scrolls back to the
// start.
void FeaturedViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  AudioStateManager::sharedManager()->activateConcurrentContentWithAudio(false);
  mainModel_->getLayoutData(menuModelType_);
  refreshVisibleCells();
  if (featuredTrayView_) featuredTrayView_->resetContentOffset();
  if (featuredGridView_) featuredGridView_->resetGridViewContentOffset();
  // Set on leaving, so the first appearance skips this and each return loads the sponsor ads anew.
  if (reloadSlideSponsors_) {
    if (auto slides = slideShowViewDataSource()) slides->reloadSponsorAds();
    reloadSlideSponsors_ = false;
  }
  // Paired with removeObservers in viewWillDisappear: the screen listens just while it is showing.
  addObservers();
}

void FeaturedViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  trackPageStart();
}

void FeaturedViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  platform::NotificationCenter::defaultCenter()->post(kFeaturedViewControllerWillDisappear);
  reloadSlideSponsors_ = true;
  removeObservers();
}

void FeaturedViewController::addObservers() {
  // A second appearance without a disappearance between would otherwise register each observer
  // twice.
  if (observing_) return;
  observing_ = true;
  auto center = platform::NotificationCenter::defaultCenter();
  // The centre holds the blocks, so they take the screen weakly; a strong pointer would keep it
  // alive for as long as it is registered.
  std::weak_ptr<FeaturedViewController> weak = std::static_pointer_cast<FeaturedViewController>(shared_from_this());
  auto refresh = [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->refreshVisibleCells();
  };
  // A change of sign-in state redraws the visible cells, without a new request.
  center->addObserver(this, kDistributorSet, nullptr, refresh);
  center->addObserver(this, kAdobePassLoggedOut, nullptr, refresh);
  // A return to the front asks for the whole layout again, as the content may have aged meanwhile.
  center->addObserver(this, kAppDidBecomeActive, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->onAppDidBecomeActive();
  });
}

void FeaturedViewController::removeObservers() {
  if (!observing_) return;
  observing_ = false;
  // Removes by owner, which takes all three registrations away at once.
  platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

void FeaturedViewController::refreshVisibleCells() {
  if (featuredTrayView_) featuredTrayView_->updateCells();
  if (featuredGridView_) featuredGridView_->updateGridViewData();
}

void FeaturedViewController::onAppDidBecomeActive() { mainModel_->getLayoutData(menuModelType_); }

void FeaturedViewController::setFinishedAppStartUp() {
  if (auto delegate = AppDelegate::shared()) delegate->setStartingUp(false);
}

// Profile lists alone ask for the viewer's token; for other types there is no header, which
// differs from an empty one.
std::optional<std::string> FeaturedViewController::authorizationHeaderForModule(const platform::Value& module) {
  if (text(module, "type") != ModuleType::kProfileList) return std::nullopt;
  return AppSettings::jwtAuthorizationHeader();
}

void FeaturedViewController::layoutDataReady(const platform::Value& modules) {
  // A layout with nothing this screen shows sends no module request, so no load would ever complete and the
  // splash would wait for good: while starting up it ends on the start-up error screen, as a start-up
  // layout without modules does, and the next return to the application starts again.
  if (!modules.is_array() || modules.empty()) {
    // This test has to come before setFinishedAppStartUp, which clears the very flag it reads.
    if (auto delegate = AppDelegate::shared(); delegate && delegate->isStartingUp()) {
      platform::Log::line("FeaturedViewController: the home layout has no module to show");
      delegate->showStartupErrorWithMessage("Error Retrieving Data");
      return;
    }
  }
  setFinishedAppStartUp();
  // A layout has arrived, so an error left from an earlier attempt goes away before the modules
  // are in.
  if (loadErrorView_) loadErrorView_->setHidden(true);
  // Past start-up, an answer that is not an array ends here and an empty one simply requests
  // nothing; the content on screen stays in both cases.
  if (!modules.is_array()) return;
  for (const auto& module : modules) {
    // Without a string id the request carries no id at all, not an empty one.
    std::optional<std::string> id;
    if (const platform::Value* v = platform::find(module, "id"); v && v->is_string()) id = v->get<std::string>();
    auto header = authorizationHeaderForModule(module);
    std::string link = text(module, "link");
    // A profile list is asked at its own link if the layout gives one; without a link it takes the
    // ordinary request below, with its header.
    if (text(module, "type") == ModuleType::kProfileList && !link.empty()) {
      // The viewer's token goes only to our own services, whatever address the layout names.
      if (header && !isConfiguredServiceAddress(link)) {
        platform::Log::line("FeaturedViewController: the profile list's address is not a configured service; asked without the token");
        // The list is still requested, just without the header.
        header.reset();
      }
      mainModel_->getModuleDataForIdSizeAuthorizationHeaderLinkProfileList(id, tileGroupSize_, header, link);
    } else {
      mainModel_->getModuleDataForIdSizeAuthorizationHeader(id, tileGroupSize_, header);
    }
  }
}

// Records that there is something to show, then announces the end of the first load, then fills
// the page. The notification is posted again for each later load.
void FeaturedViewController::onAllModuleComponentsReady(const platform::Value& components) {
  hasContent_ = true;
  platform::NotificationCenter::defaultCenter()->post(kInitialLoadComplete);
  loadSlidesWithModuleComponents(components);
}

void FeaturedViewController::layoutDataFailed(const platform::Error& error) {
  // A failed refresh must not cover content that is already showing. Without a loaded view there
  // is nothing to put the message on.
  if (hasContent_ || !isViewLoaded()) return;
  // Built on the first failure and hidden or shown afterwards; tags 1 and 2 find the label and the
  // button again.
  if (!loadErrorView_) {
    loadErrorView_ = std::make_shared<View>();
    loadErrorView_->setBackgroundColor(ZelvorColors::defaultBrandColor());
    auto message = std::make_shared<Label>();
    message->setTag(1);
    message->setNumberOfLines(0);
    message->setTextAlignment(TextAlignment::Center);
    message->setTextColor(Color::whiteColor());
    message->setFont(ZelvorFonts::mediumFontWithSize(DeviceUtility::isTablet() ? 26 : 19));
    loadErrorView_->addSubview(message);
    auto retry = Button::buttonWithType(ButtonType::Custom);
    retry->setTag(2);
    retry->setTitleForState(std::string(kTryAgainTitle), ControlStateNormal);
    retry->setTitleColorForState(ZelvorColors::defaultBrandColor(), ControlStateNormal);
    retry->setBackgroundColor(Color::whiteColor());
    retry->titleLabel()->setFont(ZelvorFonts::mediumFontWithSize(DeviceUtility::isTablet() ? 24 : 18));
    retry->layer()->setCornerRadius(8);
    // The button belongs to the screen's own view tree, so a strong pointer in its action would be
    // a cycle that never frees the screen.
    std::weak_ptr<FeaturedViewController> weak = std::static_pointer_cast<FeaturedViewController>(shared_from_this());
    retry->addTargetActionForControlEvents(this, [weak](Control&) {
      auto self = weak.lock();
      if (!self) return;
      // Hidden at once as a reply to the tap; another failure comes back through layoutDataFailed
      // and shows it again.
      self->loadErrorView_->setHidden(true);
      self->mainModel_->getLayoutData(self->menuModelType_);
    }, ControlEventTouchUpInside);
    loadErrorView_->addSubview(retry);
    loadErrorView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    view()->addSubview(loadErrorView_);
  }
  // A bad server response is shown with the message for 404; other errors use their own code.
  long code = error.code == platform::kUrlErrorBadServerResponse ? 404 : error.code;
  auto message = std::static_pointer_cast<Label>(loadErrorView_->viewWithTag(1));
  // Set on every failure, as the next one may have another cause, and before the text is measured.
  message->setText(ErrorViewModel::initWithCode(code).message);
  // Laid out here, once the screen has its size: the message in the middle of a column, the button under it.
  Rect b = view()->bounds();
  loadErrorView_->setFrame(b);
  // A width of 375 gives a column of 335, while 768 would give 728 and is held at 520.
  double column = std::min(b.width() - 40, 520.0);
  Size fits = message->sizeThatFits({column, b.height()});
  // The middle of the text lies at 40 per cent of the height: with 800 high and a text of 60, the
  // top is 290 and the button starts at 374, 24 below the text.
  double top = b.height() * 0.4 - fits.height / 2;
  message->setFrame(Rect{(b.width() - column) / 2, top, column, fits.height});
  Size button{DeviceUtility::isTablet() ? 240.0 : 180.0, DeviceUtility::isTablet() ? 60.0 : 48.0};
  loadErrorView_->viewWithTag(2)->setFrame(
      Rect{(b.width() - button.width) / 2, top + fits.height + 24, button.width, button.height});
  loadErrorView_->setHidden(false);
  // Needed on each showing, so that no view added since covers it.
  view()->bringSubviewToFront(loadErrorView_);
}

// Slides and tiles are both updated before the reload, so the page never draws new slides over old
// rows. If neither page view exists yet, the components are dropped.
void FeaturedViewController::loadSlidesWithModuleComponents(const platform::Value& components) {
  if (featuredGridView_) {
    featuredGridView_->slideShowViewDataSource()->updateSlidesWithModuleComponents(components);
    featuredGridView_->gridViewDataSource()->updateTilesWithModuleComponents(components);
    featuredGridView_->reloadGridViewData();
  }
  if (!featuredTrayView_) return;
  featuredTrayView_->slideShowViewDataSource()->updateSlidesWithModuleComponents(components);
  featuredTrayView_->trayViewDataSource()->updateTileGroupsWithModuleComponents(components);
  featuredTrayView_->reloadData();
}

void FeaturedViewController::appendTilesToList(const platform::Value& page) {
  // The grid form takes no further pages.
  if (!featuredTrayView_) return;
  std::weak_ptr<FeaturedView> weakView = featuredTrayView_;
  // Reloads just the row that grew, leaving the others and their scroll positions alone; the view
  // is held weakly in case it is gone by then.
  featuredTrayView_->trayViewDataSource()->appendTilesWithComponentToTileGroupOnAppendFinished(page, [weakView](long row) {
    if (auto view = weakView.lock()) view->reloadDataForRow(row);
  });
}

void FeaturedViewController::trayViewDidSelectItemForRowAtIndex(CustomTrayView&, long row, long index) {
  if (!featuredTrayView_) return;
  auto source = featuredTrayView_->trayViewDataSource();
  auto tile = source->tileDataModelForRowAtIndex(row, index);
  // Normally made in viewDidLoad; this makes up for one that is missing.
  if (!tileCellActionManager_) {
    tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
  }
  tileCellActionManager_->handleTileTap(tile);
  // The group supplies the title for tracking; a row without a group is reported with an empty
  // title.
  auto group = source->tileGroupDataModelForRow(row);
  trackTileSelectedWithTileGroupTitleRowAtIndex(tile, group ? group->title() : "", row, index);
}

void FeaturedViewController::trayViewDidScrollUpCoveringHeaderOver(CustomTrayView&, double percentage) {
  if (featuredTrayView_) featuredTrayView_->showBlurSlideEffectForHeaderCoveragePercentage(percentage);
}

// Keeps the slideshow as high as the header when the list stretches it.
void FeaturedViewController::trayViewDidChangeHeaderHeight(CustomTrayView&, double height) {
  if (featuredTrayView_) featuredTrayView_->updateSlideShowHeight(height);
}

// Asks for a row's next page shortly before its end is reached, so that tiles can arrive while the
// viewer is still scrolling. The answer comes through appendTilesToList.
void FeaturedViewController::trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(CustomTrayView&, long row,
                                                                                      long lastItem, long numberOfItems) {
  if (ServiceCallDM::getBrand() == 2 || !featuredTrayView_) return;
  auto rows = featuredTrayView_->trayViewDataSource();
  auto group = rows->tileGroupDataModelForRow(row);
  if (!group) return;
  long lead = DeviceUtility::isTablet() ? 4 : 2;
  // Fires at one exact item and not beyond it: with 10 items that is 8 on a phone and 6 on a
  // tablet. A row with fewer items than the lead never matches, as the difference is negative.
  if (numberOfItems - lead != lastItem) return;
  // The next page starts after the last tile the service sent; the row may show fewer (playlist tiles are
  // dropped), and starting at the row's count would bring tiles it already has.
  unsigned long received = rows->tilesReceivedInRow(row);
  // Once as many have been received as the group has in total, nothing is left to ask for: 12 of
  // 12 stops, 10 of 12 goes on from 10.
  if (received >= group->tilesTotal()) return;
  std::optional<std::string> header;
  // Later pages of a profile list need the token just as the first did; it is read afresh, since
  // it may have changed.
  if (group->type() == ModuleType::kProfileList) header = AppSettings::jwtAuthorizationHeader();
  mainModel_->getNextTileGroupPageForModuleIdStartSizeAuthorizationHeader(group->moduleId(), static_cast<long>(received),
                                                                         tileGroupSize_, header);
}

// Null both without a page view and without a slide at that place, so callers test the result
// alone.
std::shared_ptr<SlideDataModel> FeaturedViewController::getSlideDataModelForIndexPath(const ui::IndexPath& indexPath) const {
  auto slides = slideShowViewDataSource();
  return slides ? slides->slideDataModelAtIndex(indexPath.item) : nullptr;
}

void FeaturedViewController::slideShowViewDidSelectSlideAtIndexPath(CustomSlideShowView& view,
                                                                   const ui::IndexPath& indexPath) {
  auto slide = getSlideDataModelForIndexPath(indexPath);
  if (!slide) return;
  if (!tileCellActionManager_) {
    tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
  }
  tileCellActionManager_->handleSlideTap(slide);
  // The address comes from the slideshow view, not from the slide.
  slideShowTracker_->trackSlideSelectedWithURL(slide, view.getCurrentSlideURL());
}

// Reports a slide that has been scrolled to; the tap above is reported separately.
void FeaturedViewController::slideShowViewDidPerformScrollToItemAtIndexPath(CustomSlideShowView&,
                                                                           const ui::IndexPath& indexPath) {
  if (auto slide = getSlideDataModelForIndexPath(indexPath)) slideShowTracker_->trackSlideFocusedWithSlideDataModel(slide);
}

// A video that cannot play moves the slideshow on as a finished one does, or it would stay on that
// slide; nothing is tracked as finished.
void FeaturedViewController::slideShowVideoPlayerCellDidFailToPlayVideoWithURL(SlideShowVideoPlayerCell&,
                                                                              const std::string&) {
  if (featuredTrayView_) featuredTrayView_->slideShowVideoPlayerCellDidFinishPlayingVideo();
  if (featuredGridView_) featuredGridView_->slideShowVideoPlayerCellDidFinishPlayingVideo();
}

void FeaturedViewController::slideShowVideoPlayerCellDidStartPlayingVideoWithDataModel(
    SlideShowVideoPlayerCell&, const std::shared_ptr<SlideDataModel>& slide) {
  slideShowTracker_->trackVideoSlideAutoPlayStarted(slide);
}

void FeaturedViewController::slideShowVideoPlayerCellDidFinishPlayingVideoWithDataModel(
    SlideShowVideoPlayerCell&, const std::shared_ptr<SlideDataModel>& slide) {
  // Moves on first and tracks afterwards, with the slide that was passed in and not the one now
  // showing.
  if (featuredTrayView_) featuredTrayView_->slideShowVideoPlayerCellDidFinishPlayingVideo();
  if (featuredGridView_) featuredGridView_->slideShowVideoPlayerCellDidFinishPlayingVideo();
  slideShowTracker_->trackVideoSlideAutoPlayFinished(slide);
}

// An interruption is tracked without moving the slideshow on.
void FeaturedViewController::slideShowVideoPlayerCellDidInterruptPlayingVideoWithDataModel(
    SlideShowVideoPlayerCell&, const std::shared_ptr<SlideDataModel>& slide) {
  slideShowTracker_->trackVideoSlideAutoPlayInterrupted(slide);
}

void FeaturedViewController::slideDataModelLoadedSlideSponsorDataModel(const std::shared_ptr<SlideDataModel>&,
                                                                      const std::shared_ptr<SlideSponsorDataModel>& sponsor) {
  if (slideShowTracker_) slideShowTracker_->trackSlideSponsorLogoLoadedWithDataModel(sponsor);
}

bool FeaturedViewController::isUsingGridView() { return ServiceCallDM::getBrand() == 2; }

// Gives callers one way to the slides in either form; null until viewDidLoad has made a page view.
std::shared_ptr<SlideShowViewDataSource> FeaturedViewController::slideShowViewDataSource() const {
  if (featuredGridView_) return featuredGridView_->slideShowViewDataSource();
  return featuredTrayView_ ? featuredTrayView_->slideShowViewDataSource() : nullptr;
}

void FeaturedViewController::gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long section) {
  if (!featuredGridView_) return;
  auto source = featuredGridView_->gridViewDataSource();
  auto tile = source->tileDataModelAtIndex(item);
  if (!tile) return;
  if (!tileCellActionManager_) {
    tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
  }
  tileCellActionManager_->handleTileTap(tile);
  auto group = source->tileGroupDataModel();
  // The grid's section stands in for the tray row, so a tap on item 3 of section 0 is tracked as
  // 1_4.
  trackTileSelectedWithTileGroupTitleRowAtIndex(tile, group ? group->title() : "", section, item);
}

void FeaturedViewController::gridViewDidScrollUpCoveringHeaderOver(CustomGridView&, double percentage) {
  if (featuredGridView_) featuredGridView_->showBlurSlideEffectForHeaderCoveragePercentage(percentage);
}

// The new height is not needed here: the grid's slideshow is told to lay itself out again, where
// the tray form is handed the height.
void FeaturedViewController::gridViewDidChangeHeaderHeight(CustomGridView&, double) {
  if (featuredGridView_) featuredGridView_->invalidateSlideShowLayout();
}

// A new object for each event, so that fields added for one tap do not leak into the next.
std::shared_ptr<Trackable> FeaturedViewController::trackableWithCommonValues() {
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", ServiceCallDM::getBrand() == 2 ? "allshows" : "featured"}});
  return trackable;
}

void FeaturedViewController::trackPageStart() {
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackableWithCommonValues());
}

void FeaturedViewController::trackTileSelectedWithTileGroupTitleRowAtIndex(const std::shared_ptr<TileDataModel>& tile,
                                                                           const std::string& groupTitle, long row,
                                                                           long index) {
  if (!tile) return;
  auto name = TileTracking::trackedNameOfTile(*tile, /*withLinks=*/true);
  // Without a name the link would say nothing, so the tap goes untracked; it has been handled by
  // then all the same.
  if (!name) return;
  auto trackable = trackableWithCommonValues();
  // Brand 2 always reports the same subpage; otherwise it is the tile's group name in lower case,
  // left out when empty.
  if (ServiceCallDM::getBrand() == 2) trackable->addContextForKeyValue("subpagetype", "show detail");
  else if (!tile->tileGroupName().empty()) trackable->addContextForKeyValue("subpagetype", lower(tile->tileGroupName()));
  trackVideoShowDataTrackable(tile, trackable);
  // Rows and places count from 1 here: the third tile of the first row in "Top Picks" gives "top
  // picks:1_3:" and then the name.
  std::string linkName = lower(groupTitle) + ":" + std::to_string(row + 1) + "_" + std::to_string(index + 1) + ":" + *name;
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", linkName, trackable);
}

// Adds the tile's details to the given trackable. Position and image are added for any tile that
// has them, the rest just for one with video data.
void FeaturedViewController::trackVideoShowDataTrackable(const std::shared_ptr<TileDataModel>& tile,
                                                         const std::shared_ptr<Trackable>& trackable) {
  if (!tile || !trackable || !trackable->contextData.is_object()) return;
  // Position 0 counts as not set and is left out.
  if (tile->tilePosition() != 0) trackable->addContextForKeyValue("positionNumber", std::to_string(tile->tilePosition()));
  if (tile->images() && !tile->images()->empty() && tile->images()->front()) {
    trackable->addContextForKeyValue("imageUrl", tile->images()->front()->imageURL());
  }
  const auto& video = tile->videoData();
  if (!video) return;
  if (!tile->tileGroupType().empty()) {
    trackable->addContextForKeyValue("startSource", tile->tileGroupType());
    // Written straight into the context as a boolean, and only together with a start source.
    trackable->contextData["persistVideoStartSource"] = true;
  }
  trackable->addContextForKeyValue("videoId", video->videoId());
  trackable->addContextForKeyValue("showTitle", video->videoShowTitle());
  trackable->addContextForKeyValue("showPrefix", video->showPrefix());
  trackable->addContextForKeyValue("seasonNumber", video->seasonNumber());
  trackable->addContextForKeyValue("episodeNumber", video->episodeNumber());
  // Other video types get no clip category at all.
  if (video->videoType() == VideoTypeLongForm) trackable->addContextForKeyValue("clipCategory", "full episode");
  else if (video->videoType() == VideoTypeShortForm) trackable->addContextForKeyValue("clipCategory", "short clip");
}
