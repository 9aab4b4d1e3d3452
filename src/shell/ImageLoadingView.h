#pragma once
// A loading view that loops a frame-by-frame animation over a background image. It stops at once: the
// image view goes and the completion runs inside stopAnimating.

#include "shell/LoadingView.h"

#include <string>

class ImageLoadingView : public LoadingView {
 public:
  // frames: the pattern's images from startFrameIndex on (Utilities, read without the image cache), played
  // endlessly at fps; the first of them is the first-frame image. The background fills the view.
  static std::shared_ptr<ImageLoadingView> initWithBackgroundImageNameImagePatternFpsStartFrameIndex(
      const std::string& backgroundImageName, const std::string& imagePattern, double fps, int startFrameIndex);
  ImageLoadingView() = default;
  std::string className() const override { return "ImageLoadingView"; }

  void startAnimating() override;
  void stopAnimating(std::function<void()> completion) override;

  std::shared_ptr<ui::ImageView> backgroundImageView() const { return backgroundImageView_; }

 protected:
  // The frames keep their own size, centred horizontally, their centre 30 points above the view's centre.
  void setupImageView() override;

 private:
  std::shared_ptr<ui::ImageView> backgroundImageView_;
};
