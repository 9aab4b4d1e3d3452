#include "browse/FeaturedView.h"

#include "browse/TileCell.h"
#include "platform/foundation/Log.h"
#include "shell/AppDelegate.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"

using namespace ui;

std::shared_ptr<FeaturedView> FeaturedView::initWithTrayViewDelegate(const std::weak_ptr<CustomTrayViewDelegate>& delegate) {
  auto view = std::make_shared<FeaturedView>();
  view->setBackgroundColor(ZelvorColors::defaultBackgroundColor());
  view->trayViewDataSource_ = TrayViewDataSource::initWithCellScreenType(CellScreenTypeHomeTrays);
  view->trayView_ = std::make_shared<CustomTrayView>();
  view->trayView_->setHeaderPullBounceEnabled(true);
  view->trayView_->setTrayViewRowBackgroundColor(view->backgroundColor());
  view->trayView_->setDataSource(view->trayViewDataSource_);
  view->trayView_->setDelegate(delegate);
  view->addSubview(view->trayView_);
  return view;
}

double FeaturedView::getSlideShowHeight() const { return DeviceUtility::isTablet() ? 572 : frame().width(); }

double FeaturedView::tabBarHeight() const {
  auto delegate = AppDelegate::shared();
  return delegate ? delegate->tabBarHeight() : 0;
}

void FeaturedView::updateTrayViewContentInset() { trayView_->setContentInset({0, 0, tabBarHeight(), 0}); }

void FeaturedView::setBounds(const Rect& bounds) {
  View::setBounds(bounds);
  if (!hasAddedSlideShow_ && bounds.width() > 0 && bounds.height() > 0) {
    hasAddedSlideShow_ = true;
    // The slideshow that heads the trays is not built yet: the rows start at the top.
    platform::Log::line("FeaturedView: the slideshow is not available yet; the trays start at the top");
  }
}

void FeaturedView::layoutSubviews() {
  trayView_->setFrame(bounds());
  updateTrayViewContentInset();
}

void FeaturedView::updateSlideShowHeight(double) {}
void FeaturedView::showBlurSlideEffectForHeaderCoveragePercentage(double) {}

void FeaturedView::reloadData() { trayView_->reloadData(); }
void FeaturedView::reloadDataForRow(long row) { trayView_->reloadDataForRow(row); }

void FeaturedView::updateCells() {
  for (const auto& cell : trayView_->visibleCells()) {
    if (auto tile = std::dynamic_pointer_cast<TileCell>(cell)) tile->updateData();
  }
}

void FeaturedView::resetContentOffset() { trayView_->resetContentOffset(); }
