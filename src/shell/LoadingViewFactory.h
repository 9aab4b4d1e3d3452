#pragma once
// The loading views of the build's brand: the splash and the game loading.
//
// Splash (every brand): intro clip "splash.mp4", first-frame image "splash", exit frames
// "splash_000%d@2x.png" from 54 at 15 frames per second; brands 1 and 2 add the loop clip "splash_loop.mp4".
// Game loading: brand 0 loops the frames "gameloading-%d@2x.png" (from 0, 30 per second) over
// "gameloading_background"; brands 1 and 2 loop "gamespreloader_landscape.mp4" or
// "gamespreloader_portrait.mp4" over "gamespreloader_background".

#include "shell/LoadingView.h"

#include <memory>

class LoadingViewFactory {
 public:
  static std::shared_ptr<LoadingView> createSplashLoadingView();
  static std::shared_ptr<LoadingView> createSplashLoadingViewWithCopyrightLabel(std::shared_ptr<ui::Label> label);
  // orientation: the interface orientation value (3 and 4 are the landscape ones).
  static std::shared_ptr<LoadingView> createGameLoadingViewWithOrientation(long orientation);
};
