#pragma once
// An incremental solver of linear equalities and inequalities with strengths, after the Cassowary algorithm
// (Badros, Borning and Stuckey, 2001): a simplex tableau in which required constraints are hard and every other
// constraint contributes its weighted error to the objective. Constraints can be added and removed one at a
// time; edit variables take suggested values, re-solved with the dual simplex.
//
// Failures are returned, never thrown: a required constraint that contradicts the required ones already added
// is refused with UnsatisfiableConstraint and leaves the solver as it was. Every pivot loop is bounded, so a
// numerically degenerate system ends with InternalError instead of spinning.

#include "platform/ui/cassowary/Constraint.h"
#include "platform/ui/cassowary/Variable.h"

#include <memory>

namespace ui::cassowary {

enum class SolverStatus {
  Ok,
  DuplicateConstraint,
  UnsatisfiableConstraint,
  UnknownConstraint,
  DuplicateEditVariable,
  UnknownEditVariable,
  BadRequiredStrength,
  InternalError,
};

const char* toString(SolverStatus status);

class Solver {
 public:
  Solver();
  ~Solver();
  Solver(Solver&&) noexcept;
  Solver& operator=(Solver&&) noexcept;
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  [[nodiscard]] SolverStatus addConstraint(const Constraint& constraint);
  [[nodiscard]] SolverStatus removeConstraint(const Constraint& constraint);
  bool hasConstraint(const Constraint& constraint) const;

  // An edit variable takes values through suggestValue; its strength must be below required.
  [[nodiscard]] SolverStatus addEditVariable(const Variable& variable, double strength);
  [[nodiscard]] SolverStatus removeEditVariable(const Variable& variable);
  bool hasEditVariable(const Variable& variable) const;
  [[nodiscard]] SolverStatus suggestValue(const Variable& variable, double value);

  // True when the constraints leave the variable free: it is in none, or it is one of the parameters in which
  // the current solution expresses the others (its value is then 0 until something fixes it, for instance a
  // weak constraint added to keep it where it was).
  bool isUnconstrained(const Variable& variable) const;

  // Writes the current solution into every variable the solver knows.
  void updateVariables();
  // Forgets every constraint and edit variable.
  void reset();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui::cassowary
