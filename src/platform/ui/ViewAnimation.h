#pragma once
// Internal to the view toolkit: the records behind View's animations.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {

// One animation block: its completion runs once, when the last clock time of the block has passed (or at
// once, with finished = false, when one of its animations is removed).
class ViewAnimationGroup {
 public:
  double duration = 0;
  double delay = 0;
  unsigned options = 0;
  double start = 0;  // run-loop time the block began (the delay counts from here)
  std::function<void(bool)> completion;
  bool done = false;
  bool cancelled = false;
  std::weak_ptr<platform::Timer> timer;

  void finish(bool finished);
  double curve(double t) const;
};

struct View::PropertyAnimation {
  AnimatedProperty property;
  Rect fromRect, toRect;
  Point fromPoint, toPoint;
  double fromScalar = 0, toScalar = 0;
  AffineTransform fromTransform, toTransform;
  std::optional<Color> fromColor, toColor;
  std::shared_ptr<ViewAnimationGroup> group;

  double beginTime() const { return group->start + group->delay; }
  double endTime() const { return beginTime() + group->duration; }
  // Progress at time now after the curve: 0 before the start, 1 at and after the end.
  double progress(double now) const;
};

}  // namespace ui
