#pragma once
// A receiver's JSON message may hold any type in any member. Before a message is acted on, the members that
// are read are checked for their kind, so that a faulty receiver's message is dropped whole (with one console
// line) instead of being half applied or making an accessor throw on the run loop. A member that is absent or
// null is left to the reader's default, as receivers leave out what did not change.

#include "platform/foundation/Value.h"

#include <initializer_list>
#include <string>

namespace cast {

enum class FieldKind { String, Number, Boolean, Object, Array };

struct ExpectedField {
  const char* key;
  FieldKind kind;
};

inline bool hasKind(const platform::Value& v, FieldKind kind) {
  switch (kind) {
    case FieldKind::String: return v.is_string();
    case FieldKind::Number: return v.is_number();
    case FieldKind::Boolean: return v.is_boolean();
    case FieldKind::Object: return v.is_object();
    case FieldKind::Array: return v.is_array();
  }
  return false;
}

// The name of the first listed member of `object` that is present, not null, and of another kind; empty when
// every listed member is absent or of its kind. `prefix` names where `object` sits, for the console line.
inline std::string mistypedField(const platform::Value& object, std::initializer_list<ExpectedField> expected,
                                 const std::string& prefix = {}) {
  for (const auto& e : expected) {
    const platform::Value* v = platform::find(object, e.key);
    if (v && !v->is_null() && !hasKind(*v, e.kind)) return prefix + e.key;
  }
  return {};
}

// Members read only after their kind was checked.
inline std::string textField(const platform::Value& v, const char* key, std::string fallback = {}) {
  return platform::stringOr(v, key, std::move(fallback));
}
inline double numberField(const platform::Value& v, const char* key, double fallback = 0) {
  const platform::Value* p = platform::find(v, key);
  return p && p->is_number() ? p->get<double>() : fallback;
}
inline bool booleanField(const platform::Value& v, const char* key, bool fallback) {
  const platform::Value* p = platform::find(v, key);
  return p && p->is_boolean() ? p->get<bool>() : fallback;
}

}  // namespace cast
