/*
 * Assembles a tray list, a slideshow and an empty-page message, and keeps their geometry in step
 * with the page size. The tray list starts invisible; the slideshow becomes its header at the
 * first non-empty bounds. The owner fills the tray and slideshow data sources first and then calls
 * reloadData, which redraws both, decides whether the message shows and fades the list in.
 */
#include "browse/ShowDetailView.h"

#include "browse/TileCell.h"
#include "browse/TileGridView.h"
#include "shell/AppDelegate.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

using namespace ui;

std::shared_ptr<ShowDetailView> ShowDetailView::initWithTrayViewDelegateContentTypeSlideShowViewDataSource(
    std::weak_ptr<CustomTrayViewDelegate> delegate, long contentType,
    std::shared_ptr<SlideShowViewDataSource> slideShowViewDataSource) {
  auto view = std::make_shared<ShowDetailView>();
  view->setBackgroundColor(ZelvorColors::defaultBackgroundColor());
  view->trayViewDataSource_ = TrayViewDataSource::initWithCellScreenType(
      contentType == TileTypeCollection ? CellScreenTypeCollectionPage : CellScreenTypeShowPage);
  view->trayView_ = std::make_shared<CustomTrayView>();
  view->trayView_->setHeaderPullBounceEnabled(true);
  // Invisible until the first reloadData, which uses the zero alpha as its sign that the list has
  // not been shown yet.
  view->trayView_->setAlpha(0);
  view->trayView_->setTrayViewRowBackgroundColor(view->backgroundColor());
  view->trayView_->setDataSource(view->trayViewDataSource_);
  view->trayView_->setDelegate(std::move(delegate));
  view->addSubview(view->trayView_);
  view->slideShowViewDataSource_ = slideShowViewDataSource;
  // Not a subview: it becomes the tray list's header once the view has a size. Slides report nothing here.
  view->slideShowViewContainer_ = SlideShowViewContainer::initWithSlideShowDelegateSlideShowDataSourceStyle(
      {}, slideShowViewDataSource, SlideShowStyleDetail);
  view->noContentLabel_ = std::make_shared<Label>();
  view->noContentLabel_->setNumberOfLines(0);
  view->noContentLabel_->setText(TileGridView::noContentLabelText());
  if (auto color = ZelvorColors::noContentLabelColor()) view->noContentLabel_->setTextColor(*color);
  view->noContentLabel_->setFont(ZelvorFonts::noContentLabelFont());
  view->noContentLabel_->setTextAlignment(TextAlignment::Center);
  view->noContentLabel_->setHidden(true);
  view->addSubview(view->noContentLabel_);
  return view;
}

// On a phone the slideshow is as tall as the page is wide, so this height means nothing before the
// page has a size.
double ShowDetailView::getSlideShowHeight() const { return DeviceUtility::isTablet() ? 415 : frame().width(); }

double ShowDetailView::tabbarHeight() const {
  auto delegate = AppDelegate::shared();
  return delegate ? delegate->tabBarHeight() : 0;
}

void ShowDetailView::setBounds(const Rect& bounds) {
  View::setBounds(bounds);
  // The flag lets the header be installed once, and the wait for non-empty bounds keeps a phone
  // from installing it with a height of zero.
  if (!hasAddedSlideShow_ && !bounds.isEmpty()) {
    hasAddedSlideShow_ = true;
    trayView_->setHeaderViewWithHeight(slideShowViewContainer_, getSlideShowHeight());
    setNeedsUpdateConstraints();
  }
}

void ShowDetailView::layoutSubviews() {
  Rect b = bounds();
  trayView_->setFrame(b);
  trayView_->setContentInset({0, 0, tabbarHeight(), 0});
  // Measured twice: first for the width the text wants, capped at the page width less 20, then for
  // the height it needs when wrapped to that width.
  double width = std::min(b.width() - 20, noContentLabel_->sizeThatFits({b.width() - 20, 10000}).width);
  double height = noContentLabel_->sizeThatFits({width, 10000}).height;
  // Centred in the part under where the slideshow stands, above the tab bar.
  double centreY = b.height() / 2 + (0.5 * getSlideShowHeight() - 0.5 * tabbarHeight());
  // With a page 800 high, a slideshow of 320 and a tab bar of 50 the centre is 400 + 160 - 25 =
  // 535, midway between 320 and 750.
  noContentLabel_->setFrame({(b.width() - width) / 2, centreY - height / 2, width, height});
}

void ShowDetailView::reloadData() {
  // Touches are turned on again before the check below, since an earlier empty load may have
  // turned them off.
  setUserInteractionEnabled(true);
  slideShowViewContainer_->customSlideShowView()->reloadData();
  trayView_->reloadData();
  // A reload with content takes the message away again: the page is no longer empty.
  bool empty = trayViewDataSource_->isTrayViewEmpty();
  noContentLabel_->setHidden(!empty);
  if (empty) setUserInteractionEnabled(false);
  // Once a fade has raised the alpha, later reloads skip it. The callbacks hold the list weakly,
  // so a running animation does not keep it alive.
  if (trayView_->alpha() == 0) {
    std::weak_ptr<CustomTrayView> weak = trayView_;
    View::animateWithDurationAnimationsCompletion(
        0.5, [weak] { if (auto tray = weak.lock()) tray->setAlpha(1); },
        [weak](bool) { if (auto tray = weak.lock()) tray->flashScrollIndicators(); });
  }
}

void ShowDetailView::reloadDataForRow(long row) { trayView_->reloadDataForRow(row); }

void ShowDetailView::updateCells() {
  for (const auto& cell : trayView_->visibleCells()) {
    if (auto tile = std::dynamic_pointer_cast<TileCell>(cell)) tile->updateData();
  }
}

void ShowDetailView::restartVideo() { slideShowViewContainer_->updateCells(); }
void ShowDetailView::updateSlideShowHeight(double height) { slideShowViewContainer_->updateSlideShowHeight(height); }

void ShowDetailView::showBlurSlideEffectForHeaderCoveragePercentage(double percentage) {
  // A coverage of 40 percent gives an alpha of 1.0, and 100 percent gives 2.5; the value is not
  // capped here.
  slideShowViewContainer_->showBlurEffectWithAlpha(static_cast<float>(percentage / 100 * 2.5));
}

void ShowDetailView::resetContentOffset() {
  slideShowViewContainer_->resetContentOffset();
  trayView_->resetContentOffset();
}
