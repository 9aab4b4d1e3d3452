#include "platform/ui/AutoLayout.h"

#include "platform/foundation/Log.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/cassowary/Solver.h"

#include <cmath>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

namespace {

using cassowary::Constraint;
using cassowary::Expression;
using cassowary::Relation;
using cassowary::Solver;
using cassowary::SolverStatus;
using cassowary::Variable;
namespace strength = cassowary::strength;

// Below every layout priority: only breaks ties between otherwise equal solutions.
constexpr double kStayStrength = 1e-3;
constexpr int kMaxPasses = 3;

// Solver noise (99.99999999) must not reach frames; real fractions (61.2) must.
double snap(double v) {
  double r = std::round(v * 1e6) / 1e6;
  return r == 0 ? 0.0 : r;
}

struct Node {
  View* view = nullptr;
  long parent = -1;
  bool involved = false;
  Variable left, top, width, height;
  // The intrinsic size used for this view's constraints, to notice when it changes with the new frame.
  bool usesIntrinsic = false;
  Size intrinsic;
};

struct Point2 {
  Expression x, y;
};

enum class Mode { Solve, Fitting };

// One linear system for the tree under a root view.
class LayoutSystem {
 public:
  LayoutSystem(View& root, Mode mode, Size target, std::set<std::string>& reported)
      : root_(root), mode_(mode), target_(target), reported_(reported) {}

  void build() {
    collectNodes();
    collectConstraints();
    nodes_[0].involved = true;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      Node& n = nodes_[i];
      if (!n.involved) continue;
      std::string name = n.view->className() + "#" + std::to_string(i);
      n.left = Variable(name + ".left");
      n.top = Variable(name + ".top");
      n.width = Variable(name + ".width");
      n.height = Variable(name + ".height");
    }
    computeContentOrigins();
    addPins();
    for (const auto& [c, index] : constraints_) addLayoutConstraint(*c);
    addIntrinsicSizes();
    if (mode_ == Mode::Fitting) {
      const Node& r = nodes_[0];
      double w = strength::fromPriority(kLayoutPriorityFittingSizeLevel);
      add(Constraint(r.width, Relation::Equal, target_.width, w), nullptr);
      add(Constraint(r.height, Relation::Equal, target_.height, w), nullptr);
    }
    addStays();
    solver_.updateVariables();
  }

  // Writes the frames; true when an intrinsic size changed under the new frames, so another pass is due.
  bool apply() {
    std::vector<Point> contentOrigin(nodes_.size());
    contentOrigin[0] = {0, 0};
    for (size_t i = 1; i < nodes_.size(); ++i) {
      Node& n = nodes_[i];
      Point parentOrigin = contentOrigin[size_t(n.parent)];
      if (n.involved && !n.view->translatesAutoresizingMaskIntoConstraints()) {
        Rect frame(snap(n.left.value() - parentOrigin.x), snap(n.top.value() - parentOrigin.y),
                   snap(std::max(0.0, n.width.value())), snap(std::max(0.0, n.height.value())));
        if (n.view->frame() != frame) n.view->setFrame(frame);
      }
      // Read back: setting a superview's frame may have moved this view through its autoresizing mask.
      Rect frame = n.view->frame();
      contentOrigin[i] = {parentOrigin.x + frame.x(), parentOrigin.y + frame.y()};
    }
    return intrinsicSizesChanged();
  }

  Size rootSize() const {
    return {snap(std::max(0.0, nodes_[0].width.value())), snap(std::max(0.0, nodes_[0].height.value()))};
  }

 private:
  void collectNodes() {
    nodes_.push_back(Node{&root_});
    index_[&root_] = 0;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      for (const auto& sub : nodes_[i].view->subviews()) {
        if (index_.count(sub.get())) continue;
        index_[sub.get()] = long(nodes_.size());
        Node n;
        n.view = sub.get();
        n.parent = long(i);
        nodes_.push_back(std::move(n));
      }
    }
  }

  long indexOf(const View* v) const {
    auto it = index_.find(v);
    return it == index_.end() ? -1 : it->second;
  }

  void collectConstraints() {
    for (const Node& n : nodes_) {
      std::shared_ptr<View> holder = n.view->weak_from_this().lock();
      for (const auto& c : n.view->constraints()) {
        if (!c) continue;
        if (holder && c->installedView() != holder) c->setInstalledView(holder);
        auto first = c->firstItem();
        auto second = c->secondItem();
        bool wantsSecond = c->secondAttribute() != LayoutAttribute::NotAnAttribute;
        // A constraint naming a view that left this tree (or died) has nothing to hold on to.
        if (!first || indexOf(first.get()) < 0) continue;
        if (wantsSecond && (!second || indexOf(second.get()) < 0)) continue;
        nodes_[size_t(indexOf(first.get()))].involved = true;
        if (wantsSecond) nodes_[size_t(indexOf(second.get()))].involved = true;
        constraints_.emplace_back(c, constraints_.size());
      }
    }
  }

  // The origin of each view's content in root's space, as an expression of the variables of the nearest
  // constrained ancestor. Constraints see every view's content from its unscrolled origin (the bounds origin
  // is a scroll view's offset): content pinned to a scroll view's edges stays where it is in content
  // coordinates while the view scrolls, instead of moving along with the offset.
  void computeContentOrigins() {
    contentOrigin_.resize(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
      Node& n = nodes_[i];
      if (n.involved) {
        contentOrigin_[i] = {Expression(n.left), Expression(n.top)};
      } else {
        const Point2& p = contentOrigin_[size_t(n.parent)];
        Rect frame = n.view->frame();
        contentOrigin_[i] = {p.x + frame.x(), p.y + frame.y()};
      }
    }
  }

  Point2 frameOrigin(size_t i) const {
    const Node& n = nodes_[i];
    Rect frame = n.view->frame();
    const Point2& p = contentOrigin_[size_t(n.parent)];
    return {p.x + frame.x(), p.y + frame.y()};
  }

  void addPins() {
    const Node& r = nodes_[0];
    Rect bounds = root_.bounds();
    add(Constraint(r.left, Relation::Equal, 0.0), nullptr);
    add(Constraint(r.top, Relation::Equal, 0.0), nullptr);
    if (mode_ == Mode::Solve) {
      add(Constraint(r.width, Relation::Equal, bounds.width()), nullptr);
      add(Constraint(r.height, Relation::Equal, bounds.height()), nullptr);
    }
    for (size_t i = 1; i < nodes_.size(); ++i) {
      const Node& n = nodes_[i];
      if (!n.involved || !n.view->translatesAutoresizingMaskIntoConstraints()) continue;
      Rect frame = n.view->frame();
      Point2 origin = frameOrigin(i);
      add(Constraint(n.left, Relation::Equal, origin.x), nullptr);
      add(Constraint(n.top, Relation::Equal, origin.y), nullptr);
      add(Constraint(n.width, Relation::Equal, frame.width()), nullptr);
      add(Constraint(n.height, Relation::Equal, frame.height()), nullptr);
    }
  }

  Expression attribute(const Node& n, LayoutAttribute a) const {
    switch (a) {
      case LayoutAttribute::Left:
      case LayoutAttribute::Leading:
        return n.left;
      case LayoutAttribute::Right:
      case LayoutAttribute::Trailing:
        return n.left + n.width;
      case LayoutAttribute::Top: return n.top;
      case LayoutAttribute::Bottom: return n.top + n.height;
      case LayoutAttribute::Width: return n.width;
      case LayoutAttribute::Height: return n.height;
      case LayoutAttribute::CenterX: return n.left + 0.5 * Expression(n.width);
      case LayoutAttribute::CenterY: return n.top + 0.5 * Expression(n.height);
      case LayoutAttribute::NotAnAttribute: break;
    }
    return Expression();
  }

  void addLayoutConstraint(const LayoutConstraint& c) {
    const Node& first = nodes_[size_t(indexOf(c.firstItem().get()))];
    Expression lhs = attribute(first, c.firstAttribute());
    Expression rhs(c.constant());
    if (c.secondAttribute() != LayoutAttribute::NotAnAttribute) {
      const Node& second = nodes_[size_t(indexOf(c.secondItem().get()))];
      rhs = attribute(second, c.secondAttribute()) * c.multiplier() + c.constant();
    }
    Relation relation = c.relation() == LayoutRelation::Equal             ? Relation::Equal
                        : c.relation() == LayoutRelation::LessThanOrEqual ? Relation::LessOrEqual
                                                                          : Relation::GreaterOrEqual;
    add(Constraint(lhs, relation, rhs, strength::fromPriority(c.priority())), &c);
  }

  void addIntrinsicSizes() {
    for (size_t i = 0; i < nodes_.size(); ++i) {
      Node& n = nodes_[i];
      // Root keeps its bounds when solving; when measuring, its own natural size is part of the answer.
      bool sized = n.involved && (i == 0 ? mode_ == Mode::Fitting : !n.view->translatesAutoresizingMaskIntoConstraints());
      if (!sized) continue;
      Size s = n.view->intrinsicContentSize();
      n.usesIntrinsic = true;
      n.intrinsic = s;
      auto addAxis = [&](const Variable& v, double value, LayoutConstraintAxis axis, const char* what) {
        if (value < 0) return;  // no intrinsic metric on this axis
        double hug = strength::fromPriority(n.view->contentHuggingPriorityForAxis(axis));
        double resist = strength::fromPriority(n.view->contentCompressionResistancePriorityForAxis(axis));
        std::string label = n.view->className() + " intrinsic " + what;
        add(Constraint(v, Relation::LessOrEqual, value, hug), nullptr, label + " (hugging)");
        add(Constraint(v, Relation::GreaterOrEqual, value, resist), nullptr, label + " (compression resistance)");
      };
      addAxis(n.width, s.width, LayoutConstraintAxis::Horizontal, "width");
      addAxis(n.height, s.height, LayoutConstraintAxis::Vertical, "height");
    }
  }

  // Views the constraints leave free along some direction keep their current value there, by a very weak wish.
  // Only the solver's free parameters get one: a fully determined layout (the usual case) carries no extra
  // rows, and fixing the parameters fixes everything that depends on them.
  void addStays() {
    if (mode_ == Mode::Fitting) return;  // a measurement must not lean on where views happen to be now
    std::vector<Point> origin(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const Node& n = nodes_[i];
      Rect frame = n.view->frame();
      Point parent = i == 0 ? Point{0, 0} : origin[size_t(n.parent)];
      Point at = i == 0 ? Point{0, 0} : Point{parent.x + frame.x(), parent.y + frame.y()};
      origin[i] = at;
      if (i == 0 || !n.involved || n.view->translatesAutoresizingMaskIntoConstraints()) continue;
      std::pair<const Variable*, double> current[] = {
          {&n.left, at.x}, {&n.top, at.y}, {&n.width, frame.width()}, {&n.height, frame.height()}};
      for (const auto& [variable, value] : current)
        if (solver_.isUnconstrained(*variable))
          add(Constraint(*variable, Relation::Equal, value, kStayStrength), nullptr);
    }
  }

  void add(const Constraint& constraint, const LayoutConstraint* source, const std::string& label = {}) {
    SolverStatus status = solver_.addConstraint(constraint);
    if (status == SolverStatus::Ok) return;
    std::string what = source ? source->description() : !label.empty() ? label : constraint.description();
    // One line per conflicting constraint and layout, however many passes the layout takes.
    if (!reported_.insert(what).second) return;
    platform::Log::linef("Unable to satisfy a required layout constraint (%s), leaving it out: %s",
                         cassowary::toString(status), what.c_str());
  }

  bool intrinsicSizesChanged() const {
    for (const Node& n : nodes_)
      if (n.usesIntrinsic && n.view->intrinsicContentSize() != n.intrinsic) return true;
    return false;
  }

  View& root_;
  Mode mode_;
  Size target_;
  std::set<std::string>& reported_;
  std::vector<Node> nodes_;
  std::unordered_map<const View*, long> index_;
  std::vector<std::pair<std::shared_ptr<LayoutConstraint>, size_t>> constraints_;
  std::vector<Point2> contentOrigin_;
  Solver solver_;
};

}  // namespace

void AutoLayout::solve(View& root) {
  // Keep the tree alive while frames are written: setFrame may run code that detaches views.
  std::shared_ptr<View> keep = root.weak_from_this().lock();
  std::set<std::string> reported;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    LayoutSystem system(root, Mode::Solve, {}, reported);
    system.build();
    if (!system.apply()) break;
  }
}

Size AutoLayout::fittingSize(View& view, Size target) {
  std::set<std::string> reported;
  LayoutSystem system(view, Mode::Fitting, target, reported);
  system.build();
  return system.rootSize();
}

}  // namespace ui
