/*
 * Checks constraint layout end to end: each test hangs a few views under a 320 by 480 root,
 * constrains them through ConstraintMaker, runs the solver and compares the resulting frames. Some
 * tests call AutoLayout::solve directly, others go through layoutIfNeeded. The fixture collects
 * log lines in log_, which lets a test tell a layout that met its required constraints from one
 * that had to leave some out. Two helper views supply intrinsic sizes, one fixed and one that
 * depends on the current width.
 */
#include "platform/ui/AutoLayout.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/View.h"
#include "platform/ui/LayoutTesting.h"
#include "testing/ZelvorTest.h"

#include <cmath>
#include <string>
#include <vector>

namespace ui {
namespace {


// A view with a natural size, like a label or a button.
class SizedView : public View {
 public:
  explicit SizedView(Size natural) : natural_(natural) {}
  Size intrinsicContentSize() const override { return natural_; }
  // Stores before invalidating, so whatever reads the size in response already sees the new value.
  void setNatural(Size s) {
    natural_ = s;
    invalidateIntrinsicContentSize();
  }

 private:
  Size natural_;
};

// Wrapping text: 300 points of text in lines of 20 points, as many lines as its current width needs.
class WrappingView : public View {
 public:
  // Answers from the bounds of the moment, so the answer changes once a frame is written. Width 0
  // counts as one line (20 high), which also avoids dividing by zero; width 100 gives 3 lines (60
  // high). The width itself has no metric, so only the height gets intrinsic constraints.
  Size intrinsicContentSize() const override {
    double w = bounds().width();
    double lines = w > 0 ? std::ceil(300 / w) : 1;
    return {kViewNoIntrinsicMetric, lines * 20};
  }
};

class AutoLayoutTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    platform::Log::setSink([this](const std::string& line) { log_.push_back(line); });
    root_ = View::initWithFrame(Rect(0, 0, 320, 480));
  }
  void TearDown() override {
    // The sink captures this fixture, so it has to be replaced before the fixture is destroyed.
    platform::Log::setSink({});
    ZelvorTest::TearDown();
  }
  template <class T = View, class... Args>
  std::shared_ptr<T> add(const std::shared_ptr<View>& parent, Args&&... args) {
    auto v = std::make_shared<T>(std::forward<Args>(args)...);
    parent->addSubview(v);
    return v;
  }

  std::vector<std::string> log_;
  std::shared_ptr<View> root_;
};

TEST_F(AutoLayoutTest, FramesAreWrittenInEachSuperviewsCoordinates) {
  // container (constrained) > child (constrained to container) ; fixed (frame-placed) > pinned child.
  auto container = add(root_);
  auto child = add(container);
  auto fixed = add(root_);
  fixed->setFrame(Rect(50, 300, 200, 100));
  auto nested = add(fixed);
  auto below = add(root_);
  // The inset takes 20 from both sides: 320 - 40 = 280 wide, 480 - 40 = 440 high.
  ConstraintMaker::makeConstraints(container, [](ConstraintMaker& m) { m.edges().equalToSuperview().inset(20); });
  // The solver works in root's space, where child lands at (25, 27); taking off container's origin
  // (20, 20) gives the (5, 7) expected below.
  ConstraintMaker::makeConstraints(child, [&](ConstraintMaker& m) {
    m.left().equalTo(container).offset(5);
    m.top().equalTo(container).offset(7);
    m.size().equalTo(Size{30, 40});
  });
  ConstraintMaker::makeConstraints(nested, [](ConstraintMaker& m) { m.edges().equalToSuperview().inset(10); });
  // Across superviews: below sits under nested, measured in root's space.
  ConstraintMaker::makeConstraints(below, [&](ConstraintMaker& m) {
    m.top().equalTo(LayoutAnchor::bottom(nested)).offset(2);
    m.left().equalTo(LayoutAnchor::left(nested));
    m.size().equalTo(Size{10, 10});
  });
  AutoLayout::solve(*root_);
  EXPECT_TRUE(sameRect(container->frame(), Rect(20, 20, 280, 440)));
  EXPECT_TRUE(sameRect(child->frame(), Rect(5, 7, 30, 40)));
  EXPECT_TRUE(sameRect(fixed->frame(), Rect(50, 300, 200, 100)));  // translates its mask: untouched
  EXPECT_TRUE(sameRect(nested->frame(), Rect(10, 10, 180, 80)));
  // In root's space nested starts at x 50 + 10 = 60 and ends at y 300 + 10 + 80 = 390; the offset
  // of 2 makes 392.
  EXPECT_TRUE(sameRect(below->frame(), Rect(60, 392, 10, 10)));
  EXPECT_TRUE(log_.empty());
}

TEST_F(AutoLayoutTest, IntrinsicSizesGiveWayByHuggingAndCompressionPriorities) {
  // The callback also gets the view, so a case can change its hugging or compression resistance
  // before the solve.
  struct Case {
    const char* name;
    Size natural;
    std::function<void(ConstraintMaker&, SizedView&)> constrain;
    Rect expected;
  };
  std::vector<Case> cases = {
      {"natural size when nothing else says", {80, 20}, [](ConstraintMaker& m, SizedView&) {
         // Only the centre is constrained, so the size is the natural one and the origin follows:
         // (320 - 80) / 2 = 120 and (480 - 20) / 2 = 230.
         m.center().equalToSuperview();
       }, Rect(120, 230, 80, 20)},
      {"a required width compresses it", {200, 20}, [](ConstraintMaker& m, SizedView&) {
         m.left().top().equalToSuperview();
         m.width().lessThanOrEqualTo(150);
       }, Rect(0, 0, 150, 20)},
      {"a medium wish stretches it past low hugging", {200, 20}, [](ConstraintMaker& m, SizedView&) {
         m.left().top().equalToSuperview();
         // A width of 300 already satisfies "at least 200", so only hugging ("at most 200") pulls
         // against this wish.
         m.width().equalTo(300).priorityMedium();
       }, Rect(0, 0, 300, 20)},
      {"high hugging resists a medium wish", {200, 20}, [](ConstraintMaker& m, SizedView& v) {
         v.setContentHuggingPriorityForAxis(kLayoutPriorityDefaultHigh, LayoutConstraintAxis::Horizontal);
         m.left().top().equalToSuperview();
         m.width().equalTo(300).priorityMedium();
       }, Rect(0, 0, 200, 20)},
      {"low compression resistance gives way to a medium cap", {200, 20}, [](ConstraintMaker& m, SizedView& v) {
         v.setContentCompressionResistancePriorityForAxis(kLayoutPriorityDefaultLow,
                                                          LayoutConstraintAxis::Vertical);
         m.left().top().equalToSuperview();
         // The mirror case: 12 is within "at most 20", so the cap competes with compression
         // resistance alone.
         m.height().lessThanOrEqualTo(12).priorityMedium();
       }, Rect(0, 0, 200, 12)},
      {"edges win over the natural size", {80, 20}, [](ConstraintMaker& m, SizedView&) {
         m.edges().equalToSuperview();
       }, Rect(0, 0, 320, 480)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh root per case keeps the previous case's view and constraints out of the system.
    root_ = View::initWithFrame(Rect(0, 0, 320, 480));
    auto v = add<SizedView>(root_, c.natural);
    ConstraintMaker::makeConstraints(v, [&](ConstraintMaker& m) { c.constrain(m, *v); });
    AutoLayout::solve(*root_);
    EXPECT_TRUE(sameRect(v->frame(), c.expected));
  }
  // An intrinsic size that gives way to a stronger wish is not a conflict, so nothing may be
  // logged.
  EXPECT_TRUE(log_.empty());
}

TEST_F(AutoLayoutTest, ConflictingRequiredConstraintIsReportedOnceAndTheRestIsLaidOut) {
  auto v = add(root_);
  auto other = add(root_);
  ConstraintMaker::makeConstraints(v, [](ConstraintMaker& m) {
    m.left().equalToSuperview().offset(10);
    m.top().equalToSuperview().offset(20);
    m.width().equalTo(100);
    m.height().equalTo(40);
  });
  // Installed later, so it is the one left out.
  ConstraintMaker::makeConstraints(v, [](ConstraintMaker& m) { m.width().equalTo(200); });
  ConstraintMaker::makeConstraints(other, [&](ConstraintMaker& m) {
    m.top().equalTo(LayoutAnchor::bottom(v)).offset(5);
    // Follows the width that v really got: from 10 to 110, so 100 wide. Had the later 200 won,
    // this view would show it too.
    m.left().right().equalTo(v);
    m.height().equalTo(10);
  });
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(v->frame(), Rect(10, 20, 100, 40)));
  EXPECT_TRUE(sameRect(other->frame(), Rect(10, 65, 100, 10)));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("Unable to satisfy"), std::string::npos);
  // The line must name the constraint that was dropped, not the earlier width of 100 that it
  // contradicts.
  EXPECT_NE(log_[0].find("View.width == 200"), std::string::npos);
}

TEST_F(AutoLayoutTest, ConflictWithAFramePlacedViewKeepsTheFrame) {
  auto placed = add(root_);
  placed->setFrame(Rect(5, 5, 50, 50));
  auto v = add(root_);
  ConstraintMaker::makeConstraints(v, [&](ConstraintMaker& m) {
    // placed still translates its autoresizing mask, so its frame enters the system as required
    // constraints ahead of these. The edges then fix v's width at 50, which leaves no room for 2 *
    // 50 = 100.
    m.edges().equalTo(placed);
    m.width().equalTo(placed).multipliedBy(2);  // contradicts the edges: left out
  });
  AutoLayout::solve(*root_);
  EXPECT_TRUE(sameRect(placed->frame(), Rect(5, 5, 50, 50)));
  EXPECT_TRUE(sameRect(v->frame(), Rect(5, 5, 50, 50)));
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(AutoLayoutTest, WrappingTextIsSolvedAgainWithItsNewWidth) {
  auto text = add<WrappingView>(root_);
  ConstraintMaker::makeConstraints(text, [](ConstraintMaker& m) {
    m.left().equalToSuperview().offset(10);
    m.right().equalToSuperview().offset(-210);  // 100 wide: three lines
    m.top().equalToSuperview();
  });
  // The first pass sees width 0 and writes a frame 100 by 20. At that width the text reports 60,
  // so a second pass runs; the height then stays 60 and the loop ends.
  AutoLayout::solve(*root_);
  EXPECT_TRUE(sameRect(text->frame(), Rect(10, 0, 100, 60)));
}

TEST_F(AutoLayoutTest, UnderdeterminedViewStaysWhereItWas) {
  auto v = add(root_);
  v->setFrame(Rect(33, 44, 10, 10));
  // The constraints settle the size but leave the position free, so only left and top fall back to
  // their current values, 33 and 44.
  ConstraintMaker::makeConstraints(v, [](ConstraintMaker& m) { m.size().equalTo(Size{60, 70}); });
  AutoLayout::solve(*root_);
  EXPECT_TRUE(sameRect(v->frame(), Rect(33, 44, 60, 70)));
}

TEST_F(AutoLayoutTest, FittingSizeComesFromTheConstraintsInsideTheView) {
  auto cell = add(root_);
  cell->setFrame(Rect(0, 0, 320, 100));
  auto label = add<SizedView>(cell, Size{80, 20});
  auto button = add<SizedView>(cell, Size{40, 30});
  // Across, the chain has no slack: 10 + 80 + 8 + 40 + 10 = 148. Down, the two bottom constraints
  // only set a minimum for the cell (30 for label, 35 for button), and the weak wish for the
  // compressed size settles on the larger.
  ConstraintMaker::makeConstraints(label, [&](ConstraintMaker& m) {
    m.left().equalToSuperview().offset(10);
    m.top().equalToSuperview().offset(5);
    m.bottom().lessThanOrEqualToSuperview().offset(-5);
  });
  ConstraintMaker::makeConstraints(button, [&](ConstraintMaker& m) {
    m.left().equalTo(LayoutAnchor::right(label)).offset(8);
    m.right().equalToSuperview().offset(-10);
    m.centerY().equalTo(label);
    m.bottom().lessThanOrEqualToSuperview().offset(-5);
  });
  // Label: top 5, 20 high (centre 15); button: 30 high around 15, so bottom 30, plus 5.
  EXPECT_EQ(cell->systemLayoutSizeFittingSize(kLayoutFittingCompressedSize), (Size{148, 35}));
  // Measuring moves nothing.
  EXPECT_TRUE(sameRect(cell->frame(), Rect(0, 0, 320, 100)));

  // A button without constraints measures its natural size.
  auto lone = add<SizedView>(root_, Size{72, 18});
  // The measured view is the root of its own system here, and when measuring, the root's intrinsic
  // size takes part.
  EXPECT_EQ(AutoLayout::fittingSize(*lone, kLayoutFittingCompressedSize), (Size{72, 18}));
  // Nothing at all: the target itself.
  auto empty = add(root_);
  // With no constraints and no natural size, nothing opposes the weak wish for the target.
  EXPECT_EQ(AutoLayout::fittingSize(*empty, Size{5, 6}), (Size{5, 6}));
  EXPECT_TRUE(log_.empty());
}

TEST_F(AutoLayoutTest, IntrinsicSizeChangesReachTheNextPass) {
  auto v = add<SizedView>(root_, Size{50, 20});
  ConstraintMaker::makeConstraints(v, [](ConstraintMaker& m) { m.left().top().equalToSuperview(); });
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(v->frame(), Rect(0, 0, 50, 20)));
  // The constraints stay as they were; only the natural size changes, and the second layout has to
  // read it afresh.
  v->setNatural({90, 25});
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(v->frame(), Rect(0, 0, 90, 25)));
}

}  // namespace
}  // namespace ui
