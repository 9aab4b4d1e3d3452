/*
 * Checks the constraint builder, largely by installing statements on a view, running a layout pass
 * and comparing the resulting frame with numbers worked out by hand. The tests share a fixture
 * that builds a small view tree and diverts log lines into a vector, so that a test can also
 * demand silence or count complaints. Between them they pin down how make, update and remake
 * differ: make adds, update reuses matching constraints and changes their constants, remake
 * removes the earlier ones first. Handles kept outside the block, statements that cannot be
 * related and the lifetime of views are covered as well.
 */
#include "platform/ui/ConstraintMaker.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AutoLayout.h"
#include "platform/ui/View.h"
#include "platform/ui/LayoutTesting.h"
#include "testing/ZelvorTest.h"

#include <functional>
#include <cmath>
#include <string>
#include <vector>

namespace ui {
namespace {


// TEST_F builds a new fixture object for each test, so the log and the view tree never carry over
// from one test to the next.
class ConstraintMakerTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    platform::Log::setSink([this](const std::string& line) { log_.push_back(line); });
    root_ = View::initWithFrame(Rect(0, 0, 320, 480));
    other_ = std::make_shared<View>();
    other_->setFrame(Rect(10, 20, 100, 50));
    root_->addSubview(other_);
    // view_ is given no frame, because its place is to come from the constraints that a test
    // installs.
    view_ = std::make_shared<View>();
    root_->addSubview(view_);
  }
  void TearDown() override {
    // The sink installed in SetUp captures this. It has to be replaced before the fixture is
    // destroyed, or a later log line would be written to a dead vector.
    platform::Log::setSink({});
    ZelvorTest::TearDown();
  }

  std::vector<std::string> log_;
  std::shared_ptr<View> root_, other_, view_;
};

// The root is 320 × 480; other_ sits at (10, 20, 100, 50) by its frame.
TEST_F(ConstraintMakerTest, StatementsLayOutAsWritten) {
  struct Case {
    const char* name;
    // The sibling comes in as a parameter, so the lambdas in the table need not capture the
    // fixture.
    std::function<void(ConstraintMaker&, const std::shared_ptr<View>& other)> block;
    Rect expected;
  };
  // Insets read top, left, bottom, right: {10, 20, 30, 40} gives x 20, y 10, width 320 - 20 - 40 =
  // 260 and height 480 - 10 - 30 = 440.
  std::vector<Case> cases = {
      {"edges to the superview", [](ConstraintMaker& m, auto&) { m.edges().equalToSuperview(); },
       Rect(0, 0, 320, 480)},
      {"edges with insets", [](ConstraintMaker& m, auto&) { m.edges().equalToSuperview().insets({10, 20, 30, 40}); },
       Rect(20, 10, 260, 440)},
      {"edges of a sibling", [](ConstraintMaker& m, auto& o) { m.edges().equalTo(o); }, Rect(10, 20, 100, 50)},
      {"centred with a size", [](ConstraintMaker& m, auto&) {
         // The root's centre is (160, 240), so the origin is 160 - 50 = 110 and 240 - 25 = 215.
         m.center().equalToSuperview();
         m.size().equalTo(Size{100, 50});
       }, Rect(110, 215, 100, 50)},
      {"centre X moved left", [](ConstraintMaker& m, auto&) {
         // The centre moves to 150, and half the width of 40 puts the left edge at 130.
         m.centerX().equalToSuperview().offset(-10);
         m.centerY().equalToSuperview();
         m.width().height().equalTo(40);
       }, Rect(130, 220, 40, 40)},
      {"centre moved by a point", [](ConstraintMaker& m, auto&) {
         // The centre becomes (165, 235); taking off 20 each way gives (145, 215).
         m.center().equalToSuperview().centerOffset({5, -5});
         m.size().equalTo(Size{40, 40});
       }, Rect(145, 215, 40, 40)},
      {"below a sibling, half its width", [](ConstraintMaker& m, auto& o) {
         // The sibling's bottom is 20 + 50 = 70, and the offset of 8 makes 78.
         m.top().equalTo(LayoutAnchor::bottom(o)).offset(8);
         // A bare view stands for the same attribute of that view, here its left edge at 10.
         m.left().equalTo(o);
         m.width().equalTo(o).multipliedBy(0.5);
         m.height().equalTo(30);
       }, Rect(10, 78, 50, 30)},
      {"leading and trailing insets", [](ConstraintMaker& m, auto&) {
         m.leading().equalToSuperview().offset(24);
         // Offsets are added to the coordinate, so an inset from the trailing edge is negative:
         // the width is 320 - 24 - 24 = 272.
         m.trailing().equalToSuperview().offset(-24);
         m.top().equalToSuperview().offset(162);
         m.height().equalTo(60);
       }, Rect(24, 162, 272, 60)},
      {"aspect from the superview's width", [](ConstraintMaker& m, auto&) {
         m.left().top().equalToSuperview();
         m.width().equalToSuperview().multipliedBy(0.8);
         // The height follows the view's own width, not the superview's: 320 * 0.8 = 256, then 256
         // * 0.5625 = 144.
         m.height().equalTo(LayoutAnchor::width(m.view())).multipliedBy(0.5625);
       }, Rect(0, 0, 256, 144)},
      {"divided height", [](ConstraintMaker& m, auto&) {
         m.left().top().width().equalToSuperview();
         m.height().equalToSuperview().dividedBy(4);
       }, Rect(0, 0, 320, 120)},
      {"numbers against edges mean the superview's edges", [](ConstraintMaker& m, auto&) {
         m.left().equalTo(20);
         m.top().equalTo(30);
         m.size().equalTo(Size{40, 50});
       }, Rect(20, 30, 40, 50)},
      {"trailing and bottom corner", [](ConstraintMaker& m, auto&) {
         // The origin follows from the far corner: 320 - 8 - 72 = 240 and 480 - 6 - 18 = 456.
         m.trailing().equalToSuperview().offset(-8);
         m.bottom().equalToSuperview().offset(-6);
         m.size().equalTo(Size{72, 18});
       }, Rect(240, 456, 72, 18)},
      {"high minimum beats low maximum", [](ConstraintMaker& m, auto&) {
         m.left().top().equalToSuperview();
         m.height().equalTo(97);
         // The two widths cannot both hold, as the low maximum is 320 * 0.5 = 160. The high
         // minimum is met first, and the width then stays as near to 160 as it allows, at 280.
         m.width().greaterThanOrEqualTo(280).priorityHigh();
         m.width().lessThanOrEqualToSuperview().multipliedBy(0.5).priorityLow();
       }, Rect(0, 0, 280, 97)},
      {"high maximum beats medium minimum", [](ConstraintMaker& m, auto&) {
         m.left().top().equalToSuperview();
         m.height().equalTo(10);
         m.width().lessThanOrEqualTo(100).priorityHigh();
         m.width().greaterThanOrEqualTo(200).priorityMedium();
       }, Rect(0, 0, 100, 10)},
      {"required inequalities bound an equality wish", [](ConstraintMaker& m, auto& o) {
         // The sibling's right edge is 110, so the required limit is 120. The wish for 0 has a
         // lower priority and pulls the view only as far as that limit.
         m.left().greaterThanOrEqualTo(LayoutAnchor::right(o)).offset(10);
         m.left().equalTo(0).priority(600);
         m.top().equalToSuperview();
         m.size().equalTo(Size{10, 10});
       }, Rect(120, 0, 10, 10)},
      {"size from another view with an offset", [](ConstraintMaker& m, auto& o) {
         m.left().top().equalToSuperview();
         // The sibling's size of 100 by 50 becomes 120 by 40.
         m.size().equalTo(o).sizeOffset({20, -10});
       }, Rect(0, 0, 120, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share view_, so remake is needed to clear the previous case's constraints before
    // the next set goes in.
    ConstraintMaker::remakeConstraints(view_, [&](ConstraintMaker& m) { c.block(m, other_); });
    root_->layoutIfNeeded();
    EXPECT_TRUE(sameRect(view_->frame(), c.expected));
    // Nothing in the test turns the mask translation off; the builder must have done it for the
    // view it constrains.
    EXPECT_FALSE(view_->translatesAutoresizingMaskIntoConstraints());
  }
  // The streamed front() is evaluated only when the check fails, so it is never called on an empty
  // vector.
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(ConstraintMakerTest, KeptHandleMovesTheViewWhenItsOffsetChanges) {
  // A list whose table slides up from below its bottom edge by the offset of the kept top constraint.
  auto list = view_;
  auto table = std::make_shared<View>();
  list->addSubview(table);
  ConstraintMaker::makeConstraints(list, [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
  std::shared_ptr<LayoutConstraint> tableTop;
  ConstraintMaker::makeConstraints(table, [&](ConstraintMaker& m) {
    m.leading().trailing().equalToSuperview();
    // At offset 0 the table's top lies on the list's bottom edge, y = 480, just out of view.
    tableTop = m.top().equalTo(LayoutAnchor::bottom(list)).offset(0).constraint();
    m.height().equalTo(174);
  });
  // An assertion that stops the test, since the handle is dereferenced from here on.
  ASSERT_NE(tableTop, nullptr);
  EXPECT_TRUE(tableTop->isActive());
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(table->frame(), Rect(0, 480, 320, 174)));

  // Changing the constant must by itself make the next layout pass move the table: 480 - 174 =
  // 306. No statement is written again.
  tableTop->setConstant(-174);
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(table->frame(), Rect(0, 306, 320, 174)));
}

TEST_F(ConstraintMakerTest, UpdateChangesTheConstantsOfTheSameStatements) {
  auto block = [](double inset, double width) {
    // Captures by value, because inset and width are gone once the factory returns.
    return [=](ConstraintMaker& m) {
      m.trailing().equalToSuperview().offset(-inset);
      m.centerY().equalToSuperview().offset(7);
      m.width().equalTo(width);
      m.height().equalTo(18);
    };
  };
  // The trailing edge is at 312, so x is 312 - 72 = 240; the centre is at 247, so y is 247 - 9 =
  // 238.
  auto first = ConstraintMaker::updateConstraints(view_, block(8, 72));
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(view_->frame(), Rect(240, 238, 72, 18)));
  ASSERT_EQ(first.size(), 4u);

  // Only constants differ from the first call, so x becomes 320 - 20 - 61.2 = 238.8 while the four
  // constraint objects stay the same.
  auto second = ConstraintMaker::updateConstraints(view_, block(20, 61.2));
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(view_->frame(), Rect(238.8, 238, 61.2, 18)));
  // The same constraints, not new ones.
  EXPECT_EQ(second, first);
  EXPECT_EQ(ConstraintMaker::installedConstraints(view_).size(), 4u);
  // A constraint between the view and its superview is held by the superview; one on the view's
  // own size is held by the view.
  EXPECT_EQ(root_->constraints().size(), 2u);  // trailing, centre Y
  EXPECT_EQ(view_->constraints().size(), 2u);  // width, height

  // A statement that differs in more than its constant is added next to the old one.
  ConstraintMaker::updateConstraints(view_, [](ConstraintMaker& m) { m.width().equalTo(50).priorityHigh(); });
  // The new width has another priority, so it matches no installed statement and makes a fifth
  // constraint.
  EXPECT_EQ(ConstraintMaker::installedConstraints(view_).size(), 5u);
  root_->layoutIfNeeded();
  EXPECT_NEAR(view_->frame().width(), 61.2, 1e-9);  // the required width still wins
}

TEST_F(ConstraintMakerTest, HandleKeptThroughUpdatesIsTheInstalledConstraint) {
  std::shared_ptr<LayoutConstraint> kept;
  for (double offset : {0.0, -40.0, -80.0}) {
    ConstraintMaker::updateConstraints(view_, [&](ConstraintMaker& m) {
      m.left().right().equalToSuperview();
      // The handle is fetched again in each round. After an update it must be the constraint
      // already installed, not an unused one built by the latest block.
      kept = m.top().equalTo(LayoutAnchor::bottom(other_)).offset(offset).constraint();
      m.height().equalTo(40);
    });
  }
  EXPECT_TRUE(kept->isActive());
  EXPECT_EQ(kept->constant(), -80);
  EXPECT_EQ(ConstraintMaker::installedConstraints(view_).size(), 4u);
  root_->layoutIfNeeded();
  // The top is the sibling's bottom plus the last offset: 70 - 80 = -10.
  EXPECT_TRUE(sameRect(view_->frame(), Rect(0, -10, 320, 40)));
}

TEST_F(ConstraintMakerTest, RemakeRemovesTheEarlierConstraintsFirst) {
  auto earlier = ConstraintMaker::makeConstraints(view_, [](ConstraintMaker& m) {
    m.left().top().equalToSuperview();
    m.size().equalTo(Size{100, 100});
  });
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(view_->frame(), Rect(0, 0, 100, 100)));

  ConstraintMaker::remakeConstraints(view_, [](ConstraintMaker& m) {
    m.right().bottom().equalToSuperview();
    m.size().equalTo(Size{50, 60});
  });
  // The caller still owns the old constraints through this vector, so their removal shows as
  // inactivity, not as destruction.
  for (const auto& c : earlier) EXPECT_FALSE(c->isActive());
  EXPECT_EQ(ConstraintMaker::installedConstraints(view_).size(), 4u);
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(view_->frame(), Rect(270, 420, 50, 60)));

  // make adds beside what is there: a second width is a conflict, reported and left out.
  ConstraintMaker::makeConstraints(view_, [](ConstraintMaker& m) { m.width().equalTo(10); });
  root_->layoutIfNeeded();
  EXPECT_TRUE(sameRect(view_->frame(), Rect(270, 420, 50, 60)));
  // The layouts before the conflict logged nothing, so the single line belongs to the second
  // width.
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(ConstraintMakerTest, ModifiersAfterTheHandleStillApply) {
  std::shared_ptr<LayoutConstraint> width;
  ConstraintMaker::makeConstraints(view_, [&](ConstraintMaker& m) {
    m.left().top().equalToSuperview();
    m.height().equalTo(10);
    auto& statement = m.width().equalTo(100);
    // The handle is taken while the constant is 100. The later modifiers must reach the same
    // constraint, which gives 100 + 20 = 120.
    width = statement.constraint();
    statement.offset(20).priority(900);
  });
  EXPECT_EQ(width->constant(), 120);
  EXPECT_EQ(width->priority(), 900);
}

TEST_F(ConstraintMakerTest, StatementsThatCannotBeRelatedAreLeftOutWithALine) {
  auto detached = std::make_shared<View>();
  auto made = ConstraintMaker::makeConstraints(detached, [](ConstraintMaker& m) {
    m.edges().equalToSuperview();  // no superview: four statements left out
    m.width().equalTo(30);         // fine on its own
  });
  EXPECT_EQ(made.size(), 1u);
  // The edges statement stands for four attributes, and each one that is left out logs its own
  // line.
  EXPECT_EQ(log_.size(), 4u);
  log_.clear();
  // A size has no meaning for a single edge, so nothing is made and one line is logged.
  made = ConstraintMaker::makeConstraints(view_, [](ConstraintMaker& m) { m.left().equalTo(Size{1, 2}); });
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_TRUE(ConstraintMaker::makeConstraints(nullptr, [](ConstraintMaker&) {}).empty());
}

TEST_F(ConstraintMakerTest, BuilderDoesNotKeepViewsAlive) {
  std::weak_ptr<View> gone;
  {
    auto temporary = std::make_shared<View>();
    root_->addSubview(temporary);
    gone = temporary;
    ConstraintMaker::makeConstraints(temporary, [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
    // Removal drops the superview's reference and the end of the scope drops the last local one.
    // The weak pointer expires only if neither the builder nor the constraints hold the view.
    temporary->removeFromSuperview();
  }
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(ConstraintMaker::installedConstraints(view_).empty());
}

}  // namespace
}  // namespace ui
