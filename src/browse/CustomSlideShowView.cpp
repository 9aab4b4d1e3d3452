/*
 * Runs a paged horizontal strip of slides that can advance by itself and wraps round at both ends.
 * With three items or more, item 0 is treated as a copy of the last slide and the last item as a
 * copy of the first, and scrollViewDidScroll jumps between a copy and its slide. While automatic
 * advance is on, each request for a cell restarts a one-shot timer; the timer calls scroll(),
 * which fades the overlays and moves on to the next slide. When a page comes to rest,
 * updateShowLogo refills the overlays for the slide in view.
 */
#include "browse/CustomSlideShowView.h"

#include "browse/CellDetailsView.h"
#include "browse/SlideShowCollectionViewCell.h"
#include "config/ServiceCallDM.h"
#include "platform/net/ImageLoader.h"
#include "shell/AppDelegate.h"
#include "shell/DeviceUtility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace ui;

// ---- AccessibleSlideShowCollectionView ----

IndexPath AccessibleSlideShowCollectionView::currentSlideIndexPath() const {
  double width = frame().width();
  if (width <= 0) return {0, 0};
  // Truncated, not rounded: with a width of 320 an offset of 630 still gives item 1, so during a
  // forward move the old slide counts as current until the next one fills the strip.
  return {0, static_cast<long>(static_cast<std::int32_t>(contentOffset().x / width))};
}

void AccessibleSlideShowCollectionView::updateAccessibilityTexts() {
  auto source = accessibilityDataSource();
  IndexPath current = currentSlideIndexPath();
  std::optional<std::string> label, value;
  if (source) {
    label = source->accessibilityLabelForCollectionViewAtIndexPath(*this, current);
    value = source->accessibilityValueForCollectionViewAtIndexPath(*this, current);
  }
  setAccessibilityLabel(label.value_or(""));
  setAccessibilityValue(value.value_or(""));
}

// ---- CustomSlideShowView ----

std::shared_ptr<CustomSlideShowView> CustomSlideShowView::initWithDelegateDataSourceStyle(
    std::weak_ptr<CustomSlideShowViewDelegate> delegate, std::weak_ptr<CustomSlideShowViewDataSource> dataSource,
    long style) {
  // The members are set first because the create methods read them, and those methods must keep
  // this order, since later views are placed relative to earlier ones. A constructor could not do
  // this work: shared_from_this() needs a shared owner that already exists.
  auto view = std::make_shared<CustomSlideShowView>();
  view->delegate_ = std::move(delegate);
  view->style_ = style;
  view->dataSource_ = std::move(dataSource);
  view->createCollectionView();
  view->createTopCornerView();
  view->createCellDetailsView();
  view->createBlurEffect();
  return view;
}

CustomSlideShowView::~CustomSlideShowView() {
  if (currentTimer_) currentTimer_->invalidate();
  // The load is registered under the logo view's raw address, so it is cancelled while that view
  // still exists.
  if (topCornerShowLogo_) net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(topCornerShowLogo_.get());
}

void CustomSlideShowView::createCollectionView() {
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  // The offset arithmetic in this class relies on item i starting at exactly i times the width,
  // which a gap between items would break.
  layout->setMinimumLineSpacing(0);
  layout->setMinimumInteritemSpacing(0);
  layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
  collectionView_ = std::make_shared<AccessibleSlideShowCollectionView>(Rect(), layout);
  collectionView_->setPagingEnabled(true);
  collectionView_->setBackgroundColor(Color::clearColor());
  // Only the page in view is asked for: bringing a slide into view restarts the advance countdown.
  collectionView_->setPrefetchingEnabled(false);
  auto self = std::static_pointer_cast<CustomSlideShowView>(shared_from_this());
  collectionView_->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
  collectionView_->setAccessibilityDataSource(dataSource_);
  collectionView_->setIsAccessibilityElement(true);
  collectionView_->setAccessibilityTraits(AccessibilityTraitStaticText);
  collectionView_->setShowsHorizontalScrollIndicator(false);
  insertSubviewAtIndex(collectionView_, 0);
}

void CustomSlideShowView::createTopCornerView() {
  if (style_ != SlideShowStyleFeatured) return;
  if (DeviceUtility::isTablet()) {
    topCornerShowLogo_ = std::make_shared<ImageView>();
    topCornerShowLogo_->setAlpha(0);
    insertSubviewAboveSubview(topCornerShowLogo_, collectionView_);
  } else if (auto delegate = AppDelegate::shared()) {
    // The tab bar keeps owning its brand logo; the slideshow shows it in its corner.
    if (auto button = delegate->zelvorLogoButton()) {
      // Only a weak reference: the button can go away or be moved into another view, which
      // layoutZelvorLogoButton checks before placing it.
      zelvorLogoButton_ = button;
      button->removeFromSuperview();
      insertSubviewAboveSubview(button, collectionView_);
    }
  }
  topCornerSwooshImageView_ = std::make_shared<ImageView>();
  topCornerSwooshImageView_->setImage(Image::imageNamed("TopCornerSwoosh"));
  topCornerSwooshImageView_->setContentMode(ServiceCallDM::getBrand() == 0 ? ViewContentMode::TopLeft
                                                                            : ViewContentMode::BottomLeft);
  // The image view covers the whole strip, so it has to let touches through to the slides.
  topCornerSwooshImageView_->setUserInteractionEnabled(false);
  insertSubviewAboveSubview(topCornerSwooshImageView_, collectionView_);
}

void CustomSlideShowView::createCellDetailsView() {
  if (ServiceCallDM::getBrand() != 1 || style_ != SlideShowStyleFeatured) return;
  cellDetailsView_ = CellDetailsView::initWithStyle(style_);
  insertSubviewAboveSubview(cellDetailsView_, topCornerSwooshImageView_);
}

void CustomSlideShowView::createBlurEffect() {
  blurEffectViewContainer_ = std::make_shared<View>();
  blurEffectViewContainer_->setBackgroundColor(Color::clearColor());
  blurEffectViewContainer_->setAlpha(0);
  blurEffectViewContainer_->setUserInteractionEnabled(false);
  // The toolkit has no live blur: a dark veil stands in for it, as on systems without one.
  blurVisualEffect_ = std::make_shared<View>();
  blurVisualEffect_->setBackgroundColor(Color::colorWithRedGreenBlueAlpha(0, 0, 0, 0.85));
  blurEffectViewContainer_->addSubview(blurVisualEffect_);
  std::shared_ptr<View> below = collectionView_;
  // Placed directly above the swoosh, the veil lies under the logo and the details view; other
  // styles have no swoosh, and there it goes right above the strip.
  if (style_ == SlideShowStyleFeatured) below = topCornerSwooshImageView_;
  insertSubviewAboveSubview(blurEffectViewContainer_, below);
}

void CustomSlideShowView::layoutSubviews() {
  View::layoutSubviews();
  const Rect b = bounds();
  const Rect old = collectionView_->frame();
  if (old.size != b.size) {
    // Keep the page in view when the strip changes size. A move to the next slide may be under way (the
    // screen turned as a player closed): its target is a page of the old width, so it would come to rest
    // between two slides of the new one. The strip stops at once on the page it was nearest to (a wrap copy
    // stands for its real slide) and the texts of that slide come back.
    const long n = itemCount();
    // Used on the first layout, when there is no old page: item 1 is the first real slide behind
    // the leading copy.
    long item = n > 1 ? 1 : 0;
    if (old.width() > 0) {
      // With five items and an old width of 320, offset 700 gives page 2, which a new width of 480
      // puts at 960. Offset 1280 gives page 4, the copy of the first slide, and that becomes item
      // 1.
      item = std::lround(collectionView_->contentOffset().x / old.width());
      item = std::clamp(item, 0L, std::max(0L, n - 1));
      if (n > 2 && item == 0) item = n - 2;
      if (n > 2 && item == n - 1) item = 1;
    }
    collectionView_->setFrame(b);
    // The item size is the strip's own size, so the pages have to be laid out at the new width
    // before an offset computed from that width is set.
    invalidateLayout();
    collectionView_->layoutIfNeeded();
    if (n > 0 && b.width() > 0) {
      collectionView_->setContentOffsetAnimated({b.width() * static_cast<double>(item), 0}, false);
      if (n > 1) updateShowLogo();
    }
  } else {
    collectionView_->setFrame(b);
  }
  blurEffectViewContainer_->setFrame(collectionView_->frame());
  blurVisualEffect_->setFrame(blurEffectViewContainer_->bounds());
  if (topCornerSwooshImageView_) topCornerSwooshImageView_->setFrame(collectionView_->frame());
  if (topCornerShowLogo_) {
    Rect s = topCornerSwooshImageView_ ? topCornerSwooshImageView_->frame() : collectionView_->frame();
    topCornerShowLogo_->setFrame({s.x() + 30, s.y() + 30, 315, 125});
  }
  if (cellDetailsView_) cellDetailsView_->setFrame(b);
  layoutZelvorLogoButton();
}

void CustomSlideShowView::layoutZelvorLogoButton() {
  auto button = zelvorLogoButton_.lock();
  // A button that now sits in another view is left alone, because its frame would be in that
  // view's coordinates.
  if (!button || DeviceUtility::isTablet() || button->superview().get() != this) return;
  Size size{116, 54};
  // Brand 0 uses the fixed 116 by 54; the others take the image's own size and fall back to the
  // fixed one when there is no image.
  if (ServiceCallDM::getBrand() != 0) {
    if (auto image = button->currentImage()) size = image->size();
  }
  button->setFrame({12, 15, size.width, size.height});
}

void CustomSlideShowView::didMoveToWindow() {
  View::didMoveToWindow();
  if (!window()) {
    // Off screen nothing advances; the countdown starts again when the view is back.
    if (currentTimer_) currentTimer_->invalidate();
    currentTimer_.reset();
  } else if (autoScroll_ && !(currentTimer_ && currentTimer_->isValid())) {
    setAutoScrolling();
  }
}

long CustomSlideShowView::itemCount() {
  auto source = dataSource_.lock();
  return source ? source->numberOfSlidesInSlideShow(*this) : 0;
}

void CustomSlideShowView::registerClassForCellWithReuseIdentifier(ReusableViewClass cellClass,
                                                                 const std::string& identifier) {
  collectionView_->registerClassForCellWithReuseIdentifier(std::move(cellClass), identifier);
}

void CustomSlideShowView::reloadData() {
  collectionView_->reloadData();
  auto source = dataSource_.lock();
  // Has to come before resetContentOffset: that call lays out the strip and can so request cells,
  // and a cell request reads its slide's interval only while autoScroll_ is set.
  setAutoScroll(source && source->slideShowViewAutoScrollEnabled(*this));
  resetContentOffset();
  // Needed for one item or none, where resetContentOffset returns before it reaches the texts.
  collectionView_->updateAccessibilityTexts();
}

void CustomSlideShowView::invalidateLayout() {
  if (auto layout = collectionView_->collectionViewLayout()) layout->invalidateLayout();
  collectionView_->setNeedsLayout();
}

void CustomSlideShowView::updateCurrentCell() {
  if (itemCount() < 1) return;
  // Two slides can be visible during a move; only the first in the list is updated.
  auto cells = collectionView_->visibleCells();
  if (cells.empty()) return;
  if (auto cell = std::dynamic_pointer_cast<SlideShowCollectionViewCell>(cells.front())) cell->updateCell();
}

std::optional<std::string> CustomSlideShowView::getCurrentSlideURL() const {
  auto cells = collectionView_->visibleCells();
  if (cells.empty()) return std::nullopt;
  auto cell = std::dynamic_pointer_cast<SlideShowCollectionViewCell>(cells.front());
  return cell ? cell->backgroundURL() : std::nullopt;
}

void CustomSlideShowView::resetContentOffset() {
  if (itemCount() <= 1) return;
  // The items need positions before one can be scrolled to. With no width yet the scroll is
  // skipped, and the first layoutSubviews that has a size goes to item 1 instead.
  collectionView_->layoutIfNeeded();
  if (collectionView_->frame().width() > 0) {
    collectionView_->scrollToItemAtIndexPathAtScrollPositionAnimated({0, 1}, CollectionViewScrollPositionLeft, false);
  }
  updateShowLogo();
}

IndexPath CustomSlideShowView::currentSlideIndexPath() const { return collectionView_->currentSlideIndexPath(); }

// ---- Automatic advance ----

void CustomSlideShowView::setAutoScroll(bool autoScroll) {
  // Setting the same value again must not restart a running countdown.
  if (autoScroll == autoScroll_) return;
  autoScroll_ = autoScroll;
  if (autoScroll_) {
    setAutoScrolling();
  } else if (currentTimer_) {
    currentTimer_->invalidate();
    currentTimer_.reset();
  }
}

void CustomSlideShowView::setAutoScrolling() {
  // A single slide has nowhere to go, an interval of 0 or less starts no countdown, and without a
  // window the start is left to didMoveToWindow.
  if (itemCount() < 2 || currentCellAutoScrollInterval_ <= 0 || !window()) return;
  if (currentTimer_) currentTimer_->invalidate();
  // The timer holds the view weakly: a slideshow that went away is not kept alive by its countdown.
  std::weak_ptr<CustomSlideShowView> weak = std::static_pointer_cast<CustomSlideShowView>(shared_from_this());
  // Fires once; the next countdown is started by the cell request that the move brings about.
  currentTimer_ = platform::Timer::scheduled(
      static_cast<double>(currentCellAutoScrollInterval_), false,
      [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->scroll();
      },
      platform::RunLoopMode::Default);
}

// The way back is in updateLabels and in the logo's load callback, which set the alpha to 1 again
// for the new page.
void CustomSlideShowView::fadeOutOverlays() {
  std::weak_ptr<CustomSlideShowView> weak = std::static_pointer_cast<CustomSlideShowView>(shared_from_this());
  View::animateWithDurationAnimations(kFadeDuration, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->topCornerShowLogo_) self->topCornerShowLogo_->setAlpha(0);
    if (self->cellDetailsView_) self->cellDetailsView_->setAlpha(0);
  });
}

void CustomSlideShowView::scroll() {
  if (collectionView_->visibleCells().empty()) return;
  IndexPath c = currentSlideIndexPath();
  fadeOutOverlays();
  // With five items, item 3 leads on to item 4, the copy of the first slide. Item 4 has nothing to
  // its right, so from there the target is item 1.
  long next = c.item + 1 < itemCount() ? c.item + 1 : 1;
  collectionView_->scrollToItemAtIndexPathAtScrollPositionAnimated({c.section, next}, CollectionViewScrollPositionLeft,
                                                                   true);
}

void CustomSlideShowView::scrollOnce() {
  if (collectionView_->visibleCells().empty()) return;
  IndexPath c = currentSlideIndexPath();
  // Unlike scroll(), this stops at the last item instead of returning to item 1, and it leaves the
  // overlays showing.
  if (c.item + 1 >= itemCount()) return;
  collectionView_->scrollToItemAtIndexPathAtScrollPositionAnimated({c.section, c.item + 1},
                                                                   CollectionViewScrollPositionLeft, true);
}

// ---- Overlays ----

void CustomSlideShowView::updateShowLogo() {
  if (itemCount() <= 1) return;
  updateSwoosh();
  // The labels are filled before the logo is requested, because the arriving logo also fades the
  // details view in.
  updateLabels();
  if (topCornerShowLogo_) {
    auto source = dataSource_.lock();
    setShowLogoImagefromURL(source ? source->showLogoURLInSlideShowAtIndexPath(*this, currentSlideIndexPath())
                                   : std::nullopt);
  }
  collectionView_->updateAccessibilityTexts();
}

void CustomSlideShowView::updateSwoosh() {
  auto source = dataSource_.lock();
  if (!source || !topCornerSwooshImageView_) return;
  auto slide = source->slideDataModelInSlideShowAtIndexPath(*this, currentSlideIndexPath());
  // Without a model the swoosh stays as the previous slide left it; with one it shows only if the
  // slide enables its overlay and the brand is not 2.
  if (slide) topCornerSwooshImageView_->setHidden(!(slide->overlayEnabled() && ServiceCallDM::getBrand() != 2));
}

void CustomSlideShowView::updateLabels() {
  auto source = dataSource_.lock();
  if (!source) return;
  IndexPath current = currentSlideIndexPath();
  if (cellDetailsView_) cellDetailsView_->updateWithSlideDataModel(source->slideDataModelInSlideShowAtIndexPath(*this, current));
  // With a show logo to load, the overlay comes back together with the logo.
  if (topCornerShowLogo_ && source->showLogoURLInSlideShowAtIndexPath(*this, current)) return;
  std::weak_ptr<CellDetailsView> overlay = cellDetailsView_;
  View::animateWithDurationAnimations(kFadeDuration, [overlay] {
    if (auto o = overlay.lock()) o->setAlpha(1);
  });
}

void CustomSlideShowView::setShowLogoImagefromURL(const std::optional<std::string>& url) {
  if (!topCornerShowLogo_) return;
  std::weak_ptr<CustomSlideShowView> weak = std::static_pointer_cast<CustomSlideShowView>(shared_from_this());
  if (!url || url->empty()) {
    // A logo still loading for the previous slide could otherwise fade in over this one.
    net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(topCornerShowLogo_.get());
    View::animateWithDurationAnimations(kFadeDuration, [weak] {
      if (auto self = weak.lock()) self->topCornerShowLogo_->setAlpha(0);
    });
    return;
  }
  net::UrlRequest request;
  request.url = *url;
  net::ImageLoader::sharedLoader()->loadImageForOwner(
      topCornerShowLogo_.get(), request,
      [weak](const std::shared_ptr<const platform::Bitmap>& bitmap, const std::optional<platform::HttpUrlResponse>&) {
        auto self = weak.lock();
        if (!self || !bitmap) return;
        self->topCornerShowLogo_->setImage(std::make_shared<Image>(bitmap, 2));
        View::animateWithDurationAnimations(kFadeDuration, [weak] {
          auto view = weak.lock();
          if (!view) return;
          view->topCornerShowLogo_->setAlpha(1);
          if (view->cellDetailsView_) view->cellDetailsView_->setAlpha(1);
        });
      },
      [](const platform::Error&) {});  // the logo and the overlay stay transparent until the next page
}

std::string CustomSlideShowView::accessibilityScrollStatusForScrollView(ScrollView&) {
  auto source = dataSource_.lock();
  auto slide = source ? source->slideDataModelInSlideShowAtIndexPath(*this, currentSlideIndexPath()) : nullptr;
  if (!slide) return "";
  // One text is enough for this branch. Only when both are empty does the type stand in, so a type
  // of "video" is read as "video slide".
  if (!slide->text().empty() || !slide->text2().empty()) return slide->text() + " " + slide->text2();
  return slide->slidetype() + " slide";
}

// ---- Collection view ----

long CustomSlideShowView::collectionViewNumberOfItemsInSection(CollectionView&, long) { return itemCount(); }

std::shared_ptr<CollectionViewCell> CustomSlideShowView::collectionViewCellForItemAtIndexPath(CollectionView& view,
                                                                                             const IndexPath& indexPath) {
  auto source = dataSource_.lock();
  if (autoScroll_ && source) {
    // Bringing a slide into view restarts the countdown with that slide's interval.
    if (auto interval = source->autoScrollIntervalForSlideInSlideShowViewAtIndexPath(*this, indexPath)) {
      // When the source gives no interval, the one from the slide requested before stays in force.
      currentCellAutoScrollInterval_ = *interval;
    }
    // Stopped here and not only in setAutoScrolling, which returns early for an interval of 0: the
    // old timer would otherwise still move such a slide on.
    if (currentTimer_) currentTimer_->invalidate();
    currentTimer_.reset();
    setAutoScrolling();
  }
  std::shared_ptr<CollectionViewCell> cell;
  if (source) cell = source->cellForSlideInSlideShowViewWithinCollectionViewAtIndexPath(*this, view, indexPath);
  // A blank cell takes the place of a missing one, so the collection view does not receive null.
  return cell ? cell : std::make_shared<CollectionViewCell>(Rect());
}

std::optional<Size> CustomSlideShowView::collectionViewLayoutSizeForItemAtIndexPath(CollectionView& view,
                                                                                   CollectionViewLayout&,
                                                                                   const IndexPath&) {
  return view.frame().size;
}

void CustomSlideShowView::collectionViewDidEndDisplayingCellForItemAtIndexPath(CollectionView&, CollectionViewCell& cell,
                                                                              const IndexPath&) {
  if (auto slide = dynamic_cast<SlideShowCollectionViewCell*>(&cell)) slide->cellDidDisappear();
  IndexPath current = currentSlideIndexPath();
  // Item 0 is not reported: during a forward wrap the offset runs through this leading copy before
  // the first slide is reached.
  if (current.item == 0) return;
  if (auto delegate = delegate_.lock()) delegate->slideShowViewDidPerformScrollToItemAtIndexPath(*this, current);
}

void CustomSlideShowView::collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& indexPath) {
  if (auto delegate = delegate_.lock()) delegate->slideShowViewDidSelectSlideAtIndexPath(*this, indexPath);
}

// ---- Scrolling ----

void CustomSlideShowView::scrollViewDidScroll(ScrollView& scrollView) {
  const double x = scrollView.contentOffset().x;
  // The first offset only sets the starting point, since telling a direction takes two.
  if (lastContentOffsetX_ == kNoOffsetSeen) {
    lastContentOffsetX_ = x;
    return;
  }
  const double y = scrollView.contentOffset().y;
  const double w = scrollView.frame().width();
  const long n = itemCount();
  // Fewer than three items cannot hold two copies with a slide between them, so nothing wraps.
  if (n < 3 || w <= 0) {
    lastContentOffsetX_ = x;
    return;
  }
  // With five items of width 320 the span is 960. Going forwards, offset 970 becomes 10, the same
  // 10 points past the copy of the last slide as it was past the slide itself; going backwards,
  // 310 becomes 1270. Resting at exactly 960 does not jump.
  const double span = w * static_cast<double>(n - 2);
  double moved;
  if (x < w && lastContentOffsetX_ > x) {
    moved = x + span;  // backwards into the copy of the last slide: on to the last slide itself
  } else if (lastContentOffsetX_ < x && x > span) {
    moved = x - span;  // forwards past the last slide into the copy of the first: on to the first itself
  } else {
    lastContentOffsetX_ = x;
    return;
  }
  // Recorded before the offset is set: if that call reports back into this method, x equals the
  // recorded value and neither jump is taken again.
  lastContentOffsetX_ = moved;
  scrollView.setContentOffset({moved, y});
}

void CustomSlideShowView::scrollViewWillBeginDragging(ScrollView&) { fadeOutOverlays(); }

void CustomSlideShowView::scrollViewWillBeginDecelerating(ScrollView&) { collectionView_->setUserInteractionEnabled(false); }

void CustomSlideShowView::scrollViewDidEndDecelerating(ScrollView&) {
  if (itemCount() <= 1) return;
  updateShowLogo();
  collectionView_->setUserInteractionEnabled(true);
}

void CustomSlideShowView::scrollViewDidEndScrollingAnimation(ScrollView&) {
  if (itemCount() <= 1) return;
  // Reached after the animated moves of scroll() and scrollOnce(); the unanimated ones in
  // layoutSubviews and resetContentOffset call updateShowLogo themselves.
  updateShowLogo();
}
