#pragma once
// A linear constraint "expression relation 0" with a strength. Copies share one constraint: the solver knows a
// constraint by that identity, so the caller keeps the value to remove it later.

#include "platform/ui/cassowary/Expression.h"
#include "platform/ui/cassowary/Strength.h"

#include <memory>
#include <string>

namespace ui::cassowary {

enum class Relation { LessOrEqual, Equal, GreaterOrEqual };

class Constraint {
 public:
  // lhs relation rhs, kept as (lhs - rhs) relation 0 with the terms of each variable merged.
  Constraint(const Expression& lhs, Relation relation, const Expression& rhs,
             double strength = strength::required);

  const Expression& expression() const { return data_->expression; }
  Relation relation() const { return data_->relation; }
  double strength() const { return data_->strength; }
  bool isRequired() const { return data_->strength >= strength::required; }

  const void* id() const { return data_.get(); }
  friend bool operator==(const Constraint& a, const Constraint& b) { return a.data_ == b.data_; }

  // "2*x - y + 10 >= 0", with the variables' names; for console reports.
  std::string description() const;

 private:
  struct Data {
    Expression expression;
    Relation relation = Relation::Equal;
    double strength = strength::required;
  };
  std::shared_ptr<const Data> data_;
};

}  // namespace ui::cassowary
