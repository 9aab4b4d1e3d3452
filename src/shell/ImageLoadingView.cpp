/*
 * Builds the animated view in one factory call, then starts and stops it through the base class's
 * image view. Stopping releases that image view, so a view that has been stopped does not play
 * again.
 */
#include "shell/ImageLoadingView.h"

#include "platform/ui/ConstraintMaker.h"
#include "shell/Animations.h"
#include "shell/Utilities.h"

std::shared_ptr<ImageLoadingView> ImageLoadingView::initWithBackgroundImageNameImagePatternFpsStartFrameIndex(
    const std::string& backgroundImageName, const std::string& imagePattern, double fps, int startFrameIndex) {
  auto view = std::make_shared<ImageLoadingView>();
  // This has to come first: the background is placed relative to imageView_, and the animation is
  // set up on it.
  view->commonInitWithFirstFrameImage(Utilities::imageWithPatternIndexCacheImage(imagePattern, startFrameIndex, false));
  view->backgroundImageView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(backgroundImageName));
  view->backgroundImageView_->setContentMode(ui::ViewContentMode::ScaleToFill);
  view->insertSubviewBelowSubview(view->backgroundImageView_, view->imageView_);
  ui::ConstraintMaker::makeConstraints(view->backgroundImageView_,
                                       [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
  Animations::setupAnimationWithImagesFpsRepeatCount(
      *view->imageView_, Utilities::imagesWithPatternStartIndexCacheImage(imagePattern, startFrameIndex, false), fps, 0);
  return view;
}

void ImageLoadingView::setupImageView() {
  ui::ConstraintMaker::makeConstraints(imageView_, [](ui::ConstraintMaker& m) {
    m.centerX().equalToSuperview();
    m.centerY().equalToSuperview().offset(-30);
  });
}

void ImageLoadingView::startAnimating() {
  // The check makes a start after stopAnimating do nothing, as the image view has been released by
  // then.
  if (imageView_) imageView_->startAnimating();
}

void ImageLoadingView::stopAnimating(std::function<void()> completion) {
  // The base class takes the completion first. The stop block runs last, so it finds the image
  // view already released.
  LoadingView::stopAnimating(std::move(completion));
  releaseImageView();
  if (animationStopBlock_) animationStopBlock_();
}
