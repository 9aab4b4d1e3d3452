#pragma once
// The home tab: the page layout of its menu type as rows of trays, each row a tile group or the viewer's own
// list, with further pages as the viewer nears the end of a row and every tap handed to the tap dispatcher.
// It ends start-up: it clears the application's start-up flag when its layout arrives and posts
// "InitialLoadComplete" whenever all of its modules are in, so the splash gives way to content.

#include "browse/CustomTrayView.h"
#include "browse/FeaturedView.h"
#include "browse/SlideShowTracker.h"
#include "browse/TileGridLayoutMaker_A.h"
#include "browse/TileGridView.h"
#include "browse/TileCellActionManager.h"
#include "config/MainModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

class Trackable;

// Posted when the home screen is about to leave the screen (video slides stop on it).
inline constexpr const char* kFeaturedViewControllerWillDisappear = "FeaturedViewControllerWillDisappear";

class FeaturedViewController : public ui::ViewController,
                               public MainModelDelegate,
                               public CustomTrayViewDelegate,
                               public CustomSlideShowViewDelegate,
                               public SlideShowVideoPlayerCellDelegate,
                               public SlideDataModelDelegate,
                               public CustomGridViewDelegate {
 public:
  FeaturedViewController() = default;
  ~FeaturedViewController() override;
  static std::shared_ptr<FeaturedViewController> initWithMenuModelType(const std::string& menuModelType);
  std::string className() const override { return "FeaturedViewController"; }

  const std::string& menuModelType() const { return menuModelType_; }
  const std::shared_ptr<FeaturedView>& featuredTrayView() const { return featuredTrayView_; }
  const std::shared_ptr<MainModel>& mainModel() const { return mainModel_; }
  const std::shared_ptr<TileCellActionManager>& tileCellActionManager() const { return tileCellActionManager_; }
  long tileGroupSize() const { return tileGroupSize_; }
  bool shouldReloadSlideSponsors() const { return reloadSlideSponsors_; }
  const std::shared_ptr<SlideShowTracker>& slideShowTracker() const { return slideShowTracker_; }
  std::shared_ptr<SlideDataModel> getSlideDataModelForIndexPath(const ui::IndexPath& indexPath) const;
  // The third brand shows its home screen as a grid of show tiles.
  static bool isUsingGridView();
  const std::shared_ptr<TileGridView>& featuredGridView() const { return featuredGridView_; }

  // Whether the viewer's token may go to this address: only to a host of a configured service.
  static bool isConfiguredServiceAddress(std::string address);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // MainModelDelegate.
  void layoutDataReady(const platform::Value& modules) override;
  void onAllModuleComponentsReady(const platform::Value& components) override;
  void appendTilesToList(const platform::Value& page) override;
  // A layout that fails before the screen has shown anything leaves the message and a way to try again in
  // place of the empty page; a later failure keeps what shows.
  void layoutDataFailed(const platform::Error& error) override;
  std::shared_ptr<ui::View> loadErrorView() const { return loadErrorView_; }

  void loadSlidesWithModuleComponents(const platform::Value& components);
  void setFinishedAppStartUp();
  void onAppDidBecomeActive();

  // CustomTrayViewDelegate.
  void trayViewDidSelectItemForRowAtIndex(CustomTrayView&, long row, long index) override;
  void trayViewDidScrollUpCoveringHeaderOver(CustomTrayView&, double percentage) override;
  void trayViewDidChangeHeaderHeight(CustomTrayView&, double height) override;
  void trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(CustomTrayView&, long row, long lastItem,
                                                                 long numberOfItems) override;

  // CustomSlideShowViewDelegate.
  void slideShowViewDidSelectSlideAtIndexPath(CustomSlideShowView& view, const ui::IndexPath& indexPath) override;
  void slideShowViewDidPerformScrollToItemAtIndexPath(CustomSlideShowView& view, const ui::IndexPath& indexPath) override;
  // SlideShowVideoPlayerCellDelegate.
  void slideShowVideoPlayerCellDidFailToPlayVideoWithURL(SlideShowVideoPlayerCell&, const std::string&) override;
  void slideShowVideoPlayerCellDidStartPlayingVideoWithDataModel(SlideShowVideoPlayerCell&,
                                                                const std::shared_ptr<SlideDataModel>&) override;
  void slideShowVideoPlayerCellDidFinishPlayingVideoWithDataModel(SlideShowVideoPlayerCell&,
                                                                 const std::shared_ptr<SlideDataModel>&) override;
  void slideShowVideoPlayerCellDidInterruptPlayingVideoWithDataModel(SlideShowVideoPlayerCell&,
                                                                    const std::shared_ptr<SlideDataModel>&) override;
  // SlideDataModelDelegate.
  void slideDataModelLoadedSlideSponsorDataModel(const std::shared_ptr<SlideDataModel>& slide,
                                                 const std::shared_ptr<SlideSponsorDataModel>& sponsor) override;

  // CustomGridViewDelegate.
  void gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long section) override;
  void gridViewDidScrollUpCoveringHeaderOver(CustomGridView&, double percentage) override;
  void gridViewDidChangeHeaderHeight(CustomGridView&, double height) override;

  // Analytics.
  void trackPageStart();
  void trackTileSelectedWithTileGroupTitleRowAtIndex(const std::shared_ptr<TileDataModel>& tile,
                                                     const std::string& groupTitle, long row, long index);
  std::shared_ptr<Trackable> trackableWithCommonValues();
  void trackVideoShowDataTrackable(const std::shared_ptr<TileDataModel>& tile, const std::shared_ptr<Trackable>& trackable);

 private:
  void refreshVisibleCells();
  // The slideshow's data source of whichever page view the brand uses.
  std::shared_ptr<SlideShowViewDataSource> slideShowViewDataSource() const;
  void addObservers();
  void removeObservers();
  std::optional<std::string> authorizationHeaderForModule(const platform::Value& module);

  std::string menuModelType_;
  std::shared_ptr<FeaturedView> featuredTrayView_;
  std::shared_ptr<TileGridView> featuredGridView_;
  std::shared_ptr<TileGridLayoutMaker_A> gridViewLayoutMaker_;
  std::shared_ptr<MainModel> mainModel_;
  std::shared_ptr<TileCellActionManager> tileCellActionManager_;
  long tileGroupSize_ = 0;
  bool reloadSlideSponsors_ = false;
  std::shared_ptr<SlideShowTracker> slideShowTracker_;
  bool observing_ = false;
  bool hasContent_ = false;
  std::shared_ptr<ui::View> loadErrorView_;
};
