/*
 * Runs a show or collection page: it picks a grid or tray view, feeds it module data and turns
 * taps and scrolling into navigation, paging and tracking. Each appearance either uses up the
 * preloaded modules or asks ShowModel for the layout; layoutDataReadyWithStyle then requests the
 * modules, and onAllModuleComponentsReady fills the data sources and reloads the view. Later pages
 * of a group arrive through appendTilesToList. A video named by a link is resolved separately
 * after the page appears, and opens through the same tile handler as a tap.
 */
#include "browse/ShowDetailViewController.h"

#include "analytics/TrackingManager.h"
#include "browse/BrowseNotifications.h"
#include "browse/SlideShowTracker.h"
#include "browse/TileTracking.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "shell/AudioStateManager.h"
#include "shell/DeepLinkManager.h"
#include "shell/DeviceUtility.h"
#include "signin/SettingsMVPDPickerViewController.h"


using namespace ui;

namespace {

std::string lowered(std::string text) { return TileTracking::lowercased(std::move(text)); }

}  // namespace

std::shared_ptr<ShowDetailViewController> ShowDetailViewController::initWithShowIdTileGroupContentTypeMenuModelType(
    const std::string& showId, long tileGroupContentType, const std::string& menuModelType) {
  // The null value means nothing is preloaded, so the page asks for its own layout when it
  // appears.
  return initWithShowIdTileGroupContentTypeVideoIdPreloadedModuleComponentsMenuModelType(showId, tileGroupContentType,
                                                                                        std::nullopt, platform::Value(),
                                                                                        menuModelType);
}

std::shared_ptr<ShowDetailViewController>
ShowDetailViewController::initWithShowIdTileGroupContentTypeVideoIdPreloadedModuleComponentsMenuModelType(
    const std::string& showId, long tileGroupContentType, std::optional<std::string> videoId,
    platform::Value preloadedModuleComponents, const std::string& menuModelType) {
  auto screen = std::make_shared<ShowDetailViewController>();
  screen->showId_ = showId;
  screen->tileGroupContentType_ = tileGroupContentType;
  // Null leaves the optional unset, which later sends the page to the service. An empty array is
  // not null: it counts as preloaded and shows the page empty without a request.
  if (!preloadedModuleComponents.is_null()) screen->preloadedModuleComponents_ = std::move(preloadedModuleComponents);
  screen->videoId_ = std::move(videoId);
  screen->videoLink_ = DeepLinkManager::sharedManager()->postedLinkCount();
  screen->menuModelType_ = menuModelType;
  screen->tileGroupSize_ = ServiceCallManager::instance()->featuredPageTileRequestBatchSize();
  return screen;
}

// Asked in viewDidLoad, which makes just one of the two page views. The other methods test which
// view pointer is set, so they stay with that choice.
bool ShowDetailViewController::isUsingGridView() { return ServiceCallDM::getBrand() == 2; }

std::shared_ptr<ShowModel> ShowDetailViewController::ensureShowModel() {
  // The model and its delegate are set up once and kept, while the tile type is written again at
  // each call.
  if (!showModel_) {
    showModel_ = ShowModel::initWithShow(showId_);
    // The pointer is first cast down to this class and then to the delegate base. With several
    // base classes the second step has to start from the full type to reach the right subobject.
    showModel_->setShowModelDelegate(std::static_pointer_cast<ShowModelDelegate>(
        std::static_pointer_cast<ShowDetailViewController>(shared_from_this())));
  }
  showModel_->setTileType(tileGroupContentType_);
  return showModel_;
}

void ShowDetailViewController::getLayoutData() { ensureShowModel()->getLayoutData(); }

std::shared_ptr<DeepLinkShowModel> ShowDetailViewController::deepLinkShowModel() {
  if (!deepLinkShowModel_) {
    deepLinkShowModel_ = DeepLinkShowModel::init();
    deepLinkShowModel_->setDelegate(std::static_pointer_cast<DeepLinkShowModelDelegate>(
        std::static_pointer_cast<ShowDetailViewController>(shared_from_this())));
  }
  return deepLinkShowModel_;
}

void ShowDetailViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // shared_from_this needs a shared_ptr that already owns the page, which the init functions
  // provide before the view can load.
  auto self = std::static_pointer_cast<ShowDetailViewController>(shared_from_this());
  // One slide source serves whichever page view is made below, and its delegates bring sponsor
  // logos and finished videos back to this page.
  auto slides = SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(
      SlideShowStyleDetail, std::static_pointer_cast<SlideDataModelDelegate>(self));
  slides->setVideoPlayerCellDelegate(std::static_pointer_cast<SlideShowVideoPlayerCellDelegate>(self));
  std::shared_ptr<View> page;
  if (isUsingGridView()) {
    gridViewLayoutMaker_ = std::make_shared<TileGridLayoutMaker_GroupedBySections>();
    showDetailGridView_ =
        TileGridView::initGroupedBySectionWithGridViewDelegateLayoutMakerSlideShowDataSourceSlideShowDelegateCellScreenType(
            std::static_pointer_cast<CustomGridViewDelegate>(self), gridViewLayoutMaker_, slides, {}, CellScreenTypeShowPage);
    showDetailGridView_->gridView()->setHeaderPullBounceEnabled(true);
    page = showDetailGridView_;
  } else {
    showDetailTrayView_ = ShowDetailView::initWithTrayViewDelegateContentTypeSlideShowViewDataSource(
        std::static_pointer_cast<CustomTrayViewDelegate>(self), tileGroupContentType_, slides);
    page = showDetailTrayView_;
  }
  view()->addSubview(page);
  page->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
  page->setFrame(view()->bounds());
  tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
}

void ShowDetailViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  AudioStateManager::sharedManager()->activateConcurrentContentWithAudio(false);
  if (showDetailGridView_) {
    // The tiles already on the page are refreshed and the scroll offset is reset before new data
    // is requested, so a returning viewer has the old content until the reply comes.
    showDetailGridView_->updateGridViewData();
    showDetailGridView_->resetGridViewContentOffset();
  }
  if (showDetailTrayView_) {
    showDetailTrayView_->updateCells();
    showDetailTrayView_->resetContentOffset();
  }
  if (preloadedModuleComponents_) {
    platform::Value components = std::move(*preloadedModuleComponents_);
    // Moving the value out does not empty the optional itself. Without this reset the next
    // appearance would load a moved-from value instead of asking for the layout.
    preloadedModuleComponents_.reset();
    onAllModuleComponentsReady(components);
  } else {
    getLayoutData();
  }
}

void ShowDetailViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  if (videoId_) {
    std::string id = *videoId_;
    // Cleared before the request, so the video is resolved once and coming back to this page does
    // not open it again.
    videoId_.reset();
    deepLinkShowModel()->getVideoData(id);
  }
}

void ShowDetailViewController::handleTileTapShouldTrack(const std::shared_ptr<TileDataModel>& tile, bool shouldTrack) {
  if (!tile) return;
  // Covers a call that comes before viewDidLoad has made the manager.
  if (!tileCellActionManager_) {
    tileCellActionManager_ = TileCellActionManager::initWithNavigationControllerMenuModelType(navigationController(), menuModelType_);
  }
  tileCellActionManager_->handleTileTap(tile);
  if (shouldTrack) trackTileSelected(tile);
}

void ShowDetailViewController::layoutDataReadyWithStyle(const platform::Value& modules, const platform::Value&) {
  if (!showModel_) return;
  bool any = modules.is_array() && !modules.empty();
  if (any) {
    // Raised before the requests go out, so that a reply delivered during the loop can lower it
    // again. While it is up, a layout reply without modules does not put the empty page in place.
    awaitingModules_ = true;
    for (const auto& module : modules) showModel_->getModuleDataForIdSize(module, tileGroupSize_);
  }
  // Sent for each layout reply that leaves the model with a title, even when the reply has no
  // modules.
  if (!showModel_->trackTitle().empty()) trackPageStart(showModel_->trackTitle());
  // No page for this id (or one naming nothing the page shows): no module will come, so a page that has
  // shown nothing yet shows itself empty (its no-content message) rather than staying blank. A page with
  // content keeps it, and a failure during a round of module requests leaves that round to finish.
  if (!any && !awaitingModules_ && !hasShownLoad_) onAllModuleComponentsReady(platform::Value::array());
}

// Ends a load from any of three sources: preloaded modules, a finished round of requests, or the
// empty array that stands for a page without modules. Both data sources take the modules before
// the view reloads, because the reload reads them.
void ShowDetailViewController::onAllModuleComponentsReady(const platform::Value& modules) {
  awaitingModules_ = false;
  hasShownLoad_ = true;
  if (showDetailGridView_) {
    showDetailGridView_->groupedGridViewDataSource()->updateTileGroupsWithModuleComponents(modules);
    showDetailGridView_->slideShowViewDataSource()->updateSlidesWithModuleComponents(modules);
    showDetailGridView_->reloadGridViewData();
  }
  if (showDetailTrayView_) {
    showDetailTrayView_->trayViewDataSource()->updateTileGroupsWithModuleComponents(modules);
    showDetailTrayView_->slideShowViewDataSource()->updateSlidesWithModuleComponents(modules);
    showDetailTrayView_->reloadData();
  }
  // Posted after each full load, an empty one included, and not just after the first. Appended
  // pages do not post it.
  platform::NotificationCenter::defaultCenter()->post(kInitialLoadComplete);
}

void ShowDetailViewController::appendTilesToList(const platform::Value& page) {
  if (showDetailTrayView_) {
    // The callback holds the view weakly, so a row that finishes after the page has closed is
    // ignored.
    std::weak_ptr<ShowDetailView> weak = showDetailTrayView_;
    showDetailTrayView_->trayViewDataSource()->appendTilesWithComponentToTileGroupOnAppendFinished(page, [weak](long row) {
      if (auto view = weak.lock()) view->reloadDataForRow(row);
    });
  }
  if (showDetailGridView_) {
    std::weak_ptr<TileGridView> weak = showDetailGridView_;
    auto source = showDetailGridView_->groupedGridViewDataSource();
    // The replacement comes before the append, while the "View more" entry is still the last of
    // its section. Both steps get the whole page.
    source->replaceLastTileOnReplaceFinished(page, [weak](long section) {
      if (auto view = weak.lock()) view->reloadMoreCellAtSection(section);
    });
    source->appendTilesWithComponentToTileGroupOnAppendFinished(page, [weak](long section, long count) {
      // The callback gives the section first, while the view takes the count first.
      if (auto view = weak.lock()) view->addNumberOfItemsInSection(count, section);
    });
  }
}

void ShowDetailViewController::deepLinkShowModelDidGetValidData(DeepLinkShowModel& model) {
  // A later link has taken the viewer elsewhere (and owns any wait that is left): this video stays closed.
  if (!DeepLinkManager::sharedManager()->isLatestLink(videoLink_)) return;
  DeepLinkManager::sharedManager()->setColdBoot(false);
  // Opened without tracking a tile selection, since a link and not a tap chose this video.
  handleTileTapShouldTrack(model.tileData(), false);
}

void ShowDetailViewController::deepLinkShowModelDidGetInvalidData(DeepLinkShowModel&) {
  auto links = DeepLinkManager::sharedManager();
  if (!links->isLatestLink(videoLink_)) return;
  // A signed-out viewer whom the link launched is offered a provider instead: the video may need one.
  if (!ServiceCallManager::instance()->isUserAuthenticated() && links->isColdBoot()) {
    presentViewControllerAnimatedCompletion(MVPDPickerViewController::create<SettingsMVPDPickerViewController>(), false,
                                            nullptr);
  }
  // Cleared after the test above, which still needs to know whether the link launched the
  // application.
  links->setColdBoot(false);
}

void ShowDetailViewController::deepLinkShowModelDidFail(DeepLinkShowModel&) {
  // Nothing to play: a later link must not be shut out for the rest of the run.
  auto links = DeepLinkManager::sharedManager();
  if (links->isLatestLink(videoLink_)) links->setColdBoot(false);
}

void ShowDetailViewController::trayViewDidSelectItemForRowAtIndex(CustomTrayView&, long row, long index) {
  if (!showDetailTrayView_) return;
  auto tile = showDetailTrayView_->trayViewDataSource()->tileDataModelForRowAtIndex(row, index);
  if (!tile) return;
  // Only a collection page stamps its name on the tile, and only once trackPageStart or an earlier
  // selection has stored one. This comes before the tile is handed on, so the handler sees the
  // name.
  if (tileGroupContentType_ == TileTypeCollection && collectionName_) tile->setCollectionName(*collectionName_);
  handleTileTapShouldTrack(tile, true);
}

void ShowDetailViewController::trayViewDidScrollUpCoveringHeaderOver(CustomTrayView&, double percentage) {
  if (showDetailTrayView_) showDetailTrayView_->showBlurSlideEffectForHeaderCoveragePercentage(percentage);
}

void ShowDetailViewController::trayViewDidChangeHeaderHeight(CustomTrayView&, double height) {
  if (showDetailTrayView_) showDetailTrayView_->updateSlideShowHeight(height);
}

void ShowDetailViewController::trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(CustomTrayView&, long row,
                                                                                        long lastItem, long numberOfItems) {
  if (!showDetailTrayView_) return;
  auto rows = showDetailTrayView_->trayViewDataSource();
  auto group = rows->tileGroupDataModelForRow(row);
  if (!group) return;
  long lead = DeviceUtility::isTablet() ? 4 : 2;
  // The match is exact, not a threshold: with 20 items the next page is requested when lastItem is
  // 18 on a phone or 16 on a tablet, and not at 19.
  if (numberOfItems - lead != lastItem) return;
  // After the last tile the service sent, which the row may not show (playlist tiles are dropped).
  unsigned long received = rows->tilesReceivedInRow(row);
  // With 20 of 45 tiles received the next page starts at 20; once all 45 have come, no more
  // requests are made.
  if (received >= group->tilesTotal()) return;
  ensureShowModel()->getNextTileGroupPageForModuleIdStartSize(group->moduleId(), static_cast<long>(received), tileGroupSize_);
}

void ShowDetailViewController::gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long section) {
  if (!showDetailGridView_) return;
  auto source = showDetailGridView_->groupedGridViewDataSource();
  // A place that yields a tile is opened. One that yields none is taken for the "View more" entry
  // and loads the next page instead.
  if (auto tile = source->tileDataModelForItemAtIndexInSection(item, section)) {
    handleTileTapShouldTrack(tile, true);
    return;
  }
  auto group = source->tileGroupDataModelForSection(section);
  // The entry has a place of its own in the group's list, so a position outside that list is
  // ignored. With a batch size of 20 the request below asks for 21 tiles: one for the entry's
  // place and 20 to follow it.
  if (!group || item < 0 || item >= static_cast<long>(group->tiles()->size())) return;
  // The first tile of the reply takes the place of the "View more" entry. The page starts after the last tile
  // the service sent, which is past the tapped place when playlist tiles were dropped.
  ensureShowModel()->getNextTileGroupPageForModuleIdStartSize(
      group->moduleId(), static_cast<long>(source->tilesReceivedInSection(section)), tileGroupSize_ + 1);
}

void ShowDetailViewController::gridViewDidScrollUpCoveringHeaderOver(CustomGridView&, double percentage) {
  if (showDetailGridView_) showDetailGridView_->showBlurSlideEffectForHeaderCoveragePercentage(percentage);
}

void ShowDetailViewController::gridViewDidChangeHeaderHeight(CustomGridView&, double) {
  // The new height is not passed on; the grid is just told that its slideshow layout is out of
  // date.
  if (showDetailGridView_) showDetailGridView_->invalidateSlideShowLayout();
}

void ShowDetailViewController::slideDataModelLoadedSlideSponsorDataModel(const std::shared_ptr<SlideDataModel>&,
                                                                        const std::shared_ptr<SlideSponsorDataModel>& sponsor) {
  trackSlideSponsorLogoLoadedWithDataModel(sponsor);
}

void ShowDetailViewController::slideShowVideoPlayerCellDidFinishPlayingVideoWithDataModel(SlideShowVideoPlayerCell&,
                                                                                         const std::shared_ptr<SlideDataModel>&) {
  // On the grid the slideshow stays on the finished video slide, as the grid page only moves on for the home
  // and show grids.
  if (showDetailTrayView_) showDetailTrayView_->restartVideo();
}

void ShowDetailViewController::trackSlideSponsorLogoLoadedWithDataModel(const std::shared_ptr<SlideSponsorDataModel>& sponsor) {
  // The page type sent here is "show" for collection pages too.
  SlideShowTracker::initWithAppPageType("show")->trackSlideSponsorLogoLoadedWithDataModel(sponsor);
}

void ShowDetailViewController::trackPageStart(const std::string& title) {
  // Stored for show pages as well, though only collection pages read it back when a tile is
  // selected.
  collectionName_ = title;
  platform::Value context = platform::Value::object();
  // A tile type other than TileTypeShow is reported as a collection. The menu section is added
  // only there, and only when it has a name.
  if (tileGroupContentType_ == TileTypeShow) {
    context["pagetype"] = "allshows";
    context["showname"] = title;
  } else {
    context["pagetype"] = "collection";
    context["collectionname"] = title;
    if (!menuModelType_.empty()) context["sectionname"] = menuModelType_;
  }
  context["subpagetype"] = "show detail";
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(std::move(context));
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}

std::optional<std::string> ShowDetailViewController::trackCodeForVideo(const VideoDataModel& video) {
  if (video.seasonNumber().empty() || video.episodeNumber().empty()) return std::nullopt;
  std::string episode = video.episodeNumber();
  // The zero keeps codes apart: season 1 episode 11 gives "111" and season 11 episode 1 gives
  // "1101", where without it both would be "111". Episodes of two or more digits stay as they are.
  if (episode.size() == 1) episode = "0" + episode;
  return video.seasonNumber() + episode;
}

// Collects the context values of a selected tile, then builds a link name from the same tile and
// sends both together. Parts the tile lacks are mostly left out of the context, but the link name
// keeps their places as empty text.
void ShowDetailViewController::trackTileSelected(const std::shared_ptr<TileDataModel>& tile) {
  if (!tile) return;
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value::object());
  std::optional<std::string> title;
  // The title stays unset when the page has no model yet, as on a linked page that has not asked
  // for its layout, or when the model has no title.
  if (showModel_ && !showModel_->trackTitle().empty()) title = showModel_->trackTitle();
  if (tileGroupContentType_ == TileTypeShow) {
    trackable->addContextForKeyValue("pagetype", "allshows");
    trackable->addContextForKeyValue("subpagetype", "show detail");
    // The group name "Games" is reported as "game"; other names are just lower-cased.
    if (!tile->tileGroupName().empty())
      trackable->addContextForKeyValue("subsectiontype", tile->tileGroupName() == "Games" ? "game" : lowered(tile->tileGroupName()));
    trackable->addContextForKeyValue("showname", title);
  } else {
    // Taken afresh from the model, so a missing title also clears a name stored earlier, and the
    // link name below then starts with empty text.
    collectionName_ = title;
    trackable->addContextForKeyValue("pagetype", "collection");
    trackable->addContextForKeyValue("collectionname", collectionName_);
  }
  // A position of zero is left out of the context but still appears in the link name.
  if (tile->tilePosition() != 0) trackable->addContextForKeyValue("positionNumber", std::to_string(tile->tilePosition()));
  if (!tile->tileGroupType().empty()) {
    trackable->addContextForKeyValue("startSource", tile->tileGroupType());
    trackable->contextData["persistVideoStartSource"] = true;
  }
  const auto& video = tile->videoData();
  if (video) {
    trackable->addContextForKeyValue("videoId", lowered(video->videoId()));
    trackable->addContextForKeyValue("showPrefix", lowered(video->showPrefix()));
    trackable->addContextForKeyValue("showTitle", lowered(video->videoShowTitle()));
    // A video without a season or an episode number is reported as "none".
    trackable->addContextForKeyValue("trackCode", trackCodeForVideo(*video).value_or("none"));
  }
  std::string image;
  // Each test guards the next: the list may be null or empty, its first image null, or that image
  // without a URL. In those cases the link name ends with a bare colon.
  if (tile->images() && !tile->images()->empty() && tile->images()->front() && !tile->images()->front()->imageURL().empty()) {
    image = tile->images()->front()->imageURL();
    trackable->addContextForKeyValue("imageUrl", image);
  }
  // The second tile position in group 5 gives "5_2".
  std::string position = std::to_string(tile->tileGroupPosition()) + "_" + std::to_string(tile->tilePosition());
  std::string linkName;
  // This asks the model's tile type, not the page's, so a collection page without a model takes
  // the shorter form. For a collection "Picks", show "Alpha", group "Clips" and position "5_2" the
  // name is "Picks:alpha:clips:tilegroup:5_2:" and then the image URL; the collection name keeps
  // its case.
  if (showModel_ && showModel_->tileType() == TileTypeCollection) {
    linkName = collectionName_.value_or("") + ":" + lowered(video ? video->videoShowTitle() : std::string()) + ":" +
               lowered(tile->tileGroupName()) + ":tilegroup:" + position + ":" + image;
  } else {
    linkName = title.value_or("") + ":tilegroup:" + position + ":" + image;
  }
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", linkName, trackable);
}
