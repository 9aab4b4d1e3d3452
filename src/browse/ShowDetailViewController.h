#pragma once
// A show's (or a collection's) own page: its tile groups as trays, or as a grid grouped by tile group on the
// grid brand. A tile tap opens it and it loads its layout and modules itself; a deep link opens it with the
// modules already loaded and, when the link names a video, resolves that video once the page is on screen
// and plays it. Further pages of a group come as the viewer nears the end of a tray or taps "View more".

#include "browse/CustomTrayView.h"
#include "browse/ShowDetailView.h"
#include "browse/TileCellActionManager.h"
#include "browse/TileGridLayoutMaker_GroupedBySections.h"
#include "browse/TileGridView.h"
#include "config/ShowModel.h"
#include "platform/ui/ViewController.h"
#include "shell/DeepLinkShowModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Trackable;

class ShowDetailViewController : public ui::ViewController,
                                 public ShowModelDelegate,
                                 public DeepLinkShowModelDelegate,
                                 public CustomTrayViewDelegate,
                                 public CustomGridViewDelegate,
                                 public SlideDataModelDelegate,
                                 public SlideShowVideoPlayerCellDelegate {
 public:
  static std::shared_ptr<ShowDetailViewController> initWithShowIdTileGroupContentTypeMenuModelType(
      const std::string& showId, long tileGroupContentType, const std::string& menuModelType);
  static std::shared_ptr<ShowDetailViewController> initWithShowIdTileGroupContentTypeVideoIdPreloadedModuleComponentsMenuModelType(
      const std::string& showId, long tileGroupContentType, std::optional<std::string> videoId,
      platform::Value preloadedModuleComponents, const std::string& menuModelType);
  std::string className() const override { return "ShowDetailViewController"; }

  const std::string& showId() const { return showId_; }
  const std::optional<std::string>& videoId() const { return videoId_; }
  long tileGroupContentType() const { return tileGroupContentType_; }
  long tileGroupSize() const { return tileGroupSize_; }
  const std::optional<std::string>& collectionName() const { return collectionName_; }
  const std::string& menuModelType() const { return menuModelType_; }
  const std::shared_ptr<ShowDetailView>& showDetailTrayView() const { return showDetailTrayView_; }
  const std::shared_ptr<TileGridView>& showDetailGridView() const { return showDetailGridView_; }
  const std::shared_ptr<ShowModel>& showModel() const { return showModel_; }
  const std::shared_ptr<TileCellActionManager>& tileCellActionManager() const { return tileCellActionManager_; }
  std::shared_ptr<DeepLinkShowModel> deepLinkShowModel();
  static bool isUsingGridView();

  void getLayoutData();
  void handleTileTapShouldTrack(const std::shared_ptr<TileDataModel>& tile, bool shouldTrack);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // ShowModelDelegate.
  void layoutDataReadyWithStyle(const platform::Value& modules, const platform::Value& style) override;
  void onAllModuleComponentsReady(const platform::Value& modules) override;
  void appendTilesToList(const platform::Value& page) override;

  // DeepLinkShowModelDelegate.
  void deepLinkShowModelDidGetValidData(DeepLinkShowModel& model) override;
  void deepLinkShowModelDidGetInvalidData(DeepLinkShowModel& model) override;
  void deepLinkShowModelDidFail(DeepLinkShowModel& model) override;

  // CustomTrayViewDelegate.
  void trayViewDidSelectItemForRowAtIndex(CustomTrayView&, long row, long index) override;
  void trayViewDidScrollUpCoveringHeaderOver(CustomTrayView&, double percentage) override;
  void trayViewDidChangeHeaderHeight(CustomTrayView&, double height) override;
  void trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(CustomTrayView&, long row, long lastItem,
                                                                 long numberOfItems) override;

  // CustomGridViewDelegate.
  void gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long section) override;
  void gridViewDidScrollUpCoveringHeaderOver(CustomGridView&, double percentage) override;
  void gridViewDidChangeHeaderHeight(CustomGridView&, double height) override;

  // SlideDataModelDelegate.
  void slideDataModelLoadedSlideSponsorDataModel(const std::shared_ptr<SlideDataModel>& slide,
                                                 const std::shared_ptr<SlideSponsorDataModel>& sponsor) override;
  // SlideShowVideoPlayerCellDelegate.
  void slideShowVideoPlayerCellDidFinishPlayingVideoWithDataModel(SlideShowVideoPlayerCell&,
                                                                 const std::shared_ptr<SlideDataModel>&) override;

  // Analytics.
  void trackPageStart(const std::string& title);
  void trackTileSelected(const std::shared_ptr<TileDataModel>& tile);
  void trackSlideSponsorLogoLoadedWithDataModel(const std::shared_ptr<SlideSponsorDataModel>& sponsor);
  // "season" and "episode" as one code, the episode of one digit written with a leading zero ("3", "7" gives
  // "307"); nullopt without both. The video record is left as it is.
  static std::optional<std::string> trackCodeForVideo(const VideoDataModel& video);

 private:
  // The page model, made when first needed (a deep-linked page has none until it pages or appears again).
  std::shared_ptr<ShowModel> ensureShowModel();

  std::shared_ptr<ShowDetailView> showDetailTrayView_;
  std::shared_ptr<TileGridView> showDetailGridView_;
  std::shared_ptr<TileCellActionManager> tileCellActionManager_;
  std::shared_ptr<TileGridLayoutMaker_GroupedBySections> gridViewLayoutMaker_;
  std::shared_ptr<ShowModel> showModel_;
  std::shared_ptr<DeepLinkShowModel> deepLinkShowModel_;
  std::string showId_;
  std::optional<std::string> videoId_;
  // The links posted when the page was made: a video it resolves for a link plays only while no later link
  // was posted (the last link wins).
  std::uint64_t videoLink_ = 0;
  long tileGroupContentType_ = TileTypeShow;
  std::optional<platform::Value> preloadedModuleComponents_;
  long tileGroupSize_ = 0;
  std::optional<std::string> collectionName_;
  std::string menuModelType_;
  // Module replies of the current layout are still expected; the page has shown a load (content or empty).
  bool awaitingModules_ = false;
  bool hasShownLoad_ = false;
};
