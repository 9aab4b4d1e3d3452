/*
 * Turns a frame rate into the cycle length that an image view expects.
 */
#include "shell/Animations.h"

void Animations::setupAnimationWithImagesFpsRepeatCount(ui::ImageView& imageView,
                                                        std::vector<std::shared_ptr<ui::Image>> images, double fps,
                                                        long repeatCount) {
  // Computed before the images are moved away below. 12 images at 24 fps give 0.5 seconds; an fps
  // of zero or less gives 0.
  double duration = fps > 0 ? double(images.size()) / fps : 0;
  imageView.setAnimationImages(std::move(images));
  imageView.setAnimationDuration(duration);
  imageView.setAnimationRepeatCount(repeatCount);
}
