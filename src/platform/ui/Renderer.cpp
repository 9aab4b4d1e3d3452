#include "platform/ui/Renderer.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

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
  view.drawRect(bounds, ctx);
  ctx.restoreGState();
  for (auto& s : layer.sublayers()) drawLayerTree(ctx, *s);
  ctx.saveGState();
  ctx.translateCTM(-bounds.x(), -bounds.y());
  for (auto& sub : view.subviews()) drawView(ctx, *sub, false);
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

}  // namespace

std::shared_ptr<platform::Bitmap> Renderer::renderView(View& view, double scale) {
  Rect b = view.presentationBounds();
  int w = int(std::lround(b.width() * scale)), h = int(std::lround(b.height() * scale));
  if (w <= 0 || h <= 0) return std::make_shared<platform::Bitmap>();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, scale, scale);
  GraphicsContext ctx(cr, scale);
  drawView(ctx, view, true);
  cairo_destroy(cr);
  auto bmp = fromSurface(s);
  cairo_surface_destroy(s);
  return bmp;
}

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
