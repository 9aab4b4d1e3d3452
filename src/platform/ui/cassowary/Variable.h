#pragma once
// A variable of the linear constraint solver. Copies share one value, so the caller keeps a Variable and reads
// the value the solver last wrote with Solver::updateVariables.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace ui::cassowary {

class Variable {
 public:
  Variable() : data_(std::make_shared<Data>()) {}
  explicit Variable(std::string name) : data_(std::make_shared<Data>()) { data_->name = std::move(name); }

  const std::string& name() const { return data_->name; }
  double value() const { return data_->value; }
  void setValue(double value) { data_->value = value; }

  // Identity of the shared value: two copies of one variable have the same id.
  const void* id() const { return data_.get(); }
  friend bool operator==(const Variable& a, const Variable& b) { return a.data_ == b.data_; }

 private:
  struct Data {
    std::string name;
    double value = 0;
  };
  std::shared_ptr<Data> data_;
};

struct VariableHash {
  size_t operator()(const Variable& v) const { return std::hash<const void*>()(v.id()); }
};

}  // namespace ui::cassowary
