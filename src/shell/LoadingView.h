#pragma once
// The base of the full-screen loading animations (the splash, the game loading): an image view with a
// first-frame image, an optional copyright line and an optional television-provider logo. A loading view
// is started once and stopped once; the completion given to stopAnimating runs when the kind has really
// finished (the video kind waits for its next stopping point and its exit frames).
//
// Make one with a factory (LoadingViewFactory, or a kind's own init...). Subview order, bottom to top:
// imageView, then what the kinds and the owner add.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

class LoadingView : public ui::View {
 public:
  // A bare base view: it cannot be started (startAnimating throws).
  static std::shared_ptr<LoadingView> initWithFirstFrameImage(std::shared_ptr<ui::Image> image);
  LoadingView() = default;
  std::string className() const override { return "LoadingView"; }

  virtual void startAnimating();
  // Stores the completion; the kinds stop, then run it.
  virtual void stopAnimating(std::function<void()> completion);

  // Replaces a label set before; centred, its bottom 32 points above the bottom of the loading view.
  void setCopyrightMessageLabel(std::shared_ptr<ui::Label> label);
  // Stops the image view's animation, clears its frames, removes and drops it.
  void releaseImageView();

  std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }
  const std::function<void()>& animationStopBlock() const { return animationStopBlock_; }
  std::shared_ptr<ui::Label> copyrightMessageLabel() const { return copyrightMessageLabel_; }
  std::shared_ptr<ui::ImageView> mvpdLogoImageView() const { return mvpdLogoImageView_; }
  // Kept for the exit; the owner adds and places the logo itself.
  void setMvpdLogoImageView(std::shared_ptr<ui::ImageView> view) { mvpdLogoImageView_ = std::move(view); }

 protected:
  // Second step of every factory: makes and adds imageView, then setupImageView (virtual, so it runs
  // after construction).
  void commonInitWithFirstFrameImage(std::shared_ptr<ui::Image> image);
  // Aspect fill, pinned to all four edges.
  virtual void setupImageView();

  std::shared_ptr<ui::ImageView> imageView_;
  std::function<void()> animationStopBlock_;
  std::shared_ptr<ui::Label> copyrightMessageLabel_;
  std::shared_ptr<ui::ImageView> mvpdLogoImageView_;
};
