#pragma once
// The page view of the home screen in tray form: the tray list of the page's tile groups under the
// slideshow, with room for the tab bar at the bottom.

#include "browse/CustomTrayView.h"
#include "browse/SlideShowViewContainer.h"
#include "browse/SlideShowViewDataSource.h"
#include "browse/TrayViewDataSource.h"

#include <memory>

class FeaturedView : public ui::View {
 public:
  FeaturedView() = default;
  static std::shared_ptr<FeaturedView> initWithSlideShowDelegateSlideShowDataSourceTrayViewDelegate(
      const std::weak_ptr<CustomSlideShowViewDelegate>& slideShowDelegate,
      const std::shared_ptr<SlideShowViewDataSource>& slideShowDataSource,
      const std::weak_ptr<CustomTrayViewDelegate>& delegate);
  std::string className() const override { return "FeaturedView"; }

  const std::shared_ptr<TrayViewDataSource>& trayViewDataSource() const { return trayViewDataSource_; }
  const std::shared_ptr<SlideShowViewDataSource>& slideShowViewDataSource() const { return slideShowViewDataSource_; }
  const std::shared_ptr<SlideShowViewContainer>& slideShowViewContainer() const { return slideShowViewContainer_; }
  const std::shared_ptr<CustomTrayView>& trayView() const { return trayView_; }
  bool hasAddedSlideShow() const { return hasAddedSlideShow_; }

  double getSlideShowHeight() const;
  double tabBarHeight() const;
  void updateTrayViewContentInset();
  void updateSlideShowHeight(double height);
  void showBlurSlideEffectForHeaderCoveragePercentage(double percentage);
  void reloadData();
  void reloadDataForRow(long row);
  void updateCells();
  void resetContentOffset();
  // On from a slide whose video ended.
  void slideShowVideoPlayerCellDidFinishPlayingVideo();

  void setBounds(const ui::Rect& bounds) override;
  void layoutSubviews() override;

 private:
  bool hasAddedSlideShow_ = false;
  std::shared_ptr<TrayViewDataSource> trayViewDataSource_;
  std::shared_ptr<SlideShowViewDataSource> slideShowViewDataSource_;
  std::shared_ptr<SlideShowViewContainer> slideShowViewContainer_;
  std::shared_ptr<CustomTrayView> trayView_;
};
