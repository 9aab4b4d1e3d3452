#pragma once
// Hands an image view a frame sequence: the images, one cycle of count / fps seconds and the number of
// cycles (0: for ever). Starting the animation is left to the caller.

#include "platform/ui/ImageView.h"

#include <memory>
#include <vector>

class Animations {
 public:
  static void setupAnimationWithImagesFpsRepeatCount(ui::ImageView& imageView,
                                                     std::vector<std::shared_ptr<ui::Image>> images, double fps,
                                                     long repeatCount);
};
