#pragma once
// A drawing surface handed to drawRect and layers: a thin layer over cairo so that view code never includes
// cairo. Coordinates are points in the current user space (the renderer sets the scale and each view's
// transform before calling in).

#include <cstddef>  // before Bitmap.h, which uses size_t

#include "platform/foundation/Bitmap.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <utility>
#include <vector>

namespace ui {

enum class FillRule;

class GraphicsContext {
 public:
  // cairo is a cairo_t*; the context does not own it. scale: pixels per point of the target.
  GraphicsContext(void* cairo, double scale) : cr_(cairo), scale_(scale) {}
  void* cairo() const { return cr_; }
  double scale() const { return scale_; }

  void saveGState();
  void restoreGState();
  void translateCTM(double dx, double dy);
  void concatCTM(const AffineTransform& t);

  void setFillColor(const Color& c) { fill_ = c; }
  void setStrokeColor(const Color& c) { stroke_ = c; }
  void setLineWidth(double w) { lineWidth_ = w; }

  void fillRect(const Rect& r);
  void strokeRect(const Rect& r);
  void fillPath(const BezierPath& path);
  void strokePath(const BezierPath& path);
  void clipToRect(const Rect& r);
  void clipToPath(const BezierPath& path);
  // Colours spread between two points in user space; locations in 0...1 (empty: evenly spaced).
  void drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations, Point start,
                          Point end);
  // Scales the bitmap into the rectangle.
  void drawBitmapInRect(const platform::Bitmap& bitmap, const Rect& rect);
  // The bitmap's alpha as a mask of one colour (a template image in its tint).
  void drawBitmapMaskInRect(const platform::Bitmap& bitmap, const Rect& rect, const Color& color);
  // Everything drawn until endTransparencyLayer is composited once with the alpha.
  void beginTransparencyLayer(double alpha);
  void endTransparencyLayer();

  // View::drawRect, the base that draws nothing, notes that it ran, so the renderer learns which views have
  // no drawing of their own. take... reads the note and clears it.
  void noteNothingDrawn() { nothingDrawn_ = true; }
  bool takeNothingDrawn() { return std::exchange(nothingDrawn_, false); }

 private:
  void appendPath(const BezierPath& path);
  void* cr_;
  double scale_;
  Color fill_ = Color::blackColor();
  Color stroke_ = Color::blackColor();
  double lineWidth_ = 1;
  std::vector<double> layerAlphas_;
  bool nothingDrawn_ = false;
};

}  // namespace ui
