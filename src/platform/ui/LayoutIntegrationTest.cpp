// The layout pass with constraints: labels sized by their font metrics, and a constraint change animated by a
// layout pass inside an animation block.

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <cmath>

using namespace ui;

namespace {

// A window rather than a bare view is the root here, since these tests also drive layout and
// animation through advance.
class LayoutIntegrationTest : public ZelvorTest {
 protected:
  std::shared_ptr<Window> window = Window::initWithFrame(Rect(0, 0, 320, 480));
};

// Only top and leading are constrained, so the width and height have to come from the label's
// intrinsic size. makeConstraints is also expected to turn off the autoresizing translation.
TEST_F(LayoutIntegrationTest, ConstrainedLabelTakesItsIntrinsicSize) {
  auto label = std::make_shared<Label>();
  label->setFont(Font::fontWithNameSize("HelveticaNeue", 17));
  label->setText("Hello");
  window->addSubview(label);
  ConstraintMaker::makeConstraints(label, [](ConstraintMaker& m) {
    m.top().equalToSuperview().offset(20);
    m.leading().equalToSuperview().offset(16);
  });
  window->layoutIfNeeded();
  EXPECT_FALSE(label->translatesAutoresizingMaskIntoConstraints());
  EXPECT_EQ(label->frame(), Rect(Point{16, 20}, label->intrinsicContentSize()));

  label->setText("Hello again");  // a new text asks for a new pass
  // No explicit layoutIfNeeded here: the pass has to come from the text change itself.
  advance(0);
  EXPECT_EQ(label->frame().size, label->intrinsicContentSize());
}

TEST_F(LayoutIntegrationTest, AnimatedConstantChangeCompletesAtTheFinalFrame) {
  auto box = std::make_shared<View>();
  window->addSubview(box);
  auto constraints = ConstraintMaker::makeConstraints(box, [](ConstraintMaker& m) {
    m.top().equalToSuperview().offset(0);
    m.leading().equalToSuperview();
    m.width().equalTo(100);
    m.height().equalTo(50);
  });
  window->layoutIfNeeded();
  ASSERT_EQ(box->frame(), Rect(0, 0, 100, 50));
  bool done = false;
  // The first constraint made is the top one, so index 0 moves the box down from 0 to 200. The
  // layout pass inside the animation block is what turns the new constant into an animated frame
  // change.
  constraints[0]->setConstant(200);
  View::animateWithDurationAnimationsCompletion(0.5, [&] { window->layoutIfNeeded(); }, [&](bool) {
    done = true;
    EXPECT_EQ(box->frame(), Rect(0, 200, 100, 50));
  });
  EXPECT_EQ(box->presentationFrame().y(), 0);
  advance(0.25);
  EXPECT_GT(box->presentationFrame().y(), 0);
  EXPECT_LT(box->presentationFrame().y(), 200);
  // 0.25 + 0.3 is 0.55 seconds, just past the 0.5 second duration, so the completion must have
  // run.
  advance(0.3);
  EXPECT_TRUE(done);
}

}  // namespace
