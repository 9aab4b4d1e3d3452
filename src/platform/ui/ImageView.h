#pragma once
// Shows an image with the view's content mode, or plays a list of images as a frame animation timed by the run
// loop's clock (animationDuration for one cycle; repeatCount 0 loops for ever).

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(const Rect& frame);
  explicit ImageView(std::shared_ptr<Image> image);
  ~ImageView() override;
  std::string className() const override { return "ImageView"; }

  std::shared_ptr<Image> image() const { return image_; }
  void setImage(std::shared_ptr<Image> image);
  std::shared_ptr<Image> highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); setNeedsDisplay(); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool v) { highlighted_ = v; setNeedsDisplay(); }

  const std::vector<std::shared_ptr<Image>>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<std::shared_ptr<Image>> images);
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double d) { animationDuration_ = d; }
  long animationRepeatCount() const { return animationRepeatCount_; }
  void setAnimationRepeatCount(long n) { animationRepeatCount_ = n; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // The image on screen now: the current animation frame, the highlighted image, or the image.
  std::shared_ptr<Image> displayedImage() const;

  Size intrinsicContentSize() const override;
  Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
  void drawRect(const Rect& rect, GraphicsContext& context) override;
  bool drawingKey(DrawingKey& key) const override;
  // Where an image of `imageSize` goes in `bounds` under the content mode.
  static Rect rectForContentMode(ViewContentMode mode, Size imageSize, const Rect& bounds);

 protected:
  void describeProperties(std::string& out) const override;

 private:
  void tick();
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> highlightedImage_;
  bool highlighted_ = false;
  std::vector<std::shared_ptr<Image>> animationImages_;
  double animationDuration_ = 0;
  long animationRepeatCount_ = 0;
  bool animating_ = false;
  double animationStart_ = 0;
  size_t frame_ = 0;
  std::shared_ptr<platform::Timer> timer_;
};

}  // namespace ui
