/*
 * Stacks a slideshow and a tray list into one scrolling page by making the slideshow the list's
 * header. The factory builds and connects both, and the header is attached once, at the first
 * non-empty bounds. After that most calls are passed on to the two parts, so that reloads,
 * refreshes and scroll resets reach both.
 */
#include "browse/FeaturedView.h"

#include "browse/TileCell.h"
#include "platform/foundation/Log.h"
#include "shell/AppDelegate.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"

using namespace ui;

std::shared_ptr<FeaturedView> FeaturedView::initWithSlideShowDelegateSlideShowDataSourceTrayViewDelegate(
    const std::weak_ptr<CustomSlideShowViewDelegate>& slideShowDelegate,
    const std::shared_ptr<SlideShowViewDataSource>& slideShowDataSource,
    const std::weak_ptr<CustomTrayViewDelegate>& delegate) {
  auto view = std::make_shared<FeaturedView>();
  view->setBackgroundColor(ZelvorColors::defaultBackgroundColor());
  view->trayViewDataSource_ = TrayViewDataSource::initWithCellScreenType(CellScreenTypeHomeTrays);
  view->trayView_ = std::make_shared<CustomTrayView>();
  view->trayView_->setHeaderPullBounceEnabled(true);
  // The rows take the page's colour, so the background has to be set before this line.
  view->trayView_->setTrayViewRowBackgroundColor(view->backgroundColor());
  view->trayView_->setDataSource(view->trayViewDataSource_);
  view->trayView_->setDelegate(delegate);
  view->addSubview(view->trayView_);
  view->slideShowViewDataSource_ = slideShowDataSource;
  // Not a subview: it becomes the tray list's header once the view has a size.
  view->slideShowViewContainer_ = SlideShowViewContainer::initWithSlideShowDelegateSlideShowDataSourceStyle(
      slideShowDelegate, slideShowDataSource, SlideShowStyleFeatured);
  return view;
}

// Phones get a square slideshow, as high as the view is wide; tablets a fixed height.
double FeaturedView::getSlideShowHeight() const { return DeviceUtility::isTablet() ? 572 : frame().width(); }

double FeaturedView::tabBarHeight() const {
  auto delegate = AppDelegate::shared();
  return delegate ? delegate->tabBarHeight() : 0;
}

// Leaves room below the last row, so that it can be scrolled clear of the tab bar.
void FeaturedView::updateTrayViewContentInset() { trayView_->setContentInset({0, 0, tabBarHeight(), 0}); }

void FeaturedView::setBounds(const Rect& bounds) {
  View::setBounds(bounds);
  // The height may depend on the width, so an empty size must not attach the header; the flag
  // keeps later resizes from attaching it again.
  if (!hasAddedSlideShow_ && bounds.width() > 0 && bounds.height() > 0) {
    hasAddedSlideShow_ = true;
    trayView_->setHeaderViewWithHeight(slideShowViewContainer_, getSlideShowHeight());
  }
}

void FeaturedView::layoutSubviews() {
  trayView_->setFrame(bounds());
  updateTrayViewContentInset();
}

void FeaturedView::updateSlideShowHeight(double height) { slideShowViewContainer_->updateSlideShowHeight(height); }

void FeaturedView::showBlurSlideEffectForHeaderCoveragePercentage(double percentage) {
  // The alpha grows faster than the coverage: 20 per cent covered gives 0.5, and 40 per cent
  // already gives 1.
  slideShowViewContainer_->showBlurEffectWithAlpha(static_cast<float>(percentage / 100 * 2.5));
}

void FeaturedView::reloadData() {
  slideShowViewContainer_->customSlideShowView()->reloadData();
  trayView_->reloadData();
}
void FeaturedView::reloadDataForRow(long row) { trayView_->reloadDataForRow(row); }

void FeaturedView::updateCells() {
  for (const auto& cell : trayView_->visibleCells()) {
    // Cells of other kinds, such as an empty row's message, are passed over.
    if (auto tile = std::dynamic_pointer_cast<TileCell>(cell)) tile->updateData();
  }
  slideShowViewContainer_->updateCells();
}

void FeaturedView::resetContentOffset() {
  slideShowViewContainer_->resetContentOffset();
  trayView_->resetContentOffset();
}

void FeaturedView::slideShowVideoPlayerCellDidFinishPlayingVideo() { slideShowViewContainer_->scrollVideoCell(); }
