/*
 * Puts a CustomSlideShowView on a coloured, clipping background and passes a few calls on to it.
 * The factory creates that inner view and registers both kinds of cell; the other methods use it
 * without a null check, so a container has to come from the factory and not from a bare
 * constructor.
 */
#include "browse/SlideShowViewContainer.h"

#include "browse/SlideShowCollectionViewCell.h"
#include "browse/SlideShowVideoPlayerCell.h"
#include "shell/ZelvorColors.h"

using namespace ui;

std::shared_ptr<SlideShowViewContainer> SlideShowViewContainer::initWithSlideShowDelegateSlideShowDataSourceStyle(
    std::weak_ptr<CustomSlideShowViewDelegate> delegate, std::weak_ptr<CustomSlideShowViewDataSource> dataSource,
    long style) {
  auto container = std::make_shared<SlideShowViewContainer>();
  container->setBackgroundColor(ZelvorColors::slideshowBackgroundColor());
  container->setClipsToBounds(true);
  container->customSlideShowView_ =
      CustomSlideShowView::initWithDelegateDataSourceStyle(std::move(delegate), std::move(dataSource), style);
  // Each cell class is registered under its own identifier(), so whoever asks for a cell has to
  // use the same string.
  container->customSlideShowView_->registerClassForCellWithReuseIdentifier(
      reusableViewClass<SlideShowCollectionViewCell>(), SlideShowCollectionViewCell::identifier());
  container->customSlideShowView_->registerClassForCellWithReuseIdentifier(reusableViewClass<SlideShowVideoPlayerCell>(),
                                                                          SlideShowVideoPlayerCell::identifier());
  container->addSubview(container->customSlideShowView_);
  return container;
}

// The inner view fills the container, so a height given by updateSlideShowHeight lasts only until
// the next layout pass.
void SlideShowViewContainer::layoutSubviews() {
  View::layoutSubviews();
  customSlideShowView_->setFrame(bounds());
}

// Changes the height alone and keeps origin and width. The layout is invalidated after the frame
// is set, so that it is worked out from the new size.
void SlideShowViewContainer::updateSlideShowHeight(double height) {
  Rect f = customSlideShowView_->frame();
  customSlideShowView_->setFrame({f.x(), f.y(), f.width(), height});
  customSlideShowView_->invalidateLayout();
}

void SlideShowViewContainer::showBlurEffectWithAlpha(float alpha) {
  customSlideShowView_->blurEffectViewContainer()->setAlpha(alpha);
}

void SlideShowViewContainer::scrollVideoCell() { customSlideShowView_->scrollOnce(); }
void SlideShowViewContainer::resetContentOffset() { customSlideShowView_->resetContentOffset(); }
void SlideShowViewContainer::updateCells() { customSlideShowView_->updateCurrentCell(); }
