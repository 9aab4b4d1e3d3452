/*
 * Checks how layout constraints are created, installed, solved and released. The fixture builds a
 * small view tree and collects log lines in a vector, so a test can tell a silent success from a
 * refusal that logs. Constraints come from anchors or from the long factory call, and are judged
 * by the view list they land in, by the frames a layout pass produces, or by their description.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AutoLayout.h"
#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/View.h"
#include "platform/ui/LayoutTesting.h"
#include "testing/ZelvorTest.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ui {
namespace {


// The tree is root_ over a_ and b_, with inner_ inside a_. Siblings therefore meet at root_, while
// inner_ and a_ meet at a_ itself.
class LayoutConstraintTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    platform::Log::setSink([this](const std::string& line) { log_.push_back(line); });
    root_ = View::initWithFrame(Rect(0, 0, 320, 480));
    a_ = std::make_shared<View>();
    b_ = std::make_shared<View>();
    inner_ = std::make_shared<View>();
    root_->addSubview(a_);
    root_->addSubview(b_);
    a_->addSubview(inner_);
  }
  // The sink captures this fixture, so it is replaced before the fixture goes away; a later log
  // line would otherwise write into a destroyed log_.
  void TearDown() override {
    platform::Log::setSink({});
    ZelvorTest::TearDown();
  }
  static bool holds(const std::shared_ptr<View>& v, const std::shared_ptr<LayoutConstraint>& c) {
    const auto& list = v->constraints();
    return std::find(list.begin(), list.end(), c) != list.end();
  }

  std::vector<std::string> log_;
  std::shared_ptr<View> root_, a_, b_, inner_;
};

// Each case pairs a constraint with the lowest view that contains both items, counting an item as
// its own ancestor: inner_ against a_ belongs to a_, not root_. A dimension with no second item
// stays on its own view.
TEST_F(LayoutConstraintTest, ActivationInstallsOnTheNearestCommonAncestor) {
  struct Case {
    const char* name;
    std::shared_ptr<LayoutConstraint> constraint;
    std::shared_ptr<View> expected;
  };
  std::vector<Case> cases = {
      {"siblings", LayoutAnchor::left(a_).constraintEqualToAnchor(LayoutAnchor::right(b_), 8), root_},
      {"view and its superview", LayoutAnchor::top(a_).constraintEqualToAnchor(LayoutAnchor::top(root_)), root_},
      {"cousin and uncle", LayoutAnchor::top(inner_).constraintEqualToAnchor(LayoutAnchor::bottom(b_)), root_},
      {"child and parent", LayoutAnchor::width(inner_).constraintEqualToAnchor(LayoutAnchor::width(a_)), a_},
      {"a dimension alone", LayoutAnchor::height(inner_).constraintEqualToConstant(44), inner_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.constraint, nullptr);
    EXPECT_FALSE(c.constraint->isActive());
    c.constraint->setActive(true);
    EXPECT_TRUE(c.constraint->isActive());
    EXPECT_EQ(c.constraint->installedView(), c.expected);
    EXPECT_TRUE(holds(c.expected, c.constraint));
    // Deactivation has to undo both halves, the active flag and the entry in the view's list,
    // which also leaves the tree without this constraint for the next case.
    c.constraint->setActive(false);
    EXPECT_FALSE(c.constraint->isActive());
    EXPECT_FALSE(holds(c.expected, c.constraint));
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(LayoutConstraintTest, ItemsWithoutACommonAncestorAreNotActivated) {
  auto stranger = std::make_shared<View>();
  auto c = LayoutAnchor::left(stranger).constraintEqualToAnchor(LayoutAnchor::left(a_));
  ASSERT_NE(c, nullptr);
  c->setActive(true);
  EXPECT_FALSE(c->isActive());
  // An assertion rather than an expectation, because the next line indexes log_[0].
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("no ancestor"), std::string::npos);
}

// Refusal happens at creation: the factory returns null and logs exactly one line. The log is
// cleared for each case so that the count belongs to that case alone.
TEST_F(LayoutConstraintTest, MeaninglessCombinationsAreRefused) {
  using A = LayoutAttribute;
  struct Case {
    const char* name;
    std::shared_ptr<View> first;
    A firstAttribute;
    std::shared_ptr<View> second;
    A secondAttribute;
  };
  std::vector<Case> cases = {
      {"no first item", nullptr, A::Width, nullptr, A::NotAnAttribute},
      {"no first attribute", a_, A::NotAnAttribute, nullptr, A::NotAnAttribute},
      {"an edge against a constant", a_, A::Left, nullptr, A::NotAnAttribute},
      {"across axes", a_, A::Left, b_, A::Top},
      {"an edge against a dimension", a_, A::Left, b_, A::Width},
      {"a second item without attribute", a_, A::Width, b_, A::NotAnAttribute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    EXPECT_EQ(LayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
                  c.first, c.firstAttribute, LayoutRelation::Equal, c.second, c.secondAttribute, 1, 0),
              nullptr);
    EXPECT_EQ(log_.size(), 1u);
  }
  // The anchor calls reach the same refusals: centre x against centre y crosses axes, and an edge
  // set to a bare constant has nothing to be measured from.
  EXPECT_EQ(LayoutAnchor::centerX(a_).constraintEqualToAnchor(LayoutAnchor::centerY(b_)), nullptr);
  EXPECT_EQ(LayoutAnchor::top(a_).constraintEqualToConstant(10), nullptr);
}

// Starts at x 10, y 20, width 100 and height 100 * 0.5 = 50. The cap of 60 is also active, but at
// low priority it gives way to the required width.
TEST_F(LayoutConstraintTest, ConstantAndPriorityChangesOfAnActiveConstraintRelayOut) {
  a_->setTranslatesAutoresizingMaskIntoConstraints(false);
  auto left = LayoutAnchor::left(a_).constraintEqualToAnchor(LayoutAnchor::left(root_), 10);
  auto top = LayoutAnchor::top(a_).constraintEqualToAnchor(LayoutAnchor::top(root_), 20);
  auto width = LayoutAnchor::width(a_).constraintEqualToConstant(100);
  auto height = LayoutAnchor::height(a_).constraintEqualToAnchorMultiplier(LayoutAnchor::width(a_), 0.5);
  auto narrower = LayoutAnchor::width(a_).constraintLessThanOrEqualToConstant(60);
  narrower->setPriority(kLayoutPriorityDefaultLow);
  LayoutConstraint::activateConstraints({left, top, width, height, narrower});
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(a_->frame(), Rect(10, 20, 100, 50)));

  // The constraint joins a_ to root_, so it is root_ that must be marked for layout by the new
  // constant.
  left->setConstant(30);
  EXPECT_TRUE(root_->needsLayout());
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(a_->frame(), Rect(30, 20, 100, 50)));

  // Raising the cap above the required width's priority is still below required: the width stays.
  narrower->setPriority(kLayoutPriorityDefaultHigh);
  // Now the cap outranks the width, so the width drops to 60 and the height follows it to 60 * 0.5
  // = 30.
  width->setPriority(kLayoutPriorityDefaultLow);
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(a_->frame(), Rect(30, 20, 60, 30)));

  // With the cap gone nothing opposes the low-priority width, so it is met in full again: 100 wide
  // and 50 high.
  LayoutConstraint::deactivateConstraints({narrower});
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(a_->frame(), Rect(30, 20, 100, 50)));
}

// A negative constant reads as a subtraction, so -8 prints as "- 8". The second constraint shows
// the parts that are left out when they are not set: multiplier, constant, priority and
// identifier.
TEST_F(LayoutConstraintTest, DescriptionReadsLikeTheEquation) {
  auto c = LayoutAnchor::width(a_).constraintEqualToAnchorMultiplier(LayoutAnchor::width(b_), 0.5, -8);
  c->setPriority(750);
  c->setIdentifier("half");
  EXPECT_EQ(c->description(), "View.width == View.width * 0.5 - 8 @750 (half)");
  EXPECT_EQ(LayoutAnchor::height(a_).constraintGreaterThanOrEqualToConstant(44)->description(), "View.height >= 44");
}

TEST_F(LayoutConstraintTest, ConstraintsReferToTheirViewsWeakly) {
  std::weak_ptr<View> gone;
  std::shared_ptr<LayoutConstraint> c;
  {
    auto temporary = std::make_shared<View>();
    root_->addSubview(temporary);
    gone = temporary;
    c = LayoutAnchor::left(temporary).constraintEqualToAnchor(LayoutAnchor::left(a_));
    c->setActive(true);
    // Leaving the superview drops the tree's reference, and the end of the block drops the local
    // one. If the constraint held its item strongly, gone would not expire.
    temporary->removeFromSuperview();
  }
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(c->firstItem(), nullptr);
  // The constraint still sits in root's list; a layout pass passes over it.
  root_->layoutIfNeeded();
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace ui
