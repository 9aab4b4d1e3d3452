/*
 * Links layers into a tree and draws the content of gradient, shape and video layers. A superlayer
 * owns its sublayers while a sublayer points back weakly, so inserting and removing must update
 * both ends. Drawing combines the rectangle passed in with the layer's stored properties.
 */
#include "platform/ui/Layer.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>

namespace ui {

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
  insertSublayerAtIndex(layer, unsigned(sublayers_.size()));
}

void Layer::insertSublayerAtIndex(const std::shared_ptr<Layer>& layer, unsigned index) {
  if (!layer || layer.get() == this) return;
  std::shared_ptr<Layer> keep = layer;
  layer->removeFromSuperlayer();
  // Clamped after the removal, which may have shortened this same list: moving A to index 3 in A,
  // B, C leaves two entries, so A goes in at 2, the end.
  index = std::min<unsigned>(index, unsigned(sublayers_.size()));
  sublayers_.insert(sublayers_.begin() + index, layer);
  layer->superlayer_ = weak_from_this();
}

void Layer::removeFromSuperlayer() {
  auto s = superlayer_.lock();
  if (!s) return;
  auto& list = s->sublayers_;
  list.erase(std::remove_if(list.begin(), list.end(), [this](auto& l) { return l.get() == this; }), list.end());
  superlayer_.reset();
}

void GradientLayer::drawContentInRect(GraphicsContext& ctx, const Rect& b) {
  ctx.saveGState();
  ctx.clipToRect(b);
  // Unit points scale to the rectangle: x 10, width 200 and a start of 0.5 give 110.
  ctx.drawLinearGradient(colors_, locations_, {b.x() + b.width() * startPoint_.x, b.y() + b.height() * startPoint_.y},
                         {b.x() + b.width() * endPoint_.x, b.y() + b.height() * endPoint_.y});
  ctx.restoreGState();
}

void ShapeLayer::drawContentInRect(GraphicsContext& ctx, const Rect&) {
  if (path_.isEmpty()) return;
  // Works on a copy because either the layer or the path can ask for even-odd, and path_ must keep
  // its own setting.
  BezierPath p = path_;
  p.setUsesEvenOddFillRule(fillRule_ == FillRule::EvenOdd || path_.usesEvenOddFillRule());
  if (fillColor_) {
    ctx.setFillColor(*fillColor_);
    ctx.fillPath(p);
  }
  if (strokeColor_ && lineWidth_ > 0) {
    ctx.setStrokeColor(*strokeColor_);
    ctx.setLineWidth(lineWidth_);
    ctx.strokePath(p);
  }
}

void PlayerLayer::drawContentInRect(GraphicsContext& ctx, const Rect& b) {
  auto frame = currentFrame();
  if (!frame || frame->empty()) return;
  double w = frame->width, h = frame->height;
  Rect dest = b;
  if (videoGravity_ != LayerVideoGravity::Resize) {
    double sx = b.width() / w, sy = b.height() / h;
    // A 400×200 frame in a 100×100 rectangle has scales 0.25 and 0.5: aspect gives 100×50, aspect
    // fill 200×100, centred and cropped by the clip.
    double s = videoGravity_ == LayerVideoGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    dest = Rect(b.midX() - w * s / 2, b.midY() - h * s / 2, w * s, h * s);
  }
  ctx.saveGState();
  ctx.clipToRect(b);
  ctx.drawBitmapInRect(*frame, dest);
  ctx.restoreGState();
}

}  // namespace ui
