/*
 * Keeps the tree of views: where each one sits, which order siblings stack in, and how layout,
 * touches and typed text travel through it. Superviews own their subviews and are pointed back to
 * weakly, so code that needs the root or the window climbs that weak chain each time instead of
 * caching the answer. Changes only set flags and ask the window at the top for a pass; the pass
 * then runs from the root, in rounds, until no flag is left or the round limit is reached. Stored
 * geometry is the final value, even while an animation is still showing something else.
 */
#include "platform/ui/View.h"

#include "platform/ui/AutoLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"


#include <algorithm>
#include <cstdio>

namespace ui {

View::View() : View(Rect(), std::make_shared<Layer>()) {}
View::View(const Rect& frame) : View(frame, std::make_shared<Layer>()) {}
// Replaces a null layer, so layer_ can be dereferenced without a check elsewhere. A frame of (10,
// 20, 100, 50) becomes bounds (0, 0, 100, 50) and center (60, 45).
View::View(const Rect& frame, std::shared_ptr<Layer> layer) : layer_(std::move(layer)) {
  if (!layer_) layer_ = std::make_shared<Layer>();
  bounds_ = Rect(0, 0, frame.size.width, frame.size.height);
  center_ = frame.center();
}

View::~View() {
  for (auto& g : gestureRecognizers_) g->view_.reset();
}

// --- Geometry ---

Rect View::frame() const {
  // The rectangle is laid around (0, 0) so that the transform acts about the center, and only then
  // moved into place. With bounds of 100 by 50 and center (60, 45), (-50, -25) moves to (10, 20).
  // The bounds origin plays no part, so scrolling leaves the frame alone.
  Rect local(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width, bounds_.size.height);
  if (transform_.isIdentity()) return local.offsetBy(center_.x, center_.y);
  return transform_.apply(local).offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& f) {
  // Under a transform the frame is read as the untransformed rectangle (what constraint layout produces).
  Rect s = f.standardized();
  // Both parts go through their setters, so each records its own animation and is skipped when
  // unchanged. The bounds origin is passed back as it was, which keeps the scroll position.
  setCenter(s.center());
  setBounds(Rect(bounds_.origin, s.size));
}

void View::setBounds(const Rect& b) {
  if (b == bounds_) return;
  // Must come before the store, while bounds_ still holds the old value; the other animated
  // setters keep the same order.
  recordAnimation(AnimatedProperty::Bounds);
  Size old = bounds_.size;
  bounds_ = b;
  // A change of origin alone is scrolling: subviews keep their frames and no layout is requested.
  if (old != b.size) {
    setNeedsLayout();
    setNeedsDisplay();
    // Runs after the store because it reads the new size from bounds_ and gets only the old one as
    // an argument.
    resizeSubviewsWithOldSize(old);
  }
}

void View::setCenter(Point c) {
  if (c == center_) return;
  recordAnimation(AnimatedProperty::Center);
  center_ = c;
}

void View::setTransform(const AffineTransform& t) {
  if (t == transform_) return;
  recordAnimation(AnimatedProperty::Transform);
  transform_ = t;
}

void View::setContentMode(ViewContentMode m) {
  contentMode_ = m;
  setNeedsDisplay();
}

AffineTransform View::transformToSuperview() const {
  // The middle of the bounds, in the view's own coordinates, is the point that lands on center_.
  // With bounds origin (0, 30), size 100 by 50, center (60, 45) and no transform, it is (50, 55),
  // so the top-left content point (0, 30) maps to (10, 20).
  Point bc{bounds_.origin.x + bounds_.size.width / 2, bounds_.origin.y + bounds_.size.height / 2};
  return AffineTransform::makeTranslation(-bc.x, -bc.y)
      .concat(transform_)
      .concat(AffineTransform::makeTranslation(center_.x, center_.y));
}

void View::resizeSubviewsWithOldSize(Size old) {
  if (!autoresizesSubviews_) return;
  Size now = bounds_.size;
  double dw = now.width - old.width, dh = now.height - old.height;
  for (auto& sub : subviews_) {
    unsigned m = sub->autoresizingMask_;
    // Views placed by constraints are left out, since the solver sets their frames.
    if (m == ViewAutoresizingNone || !sub->translatesAutoresizingMask_) continue;
    Rect f = sub->frame();
    // Share the change among the flexible parts in proportion to their present lengths.
    auto share = [](double delta, double a, bool fa, double b, bool fb, double c, bool fc, double& oa, double& ob) {
      // Example: the width grows by 20, with left margin 10 and width 70 flexible and right margin
      // 20 fixed. The total is 80, so the margin gains 20 * 10 / 80 = 2.5 and the width 17.5. When
      // the flexible parts add up to zero, each takes an equal part.
      double total = (fa ? a : 0) + (fb ? b : 0) + (fc ? c : 0);
      int n = int(fa) + int(fb) + int(fc);
      // With nothing flexible on this axis the outputs keep their initial 0, so the subview stays
      // at its left or top distance with its size unchanged.
      if (n == 0) return;
      auto part = [&](double len, bool flex) {
        if (!flex) return 0.0;
        return total > 0 ? delta * len / total : delta / n;
      };
      // The far margin gets no output: it is whatever remains once origin and size are set.
      oa = part(a, fa);
      ob = part(b, fb);
      (void)c;
    };
    double left = f.origin.x - bounds_.origin.x, right = old.width - left - f.size.width;
    double dl = 0, dwid = 0;
    share(dw, left, m & ViewAutoresizingFlexibleLeftMargin, f.size.width, m & ViewAutoresizingFlexibleWidth, right,
          m & ViewAutoresizingFlexibleRightMargin, dl, dwid);
    double top = f.origin.y - bounds_.origin.y, bottom = old.height - top - f.size.height;
    double dt = 0, dhei = 0;
    share(dh, top, m & ViewAutoresizingFlexibleTopMargin, f.size.height, m & ViewAutoresizingFlexibleHeight, bottom,
          m & ViewAutoresizingFlexibleBottomMargin, dt, dhei);
    // A new size reaches the subview's setBounds, which in turn resizes its own subviews.
    sub->setFrame(Rect(f.origin.x + dl, f.origin.y + dt, f.size.width + dwid, f.size.height + dhei));
  }
}

// --- Hierarchy ---

std::shared_ptr<Window> View::window() const {
  const View* v = this;
  while (auto s = v->superview_.lock()) {
    // The loop only reads; the superview stays alive through its own owner.
    v = s.get();
  }
  // Only the topmost ancestor is tested, so a tree not attached to a window gives null.
  auto* w = dynamic_cast<const Window*>(v);
  if (!w) return nullptr;
  return std::static_pointer_cast<Window>(const_cast<Window*>(w)->shared_from_this());
}

void View::addSubview(const std::shared_ptr<View>& view) {
  if (!view || view.get() == this) return;
  // For a view that is already a subview here this moves it to the front, as insertSubviewAt
  // corrects the index.
  insertSubviewAt(view, subviews_.size());
}

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, long index) {
  if (!view || view.get() == this) return;
  // A negative index means the back and one past the end means the front.
  index = std::clamp<long>(index, 0, long(subviews_.size()));
  insertSubviewAt(view, size_t(index));
}

void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  if (!view || view.get() == this) return;
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  // An unknown sibling is not an error: the view goes to the front.
  if (it == subviews_.end()) return addSubview(view);
  insertSubviewAt(view, size_t(it - subviews_.begin()));
}

void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  if (!view || view.get() == this) return;
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (it == subviews_.end()) return addSubview(view);
  insertSubviewAt(view, size_t(it - subviews_.begin()) + 1);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return;
  // The last element is front-most. Bringing b forward turns a b c d into a c d b, so the others
  // keep their order; no hooks run and no layout is marked.
  std::rotate(it, it + 1, subviews_.end());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return;
  // Sending c back turns a b c d into c a b d.
  std::rotate(subviews_.begin(), it, it + 1);
}

void View::exchangeSubviewAtIndexWithSubviewAtIndex(long a, long b) {
  long n = long(subviews_.size());
  if (a < 0 || b < 0 || a >= n || b >= n) return;
  std::swap(subviews_[size_t(a)], subviews_[size_t(b)]);
}

void View::insertSubviewAt(const std::shared_ptr<View>& viewRef, size_t index) {
  // A copy: the caller may pass an element of subviews_ itself, which the moves below change under it.
  const std::shared_ptr<View> view = viewRef;
  if (isDescendantOfView(view.get())) return;  // would make a loop
  auto old = view->superview();
  // A move within the same superview is only a reorder: no hooks, no window notices, no layout
  // request.
  if (old.get() == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    size_t from = size_t(it - subviews_.begin());
    subviews_.erase(it);
    // The index was counted with the view still in the list, so taking it out shifts later places
    // down by one. Placing a above b in a b c asks for 2; after the erase this is 1, giving b a c.
    if (index > from) --index;
    subviews_.insert(subviews_.begin() + long(std::min(index, subviews_.size())), view);
    return;
  }
  // Both windows are read before anything moves, because window() follows the superview links
  // changed below.
  auto newWindow = window();
  auto oldWindow = view->window();
  view->willMoveToSuperview(this);
  // The first notice goes out while the view still hangs in its old tree, where notifyWindowChange
  // can find the old window and its first responder.
  if (oldWindow != newWindow) view->notifyWindowChange(newWindow.get(), false);
  if (old) {
    old->willRemoveSubview(*view);
    auto& list = old->subviews_;
    list.erase(std::find(list.begin(), list.end(), view));
  }
  // The hooks above may have shortened the list, so the index is limited once more.
  subviews_.insert(subviews_.begin() + long(std::min(index, subviews_.size())), view);
  // weak_from_this is empty until a shared_ptr owns this view, so a subview added inside a
  // constructor would get no link back to it.
  view->superview_ = weak_from_this();
  view->didMoveToSuperview();
  if (oldWindow != newWindow) view->notifyWindowChange(newWindow.get(), true);
  didAddSubview(*view);
  view->setNeedsLayout();
  setNeedsLayout();
}

void View::removeFromSuperview() { detachFromSuperview(true); }

// With notifySuperview false only the superview's willRemoveSubview is left out; the view's own
// hooks and the window notices still run.
void View::detachFromSuperview(bool notifySuperview) {
  auto sup = superview();
  if (!sup) return;
  // The superview's list may hold the last strong reference, and the steps after the erase still
  // use this view.
  std::shared_ptr<View> keep = shared_from_this();
  auto oldWindow = window();
  if (notifySuperview) sup->willRemoveSubview(*this);
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWindowChange(nullptr, false);
  auto& list = sup->subviews_;
  list.erase(std::find(list.begin(), list.end(), keep));
  superview_.reset();
  didMoveToSuperview();
  if (oldWindow) notifyWindowChange(nullptr, true);
  sup->setNeedsLayout();
}

// Called twice for each change of window, with did false before the move and true after it. At
// each view the owning controller hears first, then the view, then its subviews.
void View::notifyWindowChange(Window* newWindow, bool did) {
  if (!did) {
    // A view that leaves its window stops taking typed text there.
    if (auto w = window(); w && w.get() != newWindow && w->firstResponder().get() == this) {
      resignFirstResponder();
      // Leaving the window cannot be refused: if the view declined to resign, its role is taken
      // away.
      if (w->firstResponder().get() == this) w->setFirstResponder(nullptr);
    }
  }
  if (auto vc = owningController_.lock()) vc->viewWindowChange(newWindow != nullptr, did);
  if (did)
    didMoveToWindow();
  else
    willMoveToWindow(newWindow);
  // Walks a copy, since the hooks may add or remove subviews.
  auto subs = subviews_;
  for (auto& s : subs) s->notifyWindowChange(newWindow, did);
}

bool View::isDescendantOfView(const View* view) const {
  if (!view) return false;
  for (const View* v = this; v;) {
    // A view counts as its own descendant; insertSubviewAt relies on this to refuse loops.
    if (v == view) return true;
    auto s = v->superview_.lock();
    v = s.get();
  }
  return false;
}

std::shared_ptr<View> View::viewWithTag(long tag) {
  // Tags start at 0, so a search for 0 matches the first view whose tag is still 0, often this
  // one.
  if (tag_ == tag) return shared_from_this();
  for (auto& s : subviews_)
    if (auto v = s->viewWithTag(tag)) return v;
  return nullptr;
}

// --- Appearance ---

void View::setHidden(bool h) {
  if (h == hidden_) return;
  // Not an animated property: the change is immediate even inside an animation block, and no
  // layout is marked.
  hidden_ = h;
}

void View::setAlpha(double a) {
  // Clamped before the comparison, so setting 1.5 on a view at 1 counts as no change and records
  // no animation.
  a = std::clamp(a, 0.0, 1.0);
  if (a == alpha_) return;
  recordAnimation(AnimatedProperty::Alpha);
  alpha_ = a;
}

void View::setBackgroundColor(const std::optional<Color>& c) {
  if (c == backgroundColor_) return;
  recordAnimation(AnimatedProperty::BackgroundColor);
  backgroundColor_ = c;
}

std::optional<Color> View::tintColor() const {
  for (const View* v = this; v;) {
    // The nearest view with its own tint wins, starting with this one.
    if (v->tintColor_) return v->tintColor_;
    auto s = v->superview_.lock();
    v = s.get();
  }
  return Color::fromRgb(0x007aff);
}

bool View::clipsToBounds() const { return layer_->masksToBounds(); }
void View::setClipsToBounds(bool v) { layer_->setMasksToBounds(v); }

// --- Layout ---

void View::drawRect(const Rect&, GraphicsContext& context) { context.noteNothingDrawn(); }

void View::sizeToFit() {
  Size s = sizeThatFits(bounds_.size);
  Rect f = frame();
  // Keeps the frame's origin, not its center, so the view grows to the right and downward. The
  // base sizeThatFits returns the present size, so this has an effect only where it is overridden.
  setFrame(Rect(f.origin, s));
}

void View::setNeedsLayout() {
  needsLayout_ = true;
  scheduleLayoutPass();
}

// Without a window at the top nothing is scheduled, but the flags stay set. insertSubviewAt marks
// views after attaching them, so a tree built beforehand gets its pass once it joins a window.
void View::scheduleLayoutPass() {
  const View* v = this;
  while (auto s = v->superview_.lock()) v = s.get();
  if (auto* w = dynamic_cast<const Window*>(v)) const_cast<Window*>(w)->scheduleLayoutPass();
}

void View::layoutIfNeeded() {
  // Starts at the root because constraints held by an ancestor may decide this view's frame. It
  // works without a window too.
  View* top = this;
  while (auto s = top->superview_.lock()) top = s.get();
  top->runLayoutPass();
}

bool View::subtreeNeedsLayout() const {
  if (needsLayout_ || needsUpdateConstraints_) return true;
  for (auto& s : subviews_)
    if (s->subtreeNeedsLayout()) return true;
  return false;
}

bool View::subtreeHasConstraints() const {
  // A view with mask translation off counts even if it holds no constraint itself, as its frame is
  // left to the solver.
  if (!constraints_.empty() || !translatesAutoresizingMask_) return true;
  for (auto& s : subviews_)
    if (s->subtreeHasConstraints()) return true;
  return false;
}

void View::runLayoutPass() {
  if (inLayoutPass_) return;  // a layoutSubviews asked for layout again: the next round takes it
  inLayoutPass_ = true;
  // Callbacks during the pass may drop the last outside reference to this view.
  std::shared_ptr<View> keep = shared_from_this();
  // A second round is needed when, say, a layoutSubviews adds a constraint: that sets needsLayout_
  // again and the next round solves it. The limit of 4 ends a layout that keeps marking itself;
  // its flags then stay set for a later pass.
  for (int round = 0; round < 4 && subtreeNeedsLayout(); ++round) {
    // The order matters: constraints are brought up to date, the solver sets frames from them, and
    // size changes made by it mark views through setBounds, so the walk below lays them out in the
    // same round.
    updateConstraintsIfNeeded();
    if (subtreeHasConstraints()) AutoLayout::solve(*this);
    layoutSubtreeIfNeeded(0);
  }
  inLayoutPass_ = false;
}

void View::layoutSubtreeIfNeeded(int depth) {
  if (needsLayout_) {
    // Cleared before the callbacks, so that a request made during them survives and leads to
    // another round.
    needsLayout_ = false;
    auto vc = owningController_.lock();
    if (vc) vc->viewWillLayoutSubviews();
    layoutSubviews();
    if (vc) vc->viewDidLayoutSubviews();
  }
  auto subs = subviews_;
  for (auto& s : subs)
    if (s->superview_.lock().get() == this) s->layoutSubtreeIfNeeded(depth + 1);
}

// --- Constraints ---

void View::addConstraint(std::shared_ptr<LayoutConstraint> c) {
  if (!c) return;
  // Compares pointers: the same object is held once, while two equal but separate constraints are
  // both kept.
  if (std::find(constraints_.begin(), constraints_.end(), c) != constraints_.end()) return;
  constraints_.push_back(std::move(c));
  setNeedsLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
  for (auto& c : cs) addConstraint(c);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& c) {
  auto it = std::find(constraints_.begin(), constraints_.end(), c);
  if (it == constraints_.end()) return;
  constraints_.erase(it);
  setNeedsLayout();
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
  for (auto& c : cs) removeConstraint(c);
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool v) {
  if (v == translatesAutoresizingMask_) return;
  translatesAutoresizingMask_ = v;
  setNeedsLayout();
  if (auto s = superview()) s->setNeedsLayout();
}

void View::invalidateIntrinsicContentSize() {
  setNeedsLayout();
  // The superview is marked as well, so its layoutSubviews can place this view by its new natural
  // size.
  if (auto s = superview()) s->setNeedsLayout();
}

// The axis value is the array index, 0 for horizontal and 1 for vertical, so the enum and the
// two-element arrays must stay in step.
LayoutPriority View::contentHuggingPriorityForAxis(LayoutConstraintAxis axis) const { return hugging_[int(axis)]; }
void View::setContentHuggingPriorityForAxis(LayoutPriority p, LayoutConstraintAxis axis) {
  hugging_[int(axis)] = p;
  setNeedsLayout();
}
LayoutPriority View::contentCompressionResistancePriorityForAxis(LayoutConstraintAxis axis) const {
  return compression_[int(axis)];
}
void View::setContentCompressionResistancePriorityForAxis(LayoutPriority p, LayoutConstraintAxis axis) {
  compression_[int(axis)] = p;
  setNeedsLayout();
}

void View::setNeedsUpdateConstraints() {
  // This flag alone is enough to start a pass, since subtreeNeedsLayout counts it, but it does not
  // make layoutSubviews run.
  needsUpdateConstraints_ = true;
  scheduleLayoutPass();
}

void View::updateConstraints() { needsUpdateConstraints_ = false; }

void View::updateConstraintsIfNeeded() {
  auto subs = subviews_;
  for (auto& s : subs) s->updateConstraintsIfNeeded();
  // Tested after the subviews are done, so a request that a child's update makes on this view is
  // served in the same call.
  if (!needsUpdateConstraints_) return;
  if (auto vc = owningController_.lock())
    vc->updateViewConstraints();  // the controller's base calls this view's updateConstraints
  else
    updateConstraints();
  // Cleared here as well, for overrides and controllers that do not reach the base
  // updateConstraints.
  needsUpdateConstraints_ = false;
}

Size View::systemLayoutSizeFittingSize(Size target) {
  // Applies pending constraint updates without running a layout pass, so the measurement uses
  // current constraints.
  updateConstraintsIfNeeded();
  return AutoLayout::fittingSize(*this, target);
}

// --- Hit testing and touches ---

std::shared_ptr<View> View::hitTest(Point p, const Event* event) {
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  // A point outside ends the search here, so a subview reaching past these bounds gets no touches
  // there unless pointInside is overridden.
  if (!pointInside(p, event)) return nullptr;
  // Goes from the last subview to the first, so the front-most one gets the first chance.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    auto sub = *it;
    // For a subview of 100 by 50 with center (60, 45) and bounds origin (0, 0), the point (15, 25)
    // becomes (5, 5). The stored geometry is used, so during an animation touches land at the
    // final place.
    Point local = sub->transformToSuperview().inverted().apply(p);
    if (auto hit = sub->hitTest(local, event)) return hit;
  }
  return shared_from_this();
}

bool View::pointInside(Point p, const Event*) const { return bounds_.containsPoint(p); }

void View::touchesBeganWithEvent(const TouchList& t, const Event* e) {
  // Unhandled touches climb the superview chain until an override keeps them; at the root they are
  // dropped. The other three phases work the same way.
  if (auto s = superview()) s->touchesBeganWithEvent(t, e);
}
void View::touchesMovedWithEvent(const TouchList& t, const Event* e) {
  if (auto s = superview()) s->touchesMovedWithEvent(t, e);
}
void View::touchesEndedWithEvent(const TouchList& t, const Event* e) {
  if (auto s = superview()) s->touchesEndedWithEvent(t, e);
}
void View::touchesCancelledWithEvent(const TouchList& t, const Event* e) {
  if (auto s = superview()) s->touchesCancelledWithEvent(t, e);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
  if (!g) return;
  if (auto old = g->view()) {
    if (old.get() == this) return;
    // A recogniser belongs to one view at a time. Removal clears its back reference, so the new
    // one is set only afterwards.
    old->removeGestureRecognizer(g);
  }
  gestureRecognizers_.push_back(g);
  g->view_ = weak_from_this();
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
  auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), g);
  if (it == gestureRecognizers_.end()) return;
  // Cleared before the erase, because g may refer to the very list element being removed.
  g->view_.reset();
  gestureRecognizers_.erase(it);
}

// --- Conversion ---

namespace {
// Maps a view's coordinates to its root's.
AffineTransform toRoot(const View* v) {
  AffineTransform m;
  for (; v;) {
    auto s = v->superview();
    // The root's own transform is left out, so the result is in the root's bounds coordinates.
    if (!s) break;
    // The view's own step is applied first, then that of each ancestor.
    m = m.concat(v->transformToSuperview());
    v = s.get();
  }
  return m;
}
}  // namespace

Point View::convertPointToView(Point p, const View* view) const {
  // Goes by way of the root, so both views must be in the same tree for the result to mean
  // anything. For two children of the root with frames at (10, 20) and (30, 5) and no scrolling,
  // (1, 1) becomes (11, 21) and then (-19, 16).
  Point root = toRoot(this).apply(p);
  return view ? toRoot(view).inverted().apply(root) : root;
}

Point View::convertPointFromView(Point p, const View* view) const {
  Point root = view ? toRoot(view).apply(p) : p;
  return toRoot(this).inverted().apply(root);
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
  AffineTransform m = toRoot(this);
  // Both steps are joined into one transform before the rectangle is mapped. Mapped twice, a
  // rotated rectangle would have to be squared up at the root in between.
  if (view) m = m.concat(toRoot(view).inverted());
  return m.apply(r);
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
  AffineTransform m = view ? toRoot(view) : AffineTransform();
  m = m.concat(toRoot(this).inverted());
  return m.apply(r);
}

// --- Debugging ---

std::string View::description() const {
  std::string out = className();
  Rect f = frame();
  out += " frame=" + toString(f);
  // From here on a property is printed only when it differs from its plain state, which keeps tree
  // dumps short.
  if (bounds_.origin != Point{}) out += " boundsOrigin=(" + toString(bounds_.origin) + ")";
  if (!transform_.isIdentity()) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " transform=[%g %g %g %g %g %g]", transform_.a, transform_.b, transform_.c,
                  transform_.d, transform_.tx, transform_.ty);
    out += buf;
  }
  if (hidden_) out += " hidden";
  if (alpha_ != 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " alpha=%g", alpha_);
    out += buf;
  }
  if (tag_) out += " tag=" + std::to_string(tag_);
  if (backgroundColor_) out += " bg=" + backgroundColor_->hexString();
  if (!userInteractionEnabled_) out += " noInteraction";
  if (clipsToBounds()) out += " clips";
  if (layer_->cornerRadius() > 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " cornerRadius=%g", layer_->cornerRadius());
    out += buf;
  }
  if (!accessibilityLabel_.empty()) out += " axLabel=\"" + accessibilityLabel_ + "\"";
  describeProperties(out);
  return out;
}

void View::appendDescription(std::string& out, int depth) const {
  out.append(size_t(depth) * 2, ' ');
  out += description();
  out += '\n';
  for (auto& s : subviews_) s->appendDescription(out, depth + 1);
}

std::string View::recursiveDescription() const {
  std::string out;
  appendDescription(out, 0);
  return out;
}

}  // namespace ui

namespace ui {

namespace {
// One flag for all windows, true only while becomeFirstResponder waits for the previous view to
// resign.
bool handingOver = false;
}

bool View::isHandingOverFirstResponder() { return handingOver; }

bool View::isFirstResponder() const {
  auto w = window();
  return w && w->firstResponder().get() == this;
}

bool View::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  auto w = window();
  // Checked before the current first responder is asked to go, so a view that cannot take over
  // does not cost the other its role.
  if (!w || !canBecomeFirstResponder()) return false;
  if (auto current = w->firstResponder()) {
    handingOver = true;
    bool resigned = current->resignFirstResponder();
    handingOver = false;
    // A refusal leaves the current first responder in place.
    if (!resigned) return false;
  }
  w->setFirstResponder(shared_from_this());
  return true;
}

bool View::resignFirstResponder() {
  if (!canResignFirstResponder()) return false;
  // A view that is not the first responder changes nothing here and still returns true.
  if (auto w = window(); w && w->firstResponder().get() == this) w->setFirstResponder(nullptr);
  return true;
}

bool View::endEditing(bool force) {
  auto w = window();
  if (!w) return true;
  auto current = w->firstResponder();
  // Typing in another part of the window is left alone and counts as success.
  if (!current || !current->isDescendantOfView(this)) return true;
  if (current->resignFirstResponder()) return true;
  if (!force) return false;
  w->setFirstResponder(nullptr);
  return true;
}

}  // namespace ui
