#pragma once
// Plane geometry of the view toolkit, in points. Rectangles follow the usual screen convention: the origin is the
// top-left corner and y grows downwards. A rectangle with a negative size is standardised by the operations that
// need it (intersection, union, containment).

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace ui {

struct Point {
  double x = 0;
  double y = 0;
  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Point a, Point b) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend Size operator*(Size a, double s) { return {a.width * s, a.height * s}; }
  friend bool operator==(Size a, Size b) = default;
};

// A flag value of a size component: "no value along this axis" (intrinsic sizes).
inline constexpr double kViewNoIntrinsicMetric = -1;

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(EdgeInsets a, EdgeInsets b) = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(Point o, Size s) : origin(o), size(s) {}
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  static Rect null() {
    double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
  }

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }

  bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
  bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

  Rect standardized() const { return Rect(minX(), minY(), maxX() - minX(), maxY() - minY()); }
  // Points on the top and left edges are inside, points on the bottom and right edges are not.
  bool containsPoint(Point p) const {
    return !isNull() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
  bool containsRect(const Rect& r) const {
    return !isNull() && !r.isNull() && r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() &&
           r.maxY() <= maxY();
  }
  bool intersects(const Rect& r) const { return !intersection(r).isEmpty(); }
  Rect intersection(const Rect& r) const {
    if (isNull() || r.isNull()) return null();
    double x0 = std::max(minX(), r.minX()), x1 = std::min(maxX(), r.maxX());
    double y0 = std::max(minY(), r.minY()), y1 = std::min(maxY(), r.maxY());
    if (x1 < x0 || y1 < y0) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  Rect unionWith(const Rect& r) const {
    if (isNull()) return r;
    if (r.isNull()) return *this;
    double x0 = std::min(minX(), r.minX()), x1 = std::max(maxX(), r.maxX());
    double y0 = std::min(minY(), r.minY()), y1 = std::max(maxY(), r.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
  Rect insetBy(double dx, double dy) const {
    Rect s = standardized();
    return Rect(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
  }
  Rect insetBy(const EdgeInsets& i) const {
    Rect s = standardized();
    return Rect(s.origin.x + i.left, s.origin.y + i.top, s.size.width - i.left - i.right,
                s.size.height - i.top - i.bottom);
  }
  // The smallest rectangle on whole points that holds this one.
  Rect integral() const {
    if (isNull()) return *this;
    double x0 = std::floor(minX()), y0 = std::floor(minY());
    return Rect(x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0);
  }
  friend bool operator==(const Rect& a, const Rect& b) = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform makeRotation(double radians) {
    double s = std::sin(radians), co = std::cos(radians);
    // Snap the tiny residues of quarter turns so that rotated frames stay on whole points.
    if (std::fabs(s) < 1e-12) s = 0;
    if (std::fabs(co) < 1e-12) co = 0;
    return {co, s, -s, co, 0, 0};
  }
  static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform makeTranslation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }

  bool isIdentity() const { return *this == AffineTransform{}; }
  // This transform followed by t.
  AffineTransform concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c,         a * t.b + b * t.d,         c * t.a + d * t.c,
            c * t.b + d * t.d,         tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
  }
  AffineTransform rotated(double radians) const { return makeRotation(radians).concat(*this); }
  AffineTransform scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
  AffineTransform translated(double dx, double dy) const { return makeTranslation(dx, dy).concat(*this); }
  // The inverse; a singular transform is returned unchanged.
  AffineTransform inverted() const {
    double det = a * d - b * c;
    if (det == 0) return *this;
    AffineTransform r{d / det, -b / det, -c / det, a / det, 0, 0};
    r.tx = -(tx * r.a + ty * r.c);
    r.ty = -(tx * r.b + ty * r.d);
    return r;
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
  // The bounding box of the transformed rectangle.
  Rect apply(const Rect& r) const {
    if (r.isNull()) return r;
    Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                  apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
      x0 = std::min(x0, q.x);
      x1 = std::max(x1, q.x);
      y0 = std::min(y0, q.y);
      y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  friend bool operator==(const AffineTransform& l, const AffineTransform& r) = default;
};

inline double interpolate(double from, double to, double t) { return from + (to - from) * t; }

std::string toString(Point p);
std::string toString(Size s);
std::string toString(const Rect& r);

}  // namespace ui
