#pragma once
// A linear expression: a sum of coefficient × variable terms plus a constant.

#include "platform/ui/cassowary/Variable.h"

#include <vector>

namespace ui::cassowary {

struct Term {
  Variable variable;
  double coefficient = 1;
};

class Expression {
 public:
  Expression() = default;
  // Implicit on purpose, so that constraints read as arithmetic: x + 10, 2 * w, 0.5 * (left + right).
  Expression(double constant) : constant_(constant) {}
  Expression(const Variable& variable, double coefficient = 1) : terms_{{variable, coefficient}} {}
  Expression(std::vector<Term> terms, double constant) : terms_(std::move(terms)), constant_(constant) {}

  const std::vector<Term>& terms() const { return terms_; }
  double constant() const { return constant_; }
  // The value with the variables' current values.
  double value() const {
    double v = constant_;
    for (const Term& t : terms_) v += t.coefficient * t.variable.value();
    return v;
  }

  Expression& operator+=(const Expression& other) {
    terms_.insert(terms_.end(), other.terms_.begin(), other.terms_.end());
    constant_ += other.constant_;
    return *this;
  }
  Expression& operator-=(const Expression& other) {
    Expression negated = other;
    return *this += negated *= -1.0;
  }
  Expression& operator*=(double factor) {
    for (Term& t : terms_) t.coefficient *= factor;
    constant_ *= factor;
    return *this;
  }

 private:
  std::vector<Term> terms_;
  double constant_ = 0;
};

// Free functions rather than hidden friends, so that they also apply to plain variables (x + 10, 2 * w).
inline Expression operator+(Expression a, const Expression& b) { return a += b; }
inline Expression operator-(Expression a, const Expression& b) { return a -= b; }
inline Expression operator-(Expression a) { return a *= -1.0; }
inline Expression operator*(Expression a, double factor) { return a *= factor; }
inline Expression operator*(double factor, Expression a) { return a *= factor; }
inline Expression operator/(Expression a, double divisor) { return a *= 1.0 / divisor; }

}  // namespace ui::cassowary
