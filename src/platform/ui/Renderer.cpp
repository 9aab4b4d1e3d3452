#include "platform/ui/Renderer.h"

#include "platform/ui/DrawingKey.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace ui {

namespace {

void drawLayerTree(GraphicsContext& ctx, Layer& layer) {
  if (layer.isHidden() || layer.opacity() <= 0) return;
  ctx.saveGState();
  ctx.translateCTM(layer.frame().x(), layer.frame().y());
  bool group = layer.opacity() < 1;
  if (group) ctx.beginTransparencyLayer(layer.opacity());
  Rect b = layer.bounds();
  BezierPath shape = layer.cornerRadius() > 0 ? BezierPath::bezierPathWithRoundedRectCornerRadius(b, layer.cornerRadius())
                                              : BezierPath::bezierPathWithRect(b);
  if (auto* mask = dynamic_cast<ShapeLayer*>(layer.mask().get())) {
    BezierPath p = mask->path();
    p.setUsesEvenOddFillRule(mask->fillRule() == FillRule::EvenOdd);
    ctx.translateCTM(mask->frame().x(), mask->frame().y());
    ctx.clipToPath(p);
    ctx.translateCTM(-mask->frame().x(), -mask->frame().y());
  }
  if (layer.masksToBounds()) ctx.clipToPath(shape);
  if (layer.backgroundColor()) {
    ctx.setFillColor(*layer.backgroundColor());
    ctx.fillPath(shape);
  }
  layer.drawInContext(ctx);
  for (auto& s : layer.sublayers()) drawLayerTree(ctx, *s);
  if (layer.borderWidth() > 0) {
    ctx.setStrokeColor(layer.borderColor());
    ctx.setLineWidth(layer.borderWidth());
    double inset = layer.borderWidth() / 2;
    ctx.strokePath(BezierPath::bezierPathWithRoundedRectCornerRadius(b.insetBy(inset, inset),
                                                                     std::max(0.0, layer.cornerRadius() - inset)));
  }
  if (group) ctx.endTransparencyLayer();
  ctx.restoreGState();
}

// A view's custom drawing kept at device resolution. The drawing is made once on a surface of its own, at the
// same scale and the same position within a device pixel as on screen, and then composited whole, without
// resampling, wherever the view is moved by whole pixels (a scroll): the pixels are those of drawing it there.
struct KeptDrawing {
  DrawingKey key;
  double scale = 0;
  double phaseX = 0, phaseY = 0;  // where the view's origin falls within a device pixel
  cairo_surface_t* surface = nullptr;  // null: the drawing reached the surface's edge, so it is drawn each time
  int originX = 0, originY = 0;  // the surface's top-left corner from the whole pixel of the view's origin
  KeptDrawing() = default;
  KeptDrawing(const KeptDrawing&) = delete;
  KeptDrawing& operator=(const KeptDrawing&) = delete;
  ~KeptDrawing() {
    if (surface) cairo_surface_destroy(surface);
  }
};

bool keepsDrawings = true;

// Room around the view's bounds for drawing that spills over them (antialiased edges, a shadow).
constexpr int kKeptMargin = 4;
constexpr long kKeptMaxPixels = 2048L * 2048L;

bool edgeHasInk(cairo_surface_t* s) {
  const unsigned char* data = cairo_image_surface_get_data(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  auto at = [&](int x, int y) { return *reinterpret_cast<const std::uint32_t*>(data + size_t(y) * size_t(stride) + size_t(x) * 4); };
  for (int x = 0; x < w; ++x)
    if (at(x, 0) || at(x, h - 1)) return true;
  for (int y = 0; y < h; ++y)
    if (at(0, y) || at(w - 1, y)) return true;
  return false;
}

std::shared_ptr<KeptDrawing> keepDrawing(View& view, const Rect& rect, DrawingKey key, double scale, double phaseX,
                                         double phaseY) {
  auto kept = std::make_shared<KeptDrawing>();
  kept->key = std::move(key);
  kept->scale = scale;
  kept->phaseX = phaseX;
  kept->phaseY = phaseY;
  int left = int(std::floor(phaseX + scale * rect.x())) - kKeptMargin;
  int top = int(std::floor(phaseY + scale * rect.y())) - kKeptMargin;
  int right = int(std::ceil(phaseX + scale * (rect.x() + rect.width()))) + kKeptMargin;
  int bottom = int(std::ceil(phaseY + scale * (rect.y() + rect.height()))) + kKeptMargin;
  long w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0 || w * h > kKeptMaxPixels) return kept;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
  cairo_t* cr = cairo_create(s);
  cairo_matrix_t m;
  cairo_matrix_init(&m, scale, 0, 0, scale, phaseX - left, phaseY - top);
  cairo_set_matrix(cr, &m);
  GraphicsContext ctx(cr, scale);
  view.drawRect(rect, ctx);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  if (edgeHasInk(s)) {
    cairo_surface_destroy(s);
    return kept;
  }
  kept->surface = s;
  kept->originX = left;
  kept->originY = top;
  return kept;
}

// Puts the view's custom drawing on screen from what was kept of it, keeping it anew when its key or position
// within a pixel changed. False when the view draws itself (no key, or a transform other than a move).
bool drawKept(GraphicsContext& ctx, View& view, const Rect& rect) {
  DrawingKey key;
  if (!keepsDrawings || !view.drawingKey(key)) {
    view.rendererCache().reset();
    return false;
  }
  auto* cr = static_cast<cairo_t*>(ctx.cairo());
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  double scale = ctx.scale();
  if (m.xx != scale || m.yy != scale || m.xy != 0 || m.yx != 0) return false;
  double wholeX = std::floor(m.x0), wholeY = std::floor(m.y0);
  double phaseX = m.x0 - wholeX, phaseY = m.y0 - wholeY;
  auto kept = std::static_pointer_cast<KeptDrawing>(view.rendererCache());
  if (!kept || kept->scale != scale || kept->phaseX != phaseX || kept->phaseY != phaseY || kept->key != key) {
    kept = keepDrawing(view, rect, std::move(key), scale, phaseX, phaseY);
    view.rendererCache() = kept;
  }
  if (!kept->surface) return false;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, kept->surface, wholeX + kept->originX, wholeY + kept->originY);
  cairo_paint(cr);
  cairo_restore(cr);
  return true;
}

std::shared_ptr<platform::Bitmap> fromSurface(cairo_surface_t* s) {
  cairo_surface_flush(s);
  auto bmp = std::make_shared<platform::Bitmap>();
  bmp->width = cairo_image_surface_get_width(s);
  bmp->height = cairo_image_surface_get_height(s);
  bmp->stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  bmp->pixels.assign(data, data + size_t(bmp->stride) * size_t(bmp->height));
  return bmp;
}

// An image view of this class (not a subclass that draws otherwise) whose opaque picture reaches every edge of
// its bounds.
bool imageFillsBounds(const View& view) {
  auto* imageView = dynamic_cast<const ImageView*>(&view);
  if (!imageView || typeid(*imageView) != typeid(ImageView)) return false;
  ViewContentMode mode = imageView->contentMode();
  if (mode != ViewContentMode::ScaleToFill && mode != ViewContentMode::ScaleAspectFill) return false;
  auto image = imageView->displayedImage();
  return image && image->size().width > 0 && image->size().height > 0 && image->isOpaque();
}

// Whether `view` (laid out in its superview's bounds) puts opaque pixels over the whole of `area` (in the
// same coordinates): an opaque background, its own opaque drawing, or a subview that does so, with nothing
// that could let the pixels under it show (partial alpha, a transform, rounded corners, a mask).
bool hidesArea(const View& view, const Rect& area) {
  if (view.isHidden() || view.presentationAlpha() < 1 || !view.presentationTransform().isIdentity()) return false;
  const Layer& layer = *view.layer();
  if (layer.cornerRadius() > 0 || layer.mask()) return false;
  Rect bounds = view.presentationBounds();
  Point center = view.presentationCenter();
  Rect frame(center.x - bounds.width() / 2, center.y - bounds.height() / 2, bounds.width(), bounds.height());
  if (!frame.containsRect(area)) return false;
  if (auto bg = view.presentationBackgroundColor(); bg && bg->alpha >= 1) return true;
  if (imageFillsBounds(view)) return true;
  Rect inner(area.x() - frame.x() + bounds.x(), area.y() - frame.y() + bounds.y(), area.width(), area.height());
  for (const auto& sub : view.subviews())
    if (hidesArea(*sub, inner)) return true;
  return false;
}

// The first of `subviews` that can show: those under one that hides everything the context can still draw
// on (its clip, in the subviews' coordinates) are left out. A splash over the whole screen costs only itself.
size_t firstShownSubview(GraphicsContext& ctx, const std::vector<std::shared_ptr<View>>& subviews) {
  if (subviews.size() < 2) return 0;
  double x1, y1, x2, y2;
  cairo_clip_extents(static_cast<cairo_t*>(ctx.cairo()), &x1, &y1, &x2, &y2);
  if (!(x2 > x1 && y2 > y1)) return 0;
  Rect visible(x1, y1, x2 - x1, y2 - y1);
  for (size_t i = subviews.size(); i-- > 1;)
    if (hidesArea(*subviews[i], visible)) return i;
  return 0;
}

void drawView(GraphicsContext& ctx, View& view, bool isRoot) {
  double alpha = view.presentationAlpha();
  if (view.isHidden() || alpha <= 0) return;
  Rect bounds = view.presentationBounds();
  ctx.saveGState();
  if (!isRoot) {
    Point c = view.presentationCenter();
    ctx.translateCTM(c.x, c.y);
    ctx.concatCTM(view.presentationTransform());
    ctx.translateCTM(-bounds.width() / 2, -bounds.height() / 2);
  }
  bool group = alpha < 1;
  if (group) ctx.beginTransparencyLayer(alpha);
  // From here on the origin is the bounds' top-left corner; content is drawn shifted by bounds.origin.
  Layer& layer = *view.layer();
  Rect local(0, 0, bounds.width(), bounds.height());
  double radius = layer.cornerRadius();
  BezierPath shape = radius > 0 ? BezierPath::bezierPathWithRoundedRectCornerRadius(local, radius)
                                : BezierPath::bezierPathWithRect(local);
  if (auto* mask = dynamic_cast<ShapeLayer*>(layer.mask().get())) {
    BezierPath p = mask->path();
    p.setUsesEvenOddFillRule(mask->fillRule() == FillRule::EvenOdd);
    ctx.translateCTM(mask->frame().x(), mask->frame().y());
    ctx.clipToPath(p);
    ctx.translateCTM(-mask->frame().x(), -mask->frame().y());
  }
  if (layer.masksToBounds()) ctx.clipToPath(shape);
  if (auto bg = view.presentationBackgroundColor()) {
    ctx.setFillColor(*bg);
    ctx.fillPath(shape);
  }
  layer.drawContentInRect(ctx, local);
  ctx.saveGState();
  ctx.translateCTM(-bounds.x(), -bounds.y());
  if (!drawKept(ctx, view, bounds)) view.drawRect(bounds, ctx);
  ctx.restoreGState();
  for (auto& s : layer.sublayers()) drawLayerTree(ctx, *s);
  ctx.saveGState();
  ctx.translateCTM(-bounds.x(), -bounds.y());
  const auto& subviews = view.subviews();
  for (size_t i = firstShownSubview(ctx, subviews); i < subviews.size(); ++i) drawView(ctx, *subviews[i], false);
  ctx.restoreGState();
  if (layer.borderWidth() > 0) {
    ctx.setStrokeColor(layer.borderColor());
    ctx.setLineWidth(layer.borderWidth());
    double inset = layer.borderWidth() / 2;
    ctx.strokePath(BezierPath::bezierPathWithRoundedRectCornerRadius(local.insetBy(inset, inset),
                                                                     std::max(0.0, radius - inset)));
  }
  if (group) ctx.endTransparencyLayer();
  ctx.restoreGState();
}


}  // namespace

std::shared_ptr<platform::Bitmap> Renderer::renderView(View& view, double scale) {
  Rect b = view.presentationBounds();
  int w = int(std::lround(b.width() * scale)), h = int(std::lround(b.height() * scale));
  if (w <= 0 || h <= 0) return std::make_shared<platform::Bitmap>();
  // Drawn straight into the bitmap's pixels (cleared, as a new surface is).
  auto bmp = std::make_shared<platform::Bitmap>();
  bmp->width = w;
  bmp->height = h;
  bmp->stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  bmp->pixels.resize(size_t(bmp->stride) * size_t(h));
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(bmp->pixels.data(), CAIRO_FORMAT_ARGB32, w, h, bmp->stride);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, scale, scale);
  GraphicsContext ctx(cr, scale);
  drawView(ctx, view, true);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  return bmp;
}

void Renderer::setKeepsDrawings(bool keep) { keepsDrawings = keep; }

std::shared_ptr<platform::Bitmap> Renderer::snapshotWindow(Window& window) {
  window.layoutIfNeeded();
  return renderView(window, Screen::mainScreen()->scale());
}

bool Renderer::writePng(const platform::Bitmap& bitmap, const std::string& path) {
  if (bitmap.empty()) return false;
  cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<unsigned char*>(bitmap.pixels.data()),
                                                           CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height,
                                                           bitmap.stride);
  bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

std::shared_ptr<platform::Bitmap> Renderer::readPng(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_t* argb = s;
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    // Bring RGB24 and other formats to ARGB32.
    argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                      cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  auto bmp = fromSurface(argb);
  if (argb != s) cairo_surface_destroy(argb);
  cairo_surface_destroy(s);
  return bmp;
}

}  // namespace ui
