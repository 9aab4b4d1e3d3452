/*
 * Picks the image to show, places it by the content mode and draws it, in the tint colour when it
 * is a template. Drawing, sizing, the drawing key and the description go through the same choice
 * of image, so they agree on what is shown. An animation is a repeating timer plus a start time:
 * each tick works out the frame from the elapsed time and asks for a redraw. Stopping it brings
 * back the still image.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/DrawingKey.h"
#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace ui {

ImageView::ImageView() : ImageView(Rect()) {}
ImageView::ImageView(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  // An image may have transparent pixels or leave part of the bounds uncovered.
  setOpaque(false);
}
ImageView::ImageView(std::shared_ptr<Image> image) : ImageView(Rect()) {
  image_ = std::move(image);
  if (image_) {
    image_->decodeInBackground();
    // The frame takes the image's size in points.
    setFrame(Rect({0, 0}, image_->size()));
  }
}

ImageView::~ImageView() {
  // The run loop was handed the timer too, so it is invalidated and not just released.
  if (timer_) timer_->invalidate();
}

void ImageView::setImage(std::shared_ptr<Image> image) {
  if (image == image_) return;
  image_ = std::move(image);
  // Its pixels are decoded off the main loop until the view is next drawn.
  if (image_) image_->decodeInBackground();
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<Image>> images) {
  // The running timer's step and the current frame belong to the old list. The new one does not
  // play until startAnimating is called.
  stopAnimating();
  animationImages_ = std::move(images);
}

void ImageView::startAnimating() {
  if (animationImages_.empty()) return;
  // A restart must not leave two timers ticking.
  if (timer_) timer_->invalidate();
  // Without a duration the images play at 30 a second: 15 images take 0.5 s, one step every 1/30
  // s.
  double duration = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
  double step = duration / double(animationImages_.size());
  animating_ = true;
  frame_ = 0;
  animationStart_ = platform::RunLoop::main().now();
  // Ticks need a view owned by a shared_ptr; otherwise the lock fails and the frame never
  // advances.
  std::weak_ptr<View> weak = weak_from_this();
  // Weak: the run loop's timer must not keep a removed image view alive.
  timer_ = platform::Timer::make(animationStart_ + step, step, true, [weak](platform::Timer&) {
    if (auto self = std::static_pointer_cast<ImageView>(weak.lock())) self->tick();
  });
  platform::RunLoop::main().addTimer(timer_, platform::RunLoopMode::Common);
}

// The frame comes from the clock and not from a count of ticks, so a late tick skips frames and
// the animation keeps its pace. With 15 images in 0.5 s, 1.2 s elapsed is cycle 2 with 0.2 s
// within it, which is frame 6.
void ImageView::tick() {
  double duration = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
  double elapsed = platform::RunLoop::main().now() - animationStart_;
  // The small term keeps a tick that falls a rounding error short of a boundary from counting as
  // the cycle before.
  long cycle = long(std::floor(elapsed / duration + 1e-9));
  // A count of 2 stops once two full cycles have passed; 0 or less never stops here.
  if (animationRepeatCount_ > 0 && cycle >= animationRepeatCount_) {
    stopAnimating();
    return;
  }
  double within = elapsed - double(cycle) * duration;
  frame_ = std::min(animationImages_.size() - 1,
                    size_t(std::floor(within / duration * double(animationImages_.size()) + 1e-9)));
  setNeedsDisplay();
}

void ImageView::stopAnimating() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  animating_ = false;
  frame_ = 0;
  setNeedsDisplay();
}

std::shared_ptr<Image> ImageView::displayedImage() const {
  // A running animation wins over the highlight.
  if (animating_ && !animationImages_.empty()) return animationImages_[std::min(frame_, animationImages_.size() - 1)];
  if (highlighted_ && highlightedImage_) return highlightedImage_;
  return image_;
}

Size ImageView::intrinsicContentSize() const {
  auto img = displayedImage();
  // With no image, layout is told that there is no natural size, which differs from a size of
  // zero.
  if (!img) return {kViewNoIntrinsicMetric, kViewNoIntrinsicMetric};
  return img->size();
}

Rect ImageView::rectForContentMode(ViewContentMode mode, Size s, const Rect& b) {
  switch (mode) {
    case ViewContentMode::ScaleToFill:
    case ViewContentMode::Redraw:
      return b;
    case ViewContentMode::ScaleAspectFit:
    case ViewContentMode::ScaleAspectFill: {
      // Guards the divisions below; an image without area gets the whole bounds.
      if (s.width <= 0 || s.height <= 0) return b;
      double sx = b.width() / s.width, sy = b.height() / s.height;
      // For 100 x 50 in 60 x 60 the ratios are 0.6 and 1.2: fit gives 60 x 30 at y 15, fill gives
      // 120 x 60 at x -30.
      double k = mode == ViewContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      return Rect(b.midX() - s.width * k / 2, b.midY() - s.height * k / 2, s.width * k, s.height * k);
    }
    default:
      break;
  }
  // The image keeps its size and starts centred on both axes; the switch moves just the axes its
  // mode names, so Top stays centred across. A larger image reaches past the bounds.
  double x = b.midX() - s.width / 2, y = b.midY() - s.height / 2;
  switch (mode) {
    case ViewContentMode::Top: y = b.minY(); break;
    case ViewContentMode::Bottom: y = b.maxY() - s.height; break;
    case ViewContentMode::Left: x = b.minX(); break;
    case ViewContentMode::Right: x = b.maxX() - s.width; break;
    case ViewContentMode::TopLeft: x = b.minX(); y = b.minY(); break;
    case ViewContentMode::TopRight: x = b.maxX() - s.width; y = b.minY(); break;
    case ViewContentMode::BottomLeft: x = b.minX(); y = b.maxY() - s.height; break;
    case ViewContentMode::BottomRight: x = b.maxX() - s.width; y = b.maxY() - s.height; break;
    default: break;
  }
  return Rect(x, y, s.width, s.height);
}

void ImageView::drawRect(const Rect&, GraphicsContext& context) {
  auto img = displayedImage();
  // This decodes the pixels now if the background has not done so yet.
  if (!img || !img->bitmap()) return;
  Rect b = bounds();
  Rect dest = rectForContentMode(contentMode(), img->size(), b);
  // A template image is a shape drawn in the tint colour (the view's own or an ancestor's); with no tint it
  // keeps its own colours.
  if (auto tint = img->renderingMode() == ImageRenderingMode::AlwaysTemplate ? tintColor() : std::nullopt)
    context.drawBitmapMaskInRect(*img->bitmap(), dest, *tint);
  else
    context.drawBitmapInRect(*img->bitmap(), dest);
}

// The key must hold everything drawRect depends on, so an input added there belongs here too. The
// tint counts only for a template image. A subclass may draw something else, so it gets no key
// from here.
bool ImageView::drawingKey(DrawingKey& key) const {
  if (typeid(*this) != typeid(ImageView)) return false;
  auto img = displayedImage();
  key.add(bounds()).add(long(contentMode())).addObject(img);
  if (img && img->renderingMode() == ImageRenderingMode::AlwaysTemplate) key.add(tintColor());
  return true;
}

void ImageView::describeProperties(std::string& out) const {
  if (auto img = displayedImage()) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " image=%gx%g@%g", img->size().width, img->size().height, img->scale());
    out += buf;
  }
  if (animating_) out += " animating";
}

}  // namespace ui
