/*
 * Builds a page through one of two factories; both create a data source, run
 * setupSubviewsForScreenType and then register cell classes on the grid that call made. After that
 * the owner drives the page through reloadGridViewData, which refreshes tiles, message and
 * slideshow together and fades the grid in while its alpha is still 0. A slideshow is created in
 * the factory but becomes the grid's header only at the first non-empty bounds, because its height
 * on a phone comes from the page's width. A factory sets one data source and leaves the other
 * null, and isGridViewEmpty and reloadMoreCellAtSection depend on that.
 */
#include "browse/TileGridView.h"

#include "browse/GroupedGridHeaderView.h"
#include "browse/TileCell.h"
#include "config/ServiceCallDM.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "shell/AppDelegate.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <algorithm>

using namespace ui;

namespace {
constexpr double kFadeDuration = 0.5;
}

std::shared_ptr<TileGridView>
TileGridView::initWithGridViewDelegateLayoutMakerGridCellClassCellIdentifierCellScreenTypeSlidesShowDataSourceSlideShowDelegate(
    std::weak_ptr<CustomGridViewDelegate> delegate, std::weak_ptr<CustomGridLayoutMakerProtocol> layoutMaker,
    ReusableViewClass cellClass, const std::string& cellIdentifier, long cellScreenType,
    std::shared_ptr<SlideShowViewDataSource> slideShowDataSource, std::weak_ptr<CustomSlideShowViewDelegate> slideShowDelegate) {
  auto view = std::make_shared<TileGridView>();
  view->screenType_ = cellScreenType;
  if (slideShowDataSource) {
    view->style_ = cellScreenType != CellScreenTypeShowTileGrid ? SlideShowStyleDetail : SlideShowStyleFeatured;
    view->slideShowViewDataSource_ = slideShowDataSource;
    view->slideshowContainer_ = SlideShowViewContainer::initWithSlideShowDelegateSlideShowDataSourceStyle(
        std::move(slideShowDelegate), slideShowDataSource, view->style_);
  }
  // The member is what keeps the data source alive here, since setupSubviewsForScreenType takes it
  // as a weak pointer; a temporary passed there directly would already be gone afterwards.
  view->gridViewDataSource_ = TileGridDataSource::initTileCellIdentifierCellScreenType(cellIdentifier, cellScreenType);
  view->setupSubviewsForScreenType(cellScreenType, view->gridViewDataSource_, std::move(delegate), std::move(layoutMaker));
  // Must follow the setup call, which creates gridView_. The identifier is the one the data source
  // was given, so both sides ask for the same cell.
  view->gridView_->registerClassForCellWithReuseIdentifier(std::move(cellClass), cellIdentifier);
  if (cellScreenType == CellScreenTypeShowTileGrid && ServiceCallDM::getBrand() == 2)
    view->gridView_->setBackgroundColor(ZelvorColors::defaultBackgroundColor());
  return view;
}

std::shared_ptr<TileGridView>
TileGridView::initGroupedBySectionWithGridViewDelegateLayoutMakerSlideShowDataSourceSlideShowDelegateCellScreenType(
    std::weak_ptr<CustomGridViewDelegate> delegate, std::weak_ptr<CustomGridLayoutMakerProtocol> layoutMaker,
    std::shared_ptr<SlideShowViewDataSource> slideShowDataSource, std::weak_ptr<CustomSlideShowViewDelegate> slideShowDelegate,
    long cellScreenType) {
  auto view = std::make_shared<TileGridView>();
  view->screenType_ = cellScreenType;
  if (slideShowDataSource) {
    view->slideShowViewDataSource_ = slideShowDataSource;
    view->slideshowContainer_ = SlideShowViewContainer::initWithSlideShowDelegateSlideShowDataSourceStyle(
        std::move(slideShowDelegate), slideShowDataSource, SlideShowStyleDetail);
  }
  view->groupedGridViewDataSource_ = GridViewGroupedBySectionDataSource::initWithCellScreenType(cellScreenType);
  view->setupSubviewsForScreenType(cellScreenType, view->groupedGridViewDataSource_, std::move(delegate),
                                   std::move(layoutMaker));
  for (const auto& [type, id] : view->groupedGridViewDataSource_->cellIdentifiersMap())
    view->gridView_->registerClassForCellWithReuseIdentifier(id->cellClass(), id->identifier());
  view->gridView_->registerClassForSectionHeaderWithReuseIdentifier(reusableViewClass<GroupedGridHeaderView>(),
                                                                    GridViewGroupedBySectionDataSource::kSectionHeaderIdentifier);
  // The grid lies over the background view with the same frame. The Espanol grid gets no colour of
  // its own, as setupSubviewsForScreenType gives that screen the background picture whatever the
  // brand.
  if (cellScreenType != CellScreenTypeEspanolGrid) view->gridView_->setBackgroundColor(ZelvorColors::defaultBackgroundColor());
  return view;
}

// The order of the addSubview calls is the stacking order: background, grid, message. Grid and
// message both start at alpha 0, which the reload and message methods test to decide whether a
// fade is due.
void TileGridView::setupSubviewsForScreenType(long screenType, std::weak_ptr<CustomGridViewDataSource> dataSource,
                                              std::weak_ptr<CustomGridViewDelegate> delegate,
                                              std::weak_ptr<CustomGridLayoutMakerProtocol> layoutMaker) {
  backgroundImageView_ = std::make_shared<ImageView>();
  // The background is drawn at a tablet's proportions: filled in proportion and clipped, its bubbles stay round.
  backgroundImageView_->setContentMode(ViewContentMode::ScaleAspectFill);
  backgroundImageView_->setClipsToBounds(true);
  backgroundImageView_->setBackgroundColor(ZelvorColors::defaultBackgroundColor());
  // Brand 0 has the picture on every screen, other brands on the Espanol grid alone; elsewhere the
  // plain colour remains.
  if (screenType == CellScreenTypeEspanolGrid || ServiceCallDM::getBrand() == 0)
    backgroundImageView_->setImage(Image::imageNamed("BackgroundImage"));
  addSubview(backgroundImageView_);
  gridView_ = CustomGridView::initWithDelegateDataSourceLayoutMaker(std::move(delegate), std::move(dataSource),
                                                                   std::move(layoutMaker));
  gridView_->setAlpha(0);
  addSubview(gridView_);
  noContentLabel_ = std::make_shared<Label>();
  noContentLabel_->setNumberOfLines(0);
  if (auto color = ZelvorColors::noContentLabelColor()) noContentLabel_->setTextColor(*color);
  noContentLabel_->setFont(ZelvorFonts::noContentLabelFont());
  noContentLabel_->setTextAlignment(TextAlignment::Center);
  noContentLabel_->setAlpha(0);
  addSubview(noContentLabel_);
}

// On a phone the header is as high as the page is wide, so a width of 375 gives 375, and an
// unsized page would give 0. Tablet heights are fixed and ignore the width.
double TileGridView::getSlideShowHeight() const {
  if (DeviceUtility::isTablet()) return screenType_ == CellScreenTypeShowTileGrid ? 572 : 415;
  return frame().width();
}

// Without an app delegate the height counts as 0, so the inset and centring sums still work.
double TileGridView::tabBarHeight() const {
  auto delegate = AppDelegate::shared();
  return delegate ? delegate->tabBarHeight() : 0;
}

// Replaces the bottom edge and writes the other three back as they were, so insets set elsewhere
// survive each layout pass.
void TileGridView::updateGridViewContentInset() {
  EdgeInsets insets = gridView_->contentInset();
  insets.bottom = tabBarHeight();
  gridView_->setContentInset(insets);
}

// Needs a view made by one of the factories: when the flat source is absent, the grouped one is
// used without a null check.
bool TileGridView::isGridViewEmpty() const {
  return gridViewDataSource_ ? gridViewDataSource_->isGridViewEmpty() : groupedGridViewDataSource_->isGridViewEmpty();
}

std::string TileGridView::noContentLabelText() {
  auto name = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandName");
  std::string text = name.is_string() ? name.get<std::string>() : std::string();
  if (DeviceUtility::isTablet()) return text + " videos and games are on their way.\nBe sure to check back soon!";
  if (ServiceCallDM::getBrand() == 0) return text + " videos and games\nare on their way. Be sure to check\nback soon!";
  return text + " videos and games\nare on their way. Be sure\nto check back soon!";
}

// Touches and message are reset first, so a page that was empty recovers once tiles arrive. Hiding
// the message also lets showNoContentLabelWithMessage fade it in again. While the grid is empty
// the whole page, slideshow included, takes no touches.
void TileGridView::reloadGridViewData() {
  setUserInteractionEnabled(true);
  noContentLabel_->setAlpha(0);
  gridView_->reloadData();
  if (isGridViewEmpty()) {
    showNoContentLabelWithMessage(noContentLabelText());
    setUserInteractionEnabled(false);
  }
  if (slideshowContainer_) slideshowContainer_->customSlideShowView()->reloadData();
  // Alpha doubles as the first-load mark: once it is 1, later reloads skip the fade. The blocks
  // hold the grid weakly because the page may go away before the animation ends.
  if (gridView_->alpha() == 0) {
    std::weak_ptr<CustomGridView> weak = gridView_;
    View::animateWithDurationAnimationsCompletion(
        kFadeDuration, [weak] { if (auto grid = weak.lock()) grid->setAlpha(1); },
        [weak](bool) { if (auto grid = weak.lock()) grid->flashScrollIndicators(); });
  }
}

// Brand 2 needs an attributed string for its line spacing. The paragraph style carries an
// alignment of its own, so the label's is copied into it.
void TileGridView::showNoContentLabelWithMessage(const std::string& message) {
  if (ServiceCallDM::getBrand() == 2) {
    ParagraphStyle paragraph;
    paragraph.lineSpacing = 10;
    paragraph.alignment = noContentLabel_->textAlignment();
    TextAttributes attributes;
    attributes.paragraphStyle = paragraph;
    noContentLabel_->setAttributedText(AttributedString(message, attributes));
  } else {
    noContentLabel_->setText(message);
  }
  // The message's frame is computed from its text in layoutSubviews, so new text needs a new
  // layout pass.
  setNeedsLayout();
  if (noContentLabel_->alpha() == 0) {
    std::weak_ptr<Label> weak = noContentLabel_;
    View::animateWithDurationAnimations(kFadeDuration, [weak] { if (auto label = weak.lock()) label->setAlpha(1); });
  }
}

// Refreshes the tiles on screen in place, without reloading the grid; visible cells of other
// classes are skipped.
void TileGridView::updateGridViewData() {
  for (const auto& cell : gridView_->visibleCells()) {
    if (auto tile = std::dynamic_pointer_cast<TileCell>(cell)) tile->updateData();
  }
}

void TileGridView::resetGridViewContentOffset() {
  if (slideshowContainer_) slideshowContainer_->resetContentOffset();
  gridView_->resetContentOffset();
}

// The blur grows faster than the coverage: 20 percent gives 0.5 and 40 gives 1. Above that the
// value passes 1, up to 2.5 at 100, and is handed on unclamped.
void TileGridView::showBlurSlideEffectForHeaderCoveragePercentage(double percentage) {
  if (slideshowContainer_) slideshowContainer_->showBlurEffectWithAlpha(static_cast<float>(percentage / 100 * 2.5));
}

void TileGridView::invalidateSlideShowLayout() {
  if (slideshowContainer_) slideshowContainer_->customSlideShowView()->invalidateLayout();
}

void TileGridView::slideShowVideoPlayerCellDidFinishPlayingVideo() {
  if (slideshowContainer_ && (screenType_ == CellScreenTypeHomeTrays || screenType_ == CellScreenTypeShowTileGrid))
    slideshowContainer_->scrollVideoCell();
}

// A section of 7 tiles reloads item 6. An empty one would give index -1, hence the early return; a
// flat page has no groups and does nothing.
void TileGridView::reloadMoreCellAtSection(long section) {
  if (!groupedGridViewDataSource_) return;
  auto group = groupedGridViewDataSource_->tileGroupDataModelForSection(section);
  if (!group || group->tiles()->empty()) return;
  gridView_->reloadItemAtIndexPath({section, static_cast<long>(group->tiles()->size()) - 1});
}

void TileGridView::addNumberOfItemsInSection(long count, long section) { gridView_->addNumberOfItemsInSection(count, section); }

void TileGridView::setBounds(const Rect& bounds) {
  View::setBounds(bounds);
  // The flag lets the header be attached once, at the first bounds with an area. Earlier, a
  // phone's slideshow would get a height of 0.
  if (slideShowViewDataSource_ && !hasAddedSlideShow_ && !bounds.isEmpty()) {
    hasAddedSlideShow_ = true;
    gridView_->setHeaderViewWithHeight(slideshowContainer_, getSlideShowHeight());
    setNeedsUpdateConstraints();
  }
  setNeedsLayout();
}

void TileGridView::layoutSubviews() {
  Rect b = bounds();
  backgroundImageView_->setFrame(b);
  gridView_->setFrame(b);
  // Measured in two steps: the natural width, capped to leave 10 points on each side, then the
  // height the text needs when wrapped to that width.
  double width = std::min(b.width() - 20, noContentLabel_->sizeThatFits({b.width() - 20, 10000}).width);
  double height = noContentLabel_->sizeThatFits({width, 10000}).height;
  // Centred, a little above the middle to make up for the tab bar; with a slideshow, in the part under it.
  double centreY = b.height() / 2 + (10 - 0.5 * tabBarHeight());
  if (slideshowContainer_) {
    double top = getSlideShowHeight();
    double bottom = b.height() - 0.5 * tabBarHeight() - 10;
    // With a page 667 high, a 375 slideshow and a 49 tab bar, the bottom is 632.5 and the centre
    // 503.75. The first argument of max keeps a tall message from rising over the slideshow: its
    // top edge never goes above the slideshow's lower edge.
    centreY = std::max(top + height / 2, (top + bottom) / 2);
  }
  noContentLabel_->setFrame({(b.width() - width) / 2, centreY - height / 2, width, height});
  updateGridViewContentInset();
}
