/*
 * Drives the solver through its public calls and compares the values it writes into the variables
 * with solutions worked out by hand, or with the constraints themselves in the random test.
 * Constraints go in or out, updateVariables then copies the solution into the shared variable
 * values, and only after that is a value worth reading. The fixture's solver carries its
 * constraints from step to step within a test, so an expected value depends on everything added
 * and removed before it.
 */
#include "platform/ui/cassowary/Solver.h"

#include "testing/ZelvorTest.h"

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace ui::cassowary {
namespace {

using R = Relation;

// One solver and a table of variables by name, so that constraints built in separate places under
// the same name speak of the same variable.
class SolverTest : public ZelvorTest {
 protected:
  // The reference stays good while further names are added, because std::map does not move its
  // elements; it ends with vars_.clear().
  Variable& var(const std::string& name) {
    auto it = vars_.find(name);
    if (it == vars_.end()) it = vars_.emplace(name, Variable(name)).first;
    return it->second;
  }
  std::map<std::string, Variable> vars_;
  Solver solver_;
};

struct SystemCase {
  const char* name;
  // Adds the constraints through the helper; every one must be accepted.
  std::function<std::vector<Constraint>(const std::function<Variable&(const char*)>&)> build;
  // Only the names listed here are compared. A name that no constraint uses would be made on the
  // spot by var and read as 0.
  std::map<std::string, double> expected;
};

TEST_F(SolverTest, SolvesSmallSystemsWithKnownSolutions) {
  const double weak = strength::weak, medium = strength::medium, strong = strength::strong;
  std::vector<SystemCase> cases = {
      {"single equality", [](auto v) { return std::vector<Constraint>{{v("x"), R::Equal, 10}}; }, {{"x", 10}}},
      {"chained equalities",
       [](auto v) {
         // y = 10 + 5 = 15, then z = 2 * 15 - 1 = 29: each equation leans on the one before it.
         return std::vector<Constraint>{{v("x"), R::Equal, 10}, {v("y"), R::Equal, v("x") + 5},
                                        {v("z"), R::Equal, 2 * v("y") - 1}};
       },
       {{"x", 10}, {"y", 15}, {"z", 29}}},
      {"two unknowns, two equations",
       [](auto v) {
         // The sum of the two equations gives 2x = 14, so x = 7 and y = 10 - 7 = 3.
         return std::vector<Constraint>{{v("x") + v("y"), R::Equal, 10}, {v("x") - v("y"), R::Equal, 4}};
       },
       {{"x", 7}, {"y", 3}}},
      {"weak preference held back by a required bound",
       [weak](auto v) {
         // The goal of 50 may be missed at a cost, the bound of 100 may not, so x stops at the
         // allowed value nearest to the goal.
         return std::vector<Constraint>{{v("x"), R::GreaterOrEqual, 100}, {v("x"), R::Equal, 50, weak}};
       },
       {{"x", 100}}},
      {"weak preference inside the bounds",
       [weak](auto v) {
         return std::vector<Constraint>{{v("x"), R::GreaterOrEqual, 10}, {v("x"), R::LessOrEqual, 90},
                                        {v("x"), R::Equal, 42, weak}};
       },
       {{"x", 42}}},
      {"stronger preference wins",
       [weak, strong](auto v) {
         // Both goals are one apart, so the choice is between a weak error of 1 at x = 2 and a
         // strong error of 1 at x = 1; the weak one costs less.
         return std::vector<Constraint>{{v("x"), R::Equal, 1, weak}, {v("x"), R::Equal, 2, strong}};
       },
       {{"x", 2}}},
      {"high inequality beats medium inequality",
       [medium, strong](auto v) {
         // Between 100 and 200 each step up saves one unit of medium error and costs one of strong
         // error, so w stays at 100 and the medium bound is missed by 100.
         return std::vector<Constraint>{{v("w"), R::LessOrEqual, 100, strong},
                                        {v("w"), R::GreaterOrEqual, 200, medium}};
       },
       {{"w", 100}}},
      {"neighbouring priorities keep their order",
       [](auto v) {
         // The weights are about 177.8 and 181.6. Settling at 60 costs 30 * 177.8 = 5334, settling
         // at 30 costs 30 * 181.6 = 5448, so even this small gap must decide the result.
         return std::vector<Constraint>{{v("w"), R::Equal, 30, strength::fromPriority(250)},
                                        {v("w"), R::Equal, 60, strength::fromPriority(251)}};
       },
       {{"w", 60}}},
      {"midpoint between edges",
       [](auto v) {
         return std::vector<Constraint>{{v("left"), R::Equal, 20}, {v("right"), R::Equal, 120},
                                        {v("mid"), R::Equal, 0.5 * (v("left") + v("right"))}};
       },
       {{"left", 20}, {"right", 120}, {"mid", 70}}},
      {"two widths share a row, one hugging harder",
       [](auto v) {
         // a + b fills 300; a wants 100 (priority 251), b wants 50 (priority 250): b gives way.
         return std::vector<Constraint>{{v("a") + v("b"), R::Equal, 300},
                                        {v("a"), R::LessOrEqual, 100, strength::fromPriority(251)},
                                        {v("b"), R::LessOrEqual, 50, strength::fromPriority(250)},
                                        {v("a"), R::GreaterOrEqual, 0}, {v("b"), R::GreaterOrEqual, 0}};
       },
       {{"a", 100}, {"b", 200}}},
      {"redundant required equalities",
       [](auto v) {
         // The last two equations say nothing new once x and y are fixed at 10. They must still be
         // accepted, neither refused as contradictions nor taken for duplicates.
         return std::vector<Constraint>{{v("x"), R::Equal, 10}, {v("y"), R::Equal, v("x")},
                                        {v("y"), R::Equal, 10}, {2 * v("x"), R::Equal, 20}};
       },
       {{"x", 10}, {"y", 10}}},
      {"inequalities only, pushed by a weak goal",
       [weak](auto v) {
         // y can be 50 at most, which limits x to 40. The unreachable goal of 1000 pushes x to
         // that limit, and that in turn forces y to exactly 50.
         return std::vector<Constraint>{{v("x"), R::LessOrEqual, v("y") - 10}, {v("y"), R::LessOrEqual, 50},
                                        {v("x"), R::Equal, 1000, weak}};
       },
       {{"x", 40}, {"y", 50}}},
  };
  for (const SystemCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Names such as "x" return in many cases. New Variable objects have a new identity and start
    // at 0, so a value left by the case before cannot pass for this one's result.
    vars_.clear();
    solver_.reset();
    // The return type has to be spelled out: without it the lambda would return a copy, which
    // cannot serve as the Variable& that build expects.
    auto v = [this](const char* name) -> Variable& { return var(name); };
    // A refused constraint ends the whole test here, because the expected values mean nothing for
    // a system that is only partly in place.
    for (const Constraint& k : c.build(v)) ASSERT_EQ(solver_.addConstraint(k), SolverStatus::Ok) << k.description();
    solver_.updateVariables();
    for (const auto& [name, value] : c.expected) EXPECT_NEAR(var(name).value(), value, 1e-6) << name;
  }
}

TEST_F(SolverTest, RemovingAConstraintReleasesItsEffect) {
  // With the floor in place x is 100 and y is 200, and the goal is missed by 50. Once the floor
  // goes, the goal takes over and gives 50 and 100, so the link must follow x without being added
  // again.
  Constraint floor(var("x"), R::GreaterOrEqual, 100);
  Constraint goal(var("x"), R::Equal, 50, strength::weak);
  Constraint link(var("y"), R::Equal, var("x") * 2);
  ASSERT_EQ(solver_.addConstraint(floor), SolverStatus::Ok);
  ASSERT_EQ(solver_.addConstraint(goal), SolverStatus::Ok);
  ASSERT_EQ(solver_.addConstraint(link), SolverStatus::Ok);
  solver_.updateVariables();
  EXPECT_NEAR(var("x").value(), 100, 1e-9);
  EXPECT_NEAR(var("y").value(), 200, 1e-9);

  ASSERT_EQ(solver_.removeConstraint(floor), SolverStatus::Ok);
  solver_.updateVariables();
  EXPECT_NEAR(var("x").value(), 50, 1e-9);
  EXPECT_NEAR(var("y").value(), 100, 1e-9);
  EXPECT_FALSE(solver_.hasConstraint(floor));
  EXPECT_TRUE(solver_.hasConstraint(goal));

  // The non-required goal can go too; the link then holds at any x.
  ASSERT_EQ(solver_.removeConstraint(goal), SolverStatus::Ok);
  solver_.updateVariables();
  EXPECT_NEAR(var("y").value(), 2 * var("x").value(), 1e-9);

  // The goal has already gone and the link is still in, so these calls must report their own
  // statuses instead of Ok.
  EXPECT_EQ(solver_.removeConstraint(goal), SolverStatus::UnknownConstraint);
  EXPECT_EQ(solver_.addConstraint(link), SolverStatus::DuplicateConstraint);
}

// Removing a required equality that another one made redundant must leave the other one holding.
TEST_F(SolverTest, RemovingAnEqualityKeepsTheRedundantEqualityThatReliedOnIt) {
  // The pins give a = 12 and b = -7, and the tie agrees with them: 3 * 12 - 2 * (-7) = 50.
  Variable& a = var("a");
  Variable& b = var("b");
  Constraint bound(b, R::LessOrEqual, 43);
  Constraint pinA(3 * a, R::Equal, 36);
  Constraint pinB(-b, R::Equal, 7);
  Constraint tie(3 * a - 2 * b, R::Equal, 50);  // implied by the two pins
  for (const Constraint& c : {bound, pinA, pinB, tie}) ASSERT_EQ(solver_.addConstraint(c), SolverStatus::Ok);
  // With pinB gone, pinA and the tie still determine b: 2b = 36 - 50, so b stays at -7.
  ASSERT_EQ(solver_.removeConstraint(pinB), SolverStatus::Ok);
  solver_.updateVariables();
  EXPECT_NEAR(a.value(), 12, 1e-9);
  EXPECT_NEAR(b.value(), -7, 1e-9);
  // Without the tie only the bound of 43 limits b. That the weak goal now moves it to 40 shows
  // that nothing of pinB or the tie is left behind.
  ASSERT_EQ(solver_.removeConstraint(tie), SolverStatus::Ok);
  ASSERT_EQ(solver_.addConstraint({b, R::Equal, 40, strength::weak}), SolverStatus::Ok);
  solver_.updateVariables();
  EXPECT_NEAR(b.value(), 40, 1e-9);
}

TEST_F(SolverTest, EditVariableFollowsSuggestionsWithinRequiredBounds) {
  Variable& x = var("x");
  Variable& y = var("y");
  ASSERT_EQ(solver_.addConstraint({x, R::LessOrEqual, 100}), SolverStatus::Ok);
  ASSERT_EQ(solver_.addConstraint({x, R::GreaterOrEqual, 0}), SolverStatus::Ok);
  ASSERT_EQ(solver_.addConstraint({y, R::Equal, x + 10}), SolverStatus::Ok);
  // The suggestions count as strong, not required, so the bounds on x win whenever the two
  // disagree.
  ASSERT_EQ(solver_.addEditVariable(x, strength::strong), SolverStatus::Ok);
  EXPECT_TRUE(solver_.hasEditVariable(x));

  struct Step {
    double suggested, x, y;
  };
  // The suggestions run on one solver without a reset: inside the range, above it (150 gives 100),
  // below it (-3 gives 0) and inside again. Each solution is thus reached from the one before, and
  // y stays 10 above x throughout.
  for (Step s : {Step{50, 50, 60}, Step{150, 100, 110}, Step{-3, 0, 10}, Step{75.5, 75.5, 85.5}}) {
    SCOPED_TRACE(s.suggested);
    ASSERT_EQ(solver_.suggestValue(x, s.suggested), SolverStatus::Ok);
    solver_.updateVariables();
    EXPECT_NEAR(x.value(), s.x, 1e-9);
    EXPECT_NEAR(y.value(), s.y, 1e-9);
  }

  EXPECT_EQ(solver_.addEditVariable(x, strength::strong), SolverStatus::DuplicateEditVariable);
  // The refused call must not register y either, which the suggestion for y on the next line
  // confirms.
  EXPECT_EQ(solver_.addEditVariable(y, strength::required), SolverStatus::BadRequiredStrength);
  EXPECT_EQ(solver_.suggestValue(y, 1), SolverStatus::UnknownEditVariable);
  ASSERT_EQ(solver_.removeEditVariable(x), SolverStatus::Ok);
  EXPECT_EQ(solver_.removeEditVariable(x), SolverStatus::UnknownEditVariable);
  EXPECT_EQ(solver_.suggestValue(x, 1), SolverStatus::UnknownEditVariable);
}

TEST_F(SolverTest, ConflictingRequiredConstraintIsRefusedAndTheSolverStaysIntact) {
  Variable& x = var("x");
  Variable& y = var("y");
  // The sum and the two lower bounds keep x and y each within 0 to 100; the weak goal then picks x
  // = 30 and y = 70.
  ASSERT_EQ(solver_.addConstraint({x + y, R::Equal, 100}), SolverStatus::Ok);
  ASSERT_EQ(solver_.addConstraint({x, R::GreaterOrEqual, 0}), SolverStatus::Ok);
  ASSERT_EQ(solver_.addConstraint({y, R::GreaterOrEqual, 0}), SolverStatus::Ok);
  ASSERT_EQ(solver_.addConstraint({x, R::Equal, 30, strength::weak}), SolverStatus::Ok);

  struct Conflict {
    const char* name;
    Constraint constraint;
  };
  // Every entry contradicts the required system: x = 150 would need y = -50, x >= 120 would need y
  // <= -20, and the constant case, 1 = 2, has no variable at all.
  std::vector<Conflict> conflicts = {
      {"equality outside the range", {x, R::Equal, 150}},
      {"inequality beyond the sum", {x, R::GreaterOrEqual, 120}},
      {"sum contradicted", {x + y, R::Equal, 90}},
      {"constant contradiction", {Expression(1), R::Equal, Expression(2)}},
      {"upper bound below lower bound", {y, R::LessOrEqual, -1}},
  };
  // The refusals run one after another on the same solver, so anything a refused constraint left
  // behind would show in the values or in a later refusal.
  for (const Conflict& c : conflicts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(solver_.addConstraint(c.constraint), SolverStatus::UnsatisfiableConstraint);
    EXPECT_FALSE(solver_.hasConstraint(c.constraint));
    solver_.updateVariables();
    EXPECT_NEAR(x.value(), 30, 1e-9);
    EXPECT_NEAR(y.value(), 70, 1e-9);
  }

  // The solver keeps working after the refusals: a satisfiable addition and a removal behave normally.
  Constraint pin(y, R::Equal, 40);
  // y = 40 forces x to 60 against its weak goal of 30. The return to 30 after the removal shows
  // that the goal was outweighed, not lost.
  ASSERT_EQ(solver_.addConstraint(pin), SolverStatus::Ok);
  solver_.updateVariables();
  EXPECT_NEAR(x.value(), 60, 1e-9);
  ASSERT_EQ(solver_.removeConstraint(pin), SolverStatus::Ok);
  solver_.updateVariables();
  EXPECT_NEAR(x.value(), 30, 1e-9);
}

// Random systems that a hidden point satisfies: every required constraint must hold after each addition and
// removal, and contradictions of the hidden point's box must be refused without disturbing the rest.
TEST_F(SolverTest, RandomFeasibleSystemsStayConsistentThroughAddsRemovalsAndRefusals) {
  // The fixed seed repeats the same sequence of raw numbers on every run, so a failing round can
  // be run again.
  std::mt19937 random(20240601);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    solver_.reset();
    const int n = 6;
    std::vector<Variable> v;
    std::vector<double> hidden;
    std::uniform_real_distribution<double> value(-100, 100);
    std::uniform_int_distribution<int> pick(0, n - 1), coef(-3, 3), kind(0, 2);
    for (int i = 0; i < n; ++i) {
      v.emplace_back("v" + std::to_string(i));
      // Whole numbers keep the sums below exact in a double, so an equality built from them holds
      // at the hidden point without rounding error.
      hidden.push_back(std::round(value(random)));
    }
    std::vector<Constraint> added;
    // Takes the list by reference, so it follows the removals further down. Weak goals are skipped
    // because they may be missed; a required constraint's expression is compared with 0, its right
    // side having been moved to the left.
    auto check = [&](const std::string& stage) {
      SCOPED_TRACE(stage);
      solver_.updateVariables();
      for (const Constraint& c : added) {
        if (!c.isRequired()) continue;
        double e = c.expression().value();
        switch (c.relation()) {
          case R::Equal: EXPECT_NEAR(e, 0, 1e-6) << c.description(); break;
          case R::LessOrEqual: EXPECT_LE(e, 1e-6) << c.description(); break;
          case R::GreaterOrEqual: EXPECT_GE(e, -1e-6) << c.description(); break;
        }
      }
    };
    // Box every variable around the hidden point so that the system is bounded.
    for (int i = 0; i < n; ++i) {
      added.emplace_back(v[i], R::GreaterOrEqual, hidden[i] - 50);
      added.emplace_back(v[i], R::LessOrEqual, hidden[i] + 50);
    }
    for (int k = 0; k < 12; ++k) {
      int a = pick(random), b = pick(random);
      // a and b may be the same variable and either coefficient may be 0, so some of these
      // constraints are trivial, such as 0 <= 5, and must be accepted as well.
      Expression e = coef(random) * Expression(v[a]) + coef(random) * Expression(v[b]);
      // The expression's value at the hidden point.
      double h = e.constant();
      for (const Term& t : e.terms()) {
        for (int i = 0; i < n; ++i)
          if (t.variable == v[i]) h += t.coefficient * hidden[i];
      }
      // Each kind holds at the hidden point, so any refusal is a solver error. With 2*v0 - 3*v1
      // and hidden values 10 and 4, h is 8, and the choices are = 8, <= 13 or >= 3.
      switch (kind(random)) {
        case 0: added.emplace_back(e, R::Equal, h); break;
        case 1: added.emplace_back(e, R::LessOrEqual, h + 5); break;
        default: added.emplace_back(e, R::GreaterOrEqual, h - 5); break;
      }
    }
    // These goals give the solver something to minimise. They ignore the hidden point and may lie
    // outside a variable's box, which is why they must not be required.
    for (int i = 0; i < n; ++i) added.emplace_back(v[i], R::Equal, value(random), strength::weak);
    for (const Constraint& c : added) ASSERT_EQ(solver_.addConstraint(c), SolverStatus::Ok) << c.description();
    check("after the additions");

    for (int i = 0; i < n; ++i) {
      // The box ends at hidden + 50, so a lower bound of hidden + 51 misses it by 1 whatever the
      // other constraints say.
      Constraint outside(v[i], R::GreaterOrEqual, hidden[i] + 51);
      EXPECT_EQ(solver_.addConstraint(outside), SolverStatus::UnsatisfiableConstraint);
    }
    check("after the refusals");

    // A round adds 12 bounds, 12 random constraints and 6 goals, 30 in all, and removes 26 of them
    // in random order. The list shrinks along with the solver, so each check covers just what is
    // still in.
    std::shuffle(added.begin(), added.end(), random);
    while (added.size() > 4) {
      ASSERT_EQ(solver_.removeConstraint(added.back()), SolverStatus::Ok) << added.back().description();
      added.pop_back();
      check("after a removal");
    }
  }
}

TEST_F(SolverTest, FreeParametersAreReportedUntilSomethingFixesThem) {
  Variable& left = var("left");
  Variable& width = var("width");
  EXPECT_TRUE(solver_.isUnconstrained(left));  // unknown to the solver
  ASSERT_EQ(solver_.addConstraint({left + width, R::Equal, 100}), SolverStatus::Ok);
  // One of the two is the parameter the other is expressed in.
  EXPECT_NE(solver_.isUnconstrained(left), solver_.isUnconstrained(width));
  // One equation over two unknowns leaves one of them free, and which one is the solver's choice.
  // The test therefore asks and fixes that one.
  Variable& free = solver_.isUnconstrained(left) ? left : width;
  // The strength is far below weak, yet nothing competes with it, so it is enough to settle both
  // variables.
  ASSERT_EQ(solver_.addConstraint({free, R::Equal, 30, 1e-3}), SolverStatus::Ok);
  EXPECT_FALSE(solver_.isUnconstrained(left));
  EXPECT_FALSE(solver_.isUnconstrained(width));
  solver_.updateVariables();
  EXPECT_NEAR(left.value() + width.value(), 100, 1e-9);
  EXPECT_NEAR(free.value(), 30, 1e-9);
}

TEST_F(SolverTest, PrioritiesMapOntoOrderedStrengths) {
  EXPECT_EQ(strength::fromPriority(1000), strength::required);
  EXPECT_EQ(strength::fromPriority(1200), strength::required);
  // 999 gives 10^8.991, about 9.8e8, which stays well below the 1e12 of a required constraint.
  EXPECT_LT(strength::fromPriority(999), strength::required);
  EXPECT_LT(strength::weak, strength::medium);
  EXPECT_LT(strength::medium, strength::strong);
  EXPECT_LT(strength::fromPriority(250), strength::fromPriority(251));
  EXPECT_GT(strength::fromPriority(1), 0);
  // A high-priority constraint outweighs a hundred low-priority ones of the same size.
  EXPECT_GT(strength::fromPriority(750), 100 * strength::fromPriority(500));
}

TEST_F(SolverTest, DescriptionNamesTheVariables) {
  // Both sides are gathered on the left: height turns negative and loses its coefficient of 1, and
  // the constant comes last.
  Constraint c(2 * var("width") + 10, R::LessOrEqual, var("height"));
  EXPECT_EQ(c.description(), "2*width - height + 10 <= 0");
}

}  // namespace
}  // namespace ui::cassowary
