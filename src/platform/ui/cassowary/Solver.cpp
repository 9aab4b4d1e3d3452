/*
 * Keeps a simplex tableau in which basic symbols are written in terms of parametric ones, and
 * repairs it after each change instead of solving afresh. Adding a constraint turns it into a row
 * over the current parameters, makes one symbol basic, substitutes it everywhere and runs the
 * primal simplex; removing one takes its weights out of the objective, drops its marker and
 * optimises again. A suggested value only shifts row constants, after which the dual simplex
 * restores feasibility. Parametric symbols count as zero, so a basic variable's value is its row's
 * constant; callers see new values after updateVariables.
 */
#include "platform/ui/cassowary/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

namespace ui::cassowary {

const char* toString(SolverStatus status) {
  switch (status) {
    case SolverStatus::Ok: return "ok";
    case SolverStatus::DuplicateConstraint: return "duplicate constraint";
    case SolverStatus::UnsatisfiableConstraint: return "unsatisfiable constraint";
    case SolverStatus::UnknownConstraint: return "unknown constraint";
    case SolverStatus::DuplicateEditVariable: return "duplicate edit variable";
    case SolverStatus::UnknownEditVariable: return "unknown edit variable";
    case SolverStatus::BadRequiredStrength: return "an edit variable cannot be required";
    case SolverStatus::InternalError: return "internal solver error";
  }
  // Reached only when status holds a value outside the enumerators.
  return "?";
}

namespace {

// Anything smaller counts as rounding residue: a row constant of -1e-9, for example, is still
// feasible to dualOptimize.
constexpr double kEpsilon = 1e-8;

bool nearZero(double v) { return std::fabs(v) < kEpsilon; }

// A column of the tableau. External symbols stand for the caller's variables and are unrestricted; slack,
// error and dummy symbols are restricted to be >= 0 (dummies are always 0 and never enter the basis).
struct Symbol {
  enum class Type : uint8_t { Invalid, External, Slack, Error, Dummy };
  // Id 0 marks a default-made symbol; Impl numbers from 1, so an unset symbol never matches one in
  // the tableau.
  uint64_t id = 0;
  Type type = Type::Invalid;

  bool valid() const { return type != Type::Invalid; }
  bool isRestricted() const { return type != Type::External; }
  bool isPivotable() const { return type == Type::Slack || type == Type::Error; }
  // Ordering by id (creation order) makes every scan deterministic and gives Bland's rule its index order.
  friend bool operator<(const Symbol& a, const Symbol& b) { return a.id < b.id; }
  friend bool operator==(const Symbol& a, const Symbol& b) { return a.id == b.id; }
};

// basic symbol = constant + sum(coefficient × parametric symbol). Rows hold a handful of cells, so a vector
// sorted by symbol beats a tree: the scans keep the symbol order that Bland's rule relies on.
struct Row {
  using Cell = std::pair<Symbol, double>;
  double constant = 0;
  std::vector<Cell> cells;

  std::vector<Cell>::iterator lower(const Symbol& s) {
    return std::lower_bound(cells.begin(), cells.end(), s,
                            [](const Cell& cell, const Symbol& key) { return cell.first < key; });
  }
  std::vector<Cell>::const_iterator lower(const Symbol& s) const {
    return std::lower_bound(cells.begin(), cells.end(), s,
                            [](const Cell& cell, const Symbol& key) { return cell.first < key; });
  }

  double add(double value) { return constant += value; }
  // Adds to an existing cell or creates one at its sorted place. Results near zero are not stored,
  // which keeps rounding residue of cancelled terms from being picked as a pivot later.
  void insert(const Symbol& s, double coefficient) {
    auto it = lower(s);
    if (it != cells.end() && it->first == s) {
      it->second += coefficient;
      if (nearZero(it->second)) cells.erase(it);
    } else if (!nearZero(coefficient)) {
      cells.insert(it, Cell{s, coefficient});
    }
  }
  void insert(const Row& other, double coefficient) {
    constant += other.constant * coefficient;
    for (const auto& [s, c] : other.cells) insert(s, c * coefficient);
  }
  void remove(const Symbol& s) {
    auto it = lower(s);
    if (it != cells.end() && it->first == s) cells.erase(it);
  }
  void reverseSign() {
    constant = -constant;
    for (auto& cell : cells) cell.second = -cell.second;
  }
  // Turns "0 = this" into "s = ...": s must be in the row.
  void solveFor(const Symbol& s) {
    auto it = lower(s);
    // Moving s to the other side divides the rest by minus its coefficient: 0 = 6 + 2s - 4t gives
    // s = -3 + 2t.
    double factor = -1.0 / it->second;
    cells.erase(it);
    constant *= factor;
    for (auto& cell : cells) cell.second *= factor;
  }
  // Turns "lhs = this" into "rhs = ...".
  void solveFor(const Symbol& lhs, const Symbol& rhs) {
    insert(lhs, -1.0);
    solveFor(rhs);
  }
  double coefficientFor(const Symbol& s) const {
    auto it = lower(s);
    return it != cells.end() && it->first == s ? it->second : 0.0;
  }
  void substitute(const Symbol& s, const Row& row) {
    auto it = lower(s);
    if (it == cells.end() || !(it->first == s)) return;
    double c = it->second;
    // The cell goes first and its coefficient then scales the whole replacement row, whose
    // constant is added as well: with s = 3 + t, the row 1 + 2s becomes 7 + 2t.
    cells.erase(it);
    insert(row, c);
  }
};

// The symbols a constraint brought into the tableau, kept so that it can be found and taken out
// again. marker is set for every constraint; other stays invalid for a required one.
struct Tag {
  Symbol marker;
  Symbol other;
};

}  // namespace

struct Solver::Impl {
  struct ConstraintEntry {
    Constraint constraint;
    Tag tag;
  };
  struct EditInfo {
    Constraint constraint;
    Tag tag;
    // The last suggested value. suggestValue applies only the difference from it, so it must
    // change together with the row constants.
    double constant = 0;
  };
  struct VariableEntry {
    Variable variable;
    Symbol symbol;
  };

  std::unordered_map<const void*, ConstraintEntry> constraints;
  // Entries outlive the constraints that introduced them: removing a constraint does not erase its
  // variables, and updateVariables then writes 0 to those without a row.
  std::unordered_map<const void*, VariableEntry> variables;
  std::unordered_map<const void*, EditInfo> edits;
  // Keyed by basic symbol. A key must not occur in the cells of a row or in the objective, which
  // is why each new basic symbol is substituted everywhere before its row is stored.
  std::map<Symbol, Row> rows;
  // Restricted basic symbols whose constants fell below zero. Entries can go stale as later pivots
  // repair or remove their rows, so dualOptimize checks each one again.
  std::vector<Symbol> infeasible;
  Row objective;
  // A second objective that exists only while addWithArtificialVariable minimises; substitute
  // keeps it in step with the rows.
  std::unique_ptr<Row> artificial;
  uint64_t nextId = 1;

  Symbol newSymbol(Symbol::Type type) { return Symbol{nextId++, type}; }

  Symbol symbolFor(const Variable& v) {
    auto it = variables.find(v.id());
    if (it != variables.end()) return it->second.symbol;
    Symbol s = newSymbol(Symbol::Type::External);
    variables.emplace(v.id(), VariableEntry{v, s});
    return s;
  }

  // A bound on the pivots of one optimisation: far above what a well-posed system needs, so that only a
  // degenerate cycle reaches it.
  size_t pivotLimit() const { return 10000 + 100 * rows.size(); }

  // The row of the constraint with its basic variables substituted, plus slack and error symbols.
  Row createRow(const Constraint& constraint, Tag& tag) {
    const Expression& expr = constraint.expression();
    Row row;
    row.constant = expr.constant();
    for (const Term& term : expr.terms()) {
      if (nearZero(term.coefficient)) continue;
      Symbol s = symbolFor(term.variable);
      // A variable that is already basic is replaced by its row, so the new row mentions
      // parametric symbols only.
      auto it = rows.find(s);
      if (it != rows.end())
        row.insert(it->second, term.coefficient);
      else
        row.insert(s, term.coefficient);
    }
    double weight = constraint.strength();
    bool required = constraint.isRequired();
    switch (constraint.relation()) {
      case Relation::LessOrEqual:
      case Relation::GreaterOrEqual: {
        // For x <= 10 the row is 0 = x - 10 + slack - error: at x = 13 the slack is 0 and the
        // error 3, costing 3 times the weight. For >= both signs flip.
        double coefficient = constraint.relation() == Relation::LessOrEqual ? 1.0 : -1.0;
        Symbol slack = newSymbol(Symbol::Type::Slack);
        tag.marker = slack;
        row.insert(slack, coefficient);
        if (!required) {
          Symbol error = newSymbol(Symbol::Type::Error);
          tag.other = error;
          row.insert(error, -coefficient);
          objective.insert(error, weight);
        }
        break;
      }
      case Relation::Equal: {
        if (!required) {
          // Two errors are needed because each is >= 0: plus measures how far the expression lies
          // above zero, minus how far below. Both carry the weight, so a miss costs the same
          // either way.
          Symbol plus = newSymbol(Symbol::Type::Error);
          Symbol minus = newSymbol(Symbol::Type::Error);
          tag.marker = plus;
          tag.other = minus;
          row.insert(plus, -1.0);
          row.insert(minus, 1.0);
          objective.insert(plus, weight);
          objective.insert(minus, weight);
        } else {
          Symbol dummy = newSymbol(Symbol::Type::Dummy);
          tag.marker = dummy;
          row.insert(dummy, 1.0);
        }
        break;
      }
    }
    // The row stands for 0 = row, so negating it changes nothing. A constant >= 0 is what lets
    // chooseSubject and the artificial variable start from a feasible value.
    if (row.constant < 0) row.reverseSign();
    return row;
  }

  // Picks a symbol that can become basic at once. An External may take either sign; a slack or
  // error needs a negative coefficient, so that solving leaves the constant >= 0: 0 = 2 - s gives
  // s = 2. In a constraint below required, marker and other have opposite signs, so one of them
  // always qualifies.
  static Symbol chooseSubject(const Row& row, const Tag& tag) {
    for (const auto& [s, c] : row.cells)
      if (s.type == Symbol::Type::External) return s;
    if (tag.marker.isPivotable() && row.coefficientFor(tag.marker) < 0) return tag.marker;
    if (tag.other.isPivotable() && row.coefficientFor(tag.other) < 0) return tag.other;
    return {};
  }

  static bool allDummies(const Row& row) {
    for (const auto& [s, c] : row.cells)
      if (s.type != Symbol::Type::Dummy) return false;
    return true;
  }

  void substitute(const Symbol& symbol, const Row& row) {
    for (auto& [s, r] : rows) {
      r.substitute(symbol, row);
      if (s.isRestricted() && r.constant < 0) infeasible.push_back(s);
    }
    objective.substitute(symbol, row);
    if (artificial) artificial->substitute(symbol, row);
  }

  void pivot(std::map<Symbol, Row>::iterator leavingRow, const Symbol& entering) {
    Symbol leaving = leavingRow->first;
    Row row = std::move(leavingRow->second);
    rows.erase(leavingRow);
    // The row has already left the map, so substitute cannot apply it to itself; entering must
    // have a cell in it, since solveFor does not check.
    row.solveFor(leaving, entering);
    substitute(entering, row);
    rows[entering] = std::move(row);
  }

  // Primal simplex on the objective, with Bland's rule (lowest entering symbol, lowest leaving row on ties),
  // which cannot cycle.
  SolverStatus optimize(const Row& target) {
    size_t limit = pivotLimit();
    for (size_t i = 0; i < limit; ++i) {
      Symbol entering;
      // target refers to the objective or the artificial row, which pivot rewrites, so each turn
      // sees the updated costs. A negative coefficient means that raising the symbol lowers the
      // total.
      for (const auto& [s, c] : target.cells) {
        if (s.type != Symbol::Type::Dummy && c < 0) {
          entering = s;
          break;
        }
      }
      if (!entering.valid()) return SolverStatus::Ok;
      auto leaving = rows.end();
      double best = std::numeric_limits<double>::max();
      for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (!it->first.isRestricted()) continue;
        double c = it->second.coefficientFor(entering);
        if (c >= 0) continue;
        // How far entering can grow before this row reaches zero; the tightest row leaves. With s1
        // = 6 - 2e and s2 = 5 - e the ratios are 3 and 5, so s1 leaves. Rows where c >= 0 never
        // limit it, and unrestricted rows may go negative.
        double ratio = -it->second.constant / c;
        if (ratio < best) {
          best = ratio;
          leaving = it;
        }
      }
      if (leaving == rows.end()) return SolverStatus::InternalError;  // unbounded objective
      pivot(leaving, entering);
    }
    return SolverStatus::InternalError;
  }

  // Dual simplex: brings the rows made infeasible by an edit back to feasibility while staying optimal.
  SolverStatus dualOptimize() {
    size_t limit = pivotLimit();
    for (size_t i = 0; !infeasible.empty(); ++i) {
      if (i >= limit) {
        infeasible.clear();
        return SolverStatus::InternalError;
      }
      Symbol leaving = infeasible.back();
      infeasible.pop_back();
      auto it = rows.find(leaving);
      if (it == rows.end() || nearZero(it->second.constant) || it->second.constant >= 0) continue;
      Symbol entering;
      double best = std::numeric_limits<double>::max();
      for (const auto& [s, c] : it->second.cells) {
        if (c > 0 && s.type != Symbol::Type::Dummy) {
          // The smallest ratio keeps every objective coefficient non-negative. For a row -4 + 2a +
          // b with costs 6 and 1 the ratios are 3 and 1: b enters and the cost of a becomes 4.
          // Choosing a would turn the cost of b into -2.
          double ratio = objective.coefficientFor(s) / c;
          if (ratio < best) {
            best = ratio;
            entering = s;
          }
        }
      }
      if (!entering.valid()) {
        infeasible.clear();
        return SolverStatus::InternalError;
      }
      pivot(it, entering);
    }
    return SolverStatus::Ok;
  }

  // For a required constraint with no obvious subject: minimise an artificial variable equal to the row; the
  // constraint can hold exactly when that minimum is zero. The tableau is restored when it cannot.
  SolverStatus addWithArtificialVariable(const Row& row) {
    // The pivots below rewrite both the rows and the objective, so copies are the way back when
    // the constraint is refused.
    std::map<Symbol, Row> savedRows = rows;
    Row savedObjective = objective;
    auto restore = [&](SolverStatus status) {
      rows = std::move(savedRows);
      objective = std::move(savedObjective);
      artificial.reset();
      infeasible.clear();
      return status;
    };

    // Made a Slack so that optimize treats it as restricted to >= 0 and may pivot it out of the
    // basis.
    Symbol art = newSymbol(Symbol::Type::Slack);
    rows[art] = row;
    artificial = std::make_unique<Row>(row);
    SolverStatus status = optimize(*artificial);
    bool success = nearZero(artificial->constant);
    artificial.reset();
    if (status != SolverStatus::Ok) return restore(status);

    // The artificial variable can still be basic, at zero, after a successful run. It is then
    // swapped for a slack or error, so that it becomes parametric and its column can be deleted
    // below.
    auto it = rows.find(art);
    if (it != rows.end()) {
      Row artRow = std::move(it->second);
      rows.erase(it);
      if (artRow.cells.empty())
        return success ? SolverStatus::Ok : restore(SolverStatus::UnsatisfiableConstraint);
      Symbol entering;
      for (const auto& [s, c] : artRow.cells) {
        if (s.isPivotable()) {
          entering = s;
          break;
        }
      }
      if (!entering.valid()) return restore(SolverStatus::UnsatisfiableConstraint);
      artRow.solveFor(art, entering);
      substitute(entering, artRow);
      rows[entering] = std::move(artRow);
    }
    for (auto& [s, r] : rows) r.remove(art);
    objective.remove(art);
    if (!success) return restore(SolverStatus::UnsatisfiableConstraint);
    return SolverStatus::Ok;
  }

  SolverStatus addConstraint(const Constraint& constraint) {
    if (constraints.count(constraint.id())) return SolverStatus::DuplicateConstraint;
    Tag tag;
    Row row = createRow(constraint, tag);
    Symbol subject = chooseSubject(row, tag);
    // Such a row has no freedom left. After a required x == 3, adding x == 4 leaves the constant 1
    // and is refused; a second x == 3 leaves 0 and is kept as redundant, with its dummy as the
    // basic symbol.
    if (!subject.valid() && allDummies(row)) {
      if (!nearZero(row.constant)) {
        // Only required constraints get here, and they put nothing into the objective.
        return SolverStatus::UnsatisfiableConstraint;
      }
      subject = tag.marker;
    }
    if (!subject.valid()) {
      SolverStatus status = addWithArtificialVariable(row);
      if (status != SolverStatus::Ok) return status;
    } else {
      row.solveFor(subject);
      substitute(subject, row);
      rows[subject] = std::move(row);
    }
    constraints.emplace(constraint.id(), ConstraintEntry{constraint, tag});
    return optimize(objective);
  }

  // Takes the weight of an error symbol back out of the objective. If the symbol is basic, the
  // objective holds it in expanded form, so its whole row is subtracted, constant included.
  void removeMarkerEffects(const Symbol& marker, double weight) {
    auto it = rows.find(marker);
    if (it != rows.end())
      objective.insert(it->second, -weight);
    else
      objective.insert(marker, -weight);
  }

  // The row to pivot out so that the marker of a removed constraint becomes basic. A row whose basic symbol is
  // a dummy comes first: it is a required equality made redundant by others, its constant is zero and it holds
  // only dummies, so pivoting on it changes no value and hands its role to the rows that stay. (Taking another
  // row would substitute slacks into it and give the dummy a non-zero value, silently breaking that equality.)
  // Then the most restrictive restricted row, any restricted row, and last an unrestricted one.
  std::map<Symbol, Row>::iterator markerLeavingRow(const Symbol& marker) {
    // r1 ranks rows that shrink as the marker grows, r2 those that grow with it. For s1 = 4 - 2m
    // and s2 = 9 - 3m the ratios are 2 and 3, so s1 is chosen.
    double r1 = std::numeric_limits<double>::max();
    double r2 = r1;
    auto first = rows.end(), second = rows.end(), third = rows.end();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
      double c = it->second.coefficientFor(marker);
      if (c == 0) continue;
      if (it->first.type == Symbol::Type::Dummy) return it;
      if (!it->first.isRestricted()) {
        third = it;
      } else if (c < 0) {
        double r = -it->second.constant / c;
        if (r < r1) {
          r1 = r;
          first = it;
        }
      } else {
        double r = it->second.constant / c;
        if (r < r2) {
          r2 = r;
          second = it;
        }
      }
    }
    if (first != rows.end()) return first;
    if (second != rows.end()) return second;
    return third;
  }

  SolverStatus removeConstraint(const Constraint& constraint) {
    auto found = constraints.find(constraint.id());
    if (found == constraints.end()) return SolverStatus::UnknownConstraint;
    // Copied because the erase below destroys the entry.
    Tag tag = found->second.tag;
    double weight = found->second.constraint.strength();
    constraints.erase(found);
    // The weights must go before the marker's row does, since a basic error's share of the
    // objective can only be worked out from that row.
    if (tag.marker.type == Symbol::Type::Error) removeMarkerEffects(tag.marker, weight);
    if (tag.other.type == Symbol::Type::Error) removeMarkerEffects(tag.other, weight);

    auto it = rows.find(tag.marker);
    if (it != rows.end()) {
      rows.erase(it);
    } else {
      auto leaving = markerLeavingRow(tag.marker);
      if (leaving == rows.end()) return SolverStatus::InternalError;
      // The marker occurs in other rows, so it is made basic first; after the substitution its own
      // row is the only place that holds it, and erasing that row drops the constraint.
      pivot(leaving, tag.marker);
      rows.erase(tag.marker);
    }
    return optimize(objective);
  }

  SolverStatus suggestValue(const Variable& variable, double value) {
    auto found = edits.find(variable.id());
    if (found == edits.end()) return SolverStatus::UnknownEditVariable;
    EditInfo& info = found->second;
    double delta = value - info.constant;
    info.constant = value;
    infeasible.clear();

    // The edit row reads variable = constant + plus - minus. If plus is basic, a target raised by
    // 20 lowers its constant by 20; if minus is basic, its constant rises by 20.
    auto marker = rows.find(info.tag.marker);
    if (marker != rows.end()) {
      if (marker->second.add(-delta) < 0) infeasible.push_back(marker->first);
      return dualOptimize();
    }
    auto other = rows.find(info.tag.other);
    if (other != rows.end()) {
      if (other->second.add(delta) < 0) infeasible.push_back(other->first);
      return dualOptimize();
    }
    // With both errors parametric, the shift reaches every row through its marker coefficient:
    // going from 100 to 120 turns a row 50 - plus into 30 - plus. The add precedes the restriction
    // test so that unrestricted rows move too.
    for (auto& [s, r] : rows) {
      double c = r.coefficientFor(info.tag.marker);
      if (c != 0 && r.add(delta * c) < 0 && s.isRestricted()) infeasible.push_back(s);
    }
    return dualOptimize();
  }
};

Solver::Solver() : impl_(std::make_unique<Impl>()) {}
Solver::~Solver() = default;
Solver::Solver(Solver&&) noexcept = default;
Solver& Solver::operator=(Solver&&) noexcept = default;

SolverStatus Solver::addConstraint(const Constraint& constraint) {
  impl_->infeasible.clear();
  return impl_->addConstraint(constraint);
}

SolverStatus Solver::removeConstraint(const Constraint& constraint) {
  impl_->infeasible.clear();
  return impl_->removeConstraint(constraint);
}

bool Solver::hasConstraint(const Constraint& constraint) const {
  return impl_->constraints.count(constraint.id()) != 0;
}

SolverStatus Solver::addEditVariable(const Variable& variable, double strength) {
  if (impl_->edits.count(variable.id())) return SolverStatus::DuplicateEditVariable;
  // Clipped before the test, so that the comparison sees the strength the constraint would store.
  strength = strength::clip(strength);
  if (strength >= strength::required) return SolverStatus::BadRequiredStrength;
  // The edit starts as variable == 0, which matches the 0.0 recorded in EditInfo; the first
  // suggestion is thus measured from zero.
  Constraint constraint(Expression(variable), Relation::Equal, Expression(0.0), strength);
  SolverStatus status = addConstraint(constraint);
  if (status != SolverStatus::Ok) return status;
  Tag tag = impl_->constraints.at(constraint.id()).tag;
  impl_->edits.emplace(variable.id(), Impl::EditInfo{constraint, tag, 0.0});
  return SolverStatus::Ok;
}

SolverStatus Solver::removeEditVariable(const Variable& variable) {
  auto found = impl_->edits.find(variable.id());
  if (found == impl_->edits.end()) return SolverStatus::UnknownEditVariable;
  // The copy shares the identity under which the constraint was added, and it must be taken before
  // the erase destroys the entry.
  Constraint constraint = found->second.constraint;
  impl_->edits.erase(found);
  return removeConstraint(constraint);
}

bool Solver::isUnconstrained(const Variable& variable) const {
  auto it = impl_->variables.find(variable.id());
  return it == impl_->variables.end() || impl_->rows.find(it->second.symbol) == impl_->rows.end();
}

bool Solver::hasEditVariable(const Variable& variable) const { return impl_->edits.count(variable.id()) != 0; }

SolverStatus Solver::suggestValue(const Variable& variable, double value) {
  return impl_->suggestValue(variable, value);
}

void Solver::updateVariables() {
  for (auto& [id, entry] : impl_->variables) {
    auto it = impl_->rows.find(entry.symbol);
    double value = it == impl_->rows.end() ? 0.0 : it->second.constant;
    entry.variable.setValue(value == 0 ? 0.0 : value);  // no negative zero
  }
}

void Solver::reset() { impl_ = std::make_unique<Impl>(); }

}  // namespace ui::cassowary
