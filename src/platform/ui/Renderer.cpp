#include "platform/ui/Renderer.h"

#include "platform/ui/AlphaComposite.h"
#include "platform/ui/DrawingKey.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <vector>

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
  cairo_matrix_t linear{};  // the transform to device pixels, less its move (a scale, or a rotated label's turn)
  double phaseX = 0, phaseY = 0;  // where the view's origin falls within a device pixel
  cairo_surface_t* surface = nullptr;  // null: the drawing reached the surface's edge, so it is drawn each time
  int originX = 0, originY = 0;  // the surface's top-left corner from the whole pixel of the view's origin
  // Ink lies outside the pixels of the rectangle drawn around (a subview or a shadow spilling over it).
  bool spills = false;
  // Nothing drawn yet: the transform changed since the last render, and a drawing is kept once it holds still.
  bool waiting = false;
  int heldRenders = 0;  // renders that drew it unchanged while it waits (a large picture, see keepsAtOnce)
  KeptDrawing() = default;
  KeptDrawing(const KeptDrawing&) = delete;
  KeptDrawing& operator=(const KeptDrawing&) = delete;
  ~KeptDrawing() {
    if (surface) cairo_surface_destroy(surface);
  }
};

// What the renderer keeps on a view between renders (View::rendererCache).
struct ViewState {
  std::shared_ptr<KeptDrawing> drawing;  // its own custom drawing
  bool drawsNothing = false;  // its drawRect is the base one, which draws nothing (learned on drawing it)
  // Its whole subtree (see drawKeptTree): the description at the last render, and the pixels kept for it.
  std::optional<DrawingKey> treeKey;
  std::shared_ptr<KeptDrawing> tree;
  long lastFrame = 0;  // the render that last drew the view in place of its subtree, or tried to
  bool listed = false;  // in keptTrees
  // The subtree's description made in render describedFrame (null: it cannot be written down), and its size.
  std::optional<DrawingKey> described;
  long describedFrame = -1;
  int describedViews = 0;
};

bool keepsDrawings = true;

// Renders so far; kept subtrees are let go of when a render leaves them out.
long frameNumber = 0;
// The device pixels of the frame being rendered.
double framePixels = 0;
std::vector<std::weak_ptr<ViewState>> keptTrees;

// Room around the view's bounds for drawing that spills over them (antialiased edges, a shadow).
constexpr int kKeptMargin = 4;
constexpr long kKeptMaxPixels = 2048L * 2048L;
// Subtrees larger than this are not kept (a screen's whole list is not worth keeping as one picture).
constexpr int kKeptTreeMaxViews = 64;

ViewState& stateOf(const View& view) {
  auto& cache = view.rendererCache();
  if (!cache) cache = std::make_shared<ViewState>();
  return *std::static_pointer_cast<ViewState>(cache);
}

const ViewState* peekState(const View& view) { return static_cast<const ViewState*>(view.rendererCache().get()); }

// Whether any pixel outside [x1, x2) x [y1, y2) has ink.
bool inkOutside(cairo_surface_t* s, int x1, int y1, int x2, int y2) {
  const unsigned char* data = cairo_image_surface_get_data(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  x1 = std::clamp(x1, 0, w), x2 = std::clamp(x2, x1, w), y1 = std::clamp(y1, 0, h), y2 = std::clamp(y2, y1, h);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(data + size_t(y) * size_t(stride));
    bool inside = y >= y1 && y < y2;
    for (int x = 0; x < w; ++x) {
      if (inside && x == x1) x = x2;
      if (x < w && row[x]) return true;
    }
  }
  return false;
}

bool edgeHasInk(cairo_surface_t* s) {
  return inkOutside(s, 1, 1, cairo_image_surface_get_width(s) - 1, cairo_image_surface_get_height(s) - 1);
}

bool sameLinear(const cairo_matrix_t& a, const cairo_matrix_t& b) {
  return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy;
}

// Draws with `draw` on a surface of its own around `rect` (with the linear transform and pixel phase given) and
// keeps it, unless the drawing reaches the surface's edge.
template <typename Draw>
std::shared_ptr<KeptDrawing> keep(const Rect& rect, double scale, const cairo_matrix_t& linear, double phaseX,
                                  double phaseY, Draw&& draw) {
  auto kept = std::make_shared<KeptDrawing>();
  kept->linear = linear;
  kept->linear.x0 = kept->linear.y0 = 0;
  kept->phaseX = phaseX;
  kept->phaseY = phaseY;
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  for (Point p : {rect.origin, Point{rect.maxX(), rect.minY()}, Point{rect.minX(), rect.maxY()}, Point{rect.maxX(), rect.maxY()}}) {
    double x = p.x, y = p.y;
    cairo_matrix_transform_point(&kept->linear, &x, &y);
    x1 = std::min(x1, x + phaseX), x2 = std::max(x2, x + phaseX);
    y1 = std::min(y1, y + phaseY), y2 = std::max(y2, y + phaseY);
  }
  int left = int(std::floor(x1)) - kKeptMargin, top = int(std::floor(y1)) - kKeptMargin;
  int right = int(std::ceil(x2)) + kKeptMargin, bottom = int(std::ceil(y2)) + kKeptMargin;
  long w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0 || w * h > kKeptMaxPixels) return kept;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
  cairo_t* cr = cairo_create(s);
  cairo_matrix_t m = kept->linear;
  m.x0 = phaseX - left;
  m.y0 = phaseY - top;
  cairo_set_matrix(cr, &m);
  GraphicsContext ctx(cr, scale);
  draw(ctx);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  if (edgeHasInk(s)) {
    cairo_surface_destroy(s);
    return kept;
  }
  kept->spills = inkOutside(s, int(std::floor(x1)) - left, int(std::floor(y1)) - top, int(std::ceil(x2)) - left,
                            int(std::ceil(y2)) - top);
  kept->surface = s;
  kept->originX = left;
  kept->originY = top;
  return kept;
}

// Where the current transform puts the user-space origin: its whole pixel and its phase within that pixel.
// False when the transform does more than scale by the context's scale and move, unless `turned` allows any.
bool placement(GraphicsContext& ctx, cairo_matrix_t& m, double& wholeX, double& wholeY, double& phaseX,
               double& phaseY, bool turned = false) {
  cairo_get_matrix(static_cast<cairo_t*>(ctx.cairo()), &m);
  double scale = ctx.scale();
  if (!turned && (m.xx != scale || m.yy != scale || m.xy != 0 || m.yx != 0)) return false;
  wholeX = std::floor(m.x0), wholeY = std::floor(m.y0);
  phaseX = m.x0 - wholeX, phaseY = m.y0 - wholeY;
  return true;
}

// Composites a kept surface at the whole pixel of the current origin.
void paintKept(GraphicsContext& ctx, const KeptDrawing& kept, double wholeX, double wholeY, double alpha) {
  auto* cr = static_cast<cairo_t*>(ctx.cairo());
  cairo_save(cr);
  cairo_identity_matrix(cr);
  double x = wholeX + kept.originX, y = wholeY + kept.originY;
  // A fading view: the same pixels, eight at a time (AlphaComposite.h).
  if (alpha < 1 && paintWithAlphaOnWholePixels(cr, kept.surface, int(x), int(y), alpha)) {
    cairo_restore(cr);
    return;
  }
  cairo_set_source_surface(cr, kept.surface, x, y);
  if (alpha < 1)
    cairo_paint_with_alpha(cr, alpha);
  else
    cairo_paint(cr);
  cairo_restore(cr);
}

// Renders that draw a large picture unchanged before it is kept: about half a second of a busy window's renders.
constexpr int kLargePictureRenders = 30;

// Whether the picture of a view is kept on its first render. Drawing an image scaled down filters every pixel
// of it, many times the cost of compositing a kept picture, so that picture is kept at once; so is a small
// one (a tile's artwork, a logo) and any drawing other than an image. A picture covering half the frame or
// more of an image that is not scaled down costs little more to resample than to composite, and a kept copy
// doubles the image's memory: it is kept only once kLargePictureRenders renders drew it unchanged (a
// background under a list that scrolls), never for a splash image that a clip covers in its first moments or
// for an animation's frames.
bool keepsAtOnce(const View& view, const Rect& bounds, const cairo_matrix_t& m) {
  auto* imageView = dynamic_cast<const ImageView*>(&view);
  auto image = imageView ? imageView->displayedImage() : nullptr;
  if (!image || framePixels <= 0) return true;
  double perPoint = std::abs(m.xx * m.yy - m.xy * m.yx);  // device pixels per square point
  if (bounds.width() * bounds.height() * perPoint * 2 < framePixels) return true;
  Size size = image->size();
  Rect drawn = ImageView::rectForContentMode(imageView->contentMode(), size, bounds);
  double imagePixels = size.width * size.height * image->scale() * image->scale();
  return imagePixels > drawn.width() * drawn.height() * perPoint;
}

// Puts the view's custom drawing on screen from what was kept of it (at `alpha`), keeping it anew when its key,
// transform or position within a pixel changed. False when the view draws itself (no key, a turn or zoom that
// changed since the last render, a large picture that has not held still long enough, or drawing that reaches
// the edge of its surface).
bool drawKept(GraphicsContext& ctx, View& view, const Rect& rect, double alpha = 1) {
  DrawingKey key;
  if (!keepsDrawings || !view.drawingKey(key)) {
    if (auto* state = peekState(view); state && state->drawing) stateOf(view).drawing.reset();
    return false;
  }
  // Any transform: a turned label is kept turned, and composited again wherever it moves by whole pixels.
  cairo_matrix_t m;
  double wholeX, wholeY, phaseX, phaseY;
  bool plain = placement(ctx, m, wholeX, wholeY, phaseX, phaseY);
  if (!plain) placement(ctx, m, wholeX, wholeY, phaseX, phaseY, true);
  auto& kept = stateOf(view).drawing;
  bool same = kept && sameLinear(kept->linear, m) && kept->phaseX == phaseX && kept->phaseY == phaseY && kept->key == key;
  bool atOnce = same && kept->surface ? true : keepsAtOnce(view, rect, m);
  if (!same && (!plain || !atOnce)) {
    // Turned or zoomed anew, or a large picture: drawn in place until it holds still.
    kept = std::make_shared<KeptDrawing>();
    kept->linear = m;
    kept->phaseX = phaseX;
    kept->phaseY = phaseY;
    kept->key = std::move(key);
    kept->waiting = true;
    if (!plain) return false;
  }
  if (!atOnce && ++kept->heldRenders < kLargePictureRenders) return false;
  if (!same || kept->waiting) {
    kept = keep(rect, ctx.scale(), m, phaseX, phaseY, [&](GraphicsContext& c) { view.drawRect(rect, c); });
    kept->key = std::move(key);
  }
  if (!kept->surface) return false;
  paintKept(ctx, *kept, wholeX, wholeY, alpha);
  return true;
}

// Whether the clip is a set of rectangles on whole device pixels, so that applying it twice (inside a
// transparency group and again when the group is composited), or once to a picture drawn without it, leaves
// the same pixels as applying it to each drawing operation.
bool clipOnWholePixels(cairo_t* cr) {
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  bool whole = list->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; whole && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    double x1 = r.x, y1 = r.y, x2 = r.x + r.width, y2 = r.y + r.height;
    cairo_user_to_device(cr, &x1, &y1);
    cairo_user_to_device(cr, &x2, &y2);
    for (double v : {x1, y1, x2, y2})
      if (v != std::round(v)) whole = false;
  }
  cairo_rectangle_list_destroy(list);
  return whole;
}

// The device-pixel rectangle covering the local rectangle, when the current transform keeps rectangles
// upright; `exact` tells whether its edges fall on whole pixels.
bool deviceRect(cairo_t* cr, const Rect& local, int& x1, int& y1, int& x2, int& y2, bool* exact = nullptr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0) return false;
  double ax = local.x(), ay = local.y(), bx = local.x() + local.width(), by = local.y() + local.height();
  cairo_user_to_device(cr, &ax, &ay);
  cairo_user_to_device(cr, &bx, &by);
  x1 = int(std::floor(std::min(ax, bx)));
  y1 = int(std::floor(std::min(ay, by)));
  x2 = int(std::ceil(std::max(ax, bx)));
  y2 = int(std::ceil(std::max(ay, by)));
  if (exact) *exact = ax == std::round(ax) && ay == std::round(ay) && bx == std::round(bx) && by == std::round(by);
  return true;
}

// Clips to whole device pixels around `local`. Whatever is drawn inside `local` keeps its pixels: the clip
// only saves a transparency group from spreading over the whole of the clip it starts in.
void clipAround(cairo_t* cr, const Rect& local) {
  int x1, y1, x2, y2;
  if (!deviceRect(cr, local, x1, y1, x2, y2)) return;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
  cairo_clip(cr);
  cairo_set_matrix(cr, &m);
}

// A view whose only drawing is its own custom drawing (no background, layer content, sublayers, border or
// subviews that show): at partial alpha, its kept drawing is composited with the alpha instead of through a
// transparency group, which gives the same pixels when the clip lies on whole pixels.
bool drawsOnlyItself(const View& view) {
  const Layer& layer = *view.layer();
  if (typeid(layer) != typeid(Layer) || !layer.sublayers().empty() || layer.borderWidth() > 0 || layer.mask())
    return false;
  if (auto bg = view.presentationBackgroundColor(); bg && bg->alpha > 0) return false;
  for (const auto& sub : view.subviews())
    if (!sub->isHidden() && sub->presentationAlpha() > 0) return false;
  return true;
}

DrawingKey& addTransform(DrawingKey& key, const AffineTransform& t) {
  return key.add(t.a).add(t.b).add(t.c).add(t.d).add(t.tx).add(t.ty);
}

// Writes down everything the subtree of `view` is drawn from, below the view's own alpha and placement: the
// geometry, appearance and drawing keys of every view in it. Null when something in it cannot be written down
// (custom drawing without a key, layer content other than a gradient, sublayers, a mask, a view never drawn
// yet, or more than kKeptTreeMaxViews views). A container's description is made once per render and read again
// by the containers around it; `views` is the number of views in the subtree.
const DrawingKey* describeTree(const View& view, int& views) {
  ViewState* state = view.subviews().empty() ? nullptr : &stateOf(view);
  if (state && state->describedFrame == frameNumber) {
    views = state->describedViews;
    return state->described ? &*state->described : nullptr;
  }
  DrawingKey key;
  views = 1;
  bool ok = [&] {
    key.add(view.presentationBounds()).add(view.presentationBackgroundColor());
    const Layer& layer = *view.layer();
    if (!layer.sublayers().empty() || layer.mask()) return false;
    if (typeid(layer) == typeid(GradientLayer)) {
      auto& gradient = static_cast<const GradientLayer&>(layer);
      key.add(long(gradient.colors().size()));
      for (const auto& c : gradient.colors()) key.add(c);
      key.add(long(gradient.locations().size()));
      for (double l : gradient.locations()) key.add(l);
      key.add(gradient.startPoint().x).add(gradient.startPoint().y).add(gradient.endPoint().x).add(gradient.endPoint().y);
    } else if (typeid(layer) != typeid(Layer)) {
      return false;
    }
    key.add(layer.cornerRadius()).add(layer.masksToBounds()).add(layer.borderWidth()).add(layer.borderColor());
    DrawingKey own;
    if (view.drawingKey(own)) {
      key.add(true).add(own);
    } else {
      const ViewState* known = peekState(view);
      if (!known || !known->drawsNothing) return false;
      key.add(false);
    }
    key.add(long(view.subviews().size()));
    for (const auto& sub : view.subviews()) {
      double alpha = sub->presentationAlpha();
      if (sub->isHidden() || alpha <= 0) {
        key.add(false);
        continue;
      }
      Point center = sub->presentationCenter();
      addTransform(key.add(true).add(alpha).add(center.x).add(center.y), sub->presentationTransform());
      int inside = 0;
      const DrawingKey* subKey = describeTree(*sub, inside);
      views += inside;
      if (!subKey || views > kKeptTreeMaxViews) return false;
      key.add(*subKey);
    }
    return true;
  }();
  if (!state) {
    if (!ok) return nullptr;
    thread_local DrawingKey leaf;
    leaf = std::move(key);
    return &leaf;
  }
  state->describedFrame = frameNumber;
  state->describedViews = views;
  state->described.reset();
  if (ok) state->described = std::move(key);
  return state->described ? &*state->described : nullptr;
}

void drawContent(GraphicsContext& ctx, View& view, const Rect& bounds, bool inKeptTree);

// A subtree (a container and everything in it, or a gradient) whose description stayed the same over two renders
// is drawn once more on a surface of its own and from then on composited whole, while the description holds and
// it moves by whole pixels: a scroll moves the trays' rows and tiles without drawing them again. Kept only where
// compositing that picture gives the very pixels of drawing the subtree in place: at partial alpha (in place,
// the subtree goes through a transparency group, which is that picture) or over its own opaque background on
// whole pixels with nothing spilling out of it; and only under a clip on whole pixels. False: draw it in place.
bool drawKeptTree(GraphicsContext& ctx, View& view, const Rect& bounds, double alpha) {
  if (!keepsDrawings) return false;
  const auto& layer = *view.layer();
  if (view.subviews().empty() && typeid(layer) != typeid(GradientLayer)) return false;
  cairo_matrix_t m;
  double wholeX, wholeY, phaseX, phaseY;
  if (!placement(ctx, m, wholeX, wholeY, phaseX, phaseY)) return false;
  ViewState& state = stateOf(view);
  int views = 0;
  const DrawingKey* key = describeTree(view, views);
  bool described = key != nullptr;
  state.lastFrame = frameNumber;
  if (!state.listed) {
    state.listed = true;
    keptTrees.push_back(std::static_pointer_cast<ViewState>(view.rendererCache()));
  }
  if (!described || !state.treeKey || *state.treeKey != *key) {
    // New or changed: drawn in place until it holds still.
    state.tree.reset();
    state.treeKey.reset();
    if (described) state.treeKey = *key;
    return false;
  }
  auto* cr = static_cast<cairo_t*>(ctx.cairo());
  Rect local(0, 0, bounds.width(), bounds.height());
  if (alpha >= 1) {
    const Layer& layer = *view.layer();
    auto bg = view.presentationBackgroundColor();
    int x1, y1, x2, y2;
    bool exact = false;
    if (!bg || bg->alpha < 1 || layer.cornerRadius() > 0 || layer.mask() ||
        !deviceRect(cr, local, x1, y1, x2, y2, &exact) || !exact)
      return false;
  }
  if (!clipOnWholePixels(cr)) return false;
  auto& kept = state.tree;
  if (!kept || !sameLinear(kept->linear, m) || kept->phaseX != phaseX || kept->phaseY != phaseY)
    kept = keep(local, ctx.scale(), m, phaseX, phaseY, [&](GraphicsContext& c) { drawContent(c, view, bounds, true); });
  if (!kept->surface || (alpha >= 1 && kept->spills)) return false;
  paintKept(ctx, *kept, wholeX, wholeY, alpha);
  return true;
}

// Lets go of the subtrees the last render did not describe (off screen, hidden, inside another kept subtree).
void releaseUnusedTrees() {
  std::erase_if(keptTrees, [](const std::weak_ptr<ViewState>& weak) {
    auto state = weak.lock();
    if (!state) return true;
    if (state->lastFrame == frameNumber) return false;
    state->tree.reset();
    state->treeKey.reset();
    state->described.reset();
    state->listed = false;
    return true;
  });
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

// Adds to `opaque` the device pixels that `view` (placed by `parent`, its superview's matrix with the origin at
// the superview's bounds origin) and its subviews, `depth` levels down, paint over wholly and opaquely: opaque
// backgrounds and pictures at full alpha, upright, without rounded corners or masks, inside the clips of the
// views between.
void addOpaquePixels(const View& view, const cairo_matrix_t& parent, cairo_region_t* opaque, int depth) {
  if (depth <= 0 || view.isHidden() || view.presentationAlpha() < 1) return;
  const Layer& layer = *view.layer();
  if (layer.mask() || layer.cornerRadius() > 0) return;
  Rect bounds = view.presentationBounds();
  Point c = view.presentationCenter();
  AffineTransform t = view.presentationTransform();
  cairo_matrix_t m = parent, own;
  cairo_matrix_translate(&m, c.x, c.y);
  cairo_matrix_init(&own, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_matrix_multiply(&m, &own, &m);
  cairo_matrix_translate(&m, -bounds.width() / 2, -bounds.height() / 2);
  if (m.xy != 0 || m.yx != 0) return;
  double ax = m.x0, bx = m.x0 + m.xx * bounds.width(), ay = m.y0, by = m.y0 + m.yy * bounds.height();
  cairo_rectangle_int_t inner;
  inner.x = int(std::ceil(std::min(ax, bx)));
  inner.y = int(std::ceil(std::min(ay, by)));
  inner.width = int(std::floor(std::max(ax, bx))) - inner.x;
  inner.height = int(std::floor(std::max(ay, by))) - inner.y;
  if (inner.width <= 0 || inner.height <= 0) return;
  auto bg = view.presentationBackgroundColor();
  if ((bg && bg->alpha >= 1) || imageFillsBounds(view)) cairo_region_union_rectangle(opaque, &inner);
  if (depth == 1 || view.subviews().empty()) return;
  cairo_matrix_translate(&m, -bounds.x(), -bounds.y());
  if (!layer.masksToBounds()) {
    for (const auto& sub : view.subviews()) addOpaquePixels(*sub, m, opaque, depth - 1);
    return;
  }
  cairo_region_t* inside = cairo_region_create();
  for (const auto& sub : view.subviews()) addOpaquePixels(*sub, m, inside, depth - 1);
  cairo_region_intersect_rectangle(inside, &inner);
  cairo_region_union(opaque, inside);
  cairo_region_destroy(inside);
}

// Subviews this many levels down count as covering a background (a row's tiles are three levels below it).
constexpr int kCoverDepth = 4;

// Fills the view's background (a rectangle on whole pixels, under a clip on whole pixels) only where its
// subviews do not paint over it opaquely: a screen's background under its rows, a row's under its tiles. The
// pixels left out are painted over wholly afterwards, so the frame is the same. False: fill it as usual.
bool fillBackgroundAroundCovers(GraphicsContext& ctx, const View& view, const Rect& bounds, const Color& bg) {
  if (view.subviews().empty() || view.layer()->cornerRadius() > 0) return false;
  auto* cr = static_cast<cairo_t*>(ctx.cairo());
  int x1, y1, x2, y2;
  bool exact = false;
  if (!deviceRect(cr, Rect(0, 0, bounds.width(), bounds.height()), x1, y1, x2, y2, &exact) || !exact ||
      !clipOnWholePixels(cr))
    return false;
  double cx1, cy1, cx2, cy2;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  cairo_user_to_device(cr, &cx1, &cy1);
  cairo_user_to_device(cr, &cx2, &cy2);
  cairo_rectangle_int_t area;
  area.x = std::max(x1, int(std::lround(std::min(cx1, cx2))));
  area.y = std::max(y1, int(std::lround(std::min(cy1, cy2))));
  area.width = std::min(x2, int(std::lround(std::max(cx1, cx2)))) - area.x;
  area.height = std::min(y2, int(std::lround(std::max(cy1, cy2)))) - area.y;
  if (area.width <= 0 || area.height <= 0) return true;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_matrix_translate(&m, -bounds.x(), -bounds.y());
  cairo_region_t* opaque = cairo_region_create();
  for (const auto& sub : view.subviews()) addOpaquePixels(*sub, m, opaque, kCoverDepth);
  cairo_region_t* open = cairo_region_create_rectangle(&area);
  cairo_region_subtract(open, opaque);
  cairo_region_destroy(opaque);
  bool covered = cairo_region_contains_rectangle(open, &area) != CAIRO_REGION_OVERLAP_IN;
  if (covered) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (int i = 0, n = cairo_region_num_rectangles(open); i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(open, i, &r);
      cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_set_source_rgba(cr, bg.red, bg.green, bg.blue, bg.alpha);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_region_destroy(open);
  return covered;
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

// Whether the root view paints every pixel of `area` (in its bounds coordinates) opaquely: its own opaque
// background, or a subview that hides the area.
bool coversWhole(const View& root, const Rect& area) {
  if (root.isHidden() || root.presentationAlpha() < 1) return false;
  const Layer& layer = *root.layer();
  Rect bounds = root.presentationBounds();
  if (layer.cornerRadius() == 0 && !layer.mask() && bounds.containsRect(area))
    if (auto bg = root.presentationBackgroundColor(); bg && bg->alpha >= 1) return true;
  for (const auto& sub : root.subviews())
    if (hidesArea(*sub, area)) return true;
  return false;
}

void drawView(GraphicsContext& ctx, View& view, bool isRoot, bool inKeptTree = false) {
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
  // From here on the origin is the bounds' top-left corner; content is drawn shifted by bounds.origin.
  if (!isRoot && !inKeptTree && drawKeptTree(ctx, view, bounds, alpha)) {
    ctx.restoreGState();
    return;
  }
  const Layer& layer = *view.layer();
  Rect local(0, 0, bounds.width(), bounds.height());
  auto* cr = static_cast<cairo_t*>(ctx.cairo());
  bool group = alpha < 1;
  if (group && drawsOnlyItself(view) && clipOnWholePixels(cr)) {
    // Clipped to its shape as inside a group; what cannot be kept is drawn through a group after all.
    ctx.saveGState();
    if (layer.masksToBounds())
      ctx.clipToPath(layer.cornerRadius() > 0 ? BezierPath::bezierPathWithRoundedRectCornerRadius(local, layer.cornerRadius())
                                              : BezierPath::bezierPathWithRect(local));
    ctx.translateCTM(-bounds.x(), -bounds.y());
    bool drawn = drawKept(ctx, view, bounds, alpha);
    ctx.restoreGState();
    if (drawn) {
      ctx.restoreGState();
      return;
    }
  }
  if (group) {
    // Nothing shows outside the shape of a view that clips to it: the group need not cover more.
    if (layer.masksToBounds()) clipAround(cr, local);
    ctx.beginTransparencyLayer(alpha);
  }
  drawContent(ctx, view, bounds, inKeptTree);
  if (group) ctx.endTransparencyLayer();
  ctx.restoreGState();
}

// The view below its alpha and placement: clips, background, layer content, custom drawing, sublayers,
// subviews and border, with the origin at the bounds' top-left corner.
void drawContent(GraphicsContext& ctx, View& view, const Rect& bounds, bool inKeptTree) {
  Layer& layer = *view.layer();
  Rect local(0, 0, bounds.width(), bounds.height());
  double radius = layer.cornerRadius();
  BezierPath shape = radius > 0 ? BezierPath::bezierPathWithRoundedRectCornerRadius(local, radius)
                                : BezierPath::bezierPathWithRect(local);
  ctx.saveGState();
  if (auto* mask = dynamic_cast<ShapeLayer*>(layer.mask().get())) {
    BezierPath p = mask->path();
    p.setUsesEvenOddFillRule(mask->fillRule() == FillRule::EvenOdd);
    ctx.translateCTM(mask->frame().x(), mask->frame().y());
    ctx.clipToPath(p);
    ctx.translateCTM(-mask->frame().x(), -mask->frame().y());
  }
  if (layer.masksToBounds()) ctx.clipToPath(shape);
  if (auto bg = view.presentationBackgroundColor(); bg && !fillBackgroundAroundCovers(ctx, view, bounds, *bg)) {
    ctx.setFillColor(*bg);
    ctx.fillPath(shape);
  }
  layer.drawContentInRect(ctx, local);
  ctx.saveGState();
  ctx.translateCTM(-bounds.x(), -bounds.y());
  if (!drawKept(ctx, view, bounds)) {
    ctx.takeNothingDrawn();
    view.drawRect(bounds, ctx);
    if (ctx.takeNothingDrawn()) stateOf(view).drawsNothing = true;
  }
  ctx.restoreGState();
  for (auto& s : layer.sublayers()) drawLayerTree(ctx, *s);
  ctx.saveGState();
  ctx.translateCTM(-bounds.x(), -bounds.y());
  const auto& subviews = view.subviews();
  for (size_t i = firstShownSubview(ctx, subviews); i < subviews.size(); ++i)
    drawView(ctx, *subviews[i], false, inKeptTree);
  ctx.restoreGState();
  if (layer.borderWidth() > 0) {
    ctx.setStrokeColor(layer.borderColor());
    ctx.setLineWidth(layer.borderWidth());
    double inset = layer.borderWidth() / 2;
    ctx.strokePath(BezierPath::bezierPathWithRoundedRectCornerRadius(local.insetBy(inset, inset),
                                                                     std::max(0.0, radius - inset)));
  }
  ctx.restoreGState();
}

}  // namespace

// The last frame handed out: once its holder lets go of it, the next frame of the same size is drawn into
// its pixels instead of into a new, cleared allocation.
std::shared_ptr<platform::Bitmap> spareFrame;

std::shared_ptr<platform::Bitmap> Renderer::renderView(View& view, double scale) {
  Rect b = view.presentationBounds();
  int w = int(std::lround(b.width() * scale)), h = int(std::lround(b.height() * scale));
  if (w <= 0 || h <= 0) return std::make_shared<platform::Bitmap>();
  std::shared_ptr<platform::Bitmap> bmp;
  if (spareFrame && spareFrame.use_count() == 1 && spareFrame->width == w && spareFrame->height == h) {
    bmp = spareFrame;
    // Pixels the tree does not paint over opaquely must start clear, as in a new surface.
    Rect whole(b.x(), b.y(), w / scale, h / scale);
    if (!coversWhole(view, whole)) std::memset(bmp->pixels.data(), 0, bmp->pixels.size());
  } else {
    // Drawn straight into the bitmap's pixels (cleared, as a new surface is).
    bmp = std::make_shared<platform::Bitmap>();
    bmp->width = w;
    bmp->height = h;
    bmp->stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    bmp->pixels.resize(size_t(bmp->stride) * size_t(h));
  }
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(bmp->pixels.data(), CAIRO_FORMAT_ARGB32, w, h, bmp->stride);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, scale, scale);
  GraphicsContext ctx(cr, scale);
  ++frameNumber;
  framePixels = double(w) * double(h);
  drawView(ctx, view, true);
  // Drawing everything anew (a comparison) describes nothing: what is kept waits for the next render.
  if (keepsDrawings) releaseUnusedTrees();
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  spareFrame = bmp;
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
