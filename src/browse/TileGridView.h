#pragma once
// The page view of every screen that shows its tiles as a grid: a background picture, the grid (flat: one
// list in one cell class; grouped: a section per tile group) and a centred message when there is nothing to
// show, with the page's slideshow (when it has one) as the grid's main header. The screen that owns it feeds
// its data sources, reloads it and hears the grid's taps; the page never talks to a model. The grid starts
// transparent and fades in with the first reload.

#include "browse/CustomGridView.h"
#include "browse/GridViewGroupedBySectionDataSource.h"
#include "browse/SlideShowViewContainer.h"
#include "browse/SlideShowViewDataSource.h"
#include "browse/TileGridDataSource.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class TileGridView : public ui::View {
 public:
  // Flat form. Without a slideshow data source the page has no slideshow; with one, the slideshow is of the
  // featured style on the show grid and of the detail style elsewhere.
  static std::shared_ptr<TileGridView>
  initWithGridViewDelegateLayoutMakerGridCellClassCellIdentifierCellScreenTypeSlidesShowDataSourceSlideShowDelegate(
      std::weak_ptr<CustomGridViewDelegate> delegate, std::weak_ptr<CustomGridLayoutMakerProtocol> layoutMaker,
      ui::ReusableViewClass cellClass, const std::string& cellIdentifier, long cellScreenType,
      std::shared_ptr<SlideShowViewDataSource> slideShowDataSource, std::weak_ptr<CustomSlideShowViewDelegate> slideShowDelegate);
  // Grouped form; its slideshow, when it has one, is of the detail style.
  static std::shared_ptr<TileGridView> initGroupedBySectionWithGridViewDelegateLayoutMakerSlideShowDataSourceSlideShowDelegateCellScreenType(
      std::weak_ptr<CustomGridViewDelegate> delegate, std::weak_ptr<CustomGridLayoutMakerProtocol> layoutMaker,
      std::shared_ptr<SlideShowViewDataSource> slideShowDataSource, std::weak_ptr<CustomSlideShowViewDelegate> slideShowDelegate,
      long cellScreenType);
  std::string className() const override { return "TileGridView"; }

  const std::shared_ptr<TileGridDataSource>& gridViewDataSource() const { return gridViewDataSource_; }
  const std::shared_ptr<GridViewGroupedBySectionDataSource>& groupedGridViewDataSource() const {
    return groupedGridViewDataSource_;
  }
  const std::shared_ptr<CustomGridView>& gridView() const { return gridView_; }
  const std::shared_ptr<SlideShowViewDataSource>& slideShowViewDataSource() const { return slideShowViewDataSource_; }
  const std::shared_ptr<SlideShowViewContainer>& slideshowContainer() const { return slideshowContainer_; }
  const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
  const std::shared_ptr<ui::Label>& noContentLabel() const { return noContentLabel_; }
  bool hasAddedSlideShow() const { return hasAddedSlideShow_; }
  long screenType() const { return screenType_; }
  long style() const { return style_; }

  double getSlideShowHeight() const;
  double tabBarHeight() const;
  void updateGridViewContentInset();
  bool isGridViewEmpty() const;
  static std::string noContentLabelText();
  void reloadGridViewData();
  void showNoContentLabelWithMessage(const std::string& message);
  void updateGridViewData();
  void resetGridViewContentOffset();
  void showBlurSlideEffectForHeaderCoveragePercentage(double percentage);
  void invalidateSlideShowLayout();
  // Reloads the last item of the section (where the "View more" entry was).
  void reloadMoreCellAtSection(long section);
  void addNumberOfItemsInSection(long count, long section);
  void slideShowVideoPlayerCellDidFinishPlayingVideo();

  void setBounds(const ui::Rect& bounds) override;
  void layoutSubviews() override;

 private:
  void setupSubviewsForScreenType(long screenType, std::weak_ptr<CustomGridViewDataSource> dataSource,
                                  std::weak_ptr<CustomGridViewDelegate> delegate,
                                  std::weak_ptr<CustomGridLayoutMakerProtocol> layoutMaker);

  std::shared_ptr<TileGridDataSource> gridViewDataSource_;
  std::shared_ptr<GridViewGroupedBySectionDataSource> groupedGridViewDataSource_;
  std::shared_ptr<CustomGridView> gridView_;
  std::shared_ptr<ui::ImageView> backgroundImageView_;
  std::shared_ptr<ui::Label> noContentLabel_;
  std::shared_ptr<SlideShowViewDataSource> slideShowViewDataSource_;
  std::shared_ptr<SlideShowViewContainer> slideshowContainer_;
  bool hasAddedSlideShow_ = false;
  long screenType_ = 0;
  long style_ = 0;
};
