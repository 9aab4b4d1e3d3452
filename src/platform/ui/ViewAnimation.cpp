// View animations: model values change at once, the presentation follows the run loop's clock.

#include "platform/ui/ViewAnimation.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// Runs block-based view animations without a per-frame step of its own. A block pushes a context
// onto a shared stack; setters called inside it reach recordAnimation, which stores the starting
// value under the innermost block's group. The presentation getters then work out the value on
// screen from that start, the current model value and the run loop's clock whenever they are
// asked. A timer, or a posted call, finishes the group and runs its completion.
struct AnimationContext {
  std::shared_ptr<ViewAnimationGroup> group;
  // Number of animations recorded under this block; zero means there is nothing to wait for, so no
  // timer is set.
  int recorded = 0;
};

// Blocks being run (nested blocks animate with the innermost block's timing), and the depth of
// performWithoutAnimation.
std::vector<AnimationContext>& contexts() {
  static std::vector<AnimationContext> stack;
  return stack;
}
int& disabledDepth() {
  static int depth = 0;
  return depth;
}

double now() { return platform::RunLoop::main().now(); }

}  // namespace

// Setting done first and moving the completion out before calling it means it runs at most once,
// even if it leads back here, and that its captures are released afterwards.
void ViewAnimationGroup::finish(bool finished) {
  if (done) return;
  done = true;
  if (auto t = timer.lock()) t->invalidate();
  auto c = std::move(completion);
  completion = nullptr;
  if (c) c(finished);
}

// The curve is picked by bits 16 and 17 of options, and any value not named falls to the smooth
// default. At t = 0.25, ease-in gives 0.0625, ease-out 0.4375 and the default 0.15625.
double ViewAnimationGroup::curve(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  switch (options & (3u << 16)) {
    case ViewAnimationOptionCurveLinear:
      return t;
    case ViewAnimationOptionCurveEaseIn:
      return t * t;
    case ViewAnimationOptionCurveEaseOut:
      return 1 - (1 - t) * (1 - t);
    default:
      return t * t * (3 - 2 * t);
  }
}

double View::PropertyAnimation::progress(double at) const {
  if (at < beginTime()) return 0;
  // The duration test must come before the division below. With start 10, delay 1 and duration 2,
  // time 11.5 is a quarter of the way through.
  if (group->duration <= 0 || at >= endTime()) return 1;
  return group->curve((at - beginTime()) / group->duration);
}

bool View::areAnimationsEnabled() { return !contexts().empty() && disabledDepth() == 0; }

// Depth is a counter so that nested calls stay disabled until the outermost returns, and it is
// restored on a throw, otherwise later blocks would stop animating.
void View::performWithoutAnimation(const std::function<void()>& actions) {
  ++disabledDepth();
  try {
    actions();
  } catch (...) {
    --disabledDepth();
    throw;
  }
  --disabledDepth();
}

void View::animateWithDurationAnimations(double duration, const std::function<void()>& animations) {
  animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, 0, animations, nullptr);
}

void View::animateWithDurationAnimationsCompletion(double duration, const std::function<void()>& animations,
                                                   std::function<void(bool)> completion) {
  animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, 0, animations, std::move(completion));
}

void View::animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay, unsigned options,
                                                               const std::function<void()>& animations,
                                                               std::function<void(bool)> completion) {
  auto group = std::make_shared<ViewAnimationGroup>();
  group->duration = std::max(0.0, duration);
  group->delay = std::max(0.0, delay);
  group->options = options;
  group->start = now();
  group->completion = std::move(completion);
  contexts().push_back({group, 0});
  try {
    if (animations) animations();
  } catch (...) {
    contexts().pop_back();
    throw;
  }
  // The count is kept in the stack's copy of the context, so it has to be read before the pop.
  int recorded = contexts().back().recorded;
  contexts().pop_back();
  auto& loop = platform::RunLoop::main();
  if (recorded == 0 || group->duration + group->delay <= 0) {
    // Nothing to animate: the completion still runs, on the next turn of the loop, never inside the call.
    loop.post([group] { group->finish(true); });
    return;
  }
  // Common mode: animations run on while a view is being dragged.
  auto timer = platform::Timer::make(group->start + group->delay + group->duration, 0, false,
                                     [group](platform::Timer&) { group->finish(!group->cancelled); });
  loop.addTimer(timer, platform::RunLoopMode::Common);
  // The timer's callback owns the group, so the group holds the timer only weakly; a strong
  // pointer would form a cycle.
  group->timer = timer;
}

// Dropping or replacing a record leaves its group's timer running, so the earlier block's
// completion still comes at its planned time.
void View::recordAnimation(AnimatedProperty property) {
  if (contexts().empty() || disabledDepth() > 0) {
    // A change made outside any block replaces an animation of the same property: the model value shows.
    animations_.erase(std::remove_if(animations_.begin(), animations_.end(),
                                     [&](auto& a) { return a->property == property; }),
                      animations_.end());
    return;
  }
  auto& ctx = contexts().back();
  auto a = std::make_shared<PropertyAnimation>();
  a->property = property;
  a->group = ctx.group;
  // From what is on screen now (an animation in flight continues from its present value), to the value
  // the caller is about to set; the setters store the new model value right after this call, and the "to"
  // side is read from the model when the animation is evaluated.
  switch (property) {
    case AnimatedProperty::Bounds:
      a->fromRect = presentationBounds();
      break;
    case AnimatedProperty::Center:
      a->fromPoint = presentationCenter();
      break;
    case AnimatedProperty::Alpha:
      a->fromScalar = presentationAlpha();
      break;
    case AnimatedProperty::Transform:
      a->fromTransform = presentationTransform();
      break;
    case AnimatedProperty::BackgroundColor:
      a->fromColor = presentationBackgroundColor();
      break;
  }
  // The old record goes only after the switch has read the presentation value, which depends on
  // it. Erasing first would make the new animation start from the model value, a visible jump.
  animations_.erase(std::remove_if(animations_.begin(), animations_.end(),
                                   [&](auto& old) { return old->property == property; }),
                    animations_.end());
  animations_.push_back(std::move(a));
  ++ctx.recorded;
}

// Ended records are dropped lazily, on the next query. A finished group ends its records early
// too, which is how cancellation reaches other views animated by the same block.
void View::pruneFinishedAnimations() const {
  double t = now();
  animations_.erase(std::remove_if(animations_.begin(), animations_.end(),
                                   [&](auto& a) { return a->group->done || t >= a->endTime(); }),
                    animations_.end());
}

// The pointer is owned by animations_, so use it before anything changes that list.
const View::PropertyAnimation* View::activeAnimation(AnimatedProperty property) const {
  pruneFinishedAnimations();
  for (auto& a : animations_)
    if (a->property == property) return a.get();
  return nullptr;
}

bool View::hasAnimations() const {
  pruneFinishedAnimations();
  return !animations_.empty();
}

void View::removeAllAnimations() {
  auto list = std::move(animations_);
  animations_.clear();
  for (auto& a : list) {
    if (a->group->done) continue;
    a->group->cancelled = true;
    auto g = a->group;
    if (auto t = g->timer.lock()) t->invalidate();
    // Posted, so completions never run inside this call. Several records may share a group and
    // post more than once; the done flag lets only the first through.
    platform::RunLoop::main().post([g] { g->finish(false); });
  }
}

Rect View::presentationBounds() const {
  auto* a = activeAnimation(AnimatedProperty::Bounds);
  if (!a) return bounds_;
  double p = a->progress(now());
  return Rect(interpolate(a->fromRect.origin.x, bounds_.origin.x, p),
              interpolate(a->fromRect.origin.y, bounds_.origin.y, p),
              interpolate(a->fromRect.size.width, bounds_.size.width, p),
              interpolate(a->fromRect.size.height, bounds_.size.height, p));
}

Point View::presentationCenter() const {
  auto* a = activeAnimation(AnimatedProperty::Center);
  if (!a) return center_;
  double p = a->progress(now());
  return {interpolate(a->fromPoint.x, center_.x, p), interpolate(a->fromPoint.y, center_.y, p)};
}

double View::presentationAlpha() const {
  auto* a = activeAnimation(AnimatedProperty::Alpha);
  if (!a) return alpha_;
  return interpolate(a->fromScalar, alpha_, a->progress(now()));
}

AffineTransform View::presentationTransform() const {
  auto* a = activeAnimation(AnimatedProperty::Transform);
  if (!a) return transform_;
  double p = a->progress(now());
  const AffineTransform& f = a->fromTransform;
  const AffineTransform& t = transform_;
  // Rotations and scales are interpolated through their angle and scale so that a half turn passes through
  // the quarter turn instead of collapsing through zero.
  double fa = std::atan2(f.b, f.a), ta = std::atan2(t.b, t.a);
  double fs = std::hypot(f.a, f.b), ts = std::hypot(t.a, t.b);
  double fsy = std::hypot(f.c, f.d), tsy = std::hypot(t.c, t.d);
  // Takes the shorter way round: from 170 to -170 degrees the difference is 340, so the target
  // becomes 190 and the view turns by 20. The tolerance leaves an exact half turn in its given
  // direction.
  if (std::fabs(ta - fa) > M_PI + 1e-9) ta += (ta < fa ? 2 * M_PI : -2 * M_PI);
  double angle = interpolate(fa, ta, p);
  AffineTransform r = AffineTransform::makeScale(interpolate(fs, ts, p), interpolate(fsy, tsy, p))
                          .concat(AffineTransform::makeRotation(angle));
  // Translation is set last, apart from scale and rotation, so the turn does not swing the offset.
  r.tx = interpolate(f.tx, t.tx, p);
  r.ty = interpolate(f.ty, t.ty, p);
  return r;
}

std::optional<Color> View::presentationBackgroundColor() const {
  auto* a = activeAnimation(AnimatedProperty::BackgroundColor);
  if (!a) return backgroundColor_;
  double p = a->progress(now());
  Color to = backgroundColor_.value_or(Color::clearColor());
  // A missing colour at either end is replaced by the other end's colour at zero alpha, so red to
  // none fades as red throughout.
  Color from = a->fromColor.value_or(to.colorWithAlphaComponent(0));
  if (!backgroundColor_) to = from.colorWithAlphaComponent(0);
  return interpolate(from, to, p);
}

Rect View::presentationFrame() const {
  Rect b = presentationBounds();
  Point c = presentationCenter();
  // The rectangle is centred on the origin so the transform acts about the view's centre. Bounds
  // of 100 by 40 centred at (200, 100), untransformed, give a frame at (150, 80).
  Rect local(-b.size.width / 2, -b.size.height / 2, b.size.width, b.size.height);
  return presentationTransform().apply(local).offsetBy(c.x, c.y);
}

}  // namespace ui
