/*
 * Turns a relation between two expressions into one merged expression compared with zero, and
 * renders it as text. The constructor subtracts the right side from the left, passes the
 * difference through reduce and freezes the result in a shared block whose address is the
 * constraint's identity. description reads that reduced form, so it shows the moved terms and not
 * the two sides the caller wrote.
 */
#include "platform/ui/cassowary/Constraint.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace ui::cassowary {

namespace {

// Merges the terms of each variable and drops those that cancel, keeping the order of first appearance so that
// the solver sees the same system for the same input.
Expression reduce(const Expression& e) {
  std::vector<Term> terms;
  std::unordered_map<const void*, size_t> index;
  for (const Term& t : e.terms()) {
    auto [it, added] = index.emplace(t.variable.id(), terms.size());
    if (added)
      terms.push_back(t);
    else
      terms[it->second].coefficient += t.coefficient;
  }
  std::vector<Term> kept;
  // Only an exact zero is dropped: x - x leaves no term, while 2*x + y - x becomes x + y.
  for (Term& t : terms)
    if (t.coefficient != 0) kept.push_back(std::move(t));
  return Expression(std::move(kept), e.constant());
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

Constraint::Constraint(const Expression& lhs, Relation relation, const Expression& rhs, double strength) {
  auto data = std::make_shared<Data>();
  data->expression = reduce(lhs - rhs);
  data->relation = relation;
  data->strength = strength::clip(strength);
  data_ = std::move(data);
}

std::string Constraint::description() const {
  std::string out;
  for (const Term& t : data_->expression.terms()) {
    double c = t.coefficient;
    if (!out.empty()) out += c < 0 ? " - " : " + ";
    else if (c < 0) out += "-";
    if (std::fabs(c) != 1) out += number(std::fabs(c)) + "*";
    out += t.variable.name().empty() ? "?" : t.variable.name();
  }
  double k = data_->expression.constant();
  // With no terms left the constant stands alone: 5 >= 3 prints as 2 >= 0.
  if (out.empty())
    out = number(k);
  else if (k != 0)
    out += (k < 0 ? " - " : " + ") + number(std::fabs(k));
  switch (data_->relation) {
    case Relation::LessOrEqual: out += " <= 0"; break;
    case Relation::Equal: out += " == 0"; break;
    case Relation::GreaterOrEqual: out += " >= 0"; break;
  }
  return out;
}

}  // namespace ui::cassowary
