#pragma once
// The view hosting screens place in their layout: it holds the slideshow (filling it), registers the two
// slide cells and passes the host's few requests on.

#include "browse/CustomSlideShowView.h"

#include <memory>

class SlideShowViewContainer : public ui::View {
 public:
  SlideShowViewContainer() = default;
  static std::shared_ptr<SlideShowViewContainer> initWithSlideShowDelegateSlideShowDataSourceStyle(
      std::weak_ptr<CustomSlideShowViewDelegate> delegate, std::weak_ptr<CustomSlideShowViewDataSource> dataSource,
      long style);
  std::string className() const override { return "SlideShowViewContainer"; }

  const std::shared_ptr<CustomSlideShowView>& customSlideShowView() const { return customSlideShowView_; }

  void updateSlideShowHeight(double height);
  void showBlurEffectWithAlpha(float alpha);
  // On from a slide whose video ended.
  void scrollVideoCell();
  void resetContentOffset();
  // The host refreshes the slide in view.
  void updateCells();

  void layoutSubviews() override;

 private:
  std::shared_ptr<CustomSlideShowView> customSlideShowView_;
};
