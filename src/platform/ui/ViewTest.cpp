/*
 * Exercises the basic view behaviour: geometry, the subview list, hit testing, coordinate
 * conversion, resizing, layout passes, animation, the text dump and release of memory. Most tests
 * build a tree by hand with no window; the layout and release tests use one, because posted layout
 * passes belong to windows. Time moves only through the fixture's advance call, which also runs
 * work posted for the next turn, so animation values can be checked at exact moments. An animated
 * view has two sets of values, the model, which is final at once, and the presentation, which is
 * what the screen shows.
 */
#include "platform/ui/View.h"

#include "platform/ui/Application.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <cmath>

using namespace ui;

namespace {

class ViewTest : public ZelvorTest {};

// Counts layout passes and can refuse points outside a circle.
class RoundView : public View {
 public:
  using View::View;
  // Goes up by one for each layout pass that reaches this view, so a test can tell a skipped pass
  // from one that ran.
  int layouts = 0;
  void layoutSubviews() override { ++layouts; }
  // Measures from the middle of the bounds with half the width as radius, so the shape is the
  // inscribed circle when the view is square.
  bool pointInside(Point p, const Event*) const override {
    Rect b = bounds();
    return std::hypot(p.x - b.midX(), p.y - b.midY()) <= b.width() / 2;
  }
};

// Compares with a small tolerance, because a rotation by a quarter turn leaves tiny rounding
// errors in the frame.
void expectRect(const Rect& r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.x(), x, 1e-9);
  EXPECT_NEAR(r.y(), y, 1e-9);
  EXPECT_NEAR(r.width(), w, 1e-9);
  EXPECT_NEAR(r.height(), h, 1e-9);
}

TEST_F(ViewTest, FrameBoundsCenterAndTransformStayConsistent) {
  auto v = View::initWithFrame(Rect(10, 20, 100, 50));
  expectRect(v->bounds(), 0, 0, 100, 50);
  // The centre is the origin plus half the size: 10 + 50 and 20 + 25.
  EXPECT_EQ(v->center(), (Point{60, 45}));
  v->setTransform(AffineTransform::makeRotation(M_PI / 2));
  // The turn is about the centre (60, 45), so the 50 by 100 box starts at 60 - 25 = 35 and 45 - 50
  // = -5.
  expectRect(v->frame(), 35, -5, 50, 100);  // the frame is the rotated bounding box
  expectRect(v->bounds(), 0, 0, 100, 50);
  v->setTransform(AffineTransform::makeScale(2, 2));
  // Setting a transform replaces the previous one. Doubling about the centre moves the origin out
  // by half the old size, 50 and 25.
  expectRect(v->frame(), 10 - 50, 20 - 25, 200, 100);
  v->setTransform(AffineTransform::identity());
  v->setCenter({0, 0});
  expectRect(v->frame(), -50, -25, 100, 50);
}

TEST_F(ViewTest, HierarchyOperationsKeepOrderAndOwnership) {
  auto root = View::initWithFrame(Rect(0, 0, 100, 100));
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
  a->setTag(1);
  b->setTag(2);
  c->setTag(3);
  root->addSubview(a);
  root->addSubview(b);
  // The list runs back to front, so going below a view means standing just before it.
  root->insertSubviewBelowSubview(c, a);
  ASSERT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
  root->bringSubviewToFront(c);
  EXPECT_EQ(root->subviews().back(), c);
  // The order was a, b, c after the previous move and is b, a, c after this one.
  root->sendSubviewToBack(b);
  EXPECT_EQ(root->subviews().front(), b);
  root->insertSubviewAboveSubview(b, c);  // moves within the same superview
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{a, c, b}));
  // The view passed may be an element of the very list being rearranged.
  root->insertSubviewAboveSubview(root->subviews()[0], root->subviews()[2]);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{c, b, a}));
  // Both arguments are again elements of the list, now moving the last view to the front of it: c,
  // b, a becomes a, c, b.
  root->insertSubviewBelowSubview(root->subviews()[2], root->subviews()[0]);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{a, c, b}));
  EXPECT_EQ(root->viewWithTag(3), c);
  EXPECT_EQ(root->viewWithTag(9), nullptr);

  auto other = std::make_shared<View>();
  other->addSubview(c);  // moving to another superview removes it from the first
  EXPECT_EQ(root->subviews().size(), 2u);
  EXPECT_EQ(c->superview(), other);
  root->addSubview(root);  // a loop is refused
  // The root is already an ancestor of this view, so adding it here would close a loop through two
  // levels; the call must leave the list empty.
  a->addSubview(root);
  EXPECT_EQ(a->subviews().size(), 0u);
  b->removeFromSuperview();
  EXPECT_EQ(b->superview(), nullptr);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{a}));
}

TEST_F(ViewTest, HitTestSkipsHiddenTransparentDisabledAndOutsideViews) {
  auto root = View::initWithFrame(Rect(0, 0, 300, 300));
  auto back = View::initWithFrame(Rect(0, 0, 300, 300));
  auto front = View::initWithFrame(Rect(0, 0, 100, 100));
  root->addSubview(back);
  root->addSubview(front);
  // Its frame covers (160, 160) in root coordinates too, since the parent sits at the origin,
  // while the parent itself ends at 100.
  auto child = View::initWithFrame(Rect(150, 150, 50, 50));  // outside its parent's bounds
  front->addSubview(child);

  struct Case {
    const char* name;
    std::function<void()> setup;
    Point point;
    std::shared_ptr<View> expected;
  };
  std::vector<Case> cases = {
      {"front-most wins", [] {}, {50, 50}, front},
      {"hidden", [&] { front->setHidden(true); }, {50, 50}, back},
      {"alpha below 0.01", [&] { front->setAlpha(0.005); }, {50, 50}, back},
      {"alpha 0.01 still hit", [&] { front->setAlpha(0.01); }, {50, 50}, front},
      {"interaction off", [&] { front->setUserInteractionEnabled(false); }, {50, 50}, back},
      {"subview outside its parent is not hit", [] {}, {160, 160}, back},
      {"even when the parent does not clip", [&] { front->setClipsToBounds(false); }, {160, 160}, back},
      {"outside the root", [] {}, {400, 10}, nullptr},
  };
  // Puts back the three properties that decide the hit test, so each case starts from the same
  // state. Clipping is not reset, so a case that turns it on would affect the cases after it.
  for (auto& c : cases) {
    front->setHidden(false);
    front->setAlpha(1);
    front->setUserInteractionEnabled(true);
    c.setup();
    EXPECT_EQ(root->hitTest(c.point, nullptr), c.expected) << c.name;
  }
}

TEST_F(ViewTest, HitTestHonoursOverriddenPointInsideAndTransforms) {
  auto root = View::initWithFrame(Rect(0, 0, 300, 300));
  auto round = std::make_shared<RoundView>(Rect(0, 0, 100, 100));
  root->addSubview(round);
  EXPECT_EQ(root->hitTest({50, 50}, nullptr), round);
  // The corner is about 66.5 from the centre (50, 50), more than the radius of 50, so the hit
  // falls through to the root.
  EXPECT_EQ(root->hitTest({3, 3}, nullptr), root);  // a corner outside the circle

  auto bar = View::initWithFrame(Rect(100, 140, 100, 20));
  root->addSubview(bar);
  bar->setTransform(AffineTransform::makeRotation(M_PI / 2));  // now 20 wide, 100 tall around (150, 150)
  EXPECT_EQ(root->hitTest({150, 110}, nullptr), bar);
  // This point lay inside the bar before the turn; now the bar spans only x = 140 to 160.
  EXPECT_EQ(root->hitTest({110, 150}, nullptr), root);
}

TEST_F(ViewTest, ConvertsPointsAndRectsThroughOffsetsBoundsOriginsAndTransforms) {
  auto root = View::initWithFrame(Rect(0, 0, 400, 400));
  auto a = View::initWithFrame(Rect(50, 60, 200, 200));
  auto b = View::initWithFrame(Rect(10, 20, 50, 50));
  root->addSubview(a);
  a->addSubview(b);
  // Each level adds its frame origin: 50 + 10 and 60 + 20.
  EXPECT_EQ(b->convertPointToView({0, 0}, root.get()), (Point{60, 80}));
  EXPECT_EQ(root->convertPointToView({60, 80}, b.get()), (Point{0, 0}));
  // Without a target view the conversion runs up to the top of the tree, here a root at the
  // origin, which gives 60 + 5 and 80 + 5.
  EXPECT_EQ(b->convertPointToView({5, 5}, nullptr), (Point{65, 85}));
  // A bounds origin is subtracted from the positions of the subviews, so the y of 80 becomes 50.
  a->setBounds(Rect(0, 30, 200, 200));  // scrolled down by 30
  EXPECT_EQ(b->convertPointToView({0, 0}, root.get()), (Point{60, 50}));
  expectRect(b->convertRectToView(b->bounds(), root.get()), 60, 50, 50, 50);
  a->setTransform(AffineTransform::makeScale(2, 2));
  // Converts there and back through the scaled parent; the two directions must be inverses of each
  // other, up to rounding.
  Point p = b->convertPointToView({0, 0}, root.get());
  Point back = b->convertPointFromView(p, root.get());
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
  // The scale works about the parent's centre, (150, 160) in the root. The child's origin is 90
  // left of and 110 above that centre before scaling, so it ends at (-30, -60) with its size
  // doubled.
  expectRect(b->convertRectToView(b->bounds(), root.get()), 150 + 2 * (10 - 100), 160 + 2 * (-10 - 100), 100, 100);
}

TEST_F(ViewTest, AutoresizingMasksFollowTheSuperviewsSize) {
  auto root = View::initWithFrame(Rect(0, 0, 100, 100));
  auto fill = View::initWithFrame(Rect(10, 10, 80, 80));
  fill->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
  auto pinnedRight = View::initWithFrame(Rect(80, 0, 20, 20));
  pinnedRight->setAutoresizingMask(ViewAutoresizingFlexibleLeftMargin);
  root->addSubview(fill);
  root->addSubview(pinnedRight);
  root->setFrame(Rect(0, 0, 200, 150));
  // The margins of 10 stay fixed and the size takes up the change: 200 - 20 and 150 - 20.
  expectRect(fill->frame(), 10, 10, 180, 130);
  // Only the left margin may grow, so it takes the whole extra 100 and the view keeps its size and
  // its distance from the right edge.
  expectRect(pinnedRight->frame(), 180, 0, 20, 20);
}

TEST_F(ViewTest, LayoutPassRunsOncePerRequestAndIsPostedForWindows) {
  auto window = Window::initWithFrame(Rect(0, 0, 320, 480));
  auto v = std::make_shared<RoundView>(Rect(0, 0, 10, 10));
  window->addSubview(v);
  window->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 1);
  window->layoutIfNeeded();
  // Nothing asked for layout since the last pass, so the second call must not reach the view.
  EXPECT_EQ(v->layouts, 1);
  v->setNeedsLayout();
  advance(0);  // the window's posted pass runs on the next turn
  EXPECT_EQ(v->layouts, 2);
  v->setFrame(Rect(0, 0, 20, 10));  // a size change asks for layout
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 3);
  v->setFrame(Rect(5, 5, 20, 10));  // a move does not
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 3);
}

TEST_F(ViewTest, AnimationCompletesWhenTheClockPassesItsEnd) {
  auto v = View::initWithFrame(Rect(0, 0, 100, 100));
  bool done = false, finishedFlag = false;
  View::animateWithDurationDelayOptionsAnimationsCompletion(
      0.5, 0.25, ViewAnimationOptionCurveLinear,
      [&] {
        v->setFrame(Rect(100, 0, 100, 100));
        v->setAlpha(0);
      },
      [&](bool finished) {
        done = true;
        finishedFlag = finished;
        // By the time the completion runs, the screen values must already have reached the model
        // values.
        EXPECT_EQ(v->frame(), Rect(100, 0, 100, 100));
        EXPECT_EQ(v->presentationFrame(), Rect(100, 0, 100, 100));
      });
  // The model is final at once; the screen still shows the start during the delay.
  EXPECT_EQ(v->frame(), Rect(100, 0, 100, 100));
  EXPECT_EQ(v->presentationFrame().x(), 0);
  advance(0.5);  // half-way through the linear animation (0.25 delay + 0.25 of 0.5)
  EXPECT_NEAR(v->presentationFrame().x(), 50, 1e-6);
  EXPECT_NEAR(v->presentationAlpha(), 0.5, 1e-6);
  EXPECT_FALSE(done);
  // The end is at 0.25 + 0.5 = 0.75. This step stops at 0.74 and the next one reaches 0.76, which
  // brackets it.
  advance(0.24);
  EXPECT_FALSE(done);
  advance(0.02);
  EXPECT_TRUE(done);
  EXPECT_TRUE(finishedFlag);
  EXPECT_FALSE(v->hasAnimations());
  EXPECT_EQ(v->presentationAlpha(), 0);
}

TEST_F(ViewTest, AnimationEdgeCases) {
  auto v = View::initWithFrame(Rect(0, 0, 100, 100));
  // Nothing changes: the completion still runs, on the next turn, not inside the call.
  int calls = 0;
  // Adds 100 for an unfinished animation, so a total of 1 proves both a single call and a finished
  // flag of true.
  View::animateWithDurationAnimationsCompletion(1.0, [] {}, [&](bool f) { calls += f ? 1 : 100; });
  EXPECT_EQ(calls, 0);
  advance(0);
  EXPECT_EQ(calls, 1);

  // Removing the animations reports finished = false once, and the timer does not fire it again.
  bool finished = true;
  calls = 0;
  View::animateWithDurationAnimationsCompletion(1.0, [&] { v->setAlpha(0.2); }, [&](bool f) {
    finished = f;
    ++calls;
  });
  // The flag starts as true, so the false checked below can only come from the completion.
  v->removeAllAnimations();
  EXPECT_EQ(v->presentationAlpha(), 0.2);
  // Goes past the animation's full second, when a timer left running would call the completion
  // again.
  advance(2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(finished);

  // A new animation of the same property starts from what is on screen.
  View::animateWithDurationDelayOptionsAnimationsCompletion(1.0, 0, ViewAnimationOptionCurveLinear,
                                                            [&] { v->setAlpha(1.0); }, nullptr);
  advance(0.5);
  View::animateWithDurationDelayOptionsAnimationsCompletion(1.0, 0, ViewAnimationOptionCurveLinear,
                                                            [&] { v->setAlpha(0.0); }, nullptr);
  // The first animation was half-way from 0.2 to 1.0, so 0.6 is on screen. Starting from the model
  // value would show 1.0 here.
  EXPECT_NEAR(v->presentationAlpha(), 0.6, 1e-6);
  // performWithoutAnimation inside a block sets the value at once.
  View::animateWithDurationAnimations(1.0, [&] { View::performWithoutAnimation([&] { v->setCenter({7, 7}); }); });
  EXPECT_EQ(v->presentationCenter(), (Point{7, 7}));
}

TEST_F(ViewTest, RotationAnimationPassesThroughTheQuarterTurn) {
  auto v = View::initWithFrame(Rect(0, 0, 10, 10));
  View::animateWithDurationDelayOptionsAnimationsCompletion(
      1.0, 0, ViewAnimationOptionCurveLinear, [&] { v->setTransform(AffineTransform::makeRotation(M_PI)); }, nullptr);
  advance(0.5);
  AffineTransform t = v->presentationTransform();
  // Blending the matrix entries of no turn and a half turn would give zeros half-way. Going
  // through the angle gives a quarter turn, where a is 0 and b is 1 or -1; a half turn may go
  // either way round, hence the absolute value.
  EXPECT_NEAR(t.a, 0, 1e-6);
  EXPECT_NEAR(std::fabs(t.b), 1, 1e-6);
}

TEST_F(ViewTest, TreeDumpShowsClassFrameAndKeyProperties) {
  auto root = View::initWithFrame(Rect(0, 0, 100, 100));
  auto child = View::initWithFrame(Rect(10, 10, 20, 20));
  child->setTag(5);
  child->setHidden(true);
  child->setBackgroundColor(Color::redColor());
  child->layer()->setCornerRadius(4);
  root->addSubview(child);
  // Each level is indented by two spaces, and properties left at their defaults, as on the root,
  // are not printed. The colour is written as red, green, blue, alpha.
  EXPECT_EQ(root->recursiveDescription(),
            "View frame=(0 0; 100 100)\n"
            "  View frame=(10 10; 20 20) hidden tag=5 bg=#FF0000FF cornerRadius=4\n");
}

TEST_F(ViewTest, ViewsAreReleasedWithTheirTree) {
  std::weak_ptr<View> weakChild;
  {
    auto window = Window::initWithFrame(Rect(0, 0, 10, 10));
    auto child = std::make_shared<View>();
    weakChild = child;
    window->addSubview(child);
    // Leaves a layout pass pending when the window goes away; running it afterwards must neither
    // fail nor have kept the tree alive.
    window->setNeedsLayout();
  }
  advance(0);
  EXPECT_TRUE(weakChild.expired());
}

}  // namespace
