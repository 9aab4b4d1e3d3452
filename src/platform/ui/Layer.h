#pragma once
// Layers: the decorations a view carries besides its own background and subviews. Every view has one backing
// layer (corner radius, border, masksToBounds, mask) whose sublayers draw over the view's background and
// custom drawing, below its subviews. Sublayer frames are in the view's bounds coordinates.

#include <cstddef>  // before Bitmap.h, which uses size_t

#include "platform/foundation/Bitmap.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class GraphicsContext;

enum LayerCorner : unsigned {
  LayerCornerTopLeft = 1 << 0,
  LayerCornerTopRight = 1 << 1,
  LayerCornerBottomLeft = 1 << 2,
  LayerCornerBottomRight = 1 << 3,
  LayerCornerAll = 0xf,
};

class Layer : public std::enable_shared_from_this<Layer> {
 public:
  Layer() = default;
  virtual ~Layer() = default;
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  virtual std::string className() const { return "Layer"; }

  // For sublayers: the rectangle in the superlayer's (or owning view's) coordinates. A view's backing layer
  // ignores it and follows the view's bounds.
  const Rect& frame() const { return frame_; }
  void setFrame(const Rect& r) { frame_ = r; }
  Rect bounds() const { return Rect(0, 0, frame_.size.width, frame_.size.height); }

  double opacity() const { return opacity_; }
  void setOpacity(double v) { opacity_ = v; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool v) { hidden_ = v; }
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const std::optional<Color>& c) { backgroundColor_ = c; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { cornerRadius_ = r; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { borderWidth_ = w; }
  const Color& borderColor() const { return borderColor_; }
  void setBorderColor(const Color& c) { borderColor_ = c; }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool v) { masksToBounds_ = v; }
  // A mask: only where the mask layer draws with alpha stays visible (a shape layer's path, usually).
  const std::shared_ptr<Layer>& mask() const { return mask_; }
  void setMask(std::shared_ptr<Layer> mask) { mask_ = std::move(mask); }

  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(const std::shared_ptr<Layer>& layer);
  void insertSublayerAtIndex(const std::shared_ptr<Layer>& layer, unsigned index);
  void removeFromSuperlayer();
  std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }

  // The layer's own content, drawn in its bounds after the background.
  void drawInContext(GraphicsContext& context) { drawContentInRect(context, bounds()); }
  // The content drawn into a given rectangle: a view's backing layer is drawn into the view's (presentation)
  // bounds, which the layer's own frame does not follow. Subclasses override.
  virtual void drawContentInRect(GraphicsContext& context, const Rect& rect) {}
  void setNeedsDisplay() {}

 private:
  Rect frame_;
  double opacity_ = 1;
  bool hidden_ = false;
  std::optional<Color> backgroundColor_;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::blackColor();
  bool masksToBounds_ = false;
  std::shared_ptr<Layer> mask_;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  std::weak_ptr<Layer> superlayer_;
};

// A linear gradient between points given in the unit square of the layer (0,0 top-left; 1,1 bottom-right).
// Locations default to evenly spaced stops.
class GradientLayer : public Layer {
 public:
  std::string className() const override { return "GradientLayer"; }
  const std::vector<Color>& colors() const { return colors_; }
  void setColors(std::vector<Color> c) { colors_ = std::move(c); }
  const std::vector<double>& locations() const { return locations_; }
  void setLocations(std::vector<double> l) { locations_ = std::move(l); }
  Point startPoint() const { return startPoint_; }
  void setStartPoint(Point p) { startPoint_ = p; }
  Point endPoint() const { return endPoint_; }
  void setEndPoint(Point p) { endPoint_ = p; }
  void drawContentInRect(GraphicsContext& context, const Rect& rect) override;

 private:
  std::vector<Color> colors_;
  std::vector<double> locations_;
  Point startPoint_{0.5, 0};
  Point endPoint_{0.5, 1};
};

enum class FillRule { NonZero, EvenOdd };

// Fills (and optionally strokes) a path given in the layer's coordinates. As a mask, its filled area is what
// stays visible.
class ShapeLayer : public Layer {
 public:
  std::string className() const override { return "ShapeLayer"; }
  const BezierPath& path() const { return path_; }
  void setPath(BezierPath p) { path_ = std::move(p); }
  const std::optional<Color>& fillColor() const { return fillColor_; }
  void setFillColor(const std::optional<Color>& c) { fillColor_ = c; }
  const std::optional<Color>& strokeColor() const { return strokeColor_; }
  void setStrokeColor(const std::optional<Color>& c) { strokeColor_ = c; }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w; }
  FillRule fillRule() const { return fillRule_; }
  void setFillRule(FillRule r) { fillRule_ = r; }
  void drawContentInRect(GraphicsContext& context, const Rect& rect) override;

 private:
  BezierPath path_;
  std::optional<Color> fillColor_ = Color::blackColor();
  std::optional<Color> strokeColor_;
  double lineWidth_ = 1;
  FillRule fillRule_ = FillRule::NonZero;
};

enum class LayerVideoGravity { Resize, ResizeAspect, ResizeAspectFill };

// Shows video frames. The media layer connects a player by setting the frame provider; the renderer asks it
// for the current frame each time it draws. Without a provider or frame the layer draws nothing.
class PlayerLayer : public Layer {
 public:
  using FrameProvider = std::function<std::shared_ptr<const platform::Bitmap>()>;
  std::string className() const override { return "PlayerLayer"; }
  LayerVideoGravity videoGravity() const { return videoGravity_; }
  void setVideoGravity(LayerVideoGravity g) { videoGravity_ = g; }
  void setFrameProvider(FrameProvider provider) { frameProvider_ = std::move(provider); }
  bool hasFrameProvider() const { return bool(frameProvider_); }
  std::shared_ptr<const platform::Bitmap> currentFrame() const {
    return frameProvider_ ? frameProvider_() : nullptr;
  }
  void drawContentInRect(GraphicsContext& context, const Rect& rect) override;

 private:
  LayerVideoGravity videoGravity_ = LayerVideoGravity::ResizeAspect;
  FrameProvider frameProvider_;
};

}  // namespace ui
