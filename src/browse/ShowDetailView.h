#pragma once
// The page view of a show or collection page in tray form: the tray list of the page's tile groups under
// the page's slideshow, room for the tab bar at the bottom, and a message when the page has nothing to show.

#include "browse/CustomTrayView.h"
#include "browse/SlideShowViewContainer.h"
#include "browse/SlideShowViewDataSource.h"
#include "browse/TrayViewDataSource.h"
#include "platform/ui/Label.h"

#include <memory>

class ShowDetailView : public ui::View {
 public:
  // contentType: 7 a collection page, anything else a show page.
  static std::shared_ptr<ShowDetailView> initWithTrayViewDelegateContentTypeSlideShowViewDataSource(
      std::weak_ptr<CustomTrayViewDelegate> delegate, long contentType,
      std::shared_ptr<SlideShowViewDataSource> slideShowViewDataSource);
  std::string className() const override { return "ShowDetailView"; }

  const std::shared_ptr<TrayViewDataSource>& trayViewDataSource() const { return trayViewDataSource_; }
  const std::shared_ptr<CustomTrayView>& trayView() const { return trayView_; }
  const std::shared_ptr<SlideShowViewDataSource>& slideShowViewDataSource() const { return slideShowViewDataSource_; }
  const std::shared_ptr<SlideShowViewContainer>& slideShowViewContainer() const { return slideShowViewContainer_; }
  const std::shared_ptr<ui::Label>& noContentLabel() const { return noContentLabel_; }
  bool hasAddedSlideShow() const { return hasAddedSlideShow_; }

  double getSlideShowHeight() const;
  double tabbarHeight() const;
  void reloadData();
  void reloadDataForRow(long row);
  void updateCells();
  void restartVideo();
  void resetContentOffset();
  void updateSlideShowHeight(double height);
  void showBlurSlideEffectForHeaderCoveragePercentage(double percentage);

  void setBounds(const ui::Rect& bounds) override;
  void layoutSubviews() override;

 private:
  bool hasAddedSlideShow_ = false;
  std::shared_ptr<TrayViewDataSource> trayViewDataSource_;
  std::shared_ptr<CustomTrayView> trayView_;
  std::shared_ptr<SlideShowViewDataSource> slideShowViewDataSource_;
  std::shared_ptr<SlideShowViewContainer> slideShowViewContainer_;
  std::shared_ptr<ui::Label> noContentLabel_;
};
