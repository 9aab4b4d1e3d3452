#pragma once
// The slides of a slideshow from a page's module replies: every "slideshow" module's slides in order, with a
// copy of the last in front and of the first at the end when there are two or more, so that the view can
// loop (the copies are the same records). It picks the cell of each slide (the video cell for video slides
// on tablets), answers the advance setting and delay, the show logo, the slide and the accessibility texts,
// and asks the ads service for every real slide's sponsor logo from the main loop.

#include "browse/CustomSlideShowView.h"
#include "config/SlideDataModel.h"
#include "config/SlideShowDataModel.h"

#include <memory>
#include <vector>

class SlideShowCollectionViewCell;

class SlideShowViewDataSource : public CustomSlideShowViewDataSource,
                                public std::enable_shared_from_this<SlideShowViewDataSource> {
 public:
  SlideShowViewDataSource() = default;
  static std::shared_ptr<SlideShowViewDataSource> initWithStyleSlideDataModelDelegate(
      long style, std::weak_ptr<SlideDataModelDelegate> slideDelegate);

  std::shared_ptr<SlideShowVideoPlayerCellDelegate> videoPlayerCellDelegate() const {
    return videoPlayerCellDelegate_.lock();
  }
  // Held weakly: the host owns this data source.
  void setVideoPlayerCellDelegate(std::weak_ptr<SlideShowVideoPlayerCellDelegate> delegate) {
    videoPlayerCellDelegate_ = std::move(delegate);
  }
  long style() const { return style_; }
  const std::vector<std::shared_ptr<SlideDataModel>>& slides() const { return slides_; }
  const std::shared_ptr<SlideShowDataModel>& slideshowDataModel() const { return slideshowDataModel_; }
  const std::shared_ptr<SlideShowCollectionViewCell>& currentCell() const { return currentCell_; }

  // Rebuilds the list from the module components and asks for the sponsor logos. Callers reload the view.
  void updateSlidesWithModuleComponents(const platform::Value& components);
  std::shared_ptr<SlideDataModel> slideDataModelAtIndex(long index) const;
  // Asks for every sponsor logo again, from the main loop's next turn.
  void reloadSponsorAds();
  void loadSponsorAds();
  static std::vector<std::shared_ptr<SlideDataModel>> getInfiniteScrollingArray(
      const std::vector<std::shared_ptr<SlideDataModel>>& slides);

  // CustomSlideShowViewDataSource
  long numberOfSlidesInSlideShow(CustomSlideShowView&) override;
  std::shared_ptr<ui::CollectionViewCell> cellForSlideInSlideShowViewWithinCollectionViewAtIndexPath(
      CustomSlideShowView&, ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
  bool slideShowViewAutoScrollEnabled(CustomSlideShowView&) override;
  std::optional<long> autoScrollIntervalForSlideInSlideShowViewAtIndexPath(CustomSlideShowView&,
                                                                           const ui::IndexPath&) override;
  std::optional<std::string> showLogoURLInSlideShowAtIndexPath(CustomSlideShowView&, const ui::IndexPath&) override;
  std::shared_ptr<SlideDataModel> slideDataModelInSlideShowAtIndexPath(CustomSlideShowView&,
                                                                       const ui::IndexPath&) override;
  std::optional<std::string> accessibilityLabelForCollectionViewAtIndexPath(ui::CollectionView&,
                                                                            const ui::IndexPath&) override;
  std::optional<std::string> accessibilityValueForCollectionViewAtIndexPath(ui::CollectionView&,
                                                                            const ui::IndexPath&) override;

 private:
  std::weak_ptr<SlideShowVideoPlayerCellDelegate> videoPlayerCellDelegate_;
  long style_ = SlideShowStyleFeatured;
  std::vector<std::shared_ptr<SlideDataModel>> slides_;
  std::shared_ptr<SlideShowDataModel> slideshowDataModel_;
  std::shared_ptr<SlideShowCollectionViewCell> currentCell_;
  std::weak_ptr<SlideDataModelDelegate> slideDelegate_;
};
