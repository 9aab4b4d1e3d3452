/*
 * Records path commands as a list of elements and replays them into cairo when a hit test, a
 * bounds query or a drawing asks for the shape. The static factories go through the same move,
 * line, curve, arc and close methods that callers use, so a ready-made shape can be extended
 * afterwards. containsPoint and bounds replay the list on a throwaway context, while
 * appendBezierPathToCairo replays it on the caller's context. Both ways share build, so measuring
 * and drawing see the same geometry.
 */
#include "platform/ui/BezierPath.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ui {

BezierPath BezierPath::bezierPathWithRect(const Rect& r) {
  BezierPath p;
  // The corners then run clockwise on a y-down screen: a 10 by 20 rectangle at the origin gives
  // (0,0), (10,0), (10,20), (0,20). The oval and rounded factories turn the same way, which
  // matters to the winding rule when paths are appended to each other.
  Rect s = r.standardized();
  p.moveToPoint({s.minX(), s.minY()});
  p.addLineToPoint({s.maxX(), s.minY()});
  p.addLineToPoint({s.maxX(), s.maxY()});
  p.addLineToPoint({s.minX(), s.maxY()});
  p.closePath();
  return p;
}

BezierPath BezierPath::bezierPathWithOvalInRect(const Rect& r) {
  // Four cubic quarter arcs (kappa approximation), so that non-square rectangles give ellipses.
  constexpr double k = 0.5522847498;
  Rect s = r.standardized();
  double cx = s.midX(), cy = s.midY(), rx = s.width() / 2, ry = s.height() / 2;
  BezierPath p;
  // Starts at the rightmost point and goes by bottom, left and top back to it. For a 100 by 50
  // rectangle at the origin the centre is (50,25), the start is (100,25) and the first control
  // point is about (100,38.8).
  p.moveToPoint({cx + rx, cy});
  p.addCurveToPointControlPoint1ControlPoint2({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
  p.addCurveToPointControlPoint1ControlPoint2({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
  p.addCurveToPointControlPoint1ControlPoint2({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
  p.addCurveToPointControlPoint1ControlPoint2({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
  p.closePath();
  return p;
}

BezierPath BezierPath::bezierPathWithRoundedRectCornerRadius(const Rect& r, double radius) {
  return bezierPathWithRoundedRectByRoundingCornersCornerRadii(r, RectCornerAllCorners, {radius, radius});
}

BezierPath BezierPath::bezierPathWithRoundedRectByRoundingCornersCornerRadii(const Rect& r, unsigned corners,
                                                                           Size radii) {
  Rect s = r.standardized();
  // Half the shorter side is the limit, so two arcs on one side can't overlap: radius 30 on a 100
  // by 40 rectangle becomes 20. A negative radius becomes 0.
  double rad = std::clamp(radii.width, 0.0, std::min(s.width(), s.height()) / 2);
  // A corner that isn't chosen gets 0, so the edges meet in the corner itself and its arc is
  // skipped below.
  auto radiusFor = [&](unsigned corner) { return (corners & corner) ? rad : 0.0; };
  double tl = radiusFor(RectCornerTopLeft), tr = radiusFor(RectCornerTopRight);
  double bl = radiusFor(RectCornerBottomLeft), br = radiusFor(RectCornerBottomRight);
  BezierPath p;
  // Each edge ends where the next arc begins, so cairo adds no visible joining line. With radius
  // 10 on a 100 by 40 rectangle the top edge runs from (10,0) to (90,0), and the arc around
  // (90,10) ends at (100,10).
  p.moveToPoint({s.minX() + tl, s.minY()});
  p.addLineToPoint({s.maxX() - tr, s.minY()});
  if (tr > 0) p.addArcWithCenterRadiusStartAngleEndAngleClockwise({s.maxX() - tr, s.minY() + tr}, tr, -M_PI / 2, 0, true);
  p.addLineToPoint({s.maxX(), s.maxY() - br});
  if (br > 0) p.addArcWithCenterRadiusStartAngleEndAngleClockwise({s.maxX() - br, s.maxY() - br}, br, 0, M_PI / 2, true);
  p.addLineToPoint({s.minX() + bl, s.maxY()});
  if (bl > 0)
    p.addArcWithCenterRadiusStartAngleEndAngleClockwise({s.minX() + bl, s.maxY() - bl}, bl, M_PI / 2, M_PI, true);
  p.addLineToPoint({s.minX(), s.minY() + tl});
  if (tl > 0)
    p.addArcWithCenterRadiusStartAngleEndAngleClockwise({s.minX() + tl, s.minY() + tl}, tl, M_PI, 3 * M_PI / 2,
                                                        true);
  p.closePath();
  return p;
}

BezierPath BezierPath::bezierPathWithArcCenterRadiusStartAngleEndAngleClockwise(Point c, double radius, double start,
                                                                               double end, bool clockwise) {
  BezierPath p;
  // No move comes first: on an empty path cairo starts the subpath at the arc's first point. The
  // arc is left open.
  p.addArcWithCenterRadiusStartAngleEndAngleClockwise(c, radius, start, end, clockwise);
  return p;
}

void BezierPath::moveToPoint(Point p) {
  Element e{Element::Move, {p, {}, {}}};
  elements_.push_back(e);
}

void BezierPath::addLineToPoint(Point p) {
  Element e{Element::Line, {p, {}, {}}};
  elements_.push_back(e);
}

void BezierPath::addCurveToPointControlPoint1ControlPoint2(Point end, Point c1, Point c2) {
  // The end point comes first in the parameters but last in the element, which is the order
  // cairo_curve_to takes.
  Element e{Element::Curve, {c1, c2, end}};
  elements_.push_back(e);
}

void BezierPath::addArcWithCenterRadiusStartAngleEndAngleClockwise(Point c, double radius, double start, double end,
                                                                   bool clockwise) {
  Element e{Element::Arc, {c, {}, {}}};
  e.radius = radius;
  e.startAngle = start;
  e.endAngle = end;
  e.clockwise = clockwise;
  elements_.push_back(e);
}

void BezierPath::closePath() { elements_.push_back(Element{Element::Close, {}}); }

void BezierPath::appendPath(const BezierPath& other) {
  // Copies the elements alone; line width and fill rule stay those of this path.
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

namespace {

// Builds the path on a scratch cairo context (no surface pixels are touched).
struct Scratch {
  // Must stay declared before cr, because members are initialized in declaration order and cr is
  // created from this surface.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  ~Scratch() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

void build(cairo_t* cr, const std::vector<BezierPath::Element>& elements) {
  // Drops whatever path the context held, so the result depends on the elements alone.
  cairo_new_path(cr);
  for (auto& e : elements) {
    switch (e.kind) {
      case BezierPath::Element::Move:
        cairo_move_to(cr, e.p[0].x, e.p[0].y);
        break;
      case BezierPath::Element::Line:
        cairo_line_to(cr, e.p[0].x, e.p[0].y);
        break;
      case BezierPath::Element::Curve:
        cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
        break;
      case BezierPath::Element::Arc:
        // Screen space has y down, so "clockwise" is cairo's positive direction.
        if (e.clockwise)
          cairo_arc(cr, e.p[0].x, e.p[0].y, e.radius, e.startAngle, e.endAngle);
        else
          cairo_arc_negative(cr, e.p[0].x, e.p[0].y, e.radius, e.startAngle, e.endAngle);
        break;
      case BezierPath::Element::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

}  // namespace

bool BezierPath::containsPoint(Point p) const {
  if (elements_.empty()) return false;
  Scratch s;
  build(s.cr, elements_);
  // The rule decides nested shapes: with one rectangle inside another, both clockwise, the middle
  // is inside by winding (count 2) but outside by even-odd.
  cairo_set_fill_rule(s.cr, evenOdd_ ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  return cairo_in_fill(s.cr, p.x, p.y);
}

Rect BezierPath::bounds() const {
  if (elements_.empty()) return Rect::null();
  Scratch s;
  build(s.cr, elements_);
  double x0, y0, x1, y1;
  // Measures the geometry without the line width, so a stroke can reach beyond this rectangle.
  cairo_path_extents(s.cr, &x0, &y0, &x1, &y1);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Shared with GraphicsContext.
void appendBezierPathToCairo(void* cr, const BezierPath& path) {
  // Lays down the path and leaves filling, stroking, line width and fill rule to the caller. A
  // path already in the context is replaced.
  build(static_cast<cairo_t*>(cr), path.elements());
}

}  // namespace ui
