/*
 * Picks clips, frames and images by brand and hands them to a video or an image loading view. Clip
 * paths come from the main bundle as optionals, so a clip that is left out travels on as no value.
 */
#include "shell/LoadingViewFactory.h"

#include "config/ServiceCallDM.h"
#include "platform/foundation/Bundle.h"
#include "shell/ImageLoadingView.h"
#include "shell/VideoLoadingView.h"

namespace {

std::optional<std::string> clip(const std::string& name) {
  return platform::Bundle::mainBundle()->pathForResourceOfType(name, "mp4");
}

}  // namespace

std::shared_ptr<LoadingView> LoadingViewFactory::createSplashLoadingView() {
  return createSplashLoadingViewWithCopyrightLabel(nullptr);
}

std::shared_ptr<LoadingView> LoadingViewFactory::createSplashLoadingViewWithCopyrightLabel(
    std::shared_ptr<ui::Label> label) {
  std::optional<std::string> loop;
  // For brand 0 the loop stays empty, which leaves the intro as the splash's single clip.
  if (ServiceCallDM::getBrand() != 0) loop = clip("splash_loop");
  auto view = VideoLoadingView::initWithIntroVideoPathLoopVideoPathFirstFrameImage(clip("splash"), loop,
                                                                                   ui::Image::imageNamed("splash"));
  view->setupExitTransitionWithImagesPatternFpsStartFrameIndex("splash_000%d@2x.png", 15, 54);
  if (label) view->setCopyrightMessageLabel(std::move(label));
  return view;
}

std::shared_ptr<LoadingView> LoadingViewFactory::createGameLoadingViewWithOrientation(long orientation) {
  // The orientation plays no part for this brand.
  if (ServiceCallDM::getBrand() == 0) {
    return ImageLoadingView::initWithBackgroundImageNameImagePatternFpsStartFrameIndex(
        "gameloading_background", "gameloading-%d@2x.png", 30, 0);
  }
  // Values other than 3 and 4 get the portrait clip, 0 included.
  bool landscape = orientation == 3 || orientation == 4;
  return VideoLoadingView::initWithIntroVideoPathLoopVideoPathFirstFrameImage(
      std::nullopt, clip(landscape ? "gamespreloader_landscape" : "gamespreloader_portrait"),
      ui::Image::imageNamed("gamespreloader_background"));
}
