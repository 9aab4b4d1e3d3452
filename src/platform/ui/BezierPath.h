#pragma once
// A vector path of lines, cubic curves and arcs, in points: shape layers, masks and custom drawing.

#include "platform/ui/Geometry.h"

#include <vector>

namespace ui {

enum RectCorner : unsigned {
  RectCornerTopLeft = 1 << 0,
  RectCornerTopRight = 1 << 1,
  RectCornerBottomLeft = 1 << 2,
  RectCornerBottomRight = 1 << 3,
  RectCornerAllCorners = 0xf,
};

class BezierPath {
 public:
  struct Element {
    enum Kind { Move, Line, Curve, Arc, Close } kind;
    Point p[3];          // Move/Line: p[0]; Curve: control 1, control 2, end
    double radius = 0;   // Arc: centre p[0]
    double startAngle = 0;
    double endAngle = 0;
    bool clockwise = true;
  };

  static BezierPath bezierPathWithRect(const Rect& r);
  static BezierPath bezierPathWithOvalInRect(const Rect& r);
  static BezierPath bezierPathWithRoundedRectCornerRadius(const Rect& r, double radius);
  // Rounds only the chosen corners (RectCorner bits); radii.width is used for every rounded corner.
  static BezierPath bezierPathWithRoundedRectByRoundingCornersCornerRadii(const Rect& r, unsigned corners,
                                                                         Size radii);
  // Angles in radians; clockwise in screen space (y down).
  static BezierPath bezierPathWithArcCenterRadiusStartAngleEndAngleClockwise(Point center, double radius,
                                                                             double start, double end,
                                                                             bool clockwise);

  void moveToPoint(Point p);
  void addLineToPoint(Point p);
  void addCurveToPointControlPoint1ControlPoint2(Point end, Point c1, Point c2);
  void addArcWithCenterRadiusStartAngleEndAngleClockwise(Point center, double radius, double start, double end,
                                                         bool clockwise);
  void closePath();
  void appendPath(const BezierPath& other);

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w; }
  bool usesEvenOddFillRule() const { return evenOdd_; }
  void setUsesEvenOddFillRule(bool v) { evenOdd_ = v; }

  // Whether the filled path holds the point (by the path's fill rule).
  bool containsPoint(Point p) const;
  Rect bounds() const;

 private:
  std::vector<Element> elements_;
  double lineWidth_ = 1;
  bool evenOdd_ = false;
};

}  // namespace ui
